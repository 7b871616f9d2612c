#include "../comm/CommTestSupport.h"
#include "MainFormTestSupport.h"
#include "RtfWriter.h"
#include "UsbForm.h"
#include "main.h"
#include "uDialogSend.h"
#include "uLedFactory.h"
#include "uProjectTreeNode.h"
#include "uTextRegionInfo.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextDocument>

using namespace CommTest;

namespace {

// The main window on its default project, whose display gets one program
// with a text region that has something to show.
class MainFormCardRoads : public MainFormWithProgramTest
{
protected:
    void SetUp() override
    {
        MainFormWithProgramTest::SetUp();
        form->AddRegion(rtText, true);
        region = dynamic_cast<TTextRegionInfo *>(form->RegionOfNode(form->SelectedNode()));
        ASSERT_NE(region, nullptr);
        QTextDocument text;
        text.setPlainText(QStringLiteral("Hello"));
        region->SetRtfText(RtfWriter::writeText(text));
        region->Empty = true; // a mark left by an earlier check
    }

    // Triggers the action with `whileShown` run inside the modal window it
    // opens; the class of that window, when one was opened.
    template <typename Window>
    QString openedBy(QAction *action, const std::function<void(Window &)> &whileShown)
    {
        QString opened;
        QObject waiting; // a window that does not open is not waited for after this call
        whenModalShown<Window>(&waiting, [&](Window &window) {
            opened = QString::fromLatin1(window.metaObject()->className());
            EXPECT_EQ(QApplication::activeModalWidget(), &window);
            whileShown(window);
        });
        action->trigger();
        QCoreApplication::processEvents();
        EXPECT_TRUE(form->findChildren<Window *>().isEmpty()) << "freed after showing";
        return opened;
    }

    TTextRegionInfo *region = nullptr;
};

} // namespace

TEST_F(MainFormTest, SendAndExportWithoutADisplayAskForOne)
{
    auto form = makeForm(false);
    ASSERT_EQ(form->CurrentLedFactory(), nullptr);
    for (QAction *action : {form->ActionSend, form->ActionExportToUsb}) {
        EXPECT_TRUE(action->isEnabled());
        action->trigger();
    }
    ASSERT_EQ(m_ui->messages.size(), 2);
    for (const ScriptedUiServices::Message &message : m_ui->messages)
        EXPECT_EQ(message.text, QStringLiteral("请选择一个屏幕！"));
}

TEST_F(MainFormCardRoads, ExportOpensItsWindowForTheCheckedAndSavedDisplay)
{
    ASSERT_TRUE(form->Modified());
    QString size;
    const QString opened = openedBy<TDlgUsbForm>(form->ActionExportToUsb, [&](TDlgUsbForm &usb) {
        size = usb.findChild<QLabel *>(QStringLiteral("txtMonitorSize"))->text();
        usb.findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    });
    EXPECT_EQ(opened, QStringLiteral("TDlgUsbForm"));
    const TMonitorInfo &sign = form->CurrentLedFactory()->MonitorInfo();
    EXPECT_EQ(size, QStringLiteral("屏宽 %1 点 屏高 %2 点").arg(sign.Width).arg(sign.Height));
    EXPECT_FALSE(region->Empty) << "the empty-region check ran";
    EXPECT_FALSE(form->Modified()) << "the project was saved";
}

TEST_F(MainFormCardRoads, SendOpensItsWindowForTheCheckedAndSavedDisplay)
{
    SimulatedCard card;
    connectToCard(form->CurrentLedFactory()->MonitorInfo().CommunicationParameter(), card, Line::Udp);

    form->CurrentLedFactory()->SetPreviewing(true);
    const auto failAtOnce = [](TDlgSend &) { ADD_FAILURE() << "no sending while previewing"; };
    EXPECT_TRUE(openedBy<TDlgSend>(form->ActionSend, failAtOnce).isEmpty());
    form->CurrentLedFactory()->SetPreviewing(false);

    // The content is built on the send thread while the regions have their
    // canvases on the preview.
    ASSERT_TRUE(QFile::remove(form->ProjectFileName()));
    QString log;
    const QString opened = openedBy<TDlgSend>(form->ActionSend, [&](TDlgSend &send) {
        const QPointer<TDlgSend> window(&send);
        auto *memo = send.findChild<QPlainTextEdit *>(QStringLiteral("MemoStatus"));
        QObject::connect(memo, &QPlainTextEdit::textChanged, [&log, memo] { log = memo->toPlainText(); });
        EXPECT_TRUE(waitUntil("the send window to close itself after a success",
                              [&] { return window.isNull() || !window->isVisible(); }));
    });
    EXPECT_EQ(opened, QStringLiteral("TDlgSend"));
    EXPECT_TRUE(log.endsWith(QStringLiteral("发送成功。"))) << log.toStdString();
    const QStringList files = card.fileNames();
    EXPECT_TRUE(files.contains(QStringLiteral("ALL.SCF")) && files.contains(QStringLiteral("ALL.ccf")))
        << files.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(region->Empty);
    EXPECT_TRUE(QFile::exists(form->ProjectFileName())) << "saved before sending";
    EXPECT_EQ(form->CurrentLedFactory()->MonitorInfo().ControlCardInfo().Model(), QStringLiteral("M8"));
    EXPECT_TRUE(form->Modified()) << "what the card reported about itself is the sign's now";
    EXPECT_EQ(form->StatusPanel->text(), QStringLiteral("发送成功。")) << "the success stays after the window";
    EXPECT_EQ(form->StatusPanel->palette().color(QPalette::WindowText), QColor(0, 0, 255));
}

TEST_F(MainFormCardRoads, AFailedSendLeavesNoEarlierSuccessOnTheStatusBar)
{
    const ScopedTimeUnit fastWaits(10);
    SimulatedCard card;
    card.setSilent(true);
    connectToCard(form->CurrentLedFactory()->MonitorInfo().CommunicationParameter(), card, Line::Udp);
    form->ShowStatus(4);
    const QString opened = openedBy<TDlgSend>(form->ActionSend, [&](TDlgSend &send) {
        EXPECT_TRUE(waitUntil("the send to give up on the silent card", [&] { return !send.IsBusy(); }));
        send.close();
    });
    EXPECT_EQ(opened, QStringLiteral("TDlgSend"));
    EXPECT_TRUE(form->StatusPanel->text().isEmpty()) << form->StatusPanel->text().toStdString();
}

// Sending what is saved, or only looking at the USB window, changes nothing
// the user would be asked to save.
TEST_F(MainFormCardRoads, SendingASavedProjectAgainOrOpeningTheUsbWindowLeavesItUnchanged)
{
    SimulatedCard card;
    connectToCard(form->CurrentLedFactory()->MonitorInfo().CommunicationParameter(), card, Line::Udp);
    ASSERT_TRUE(sendAndWaitForTheWindowToClose(*form));
    // The first send learnt the card's model: a change that is saved.
    ASSERT_TRUE(form->SaveProject());

    ASSERT_TRUE(sendAndWaitForTheWindowToClose(*form));
    // Whatever follows the send (layouts, queued calls) has its chance to mark it.
    EXPECT_TRUE(TestSupport::staysFalse([&] { return form->Modified(); }, 500)) << "marked changed after a send";

    openedBy<TDlgUsbForm>(form->ActionExportToUsb, [](TDlgUsbForm &usb) {
        QCoreApplication::processEvents();
        usb.findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    });
    EXPECT_TRUE(TestSupport::staysFalse([&] { return form->Modified(); }, 500)) << "marked changed after the USB window";
}
