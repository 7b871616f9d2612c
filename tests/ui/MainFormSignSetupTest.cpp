/*
 * Drives the main window's sign set-up through its actions, its search button and the modal
 * dialogs they open, then checks the sign's data, the window's panel and status bar, the project
 * file and what a simulated card received. A modal dialog holds up the call that opens it, so its
 * handler is registered with whenModalShown before the action is triggered, and that handler has
 * to get the dialog closed for the test to go on. Where one dialog leads to another, the first
 * one's handler registers the second, with the first as its parent, before clicking the button
 * that opens it.
 */
#include "SignSetupTestSupport.h"

#include "DlgNetworkSetting.h"
#include "DlgSearchCard.h"
#include "EasySpinEdit.h"
#include "dlgMonitorSetting.h"
#include "main.h"
#include "uProjectTreeNode.h"
#include "uLedFactory.h"
#include "uMonitorInfo.h"
#include "uRegionPropertyPanel.h"

#include <QAction>
#include <QComboBox>
#include <QtEndian>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>

using SignSetupTest::ScopedSerialPorts;

namespace {

// OK, and the dialog closed by force (failing the test) when OK was refused,
// so that a refusal cannot leave the test waiting in the dialog.
void pressOk(TdlgMonitorSetting &dialog)
{
    dialog.btnOK->click();
    // A click runs the connected slots before it returns, so a dialog still visible here has
    // turned OK down.
    if (dialog.isVisible()) {
        ADD_FAILURE() << "OK was refused";
        // The qualified call goes straight to QDialog, past any override that could keep the
        // dialog open the way reject() does for the first display of a new project.
        dialog.QDialog::done(QDialog::Rejected);
    }
}

} // namespace

using SignSetupTest::typeInto;
using SignSetupTest::waitUntil;

namespace {

// The window on the card models of the dialog tests, whose first model, M8,
// is a one-colour model like the default display.
class MainFormSignSetupTest : public MainFormTest
{
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        // The models are written before a test body makes its window, so the window and its
        // dialogs find them from the start.
        writeCardModels(SignSetupTest::cardModels());
    }
    void TearDown() override
    {
        // Fixture members are destroyed only after TearDown, so without this the window would
        // outlive the base class's clean-up. Locals of the test body, such as a simulated card or
        // the replaced serial ports, are already gone at this point.
        form.reset();
        MainFormTest::TearDown();
    }

    // Looked up again on each call, so it follows the current display: after ActionAddMonitor the
    // same expression means the added one. It needs a current display, as CurrentLedFactory() is
    // null without one.
    TMonitorInfo &currentSign() { return form->CurrentLedFactory()->MonitorInfo(); }
    // Found by object name, so renaming the button in the window makes this null and the tests
    // that use it crash instead of failing with a message.
    QToolButton *searchButton() { return form->findChild<QToolButton *>(QStringLiteral("ToolButtonSearchCard")); }

    // Made by each test and not in SetUp, because some tests must replace the serial ports or
    // start a card before the window exists.
    std::unique_ptr<TMainForm> form;
    CommTest::ScopedTimeUnit fastWaits{SignSetupTest::TimeUnitMs};
};

TEST_F(MainFormSignSetupTest, TheSetUpCommandsAreThere)
{
    // Without the default project there is no display yet, so the commands that act on one start
    // disabled; FormShow, called by hand below, brings the display that enables them.
    form = makeForm(false);
    EXPECT_FALSE(form->ActionModifyMonitorParams->isEnabled());
    EXPECT_FALSE(form->ActionNetworkSetting->isEnabled());
    form->FormShow();
    EXPECT_TRUE(form->ActionModifyMonitorParams->isEnabled());
    EXPECT_TRUE(form->ActionNetworkSetting->isEnabled());
    EXPECT_TRUE(searchButton()->isEnabled());
}

// Opening the sign parameters of a display with awkward values and pressing
// OK changes nothing in the project file.
TEST_F(MainFormSignSetupTest, UntouchedSignParametersLeaveTheProjectFileAsItWas)
{
    form = makeForm();
    TMonitorInfo &sign = currentSign();
    // The values are set directly on the sign, past the dialog's own limits. 2.35 has no exact
    // float form, so a detour through rounded text could alter it, and 300 and 256 do not fit a
    // byte, where they would become 44 and 0.
    sign.Gamma = 2.35f;
    sign.AdvancedPanelVisible = 1;
    sign.SetThreshold(300);
    sign.LineBlanking = 999;
    sign.ControlCardInfo().SetGreyLevel(256);
    // Saving first gives the bytes to compare with and clears the modified mark, so a mark found
    // after the dialog can only come from the dialog.
    ASSERT_TRUE(form->SaveProject());
    const QByteArray before = readFile(defaultProject());
    QString title;
    whenModalShown<TdlgMonitorSetting>(form.get(), [&title](TdlgMonitorSetting &dialog) {
        title = dialog.windowTitle();
        pressOk(dialog);
    });

    form->ActionModifyMonitorParams->trigger();

    EXPECT_EQ(title, QStringLiteral("屏幕参数 - 显示屏1"));
    EXPECT_FALSE(form->Modified());
    // The dialog's OK changes only the sign in memory; without this second save the comparison
    // would read the same untouched file twice.
    ASSERT_TRUE(form->SaveProject());
    EXPECT_EQ(readFile(defaultProject()), before);
}

// The title names the display as the tree does, whatever its number.
TEST_F(MainFormSignSetupTest, TheTitleNamesTheDisplay)
{
    form = makeForm();
    form->RenameNode(TProgramTreeNode::cast(form->treeProgramList->topLevelItem(0)), QStringLiteral("Screen1"));
    QString title;
    whenModalShown<TdlgMonitorSetting>(form.get(), [&title](TdlgMonitorSetting &dialog) {
        title = dialog.windowTitle();
        dialog.reject();
    });

    form->ActionModifyMonitorParams->trigger();

    EXPECT_EQ(title, QStringLiteral("屏幕参数 - Screen1"));
}

TEST_F(MainFormSignSetupTest, TheSignTakesTheDialogsValuesAndTheWindowShowsThem)
{
    form = makeForm();
    whenModalShown<TdlgMonitorSetting>(form.get(), [](TdlgMonitorSetting &dialog) {
        typeInto(dialog.edtMonitorWidth, QStringLiteral("320"));
        typeInto(dialog.edtMonitorHeight, QStringLiteral("64"));
        pressOk(dialog);
    });

    form->ActionModifyMonitorParams->trigger();

    EXPECT_EQ(currentSign().Width, 320);
    EXPECT_EQ(currentSign().Height, 64);
    EXPECT_TRUE(form->Modified());
    // The panel is checked apart from the sign because the window has to refresh it after OK; the
    // typed 320 goes from the dialog to the sign and from there to this label.
    EXPECT_EQ(form->PanelMonitorParams->txtMonitorWidth->text(), QStringLiteral("320"));
}

TEST_F(MainFormSignSetupTest, ANewDisplayTakesItsParametersFromTheDialog)
{
    form = makeForm();
    QString title;
    whenModalShown<TdlgMonitorSetting>(form.get(), [&title](TdlgMonitorSetting &dialog) {
        title = dialog.windowTitle();
        typeInto(dialog.edtMonitorWidth, QStringLiteral("640"));
        typeInto(dialog.edtMonitorHeight, QStringLiteral("96"));
        pressOk(dialog);
    });

    form->ActionAddMonitor->trigger();

    // The new name is in the title while the dialog is still open, so it is chosen before the
    // display is accepted: one display exists, and the next is number 2.
    EXPECT_EQ(title, QStringLiteral("屏幕参数 - 显示屏2"));
    ASSERT_EQ(form->Project().count(), 2);
    const TMonitorInfo &added = form->Project().at(1)->MonitorInfo();
    EXPECT_EQ(added.Name(), QStringLiteral("显示屏2"));
    EXPECT_EQ(added.Width, 640);
    EXPECT_EQ(added.Height, 96);
    // Only the size was typed. The values from here on are what the dialog offers untouched, taken
    // from the first card model, M8: colour mode 0 goes with one colour, and the capacity is 4096
    // * 1024 = 4194304.
    EXPECT_EQ(added.ColorMode(), 0);
    EXPECT_EQ(added.ControlCardInfo().Model(), QStringLiteral("M8"));
    EXPECT_EQ(added.ControlCardInfo().ColorCount(), 1);
    EXPECT_EQ(added.ControlCardInfo().Capacity(), 4096 * 1024);
    EXPECT_EQ(added.ScanSetIndex(), 0);
    EXPECT_TRUE(TreeMatchesProject(*form));
}

TEST_F(MainFormSignSetupTest, CancellingTheDialogAddsNoDisplay)
{
    form = makeForm();
    whenModalShown<TdlgMonitorSetting>(form.get(), [](TdlgMonitorSetting &dialog) { dialog.reject(); });
    form->ActionAddMonitor->trigger();
    EXPECT_EQ(form->Project().count(), 1);
    // Catches a tree node left behind for the cancelled display, which the count alone would miss.
    EXPECT_TRUE(TreeMatchesProject(*form));
}

TEST_F(MainFormSignSetupTest, TheFirstDisplayOfANewProjectCannotBeCancelled)
{
    form = makeForm();
    bool stayedOpen = false;
    whenModalShown<TdlgMonitorSetting>(form.get(), [&stayedOpen](TdlgMonitorSetting &dialog) {
        dialog.reject();
        // Read between the two attempts, since the OK that follows closes the dialog and would
        // hide whether the cancel was refused.
        stayedOpen = dialog.isVisible();
        pressOk(dialog);
    });

    form->NewProject();

    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(form->Project().count(), 1);
    EXPECT_TRUE(TreeMatchesProject(*form));
}

// One row of the table: the ports the system reports, the port name the sign must then hold, and
// the text the panel must show. The last two differ when there is no port: the sign holds an empty
// name and the panel says so in words.
struct NewDisplayPort
{
    const char *name;
    QStringList present;
    QString port;
    QString shown;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct; failures then show the row's name instead of its raw bytes.
void PrintTo(const NewDisplayPort &c, std::ostream *os)
{
    *os << c.name;
}

class NewDisplayPorts : public MainFormSignSetupTest, public testing::WithParamInterface<NewDisplayPort>
{
};

// A new display is on the first serial port the system has, or on none, which
// the sign information says; a port name read from a file stays as it was.
TEST_P(NewDisplayPorts, AreTheSystemsFirstOrNone)
{
    const NewDisplayPort &c = GetParam();
    // Replaced before the window is made, because the default display already takes its port at
    // that time.
    const ScopedSerialPorts ports(c.present);
    form = makeForm();
    EXPECT_EQ(currentSign().CommunicationParameter().SerialPortParameter().PortName(), c.port) << "the first display";
    EXPECT_EQ(form->PanelMonitorParams->txtMonitorConnectPort->text(), c.shown);

    whenModalShown<TdlgMonitorSetting>(form.get(), [](TdlgMonitorSetting &dialog) { pressOk(dialog); });
    form->ActionAddMonitor->trigger();
    ASSERT_EQ(form->Project().count(), 2);
    EXPECT_EQ(currentSign().CommunicationParameter().SerialPortParameter().PortName(), c.port) << "an added display";
    EXPECT_EQ(form->PanelMonitorParams->txtMonitorConnectPort->text(), c.shown);

    // COM3 is in neither row's port list, so a load that picked a port from the system again would
    // be noticed.
    currentSign().CommunicationParameter().SerialPortParameter().SetPortName(QStringLiteral("COM3"));
    ASSERT_TRUE(form->SaveProject());
    ASSERT_TRUE(form->LoadProject(form->ProjectFileName()));
    // Fetched from the project anew, since loading replaces the displays and a reference taken
    // earlier would no longer be valid.
    EXPECT_EQ(form->Project().at(1)->MonitorInfo().CommunicationParameter().SerialPortParameter().PortName(),
              QStringLiteral("COM3"));
}

// In the first row ttyUSB0 is listed first but ttyS1 is expected, so simply taking the first entry
// of the list fails. The row names become part of the test names, so they must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, NewDisplayPorts,
    testing::Values(NewDisplayPort{"TheFirstInOrder", {QStringLiteral("ttyUSB0"), QStringLiteral("ttyS1")},
                                   QStringLiteral("ttyS1"), QStringLiteral("ttyS1")},
                    NewDisplayPort{"None", {}, QString(), QStringLiteral("无串口")}),
    [](const auto &info) { return std::string(info.param.name); });

// The search writes the card's port into the current display's sign; "设置屏体参数" goes on to the sign parameters.
TEST_F(MainFormSignSetupTest, TheCardSearchFindsTheCardOfTheCurrentDisplay)
{
    SimulatedCard card;
    const QString port = card.startSerial();
    // The simulated card's port is the only one offered, so the search does not touch real ports
    // of the machine.
    const ScopedSerialPorts ports({port});
    form = makeForm();
    bool signDialogOpened = false;
    whenModalShown<TDlgSearchCard>(form.get(), [&signDialogOpened](TDlgSearchCard &search) {
        waitUntil("the search to find the card", [&] { return search.MayClose() && search.FoundCard(); });
        whenModalShown<TdlgMonitorSetting>(&search, [&signDialogOpened](TdlgMonitorSetting &dialog) {
            signDialogOpened = true;
            pressOk(dialog);
        });
        search.btnSetMonitor->click();
    });

    searchButton()->click();

    EXPECT_TRUE(signDialogOpened);
    EXPECT_EQ(currentSign().CommunicationParameter().SerialPortParameter().PortName(), port);
    EXPECT_EQ(currentSign().CommunicationParameter().CommunicationType(), TProtocolType::SerialPort);
    EXPECT_EQ(form->PanelMonitorParams->txtMonitorConnectPort->text(), port);
    EXPECT_TRUE(form->Modified());
}

TEST_F(MainFormSignSetupTest, TheCardSearchLeadsToTheNetworkSetUpOnRetry)
{
    // With no serial port to try, the search ends on its failure page, where the manual set-up is
    // offered.
    const ScopedSerialPorts none({});
    form = makeForm();
    bool networkOpened = false;
    whenModalShown<TDlgSearchCard>(form.get(), [&networkOpened](TDlgSearchCard &search) {
        waitUntil("the search to show its failure", [&] { return search.NotebookSearchCard->currentWidget() == search.failPage; });
        whenModalShown<TDlgNetworkSetting>(&search, [&networkOpened](TDlgNetworkSetting &dialog) {
            networkOpened = true;
            dialog.reject();
        });
        search.btnManualSetting->click();
    });
    searchButton()->click();
    EXPECT_TRUE(networkOpened);
}

// A new display is set up entirely in the window: its connection is tested
// and stored, and the sign parameters follow.
TEST_F(MainFormSignSetupTest, TheNetworkSetUpStoresTheConnectionAndGoesOnToTheSignParameters)
{
    SimulatedCard card;
    const quint16 cardPort = card.startUdp();
    form = makeForm();
    bool signDialogOpened = false;
    whenModalShown<TDlgNetworkSetting>(form.get(), [&](TDlgNetworkSetting &dialog) {
        dialog.optNet->click();
        dialog.btnChooseTypeNextStep->click();
        typeInto(dialog.edtNetIp, QStringLiteral("127.0.0.1"));
        typeInto(dialog.edtNetPort, QString::number(cardPort));
        dialog.btnTest->click();
        // The test goes on after the click returns, so the next button is pressed only once the
        // dialog is idle again.
        waitUntil("the connection test to end", [&] { return dialog.Idle(); });
        whenModalShown<TdlgMonitorSetting>(&dialog, [&signDialogOpened](TdlgMonitorSetting &sign) {
            signDialogOpened = true;
            pressOk(sign);
        });
        dialog.btnSetMonitor->click();
    });

    form->ActionNetworkSetting->trigger();

    EXPECT_TRUE(signDialogOpened);
    const TCommunicationParameter &connection = currentSign().CommunicationParameter();
    EXPECT_EQ(connection.CommunicationType(), TProtocolType::Udp);
    EXPECT_EQ(connection.NetWorkParameter().Ip(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(connection.NetWorkParameter().Port(), cardPort);
    EXPECT_EQ(currentSign().ControlCardInfo().Model(), QStringLiteral("M8"));
    // The connection test's outcome stays in the status bar.
    EXPECT_EQ(form->StatusPanel->text(), QStringLiteral("连接控制卡成功。"));
}

// A new display is set up entirely in the window (size, model, colours, scan
// set, connection) and its content reaches the card.
TEST_F(MainFormSignSetupTest, ANewDisplaySetUpInTheWindowIsSentToTheCard)
{
    SimulatedCard card;
    const quint16 cardPort = card.startUdp();
    form = makeForm();
    whenModalShown<TdlgMonitorSetting>(form.get(), [](TdlgMonitorSetting &dialog) {
        SignSetupTest::choose(dialog.cmbMonitorColorMode, 1);
        typeInto(dialog.edtMonitorWidth, QStringLiteral("128"));
        typeInto(dialog.edtMonitorHeight, QStringLiteral("32"));
        pressOk(dialog);
    });
    form->ActionAddMonitor->trigger();
    ASSERT_EQ(form->Project().count(), 2);
    // The network set-up, the new program and the sending below all act on the current display, so
    // it must be the added one and not the default one.
    ASSERT_EQ(form->CurrentLedFactory(), form->Project().at(1));

    whenModalShown<TDlgNetworkSetting>(form.get(), [cardPort](TDlgNetworkSetting &dialog) {
        dialog.optNet->click();
        dialog.btnChooseTypeNextStep->click();
        typeInto(dialog.edtNetIp, QStringLiteral("127.0.0.1"));
        typeInto(dialog.edtNetPort, QString::number(cardPort));
        dialog.btnTest->click();
        waitUntil("the connection test to end", [&] { return dialog.Idle(); });
        // Saving here ends the set-up without going on to the sign parameters, which were already
        // given when the display was added.
        dialog.btnSave->click();
    });
    form->ActionNetworkSetting->trigger();

    form->AddProgram(true);
    ASSERT_NE(addTextRegionShowing(*form, QStringLiteral("Hi")), nullptr);

    EXPECT_TRUE(sendAndWaitForTheWindowToClose(*form)) << "the send window closes after a success";
    const QByteArray signFile = card.file(QStringLiteral("ALL.SCF"));
    ASSERT_GE(signFile.size(), 30);
    // Width and height are 16-bit little-endian numbers at offsets 26 and 28: 128 arrives as the
    // bytes 80 00 and 32 as 20 00, in hexadecimal.
    EXPECT_EQ(qFromLittleEndian<quint16>(signFile.constData() + 26), 128);
    EXPECT_EQ(qFromLittleEndian<quint16>(signFile.constData() + 28), 32);
    EXPECT_EQ(signFile.at(34) & 7, 2) << "two colours";
    EXPECT_TRUE(card.fileNames().contains(QStringLiteral("ALL.ccf")));
}

} // namespace
