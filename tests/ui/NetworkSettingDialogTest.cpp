/*
 * Drives TDlgNetworkSetting through its own widgets against a simulated control card or data
 * centre, and checks what it shows, what it sends and what ends up in the sign. A case first
 * prepares `sign` and the card, then calls open(), because the dialog fills its controls from the
 * sign at that moment. It then clicks through the pages, runs a connection test and closes the
 * dialog by a button or by reject(). Comparing SaveToBytes() from before and after shows whether
 * the sign was touched. The table-driven suites send failures, timings and ids along this same
 * path.
 */
#include "SignSetupTestSupport.h"

#include "../comm/GprsTestSupport.h"

#include "DlgNetworkSetting.h"
#include "EasySpinEdit.h"
#include "uMonitorInfo.h"
#include "uUdpProcessor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

using namespace SignSetupTest;
using CommTest::Line;
using CommTest::ScopedProcessor;

namespace {

// The dialogs and scoped processors are locals of the test bodies, so they are gone before these
// members are destroyed. That order matters: the closing buttons write to `sign`, and the
// processor factories read `cardAddress` and append to `handed`.
class NetworkSettingDialogTest : public Fixture
{
protected:
    NetworkSettingDialogTest() : ports({QStringLiteral("ttyS0"), QStringLiteral("ttyUSB0")})
    {
        sign.SetName(QStringLiteral("Screen1"));
        TNetWorkParameterInfo &network = sign.CommunicationParameter().NetWorkParameter();
        network.SetIp(QStringLiteral("10.0.0.5"));
        network.SetPort(5005);
        network.SetGateway(QStringLiteral("10.0.0.1"));
        network.SetMask(QStringLiteral("255.0.0.0"));
    }

    std::unique_ptr<TDlgNetworkSetting> open()
    {
        auto dialog = std::make_unique<TDlgNetworkSetting>();
        // Set() comes before show(), so the first visible state is already the sign's. The dialog
        // also writes back to this sign when it closes, so the sign must outlive it.
        dialog->Set(sign);
        dialog->show();
        return dialog;
    }

    // Points the sign's network connection at the simulated card.
    void reachCardByNetwork()
    {
        // With the kind stored as Udp the dialog opens with the network option ticked, so callers
        // can press the next-step button without choosing a kind.
        sign.CommunicationParameter().SetCommunicationType(TProtocolType::Udp);
        sign.CommunicationParameter().NetWorkParameter().SetIp(QStringLiteral("127.0.0.1"));
        // The card's port is known only once startUdp() has run, so this has to happen before
        // open() copies the port into the dialog's controls.
        sign.CommunicationParameter().NetWorkParameter().SetPort(card.startUdp());
    }

    // Presses the test button and waits for the result page.
    static bool test(TDlgNetworkSetting &dialog)
    {
        dialog.btnTest->click();
        // True means that the test has ended, not that it passed: a silent card gives true as
        // well. Callers tell the outcome from the status numbers, the labels and the buttons.
        return waitUntil("the connection test to end", [&] { return dialog.Idle(); });
    }

    // Makes the connection kind's transport a UDP one to the simulated card,
    // recording the parameters each test hands it.
    ScopedProcessor transportToCard(TProtocolType kind)
    {
        cardAddress.SetIp(QStringLiteral("127.0.0.1"));
        cardAddress.SetPort(card.startUdp());
        return ScopedProcessor(ProcessorRegistry::ClassNameOf(int(kind)),
                               [this](ProtocolParameterInfo *parameters, int timeoutMs) {
                                   // Only the pointer is kept, not a copy. Read the values while
                                   // the dialog that ran the test still exists.
                                   handed.append(parameters);
                                   return std::make_unique<UdpProcessor>(cardAddress, timeoutMs);
                               });
    }

    ScopedSerialPorts ports;
    SimulatedCard card;
    TMonitorInfo sign;
    // Where the replaced transports really send. It is separate from the sign's own parameters so
    // that those can hold whatever address the case is about.
    TNetWorkParameterInfo cardAddress;
    // One entry for each processor made through transportToCard(), so an empty list means that no
    // connection was attempted.
    QList<ProtocolParameterInfo *> handed;
};

TEST_F(NetworkSettingDialogTest, ShowsTheConnectionOnTheFirstPage)
{
    sign.CommunicationParameter().SetCommunicationType(TProtocolType::Udp);
    // This is the second of the fixture's two ports, so finding it selected shows that the entry
    // was looked up by name and not left at the first one.
    sign.CommunicationParameter().SerialPortParameter().SetPortName(QStringLiteral("ttyUSB0"));
    sign.CommunicationParameter().SetDelay(9);
    sign.CommunicationParameter().SetFrameLength(1024);
    const auto dialog = open();

    EXPECT_EQ(dialog->NotebookNetworks->currentIndex(), TDlgNetworkSetting::ChooseTypePage);
    EXPECT_TRUE(dialog->optNet->isChecked());
    EXPECT_EQ(dialog->cmbSerialPortComs->count(), 2);
    EXPECT_EQ(dialog->cmbSerialPortComs->currentText(), QStringLiteral("ttyUSB0"));
    EXPECT_EQ(dialog->edtNetIp->text(), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(dialog->edtNetPort->value(), 5005);
    EXPECT_EQ(dialog->edtDelay->value(), 9);
    EXPECT_EQ(dialog->cmbFrameLength->currentText(), QStringLiteral("1024"));
    // isVisible() is true only if the parents are shown too, which is why open() shows the dialog.
    // The advanced group and the test button stay hidden on the first page and appear after the
    // next step.
    EXPECT_FALSE(dialog->GroupBoxAdvanceParams->isVisible());
    EXPECT_TRUE(dialog->btnChooseTypeNextStep->isVisible());
    EXPECT_FALSE(dialog->btnTest->isVisible());

    dialog->btnChooseTypeNextStep->click();
    EXPECT_EQ(dialog->NotebookNetworks->currentIndex(), TDlgNetworkSetting::NetPage);
    EXPECT_TRUE(dialog->GroupBoxAdvanceParams->isVisible());
    EXPECT_TRUE(dialog->btnTest->isVisible());
}

TEST_F(NetworkSettingDialogTest, ValuesTheListsDoNotHoldShowNoSelection)
{
    // COM3 is not among ttyS0 and ttyUSB0, and 300 is not an offered frame length. Both lists must
    // then show index -1, since falling back to the first entry would present a value the sign
    // does not have.
    sign.CommunicationParameter().SerialPortParameter().SetPortName(QStringLiteral("COM3"));
    sign.CommunicationParameter().SetFrameLength(300);
    const auto dialog = open();
    EXPECT_EQ(dialog->cmbSerialPortComs->currentIndex(), -1);
    EXPECT_EQ(dialog->cmbFrameLength->currentIndex(), -1);
}

// The port list holds the system's own names; without any it says so.
TEST_F(NetworkSettingDialogTest, ThePortListShowsTheSystemsPortsOrSaysThereAreNone)
{
    const auto dialog = open();
    EXPECT_EQ(dialog->cmbSerialPortComs->itemText(0), QStringLiteral("ttyS0"));
    EXPECT_EQ(dialog->cmbSerialPortComs->itemText(1), QStringLiteral("ttyUSB0"));

    // This replaces the fixture's port list until the end of the test. It has to stand before the
    // second open(), because the dialog reads the ports while it is being set up.
    const ScopedSerialPorts none({});
    const auto without = open();
    // The text about missing ports is a placeholder and not an item, so it cannot be picked as if
    // it were a port name.
    EXPECT_EQ(without->cmbSerialPortComs->count(), 0);
    EXPECT_EQ(without->cmbSerialPortComs->placeholderText(), QStringLiteral("无串口"));
}

// Filling the controls writes nothing; a test and "保存并退出" store the
// connection exactly as it was.
TEST_F(NetworkSettingDialogTest, AnUntouchedConnectionIsStoredAsItWas)
{
    reachCardByNetwork();
    TCommunicationParameter &connection = sign.CommunicationParameter();
    connection.SetDelay(40);
    // These are values the controls cannot carry faithfully: 300 and COM3 have no list entry,
    // 70000 is above 65535, the highest port number, and AB-12 is an id the GPRS page refuses. A
    // dialog that wrote its controls back without an edit would change the saved bytes.
    connection.SetFrameLength(300);
    connection.SerialPortParameter().SetPortName(QStringLiteral("COM3"));
    connection.GprsParameter().SetPort(70000);
    connection.GprsParameter().SetModemId(QStringLiteral("AB-12"));
    const QByteArray before = sign.SaveToBytes();

    const auto dialog = open();
    dialog->btnChooseTypeNextStep->click();
    ASSERT_TRUE(test(*dialog));
    ASSERT_TRUE(dialog->btnSave->isVisible());
    dialog->btnSave->click();

    EXPECT_FALSE(dialog->isVisible());
    // Saving closes with Rejected although it has stored the connection; Accepted is the result of
    // btnSetMonitor. A caller cannot tell from the result alone whether the sign has changed.
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(sign.SaveToBytes(), before);
}

TEST_F(NetworkSettingDialogTest, ASuccessfulTestShowsTheCardAndSetMonitorTakesTheCopy)
{
    reachCardByNetwork();
    sign.SecondName = QStringLiteral("kept");
    // The simulated card reports M8, so starting from M16 makes it visible when the card's answer
    // reaches the label and when it reaches the sign.
    sign.ControlCardInfo().SetModel(QStringLiteral("M16"));
    const auto dialog = open();
    dialog->btnChooseTypeNextStep->click();
    ASSERT_TRUE(test(*dialog));

    // A test that passes reports 1 and then 4 to the status bar; one that fails ends on 5 instead.
    EXPECT_EQ(statuses(), (QList<int>{1, 4}));
    EXPECT_EQ(dialog->NotebookNetworks->currentIndex(), TDlgNetworkSetting::TestResultPage);
    EXPECT_EQ(dialog->LabelTestResult->text(), QStringLiteral("通讯测试成功！"));
    EXPECT_EQ(dialog->LabelTestResult_Type->text(), QStringLiteral("网口"));
    EXPECT_EQ(dialog->LabelTestResult_Port->text(), QString::number(sign.CommunicationParameter().NetWorkParameter().Port()));
    EXPECT_EQ(dialog->LabelTestResult_Card->text(), QStringLiteral("M8"));
    EXPECT_TRUE(dialog->btnSetMonitor->isVisible());
    EXPECT_FALSE(dialog->btnTestExit->isVisible());
    EXPECT_FALSE(dialog->GroupBoxAdvanceParams->isVisible());
    EXPECT_EQ(sign.ControlCardInfo().Model(), QStringLiteral("M16")) << "the sign waits for a closing button";

    // This button hands over the tested copy, including the model the card reported, while the
    // sign's second name stays as it was.
    dialog->btnSetMonitor->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(sign.ControlCardInfo().Model(), QStringLiteral("M8"));
    EXPECT_EQ(sign.SecondName, QStringLiteral("kept"));
    EXPECT_EQ(statuses().constLast(), 4) << "the test's outcome stays in the status bar";
}

TEST_F(NetworkSettingDialogTest, EditsReachTheSignOnlyThroughTheClosingButtons)
{
    reachCardByNetwork();
    const QByteArray before = sign.SaveToBytes();
    const auto dialog = open();
    dialog->btnChooseTypeNextStep->click();
    // The edited fields do not change where the test sends, so the card still answers and the test
    // still passes.
    typeInto(dialog->edtNetGateway, QStringLiteral("127.0.0.9"));
    typeInto(dialog->edtDelay, QStringLiteral("12"));
    choose(dialog->cmbFrameLength, 0);
    ASSERT_TRUE(test(*dialog));
    dialog->reject(); // the title bar's close after a successful test
    EXPECT_EQ(sign.SaveToBytes(), before);

    // The same edits are made on a fresh dialog, so the way of closing is the only difference
    // between the two halves.
    const auto again = open();
    again->btnChooseTypeNextStep->click();
    typeInto(again->edtNetGateway, QStringLiteral("127.0.0.9"));
    typeInto(again->edtDelay, QStringLiteral("12"));
    choose(again->cmbFrameLength, 0);
    ASSERT_TRUE(test(*again));
    again->btnSave->click();
    EXPECT_EQ(sign.CommunicationParameter().NetWorkParameter().Gateway(), QStringLiteral("127.0.0.9"));
    EXPECT_EQ(sign.CommunicationParameter().Delay(), 12);
    // Index 0 of the length list is 256, the entry chosen above.
    EXPECT_EQ(sign.CommunicationParameter().FrameLength(), 256);
    // Saving a network connection leaves the second name alone; only a GPRS connection puts its id
    // there.
    EXPECT_TRUE(sign.SecondName.isEmpty());
}

// One way for the card to fail a test, together with how the dialog is expected to tell the user
// about it.
struct FailedTest
{
    const char *name;
    // Applied once the card is running and before the dialog opens.
    std::function<void(SimulatedCard &)> misbehave;
    // True if the failure is told in a message, in which case the reason label stays hidden; false
    // if the label alone gives the reason.
    bool message;
};

// GoogleTest finds this function through the argument's namespace and prints the name for a failed
// case in place of the raw bytes. It must stay in the same namespace as the struct.
void PrintTo(const FailedTest &c, std::ostream *os)
{
    *os << c.name;
}

// TEST_P needs a class that is both the fixture and a WithParamInterface, so the bodies can use
// the card and the sign next to GetParam().
class NetworkTestFailure : public NetworkSettingDialogTest, public testing::WithParamInterface<FailedTest>
{
};

// A failed test shows its texts, offers the way back, and saving only after
// a warning, and leaves the sign alone; a reply that cannot be read also says why.
TEST_P(NetworkTestFailure, ShowsTheFailureAndLeadsBack)
{
    reachCardByNetwork();
    GetParam().misbehave(card);
    const QByteArray before = sign.SaveToBytes();
    const auto dialog = open();
    dialog->btnChooseTypeNextStep->click();
    ASSERT_TRUE(test(*dialog));

    EXPECT_EQ(statuses(), (QList<int>{1, 5}));
    EXPECT_EQ(dialog->LabelTestResult->text(), QStringLiteral("通讯测试失败！"));
    EXPECT_EQ(dialog->LabelTestResult_Card->text(), QStringLiteral("未知"));
    EXPECT_TRUE(dialog->btnSave->isVisible());
    EXPECT_FALSE(dialog->btnSetMonitor->isVisible());
    EXPECT_TRUE(dialog->btnTestExit->isVisible());
    EXPECT_EQ(messages().size(), GetParam().message ? 1 : 0);
    // A silent card is told as the reason; a reply that could not be read has said why in its message.
    EXPECT_EQ(dialog->LabelTestResultReason->isHidden(), GetParam().message);
    if (!GetParam().message) {
        EXPECT_EQ(dialog->LabelTestResultReason->text(), QStringLiteral("控制卡没有回应"));
    }
    // The pages are locked while a test runs, so a failed test has to unlock them or the way back
    // would be blocked.
    EXPECT_TRUE(dialog->NotebookNetworks->isEnabled());

    dialog->btnTestExit->click();
    EXPECT_EQ(dialog->NotebookNetworks->currentIndex(), TDlgNetworkSetting::ChooseTypePage);
    dialog->reject();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(sign.SaveToBytes(), before);
}

// The first row gets no answer at all: no message, and the label says that the card did not
// respond. The second gets an answer with letters where a number belongs: one message, and the
// label is hidden. Without a naming function GoogleTest numbers the cases 0 and 1.
INSTANTIATE_TEST_SUITE_P(Table, NetworkTestFailure,
                         testing::Values(FailedTest{"NoReply", [](SimulatedCard &c) { c.setSilent(true); }, false},
                                         FailedTest{"CardFactsWithABadNumber",
                                                    [](SimulatedCard &c) { c.setCardInfoReply("PM8,Dabc,"); }, true}));

// The situations in which a user may ask to keep the connection. The first two save from the
// result page with btnSave, the last from the settings page with btnKeepUntested.
enum class Keeping { AfterAPassedTest, AfterAFailedTest, WithoutATest };

struct KeepCase
{
    const char *name;
    Keeping how;
    // The reply queued for the warning. The row that expects no warning queues No, so an unwanted
    // question would leave the dialog open and fail the case.
    UiServices::Answer answer;
    bool warned;
    // True if the dialog closes and the sign takes the edit; false if the dialog stays open and
    // the sign's bytes are unchanged.
    bool kept;
};

void PrintTo(const KeepCase &c, std::ostream *os)
{
    *os << c.name;
}

class KeepingAConnection : public NetworkSettingDialogTest, public testing::WithParamInterface<KeepCase>
{
};

// A connection that has not passed a test (the card not yet at hand, or
// switched off) can be kept, after a warning that No takes back.
TEST_P(KeepingAConnection, NeedsAWarningUnlessItPassedATest)
{
    const KeepCase &c = GetParam();
    reachCardByNetwork();
    // The card answers in the other two situations, so only the case meant to fail its test does
    // so.
    card.setSilent(c.how == Keeping::AfterAFailedTest);
    const QByteArray before = sign.SaveToBytes();
    const auto dialog = open();
    dialog->btnChooseTypeNextStep->click();
    // The gateway serves as a marker: it does not affect reaching the card, but it shows whether
    // the edit got into the sign.
    typeInto(dialog->edtNetGateway, QStringLiteral("127.0.0.9"));
    // The answer is queued before the click, because the question is put and answered while the
    // click is being handled.
    m_ui->answers = {c.answer};

    if (c.how == Keeping::WithoutATest) {
        ASSERT_TRUE(dialog->btnKeepUntested->isVisible());
        dialog->btnKeepUntested->click();
        // The closing clears the status bar; no connection was started.
        EXPECT_FALSE(statuses().contains(1)) << "nothing was sent to the card";
    } else {
        // This holds for the failed case too, since test() reports only that the test has ended.
        ASSERT_TRUE(test(*dialog));
        ASSERT_TRUE(dialog->btnSave->isVisible());
        dialog->btnSave->click();
    }

    const QStringList warning{QStringLiteral("该连接未通过通讯测试，控制卡可能无法用这些参数连接。仍要保存吗？")};
    // Comparing the whole list also catches a warning that is asked twice.
    EXPECT_EQ(m_ui->questions, c.warned ? warning : QStringList());
    EXPECT_EQ(dialog->isVisible(), !c.kept);
    if (c.kept) {
        EXPECT_EQ(sign.CommunicationParameter().NetWorkParameter().Gateway(), QStringLiteral("127.0.0.9"));
    } else {
        EXPECT_EQ(sign.SaveToBytes(), before);
    }
}

// FailedNo, for example, silences the card, so the test fails, btnSave asks the question, No is
// given, and the dialog stays open over an unchanged sign. The last argument takes the case names
// from `name`, so these must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Table, KeepingAConnection,
    testing::Values(KeepCase{"PassedAsksNothing", Keeping::AfterAPassedTest, UiServices::No, false, true},
                    KeepCase{"FailedYes", Keeping::AfterAFailedTest, UiServices::Yes, true, true},
                    KeepCase{"FailedNo", Keeping::AfterAFailedTest, UiServices::No, true, false},
                    KeepCase{"UntestedYes", Keeping::WithoutATest, UiServices::Yes, true, true},
                    KeepCase{"UntestedNo", Keeping::WithoutATest, UiServices::No, true, false}),
    [](const auto &info) { return std::string(info.param.name); });

// Keeping without a test checks the input as a test does.
TEST_F(NetworkSettingDialogTest, KeepingWithoutATestNeedsAnAddress)
{
    sign.CommunicationParameter().SetCommunicationType(TProtocolType::Udp);
    const QByteArray before = sign.SaveToBytes();
    const auto dialog = open();
    dialog->btnChooseTypeNextStep->click();
    typeInto(dialog->edtNetIp, QString());
    // Yes would let the save go through, so an empty question list together with an unchanged sign
    // shows that the address is checked before the warning is asked.
    m_ui->answers = {UiServices::Yes};

    dialog->btnKeepUntested->click();

    EXPECT_EQ(messages(), QStringList{QStringLiteral("无效IP地址！")});
    EXPECT_TRUE(m_ui->questions.isEmpty());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(sign.SaveToBytes(), before);
}

TEST_F(NetworkSettingDialogTest, ASerialTestNeedsAPortAndNamesOneThatCannotBeOpened)
{
    // This name takes the place of the fixture's ports, so the dialog can offer a port that then
    // fails to open.
    const ScopedSerialPorts missing({QStringLiteral("/nonexistent/ttyQV1")});
    const auto dialog = open();
    dialog->btnChooseTypeNextStep->click();
    // No connection kind was set, so this page comes from the sign's default kind.
    EXPECT_EQ(dialog->NotebookNetworks->currentIndex(), TDlgNetworkSetting::SerialPortPage);
    dialog->cmbSerialPortComs->setCurrentIndex(-1);
    // Clicked directly and not through test(): a refused input must leave the dialog idle at once,
    // without any waiting.
    dialog->btnTest->click();
    EXPECT_TRUE(dialog->Idle());
    EXPECT_EQ(messages(), QStringList{QStringLiteral("请选择串口号！")});

    choose(dialog->cmbSerialPortComs, 0);
    ASSERT_TRUE(test(*dialog));
    EXPECT_EQ(dialog->LabelTestResult_Port->text(), QStringLiteral("/nonexistent/ttyQV1"));
    // Choosing a port gets past the input check, so the failure now comes from opening the device,
    // and the reason has to name it.
    EXPECT_FALSE(dialog->LabelTestResultReason->isHidden());
    EXPECT_TRUE(dialog->LabelTestResultReason->text().contains(QStringLiteral("/nonexistent/ttyQV1")));
    EXPECT_TRUE(dialog->LabelTestResultReason->text().contains(QStringLiteral("没有这个设备")))
        << dialog->LabelTestResultReason->text().toStdString();
}

TEST_F(NetworkSettingDialogTest, ANetworkTestNeedsAnAddress)
{
    sign.CommunicationParameter().SetCommunicationType(TProtocolType::Udp);
    const auto dialog = open();
    dialog->btnChooseTypeNextStep->click();
    typeInto(dialog->edtNetIp, QString());
    dialog->btnTest->click();
    EXPECT_TRUE(dialog->Idle());
    EXPECT_EQ(messages(), QStringList{QStringLiteral("无效IP地址！")});
    // A refused input keeps the user on the page where the address can be entered.
    EXPECT_EQ(dialog->NotebookNetworks->currentIndex(), TDlgNetworkSetting::NetPage);
}

// The broadcast preset is what the direct connection is tested and stored
// with; choosing it on the way to another kind leaves the network values.
TEST_F(NetworkSettingDialogTest, TheDirectPresetServesOnlyTheDirectConnection)
{
    const auto passingBy = open();
    passingBy->optDirectNet->click();
    // The direct connection has no page of its own, so choosing it brings the test button to the
    // first page in place of the next-step button.
    EXPECT_TRUE(passingBy->btnTest->isVisible());
    EXPECT_FALSE(passingBy->btnChooseTypeNextStep->isVisible());
    passingBy->optNet->click();
    passingBy->btnChooseTypeNextStep->click();
    EXPECT_EQ(passingBy->edtNetIp->text(), QStringLiteral("10.0.0.5"));
    // The working copy is checked as well as the control, because the control could look right
    // while the broadcast address had already got into the copy.
    EXPECT_EQ(passingBy->WorkingCopy().CommunicationParameter().NetWorkParameter().Ip(), QStringLiteral("10.0.0.5"));
    passingBy->reject();

    // Only the transport of the direct kind is replaced. The packets go to the simulated card,
    // while `handed` keeps the preset parameters for the checks below.
    const ScopedProcessor direct = transportToCard(TProtocolType::DirectUdp);
    const auto dialog = open();
    dialog->optDirectNet->click();
    ASSERT_TRUE(test(*dialog));
    ASSERT_EQ(handed.size(), 1);
    // The list holds base pointers, so the cast also proves that the direct kind was given network
    // parameters. It is read before btnSave closes the dialog.
    const auto *tested = dynamic_cast<const TNetWorkParameterInfo *>(handed.at(0));
    ASSERT_NE(tested, nullptr);
    EXPECT_EQ(tested->Ip(), QStringLiteral("255.255.255.255"));
    EXPECT_EQ(tested->Port(), 8888);
    EXPECT_EQ(dialog->LabelTestResult_Port->text(), QStringLiteral("8888"));

    dialog->btnSave->click();
    const TCommunicationParameter &stored = sign.CommunicationParameter();
    EXPECT_EQ(stored.CommunicationType(), TProtocolType::DirectUdp);
    EXPECT_EQ(stored.NetWorkParameter().Ip(), QStringLiteral("255.255.255.255"));
    EXPECT_EQ(stored.NetWorkParameter().Port(), 8888);
    // The preset covers the timing too: 6 and 512 are stored along with the address and port.
    EXPECT_EQ(stored.Delay(), 6);
    EXPECT_EQ(stored.FrameLength(), 512);
}

// A test of a card that does not answer (three waits of 6 s) can be
// stopped: the dialog stays on the page it was tested from, usable, and the
// status bar says the test was cancelled.
TEST_F(NetworkSettingDialogTest, AStoppedTestLeavesTheDialogOnItsPage)
{
    // With real seconds the unanswered test would take 3 × 6 = 18 s, so an end within 3 s can only
    // come from the stop button.
    const CommTest::ScopedTimeUnit realSeconds(CommTest::RealSecondMs);
    reachCardByNetwork();
    card.setSilent(true);
    const auto dialog = open();
    dialog->btnChooseTypeNextStep->click();
    // The button is looked up by its object name, so renaming it in the dialog breaks this test.
    auto *stop = dialog->findChild<QPushButton *>(QStringLiteral("btnStopCommand"));
    ASSERT_NE(stop, nullptr);
    EXPECT_FALSE(stop->isVisible());
    dialog->btnTest->click();
    // Stopping only after the card has logged the command makes sure that the stop interrupts a
    // wait for a reply and not a command still to be sent.
    ASSERT_TRUE(waitUntil("the command to reach the card", [&] { return !card.journal().isEmpty(); }));
    EXPECT_TRUE(stop->isVisible());

    QElapsedTimer stopping;
    stopping.start();
    stop->click();
    ASSERT_TRUE(waitUntil("the stopped command to end", [&] { return dialog->Idle(); }, 3000));
    EXPECT_LT(stopping.elapsed(), 3000);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->NotebookNetworks->currentIndex(), TDlgNetworkSetting::NetPage);
    EXPECT_FALSE(stop->isVisible());
    EXPECT_TRUE(dialog->btnTest->isEnabled());
    // value() returns 0 for an index outside the list, so an empty status list fails the
    // comparison here, whereas constLast() requires an element.
    EXPECT_EQ(statuses().value(statuses().size() - 1), TSystemConfigHandler::scCommandCancelled);
    // A single entry shows that the stop also ended the repeats and that nothing more was sent.
    EXPECT_EQ(card.journal().size(), 1);
}

struct TimingCase
{
    const char *name;
    // Takes the freshly opened dialog to a state in which the test button can be pressed.
    std::function<void(TDlgNetworkSetting &)> choose;
    TProtocolType kind;
    // In seconds, as the dialog shows it; the processor is given this number times TimeUnitMs.
    int delay;
    int frameLength;
};

void PrintTo(const TimingCase &c, std::ostream *os)
{
    *os << c.name;
}

class TestedTiming : public NetworkSettingDialogTest, public testing::WithParamInterface<TimingCase>
{
};

// The test waits for the card as long as the delay the dialog shows, and
// "保存并退出" stores that delay and frame length: what was tested is what
// the sign keeps.
TEST_P(TestedTiming, IsWhatTheDialogShowsAndSaveStores)
{
    const TimingCase &c = GetParam();
    // 12 and 1024 differ from the preset's 6 and 512 and from the typed 4 and 256, so each result
    // shows where its values came from.
    sign.CommunicationParameter().SetDelay(12);
    sign.CommunicationParameter().SetFrameLength(1024);
    // The factory captures this list by reference, so it is declared before the processor and
    // outlives it.
    QList<int> waits;
    // transportToCard() records the parameters but not the timeout, so this case registers a
    // factory of its own.
    const ScopedProcessor transport(ProcessorRegistry::ClassNameOf(int(c.kind)),
                                    [this, &waits](ProtocolParameterInfo *, int timeoutMs) {
                                        waits.append(timeoutMs);
                                        return std::make_unique<UdpProcessor>(cardAddress, timeoutMs);
                                    });
    // Setting the address after the registration is fine, because the factory reads it only when
    // the test starts.
    cardAddress.SetIp(QStringLiteral("127.0.0.1"));
    cardAddress.SetPort(card.startUdp());
    const auto dialog = open();
    c.choose(*dialog);

    EXPECT_EQ(dialog->edtDelay->value(), c.delay);
    EXPECT_EQ(dialog->cmbFrameLength->currentText(), QString::number(c.frameLength));
    ASSERT_TRUE(test(*dialog));
    // The list must hold exactly one wait: the direct preset gives 6 * TimeUnitMs, and a second
    // processor would add a second entry.
    EXPECT_EQ(waits, QList<int>{c.delay * TimeUnitMs});
    ASSERT_TRUE(dialog->btnSave->isVisible());
    dialog->btnSave->click();
    EXPECT_EQ(sign.CommunicationParameter().CommunicationType(), c.kind);
    EXPECT_EQ(sign.CommunicationParameter().Delay(), c.delay);
    EXPECT_EQ(sign.CommunicationParameter().FrameLength(), c.frameLength);
}

// NetworkAsTyped opens with the stored 12 and 1024, replaces them with 4 and list entry 0, which
// is 256, then waits 4 * TimeUnitMs and stores 4 and 256. NetworkAsStored leaves the controls
// alone and ends with 12 and 1024.
INSTANTIATE_TEST_SUITE_P(
    Table, TestedTiming,
    testing::Values(
        // The direct connection's preset: 6 seconds and 512 bytes, shown once it is chosen.
        TimingCase{"DirectPreset", [](TDlgNetworkSetting &d) { d.optDirectNet->click(); }, TProtocolType::DirectUdp, 6,
                   512},
        TimingCase{"NetworkAsTyped",
                   [](TDlgNetworkSetting &d) {
                       // This test stores no connection kind in the sign, so the network option
                       // has to be clicked before the next step.
                       d.optNet->click();
                       d.btnChooseTypeNextStep->click();
                       typeInto(d.edtDelay, QStringLiteral("4"));
                       choose(d.cmbFrameLength, 0);
                   },
                   TProtocolType::Udp, 4, 256},
        TimingCase{"NetworkAsStored",
                   [](TDlgNetworkSetting &d) {
                       d.optNet->click();
                       d.btnChooseTypeNextStep->click();
                   },
                   TProtocolType::Udp, 12, 1024}),
    [](const auto &info) { return std::string(info.param.name); });

struct GprsIdCase
{
    const char *name;
    QString id;
    // False means that the id is refused with a message before any processor is created.
    bool accepted;
};

void PrintTo(const GprsIdCase &c, std::ostream *os)
{
    *os << c.name;
}

class GprsIds : public NetworkSettingDialogTest, public testing::WithParamInterface<GprsIdCase>
{
};

TEST_P(GprsIds, AreAtMostFifteenAsciiLettersAndDigits)
{
    const GprsIdCase &c = GetParam();
    const ScopedProcessor gprs = transportToCard(TProtocolType::Gprs);
    const auto dialog = open();
    dialog->optGprs->click();
    dialog->btnChooseTypeNextStep->click();
    EXPECT_EQ(dialog->NotebookNetworks->currentIndex(), TDlgNetworkSetting::GprsPage);
    typeInto(dialog->edtId, c.id);
    dialog->btnTest->click();
    ASSERT_TRUE(waitUntil("the connection test to end", [&] { return dialog->Idle(); }));

    if (!c.accepted) {
        EXPECT_EQ(messages(), QStringList{QStringLiteral("使用GPRS通讯时，设备ID必须是不超过15位的数字或字母。")});
        // The refusal must come before the transport is made, so nothing was handed over.
        EXPECT_TRUE(handed.isEmpty());
        return;
    }
    EXPECT_TRUE(messages().isEmpty());
    // After the test the id is already in the working copy, both as modem id and as second name,
    // though no closing button has been pressed.
    EXPECT_EQ(dialog->WorkingCopy().CommunicationParameter().GprsParameter().ModemId(), c.id);
    EXPECT_EQ(dialog->WorkingCopy().SecondName, c.id);
}

// The first id has 10 letters and 5 digits, 15 in all, and passes; one more digit makes 16 and is
// refused. An empty id is allowed. The é counts as a letter in Unicode, so this row fails if the
// check accepts more than ASCII.
INSTANTIATE_TEST_SUITE_P(Table, GprsIds,
                         testing::Values(GprsIdCase{"FifteenLettersAndDigits", QStringLiteral("ABCDEFGHIJ12345"), true},
                                         GprsIdCase{"Empty", QString(), true},
                                         GprsIdCase{"Sixteen", QStringLiteral("ABCDEFGHIJ123456"), false},
                                         GprsIdCase{"AHyphen", QStringLiteral("AB-12"), false},
                                         GprsIdCase{"ANonAsciiLetter", QStringLiteral("ABé12"), false}));

// "保存并退出" carries the GPRS id into the sign's second name; "设置屏体参数"
// takes the copy, which keeps the sign's own second name.
TEST_F(NetworkSettingDialogTest, TheGprsIdBecomesTheSecondNameOnlyThroughSave)
{
    const ScopedProcessor gprs = transportToCard(TProtocolType::Gprs);
    for (const bool save : {true, false}) {
        // Reset in each round, because the first one saves and leaves the id in the second name.
        sign.SecondName = QStringLiteral("before");
        const auto dialog = open();
        dialog->optGprs->click();
        dialog->btnChooseTypeNextStep->click();
        typeInto(dialog->edtId, QStringLiteral("860001"));
        typeInto(dialog->edtGprsIp, QStringLiteral("127.0.0.1"));
        ASSERT_TRUE(test(*dialog));
        (save ? dialog->btnSave : dialog->btnSetMonitor)->click();
        // The modem id and address reach the sign through either button; only btnSave also changes
        // the second name.
        EXPECT_EQ(sign.SecondName, save ? QStringLiteral("860001") : QStringLiteral("before"));
        const TGprsParameterInfo &stored = sign.CommunicationParameter().GprsParameter();
        EXPECT_EQ(stored.ModemId(), QStringLiteral("860001"));
        EXPECT_EQ(stored.Ip(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(sign.CommunicationParameter().CommunicationType(), TProtocolType::Gprs);
    }
}

TEST_F(NetworkSettingDialogTest, TheDialogCannotBeClosedWhileItTests)
{
    reachCardByNetwork();
    // The delay keeps the test running long enough for the reject() below to meet it.
    card.setReplyDelayMs(100);
    const auto dialog = open();
    dialog->btnChooseTypeNextStep->click();
    dialog->btnTest->click();
    EXPECT_FALSE(dialog->NotebookNetworks->isEnabled());
    // The dialog ignores this call while it is testing; the same call closes it once it is idle
    // again.
    dialog->reject();
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_TRUE(waitUntil("the connection test to end", [&] { return dialog->Idle(); }));
    dialog->reject();
    EXPECT_FALSE(dialog->isVisible());
}

// --- GPRS through a data centre ----------------------------------------------------

// The card behind the terminal "A1" of a data centre on 127.0.0.1, reached
// with the client library the program ships, as a user sets it up on the
// GPRS page.
class GprsNetworkTest : public NetworkSettingDialogTest
{
protected:
    // The card is attached under this id and the page is given the same one, so the two always
    // match. The TerminalOffline row spells the id out again and has to change with it.
    static constexpr const char *TerminalId = "A1";

    GprsNetworkTest() { centre.attach(TerminalId, card); }

    // The page has no fields for the login, so storeLogin() must run before this opens the dialog.
    std::unique_ptr<TDlgNetworkSetting> testOnGprsPage(quint16 port)
    {
        auto dialog = open();
        dialog->optGprs->click();
        dialog->btnChooseTypeNextStep->click();
        typeInto(dialog->edtGprsIp, QStringLiteral("127.0.0.1"));
        typeInto(dialog->edtGprsPort, QString::number(port));
        typeInto(dialog->edtId, QLatin1String(TerminalId));
        // EXPECT is used because a fatal ASSERT returns no value, which does not compile in a
        // function that returns the dialog.
        EXPECT_TRUE(test(*dialog));
        return dialog;
    }

    // The login that the page does not show, kept with the sign.
    void storeLogin(const QString &password)
    {
        TGprsParameterInfo &gprs = sign.CommunicationParameter().GprsParameter();
        gprs.SetEnableAuth(true);
        gprs.SetAccount(QStringLiteral("user"));
        gprs.SetPassword(password);
    }

    CommTest::ScopedGprsLibrary library;
    // The centre is given the card of the base fixture, which is destroyed after the members of
    // this class.
    FakeDataCentre centre;
};

TEST_F(GprsNetworkTest, ATestThroughTheDataCentreFindsTheCardAndSaveStoresTheConnection)
{
    // Without the client library the later checks would fail with no hint of the cause, so the
    // test stops here.
    ASSERT_TRUE(library.loaded());
    centre.requireLogin("user", "secret");
    storeLogin(QStringLiteral("secret"));
    const quint16 port = centre.start();
    const auto dialog = testOnGprsPage(port);

    EXPECT_EQ(statuses(), (QList<int>{1, 4}));
    EXPECT_EQ(dialog->LabelTestResult->text(), QStringLiteral("通讯测试成功！"));
    EXPECT_EQ(dialog->LabelTestResult_Type->text(), QStringLiteral("GPRS"));
    EXPECT_EQ(dialog->LabelTestResult_Port->text(), QString::number(port));
    EXPECT_EQ(dialog->LabelTestResult_Card->text(), QStringLiteral("M8"));
    // One connection test sends exactly one frame to the terminal.
    EXPECT_EQ(centre.framesTo(TerminalId).size(), 1);

    dialog->btnSave->click();
    const TCommunicationParameter &stored = sign.CommunicationParameter();
    EXPECT_EQ(stored.CommunicationType(), TProtocolType::Gprs);
    EXPECT_EQ(stored.GprsParameter().Ip(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(stored.GprsParameter().Port(), port);
    EXPECT_EQ(stored.GprsParameter().ModemId(), QLatin1String(TerminalId));
    // The page does not show the login, so this checks that saving does not drop it.
    EXPECT_TRUE(stored.GprsParameter().EnableAuth());
    EXPECT_EQ(sign.SecondName, QLatin1String(TerminalId));
}

struct GprsFailure
{
    const char *name;
    // Applied to the centre before it starts; empty for the rows that fail through the password or
    // the port.
    std::function<void(FakeDataCentre &)> misbehave;
    // The password the sign keeps; the centre takes "secret".
    const char *password;
    bool centreRuns;
    // May contain {port}, which the test replaces with the real number, as this is known only at
    // run time.
    QString reason;
};

void PrintTo(const GprsFailure &c, std::ostream *os)
{
    *os << c.name;
}

class GprsTestFailure : public GprsNetworkTest, public testing::WithParamInterface<GprsFailure>
{
};

// The server's or the terminal's refusal is a failed test with its reason,
// and the dialog leads back to the first page.
TEST_P(GprsTestFailure, ShowsWhyAndLeadsBack)
{
    const GprsFailure &c = GetParam();
    ASSERT_TRUE(library.loaded());
    centre.requireLogin("user", "secret");
    storeLogin(QString::fromLatin1(c.password));
    c.misbehave(centre);
    quint16 port = centre.start();
    if (!c.centreRuns) {
        // A port of 127.0.0.1 that nothing listens on.
        FakeDataCentre gone;
        // `gone` is destroyed at the end of this block, which frees the port it held. The centre
        // started above goes on listening on a different one, so the connection attempt finds no
        // listener.
        port = gone.start();
    }
    const QByteArray before = sign.SaveToBytes();
    const auto dialog = testOnGprsPage(port);

    EXPECT_EQ(statuses(), (QList<int>{1, 5}));
    EXPECT_EQ(dialog->LabelTestResult->text(), QStringLiteral("通讯测试失败！"));
    EXPECT_EQ(dialog->LabelTestResultReason->text(),
              QString(c.reason).replace(QStringLiteral("{port}"), QString::number(port)));
    EXPECT_TRUE(dialog->btnSave->isVisible());
    EXPECT_FALSE(dialog->btnSetMonitor->isVisible());
    EXPECT_TRUE(dialog->btnTestExit->isVisible());
    dialog->btnTestExit->click();
    EXPECT_EQ(dialog->NotebookNetworks->currentIndex(), TDlgNetworkSetting::ChooseTypePage);
    dialog->reject();
    EXPECT_EQ(sign.SaveToBytes(), before);
}

// Each row fails one stage later than the one before: no connection to the server, then a
// connection whose login is refused because "wrong" is not "secret", then an accepted login with
// the terminal offline. The last reason has no {port}, so the replacement leaves it as it is.
INSTANTIATE_TEST_SUITE_P(
    Table, GprsTestFailure,
    testing::Values(
        GprsFailure{"ServerUnreachable", [](FakeDataCentre &) {}, "secret", false,
                    QStringLiteral("无法连接GPRS服务器127.0.0.1:{port}：服务器拒绝连接")},
        GprsFailure{"LoginRefused", [](FakeDataCentre &) {}, "wrong", true,
                    QStringLiteral("GPRS服务器127.0.0.1:{port}拒绝了账号“user”的登录：账号或密码不正确")},
        GprsFailure{"TerminalOffline",
                    [](FakeDataCentre &centre) { centre.script("A1", FakeDataCentre::Behaviour::StatusReport, 2); },
                    "secret", true, QStringLiteral("该DTU目前没有上线")}));

} // namespace
