#pragma once

#include "MainFormTestSupport.h"
#include "main.h"
#include "uDialogRtfEditor.h"
#include "uPictureRegionInfo.h"
#include "uProjectTreeNode.h"
#include "uRegionKinds.h"

#include <QString>
#include <QTextEdit>

#include <gtest/gtest.h>

// The main window with a program holding one new picture region, selected,
// and the window's rich-text editor ready to edit that region's items.
class PictureRegionEditorTest : public MainFormWithProgramTest
{
protected:
    void SetUp() override
    {
        MainFormWithProgramTest::SetUp();
        form->AddRegion(rtPicture, true);
        region = static_cast<TPictureRegionInfo *>(form->RegionOfNode(form->SelectedNode()));
        editor = DlgRtfEditor;
        ASSERT_NE(editor, nullptr);
    }

    // Typed at the editor's caret.
    void type(const QString &text) { editor->edtRegionText->textCursor().insertText(text); }

    TPictureRegionInfo *region = nullptr;
    TDlgRtfEditor *editor = nullptr;
};
