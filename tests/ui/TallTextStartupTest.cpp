// A last project whose text is too tall to lay out: the window starts, the
// text's editor says why it shows nothing, Send and USB export tell which
// region stands in the way and why, and the text stays as it was.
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

#include <QAction>
#include <QDialog>
#include <QTreeWidget>

namespace {

// The window on a saved project whose one text region holds the tall text.
class MainFormWithTallText : public MainFormTest
{
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        {
            auto first = makeForm();
            first->AddProgram(true);
            first->AddRegion(rtText, true);
            dynamic_cast<TTextRegionInfo &>(*first->RegionOfNode(first->SelectedNode())).SetRtfText(tall);
            ASSERT_TRUE(first->SaveProject());
        }
        form = makeForm();
        saved = readFile(form->ProjectFileName());
        ASSERT_FALSE(saved.isEmpty());
    }
    void TearDown() override
    {
        form.reset();
        MainFormTest::TearDown();
    }

    const TTextRegionInfo &region() const
    {
        return dynamic_cast<const TTextRegionInfo &>(*form->Project().at(0)->Programs().at(0)->Regions().at(0));
    }

    const QString tall = TestSupport::tallRtf();
    std::unique_ptr<TMainForm> form;
    QByteArray saved;
};

} // namespace

TEST_F(MainFormWithTallText, StartsAndKeepsItsText)
{
    QTreeWidgetItem *regionNode = form->treeProgramList->topLevelItem(0)->child(0)->child(0);
    ASSERT_NE(regionNode, nullptr);
    form->SelectNode(regionNode);

    const TRichEditBox &editor = *form->frmOptionText->edtRegionText;
    EXPECT_TRUE(editor.isReadOnly()) << "an editor showing none of the text never writes over it";
    EXPECT_TRUE(editor.placeholderText().contains(QString::number(RichTextBudget::MaxHeight / 1'000'000)))
        << editor.placeholderText().toStdString();
    EXPECT_EQ(region().Rtf(), tall);
}

TEST_F(MainFormWithTallText, SendAndExportAreRefusedNamingTheRegion)
{
    const TProgramInfo &program = *form->CurrentLedFactory()->Programs().at(0);
    const QString where = program.GetName() + QLatin1Char('/') + region().GetName();

    for (QAction *action : {form->ActionSend, form->ActionExportToUsb}) {
        SCOPED_TRACE(action->objectName().toStdString());
        m_ui->messages.clear();
        QObject waiting; // no window of the send or the export may open for content no card can take
        ModalDialogWatch::ExpectNone(&waiting);
        action->trigger();
        QCoreApplication::processEvents();

        ASSERT_EQ(m_ui->messages.size(), 1);
        const QString told = m_ui->messages.at(0).text;
        EXPECT_TRUE(told.startsWith(QStringLiteral("有区域的内容无法读取或排版！无法进行操作！\n区域“%1”：文档太长").arg(where)))
            << told.toStdString();
    }
    EXPECT_EQ(region().Rtf(), tall);
    EXPECT_FALSE(form->Modified());
    EXPECT_EQ(readFile(form->ProjectFileName()), saved) << "nothing was saved over the project";
}
