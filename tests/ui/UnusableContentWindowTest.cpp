// A project whose text is too tall for any layout: Send and USB export tell
// which region stands in the way and why, and the window and its project
// live on as they were.
#include "MainFormTestSupport.h"
#include "TallText.h"
#include "main.h"
#include "uLedFactory.h"
#include "uProgramInfo.h"
#include "uProjectTreeNode.h"
#include "uRegionKinds.h"
#include "uTextRegionInfo.h"

#include <QAction>
#include <QDialog>

TEST_F(MainFormTest, SendAndExportOfATextTooTallToLayOutAreRefusedNamingTheRegion)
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
    const QByteArray saved = readFile(form->ProjectFileName());
    ASSERT_FALSE(saved.isEmpty());
    const TProgramInfo &program = *form->CurrentLedFactory()->Programs().at(0);
    const auto &region = dynamic_cast<const TTextRegionInfo &>(*program.Regions().at(0));
    const QString where = program.GetName() + QLatin1Char('/') + region.GetName();

    for (QAction *action : {form->ActionSend, form->ActionExportToUsb}) {
        SCOPED_TRACE(action->objectName().toStdString());
        m_ui->messages.clear();
        QObject waiting; // no window of the send or the export may open
        whenModalShown<QDialog>(&waiting, [](QDialog &window) {
            ADD_FAILURE() << window.metaObject()->className() << " opened for content no card can take";
            window.reject();
        });
        action->trigger();
        QCoreApplication::processEvents();

        ASSERT_EQ(m_ui->messages.size(), 1);
        const QString told = m_ui->messages.at(0).text;
        EXPECT_TRUE(told.startsWith(QStringLiteral("有区域的内容无法读取或排版！无法进行操作！\n区域“%1”：文档太长").arg(where)))
            << told.toStdString();
    }
    EXPECT_EQ(region.Rtf(), tall);
    EXPECT_FALSE(form->Modified());
    EXPECT_EQ(readFile(form->ProjectFileName()), saved) << "nothing was saved over the project";
}
