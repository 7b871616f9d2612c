// A last project whose text is too tall to lay out: the window starts, the
// text's editor says why it shows nothing, and the text stays as it was.
#include "MainFormTestSupport.h"
#include "RichEditBox.h"
#include "RichTextBudget.h"
#include "TallText.h"
#include "main.h"
#include "uFrameOptionText.h"
#include "uLedFactory.h"
#include "uProgramInfo.h"
#include "uProjectTreeNode.h"
#include "uRegionKinds.h"
#include "uTextRegionInfo.h"

#include <QTreeWidget>

TEST_F(MainFormTest, ALastProjectWithATextTooTallStartsAndKeepsItsText)
{
    const QString tall = TestSupport::tallRtf();
    {
        auto form = makeForm();
        form->AddProgram(true);
        form->AddRegion(rtText, true);
        dynamic_cast<TTextRegionInfo &>(*form->RegionOfNode(form->SelectedNode())).SetRtfText(tall);
        ASSERT_TRUE(form->SaveProject());
    }

    auto form = makeForm();
    QTreeWidgetItem *regionNode = form->treeProgramList->topLevelItem(0)->child(0)->child(0);
    ASSERT_NE(regionNode, nullptr);
    form->SelectNode(regionNode);

    const TRichEditBox &editor = *form->frmOptionText->edtRegionText;
    EXPECT_TRUE(editor.isReadOnly()) << "an editor showing none of the text never writes over it";
    EXPECT_TRUE(editor.placeholderText().contains(QString::number(RichTextBudget::MaxHeight / 1'000'000)))
        << editor.placeholderText().toStdString();
    const auto *region =
        dynamic_cast<const TTextRegionInfo *>(form->Project().at(0)->Programs().at(0)->Regions().at(0));
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->Rtf(), tall);
}
