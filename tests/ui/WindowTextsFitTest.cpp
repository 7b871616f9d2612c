#include "../comm/CommTestSupport.h"
#include "CardCommandDialogs.h"
#include "DlgColonyAddDevice.h"
#include "DlgColonyVerify.h"
#include "DlgGprsColonySetting.h"
#include "DlgNetworkSetting.h"
#include "DlgProtocolBase.h"
#include "FormSplash.h"
#include "LanguageHandler.h"
#include "MainFormTestSupport.h"
#include "ProgramFolder.h"
#include "ShippedLanguage.h"
#include "UsbForm.h"
#include "WidgetTextFit.h"
#include "dlgMonitorSetting.h"
#include "main.h"
#include "uDialogAbout.h"
#include "uDialogNewTable.h"
#include "uDialogRtfEditor.h"
#include "uDialogSend.h"
#include "uDialogSystemResources.h"
#include "uDialogTableBorderWidth.h"
#include "uFrameOptionProgram.h"
#include "uFrameOptionTiming.h"
#include "uLedFactory.h"
#include "uMonitorInfo.h"
#include "uPictureRegionInfo.h"
#include "uProjectTreeNode.h"
#include "uRegionInfo.h"
#include "uRegionPropertyPanel.h"
#include "uSystemConfigHandler.h"

#include <QDateEdit>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <functional>

// Every window, in English and in Chinese, in the states that show its
// longest texts: no text is cut off by its control.

namespace {

using WidgetTextFit::Chinese;
using WidgetTextFit::English;
using WidgetTextFit::ExpectTextsFit;
using WidgetTextFit::Language;

// A sign on a serial port, so that failures name the port.
void onSerialPort(TMonitorInfo &sign)
{
    sign.CommunicationParameter().SetCommunicationType(TProtocolType::SerialPort);
    sign.CommunicationParameter().SerialPortParameter().SetPortName(QStringLiteral("ttyUSB0"));
}

// The dialogs, each in the language of the shipped file chosen by the system language.
class DialogTextsFit : public testing::TestWithParam<Language>
{
protected:
    DialogTextsFit() : m_language(GetParam().systemLanguageId) { onSerialPort(display.MonitorInfo()); }

    void SetUp() override { ASSERT_TRUE(m_language.loaded()); }

    QString message(const char *key, const char *defaultText, const QVariantList &args = {}) const
    {
        return m_language.handler().FormatMessage(QString::fromLatin1(key), QString::fromUtf8(defaultText), args);
    }

    TestSupport::ScopedProgramFolder m_folder;
    TestSupport::ScopedShippedLanguage m_language;
    TLedFactory display;
};

} // namespace

TEST_P(DialogTextsFit, Send)
{
    auto *send = new TDlgSend;
    send->show();
    ExpectTextsFit(*send, "opened");
    send->ShowSendStatus(ProtocolFailText(display.MonitorInfo()));
    ExpectTextsFit(*send, "connecting failed");
    send->ShowSendStatus(message("Comm.DataFileOutofCapacity", "发送失败，发送的内容大小超出卡得剩余容量。"));
    send->ShowProgress(28, 100, 5000);
    ExpectTextsFit(*send, "sending");
    delete send;
}

TEST_P(DialogTextsFit, UsbExport)
{
    TDlgUsbForm usb(nullptr, [] { return QList<RemovableDrive>(); });
    usb.SetDisplay(&display);
    usb.show();
    ExpectTextsFit(usb, "without a drive");
    usb.ShowRunning();
    ExpectTextsFit(usb, "building");
    usb.ShowExportFailure(message("Comm.ScanSetNotFound", "显示屏的扫描设置 %d 不存在。", {-1}));
    ExpectTextsFit(usb, "failed with its reason");
    usb.ShowFailure(m_language.handler().GetClassText(QStringLiteral("TDlgUsbForm"),
                                                      QStringLiteral("Messages.OutOfStorageCapacity"),
                                                      QStringLiteral("导入U盘失败，生成的内容大小超出卡得剩余容量。")));
    ExpectTextsFit(usb, "too large");
}

// The longest texts of the command windows: the failure that names the
// address and why, and the last try of a card that does not answer.
TEST_P(DialogTextsFit, CardCommands)
{
    struct Command
    {
        CardCommandDialog kind;
        // The button that sends; none where showing the window sends.
        const char *send;
    };
    const Command commands[] = {{CardCommandDialog::SetDateTime, "btnOK"},
                                {CardCommandDialog::SetLight, "btnOK"},
                                {CardCommandDialog::QueryModel, nullptr},
                                {CardCommandDialog::OnOff, "btnOn"}};
    TCommunicationParameter &connection = display.MonitorInfo().CommunicationParameter();
    connection.SetCommunicationType(TProtocolType::Udp);
    connection.NetWorkParameter().SetIp(QStringLiteral("127.0.0.1"));
    // The seconds are the only digit 0 in the text of the last try.
    const QString lastTry = message("Comm.ConnectAttempt", "", {3, 3, 0}).section(QLatin1Char('0'), 0, 0);
    for (const Command &command : commands) {
        SCOPED_TRACE(int(command.kind));
        // A window for the sign as it is now (some work on a copy made then).
        auto open = [&] {
            std::unique_ptr<TDlgProtocolBase> dialog = MakeCardCommandDialog(command.kind, nullptr);
            dialog->Set(display.MonitorInfo());
            dialog->show();
            if (command.send)
                dialog->findChild<QPushButton *>(QString::fromLatin1(command.send))->click();
            return dialog;
        };

        connection.NetWorkParameter().SetPort(CommTest::closedUdpPort());
        const std::unique_ptr<TDlgProtocolBase> refused = open();
        ASSERT_TRUE(TestSupport::waitUntil("the refused command to end", [&] { return refused->Idle(); })) << "the refused command ended";
        ExpectTextsFit(*refused, "refused at the address");

        SimulatedCard card;
        card.setSilent(true);
        connection.NetWorkParameter().SetPort(card.startUdp());
        const CommTest::ScopedTimeUnit shortWaits(100);
        const std::unique_ptr<TDlgProtocolBase> waiting = open();
        const auto *status = waiting->findChild<QLabel *>(QStringLiteral("LabelCommandStatus"));
        ASSERT_TRUE(TestSupport::waitUntil("the last try to be told", [&] { return status->text().contains(lastTry); }))
            << "the last try is told: " << status->text().toStdString();
        ExpectTextsFit(*waiting, "the last try of a silent card");
        ASSERT_TRUE(TestSupport::waitUntil("the silent card's command to end", [&] { return waiting->Idle(); })) << "the silent card's command ended";
    }
}

// The network set-up with its test and keep buttons, on the first page (the
// direct connection is tested from there) and on the network page.
TEST_P(DialogTextsFit, NetworkSetting)
{
    TDlgNetworkSetting dialog;
    dialog.Set(display.MonitorInfo());
    dialog.show();
    dialog.optDirectNet->click();
    ExpectTextsFit(dialog, "the direct connection chosen");
    dialog.optNet->click();
    dialog.btnChooseTypeNextStep->click();
    ExpectTextsFit(dialog, "the network page");
}

TEST_P(DialogTextsFit, AboutAndSplash)
{
    TDlgAbout about;
    about.show();
    ExpectTextsFit(about, "opened");
    QTemporaryDir folder;
    TFormSpalsh splash(folder.path());
    splash.show();
    ExpectTextsFit(splash, "opened");
}

TEST_P(DialogTextsFit, GroupServerAndDevice)
{
    TDlgGprsColonySetting settings;
    settings.show();
    ExpectTextsFit(settings, "opened");
    TDlgColonyVerify login;
    login.show();
    ExpectTextsFit(login, "opened");
    TDlgColonyAddDevice device;
    const QString allScreens = m_language.handler().GetClassText(QStringLiteral("TDlgGprsColony"),
                                                                 QStringLiteral("Messages.AllScreens"),
                                                                 QStringLiteral("全部屏幕"));
    device.SetForNewCard({QStringLiteral("Display1")}, {allScreens}, 0);
    device.show();
    ExpectTextsFit(device, "a new card");
}

TEST_P(DialogTextsFit, TablesAndPictureLibrary)
{
    TDlgNewTable table(nullptr, 1);
    table.show();
    ExpectTextsFit(table, "opened");
    TDlgTableBorderWidth border;
    border.show();
    ExpectTextsFit(border, "opened");
    TDlgSystemResources pictures(nullptr, 0);
    pictures.show();
    ExpectTextsFit(pictures, "opened");
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogTextsFit, testing::Values(English, Chinese),
                         [](const auto &info) { return std::string(info.param.name); });

namespace {

// The main window with the shipped languages, switched to one through its menu.
class MainFormTextsFit : public MainFormTest, public testing::WithParamInterface<Language>
{
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        copyShippedLanguages();
        form = makeForm();
        form->resize(WidgetTextFit::DefaultWindowSize);
        form->show();
        for (QAction *entry : form->MenuLanguage->actions()) {
            if (entry->text() == QString::fromUtf8(GetParam().menuEntry))
                entry->trigger();
        }
        ASSERT_EQ(TLanguageHandler::Instance().Names().value(TLanguageHandler::Instance().Index()),
                  QString::fromUtf8(GetParam().menuEntry));
    }

    void TearDown() override
    {
        form.reset();
        MainFormTest::TearDown();
    }

    std::unique_ptr<TMainForm> form;
};

} // namespace

TEST_P(MainFormTextsFit, EveryPanelAndTheStatusBar)
{
    TMonitorInfo &sign = form->CurrentLedFactory()->MonitorInfo();
    onSerialPort(sign);
    form->ShowStatus(TSystemConfigHandler::scCommandFailed);
    form->ShowDisplayInfo();
    ExpectTextsFit(*form, "a display selected, a command failed");

    form->AddProgram(true);
    ExpectTextsFit(*form, "a program selected");
    form->AddRegion(rtText, true);
    ExpectTextsFit(*form, "a region selected");
    form->ActionPreview->trigger();
    ExpectTextsFit(*form, "previewing");
    form->ActionPreview->trigger();
}

// The editor's notes on the status bar, the longest of them.
TEST_P(MainFormTextsFit, TheEditorsNotes)
{
    form->AddProgram(true);
    form->AddRegion(rtText, true);
    form->PanelRegionParams->edtRegionHeight->setValue(9999);
    ExpectTextsFit(*form, "a height changed");
    // The region now covers the whole display: the next has no room.
    form->PanelRegionParams->edtRegionWidth->setValue(9999);
    const QString added = form->AddRegion(rtText, true)->text(0);
    ASSERT_TRUE(form->StatusPanel->text().contains(added)) << form->StatusPanel->text().toStdString();
    ExpectTextsFit(*form, "a program without room");
}

// Every frame of the property panel, with the groups shown beside it, lies
// whole in the panel at the window's first size: nothing to scroll to.
TEST_P(MainFormTextsFit, EveryOptionFrame)
{
    // The longest week day and month names in either language.
    const QDate longDate(2026, 9, 30);
    form->AddProgram(true);
    form->frmOptionProgram->dtStart->setDate(longDate);
    form->frmOptionProgram->dtEnd->setDate(longDate);
    ExpectTextsFit(*form, "the program and dynamic-background frames");
    for (const int kind : {rtText, rtFlashText, rtClock, rtWatch, rtTiming, rtTempreture, rtPicture}) {
        form->AddRegion(kind, true);
        if (kind == rtTiming)
            form->frmOptionTiming->DestDate->setDate(longDate);
        ExpectTextsFit(*form, qPrintable(QStringLiteral("the frame of region kind %1").arg(kind)));
    }
}

TEST_P(MainFormTextsFit, TheRichTextEditor)
{
    form->AddProgram(true);
    form->AddRegion(rtPicture, true);
    DlgRtfEditor->SetRegion(static_cast<TPictureRegionInfo *>(form->RegionOfNode(form->SelectedNode())));
    DlgRtfEditor->SetNewDocument(true);
    DlgRtfEditor->show();
    ExpectTextsFit(*DlgRtfEditor, "a new document");
    DlgRtfEditor->hide();
}

// The window is opened from the main window, which adds the display's name to its title.
TEST_P(MainFormTextsFit, TheSignParametersOfADisplay)
{
    QStringList cutOff{QStringLiteral("(the window did not open)")};
    whenModalShown<TdlgMonitorSetting>(form.get(), [&cutOff](TdlgMonitorSetting &dialog) {
        cutOff = WidgetTextFit::TextsCutOff(dialog);
        dialog.reject();
    });
    form->ActionModifyMonitorParams->trigger();
    EXPECT_TRUE(cutOff.isEmpty()) << cutOff.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, MainFormTextsFit, testing::Values(English, Chinese),
                         [](const auto &info) { return std::string(info.param.name); });
