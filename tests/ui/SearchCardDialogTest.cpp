/*
 * Runs the card search dialog against simulated cards on serial ports and on the network, and
 * checks the page it ends on, its texts, the log and the connection written into the sign. Showing
 * the dialog starts the search, with a thread for each port and one for the broadcast, so tests
 * set up cards, ports and time unit before open() and read results after finished(). Most tests
 * run with shortened seconds; those about progress and stopping switch to real ones. The broadcast
 * port is a static setting of the dialog class, set and put back by the fixture.
 */
#include "SignSetupTestSupport.h"

#include "DlgSearchCard.h"
#include "uMonitorInfo.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>

using namespace SignSetupTest;
using CommTest::ScopedLog;
using CommTest::ScopedProcessor;

namespace {

// A transport that gets no reply, and records the wait it was made with.
class SilentTransport : public IProcessor
{
public:
    // The wait is noted at construction, so the list gets one entry for each transport made, in
    // the order of the searches.
    explicit SilentTransport(QList<int> &waits, int timeoutMs) { waits.append(timeoutMs); }

    // Returns at once with the status for a missing reply, so tests using it do not spend the wait
    // they record.
    std::unique_ptr<TProtocolResult> Send(const IBuffer &) override
    {
        auto result = std::make_unique<TProtocolResult>();
        result->Status = rcNoReply;
        return result;
    }
    std::unique_ptr<TProtocolResult> SendTo(const IBuffer &frame, const QString &, std::int32_t) override
    {
        return Send(frame);
    }
    // Opening succeeds, so that the search fails for want of a reply and not because of the port.
    bool Open() override { return true; }
    void Close() override {}
    void Cancel() override {}
    void SetTimeout(int) override {}
};

class SearchCardDialogTest : public Fixture
{
protected:
    SearchCardDialogTest()
    {
        // The sign starts out on Udp, a type that no search here writes, so a found card shows as
        // a change to SerialPort or DirectUdp.
        sign.SetName(QStringLiteral("Screen1"));
        sign.CommunicationParameter().SetCommunicationType(TProtocolType::Udp);
        silent.setSilent(true);
        // The network search's broadcast goes to 127.0.0.1 (for the whole
        // test program), here to a card that does not answer unless a test
        // says so.
        network.setSilent(true);
        // The port is known only once the card has started, so the dialog's broadcast port is set
        // after this.
        networkPort = network.startUdp();
        TDlgSearchCard::SetBroadcastPortForSearch(networkPort);
    }
    // The setting is shared by the whole test program; without this, later tests would go on
    // sending to the port of a card that is gone.
    ~SearchCardDialogTest() override { TDlgSearchCard::SetBroadcastPortForSearch(TDlgSearchCard::BroadcastPort); }

    // Shows the dialog; the search starts once it is on screen.
    std::unique_ptr<TDlgSearchCard> open(TMonitorInfo *target)
    {
        auto dialog = std::make_unique<TDlgSearchCard>();
        // The target has to be set before show(), because the search that writes into it starts
        // from there.
        dialog->Set(target);
        dialog->show();
        return dialog;
    }

    // Waits until every search thread has ended.
    static bool finished(TDlgSearchCard &dialog)
    {
        // Both conditions are needed: the page tells that a result is shown, and MayClose() that
        // no search thread is still at work.
        return waitUntil("every search thread to end", [&] {
            return dialog.NotebookSearchCard->currentWidget() != dialog.searchingPage && dialog.MayClose();
        });
    }

    QString networkPlace() const { return QStringLiteral("255.255.255.255:%1").arg(networkPort); }

    // Dialogs hold a pointer to this sign. They are locals of the tests and so are destroyed
    // before the fixture's members.
    TMonitorInfo sign;
    SimulatedCard card;
    SimulatedCard silent;
    SimulatedCard network;
    quint16 networkPort = 0;
};

TEST_F(SearchCardDialogTest, FindsTheCardOnOneOfTwoPortsAndWritesItIntoTheSign)
{
    // Opened before the dialog, so that the log covers the search from its first line.
    const ScopedLog log;
    const QString quiet = silent.startSerial();
    const QString answering = card.startSerial();
    const ScopedSerialPorts ports({quiet, answering});
    const auto dialog = open(&sign);
    ASSERT_TRUE(finished(*dialog));

    EXPECT_EQ(dialog->NotebookSearchCard->currentWidget(), dialog->successPage);
    EXPECT_EQ(dialog->txtType->text(), QStringLiteral("串口"));
    EXPECT_EQ(dialog->txtPort->text(), answering);
    EXPECT_EQ(dialog->txtCardType->text(), QStringLiteral("M8"));
    EXPECT_TRUE(dialog->btnSave->isEnabled());
    const TCommunicationParameter &connection = sign.CommunicationParameter();
    EXPECT_EQ(connection.CommunicationType(), TProtocolType::SerialPort);
    EXPECT_EQ(connection.SerialPortParameter().PortName(), answering);
    // A card found by the first search is stored with that search's wait of 6 seconds.
    EXPECT_EQ(connection.Delay(), 6);
    EXPECT_EQ(sign.ControlCardInfo().Model(), QStringLiteral("M8"));
    EXPECT_TRUE(card.summaries().size() >= 1);

    const QString text = log.text();
    EXPECT_EQ(text.count(QStringLiteral("Search card, port count: 2")), 1);
    EXPECT_EQ(text.count(QStringLiteral("Search card, port Name: ")), 2);
    EXPECT_TRUE(text.contains(QStringLiteral("Search card, port Name: ") + quiet));
    EXPECT_EQ(text.count(QStringLiteral("Search card, network: ") + networkPlace()), 1);
    // Two serial ports and one broadcast make three searches. One of them ends with code 0, the
    // port that answered, and each of the three threads must report its end.
    EXPECT_EQ(text.count(QStringLiteral("OnSendProtocolCompleted, resultcode: ")), 3);
    EXPECT_EQ(text.count(QStringLiteral("OnSendProtocolCompleted, resultcode: 0")), 1);
    EXPECT_EQ(text.count(QStringLiteral("OnSendProtocolThreadTerminate")), 3);

    dialog->btnSetMonitor->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

// The fail page names every port and the address that were tried, and the
// wait each was given.
TEST_F(SearchCardDialogTest, NoCardAnywhereEndsOnTheFailPageNamingWhatWasTried)
{
    const QString port = silent.startSerial();
    const ScopedSerialPorts ports({port});
    // The sign's whole contents, to show that a failed search leaves no trace in it.
    const QByteArray before = sign.SaveToBytes();
    const auto dialog = open(&sign);
    ASSERT_TRUE(finished(*dialog));
    EXPECT_EQ(dialog->NotebookSearchCard->currentWidget(), dialog->failPage);
    EXPECT_EQ(dialog->LabelSearchFail->text(), QStringLiteral("查找失败！"));
    EXPECT_EQ(dialog->LabelTried->text(),
              QStringLiteral("已尝试（每次等待 6 秒）：串口 %1; 网络广播 %2").arg(port, networkPlace()));
    EXPECT_TRUE(dialog->LabelPortErrors->isHidden());
    EXPECT_EQ(sign.SaveToBytes(), before);
    // Guards against a false pass: without this, a broadcast that was never sent would also end on
    // the fail page.
    EXPECT_FALSE(network.journal().isEmpty()) << "the broadcast reached the card on 127.0.0.1";

    dialog->btnManualSetting->click();
    EXPECT_EQ(dialog->result(), TDlgSearchCard::RetryResult);
}

// A card on the network answers the broadcast: the sign is set to the direct
// connection at the address and port that answered.
TEST_F(SearchCardDialogTest, FindsACardOnTheNetworkByBroadcast)
{
    // With no serial port listed, a card can be found by the broadcast alone.
    const ScopedSerialPorts none({});
    network.setSilent(false);
    const auto dialog = open(&sign);
    ASSERT_TRUE(finished(*dialog));
    ASSERT_EQ(dialog->NotebookSearchCard->currentWidget(), dialog->successPage);
    EXPECT_EQ(dialog->txtType->text(), QStringLiteral("网口直连"));
    EXPECT_EQ(dialog->txtPort->text(), networkPlace());
    const TCommunicationParameter &connection = sign.CommunicationParameter();
    EXPECT_EQ(connection.CommunicationType(), TProtocolType::DirectUdp);
    EXPECT_EQ(connection.NetWorkParameter().Ip(), QStringLiteral("255.255.255.255"));
    EXPECT_EQ(connection.NetWorkParameter().Port(), networkPort);
    EXPECT_EQ(connection.Delay(), 6);
    EXPECT_EQ(sign.ControlCardInfo().Model(), QStringLiteral("M8"));
}

TEST_F(SearchCardDialogTest, AComputerWithoutSerialPortsSearchesOnlyTheNetwork)
{
    const ScopedSerialPorts none({});
    const auto dialog = open(&sign);
    ASSERT_TRUE(finished(*dialog));
    EXPECT_EQ(dialog->NotebookSearchCard->currentWidget(), dialog->failPage);
    EXPECT_EQ(dialog->SearchedPlaces(), QStringList{QStringLiteral("网络广播 ") + networkPlace()});
}

// Each "重新搜索" waits longer for a slow card: 6, 12, then 18 seconds per reply.
TEST_F(SearchCardDialogTest, SearchingAgainWaitsLonger)
{
    QList<int> waits;
    // Replaces the serial transport for the length of the test, so the port name below need not
    // exist. The list is declared first because the factory keeps a reference to it.
    const ScopedProcessor quiet(QStringLiteral("SerialPortProcessor"), [&waits](ProtocolParameterInfo *, int timeoutMs) {
        return std::make_unique<SilentTransport>(waits, timeoutMs);
    });
    const ScopedSerialPorts ports({QStringLiteral("ttyS0")});
    const auto dialog = open(&sign);
    ASSERT_TRUE(finished(*dialog));
    // The search started by open() is the first of four; the loop adds three more.
    for (int search = 0; search < 3; ++search) {
        dialog->btnSearchAgain->click();
        ASSERT_TRUE(finished(*dialog));
    }
    // The wait grows by 6 with each repeat and stays at 18: the third and fourth searches both use
    // 18. TimeUnitMs scales the seconds to the unit the tests run with.
    EXPECT_EQ(waits, (QList<int>{6 * TimeUnitMs, 12 * TimeUnitMs, 18 * TimeUnitMs, 18 * TimeUnitMs}));
    EXPECT_EQ(dialog->DelaySetting(), 18);
}

TEST_F(SearchCardDialogTest, ACardFoundByARepeatedSearchKeepsTheLongerDelay)
{
    const ScopedSerialPorts ports({card.startSerial()});
    // Silenced after its port was started, so the port opens normally and the first search fails
    // just for lack of a reply.
    card.setSilent(true);
    // Set so that the test can see the search clear it once a card's own connection has been
    // written.
    sign.SetUseDefaultParams(true);
    const auto dialog = open(&sign);
    ASSERT_TRUE(finished(*dialog));
    ASSERT_EQ(dialog->NotebookSearchCard->currentWidget(), dialog->failPage);

    card.setSilent(false);
    dialog->btnSearchAgain->click();
    ASSERT_TRUE(finished(*dialog));
    EXPECT_EQ(dialog->NotebookSearchCard->currentWidget(), dialog->successPage);
    // The second search waits 12 seconds. That wait is stored, and not the 6 of the search that
    // failed.
    EXPECT_EQ(sign.CommunicationParameter().Delay(), 12);
    EXPECT_FALSE(sign.UseDefaultParams());
}

TEST_F(SearchCardDialogTest, WithoutADisplayItFindsTheCardButOffersNothingToStoreItIn)
{
    const ScopedSerialPorts ports({card.startSerial()});
    // Without a sign the result can be read from FoundCard() alone, and both buttons that would
    // use a sign stay disabled.
    const auto dialog = open(nullptr);
    ASSERT_TRUE(finished(*dialog));
    EXPECT_EQ(dialog->NotebookSearchCard->currentWidget(), dialog->successPage);
    ASSERT_NE(dialog->FoundCard(), nullptr);
    EXPECT_EQ(dialog->FoundCard()->Model(), QStringLiteral("M8"));
    EXPECT_FALSE(dialog->btnSave->isEnabled());
    EXPECT_FALSE(dialog->btnSetMonitor->isEnabled());
}

struct PortFailure
{
    const char *name;
    // Called in the test body with the fixture's card, so a row can prepare and start the card or
    // ignore it and name a port that does not exist.
    std::function<QString(SimulatedCard &)> port;
    QString reason;
    // What the log says.
    QString logged;
};

void PrintTo(const PortFailure &c, std::ostream *os)
{
    *os << c.name;
}

class SearchPortFailure : public SearchCardDialogTest, public testing::WithParamInterface<PortFailure>
{
};

// What went wrong on a port is named on the fail page and logged; the search
// never shows a message box.
TEST_P(SearchPortFailure, IsNamedOnTheFailPage)
{
    const ScopedLog log;
    // The simulated card reports M8, so a model still at M16 afterwards shows that a failed search
    // wrote nothing into the sign.
    sign.ControlCardInfo().SetModel(QStringLiteral("M16"));
    const QString port = GetParam().port(card);
    const ScopedSerialPorts ports({port});
    const auto dialog = open(&sign);
    ASSERT_TRUE(finished(*dialog));

    EXPECT_EQ(dialog->NotebookSearchCard->currentWidget(), dialog->failPage);
    EXPECT_FALSE(dialog->LabelPortErrors->isHidden());
    const QString shown = dialog->LabelPortErrors->text();
    EXPECT_TRUE(shown.contains(port)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(GetParam().reason)) << shown.toStdString();
    EXPECT_TRUE(log.text().contains(GetParam().logged)) << log.text().toStdString();
    // The search runs on several ports at a time, so a failure on one must not hold up the dialog
    // with a message.
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(sign.ControlCardInfo().Model(), QStringLiteral("M16"));
}

// The first row fails on opening the port. In the second the port opens and the card replies, but
// the reply "Dabc" has "abc" where a number belongs. The page names the cause in the program's
// language, while the log line is English.
INSTANTIATE_TEST_SUITE_P(
    Table, SearchPortFailure,
    testing::Values(PortFailure{"CannotBeOpened", [](SimulatedCard &) { return QStringLiteral("/nonexistent/ttyQV2"); },
                                QStringLiteral("无法打开串口/nonexistent/ttyQV2：没有这个设备"),
                                QStringLiteral("Cannot open serial port /nonexistent/ttyQV2: No such file or directory")},
                    PortFailure{"CardFactsWithABadNumber",
                                [](SimulatedCard &c) {
                                    c.setCardInfoReply("Dabc");
                                    return c.startSerial();
                                },
                                QStringLiteral("“abc”不是有效的数值！"), QStringLiteral("Search card, reply not usable on ")}));

// While it waits with real seconds (three tries of 6 s) the searching page
// names the port and the address it tries and its bar moves.
TEST_F(SearchCardDialogTest, ShowsWhatItTriesAndHowFarTheWaitHasGone)
{
    // Has to be in force before the dialog opens. With shortened seconds the wait could be over
    // before the bar was seen to move.
    const CommTest::ScopedTimeUnit realSeconds(CommTest::RealSecondMs);
    const QString port = silent.startSerial();
    const ScopedSerialPorts ports({port});
    const auto dialog = open(&sign);
    ASSERT_TRUE(waitUntil("the search bar to move", [&] { return dialog->ProgressSearch->value() > 0; }, 3000)) << "the bar did not move";
    EXPECT_EQ(dialog->NotebookSearchCard->currentWidget(), dialog->searchingPage);
    EXPECT_EQ(dialog->LabelTrying->text(), QStringLiteral("正在尝试：串口 %1; 网络广播 %2").arg(port, networkPlace()));
    // The bar counts milliseconds over all tries: 3 times 6 s is 18000.
    EXPECT_EQ(dialog->ProgressSearch->maximum(), 18000) << "three tries of 6 s";
    // The test does not sit out the 18 s. It stops the search and then waits for the threads,
    // which must have ended before the dialog is destroyed.
    dialog->reject();
    ASSERT_TRUE(waitUntil("every search thread to end", [&] { return dialog->MayClose(); }, 3000));
}

struct SearchStop
{
    const char *name;
    std::function<void(TDlgSearchCard &)> stop;
    // Tells the two outcomes apart: true when the stop closes the dialog, false when it stays open
    // on the fail page with the cancelled text.
    bool closes;
};

void PrintTo(const SearchStop &c, std::ostream *os)
{
    *os << c.name;
}

class SearchStopped : public SearchCardDialogTest, public testing::WithParamInterface<SearchStop>
{
};

// Stopped in the first try of 6 s, the search ends well within it: every
// thread has ended, and the dialog has closed or says it was cancelled.
TEST_P(SearchStopped, MidTryEndsAtOnce)
{
    const CommTest::ScopedTimeUnit realSeconds(CommTest::RealSecondMs);
    const QString port = silent.startSerial();
    const ScopedSerialPorts ports({port});
    const auto dialog = open(&sign);
    // Stopping before both queries are out would test a search that had not begun, and the
    // journals would not hold the one entry expected at the end.
    ASSERT_TRUE(waitUntil("both searches to send their query", [&] { return !silent.journal().isEmpty() && !network.journal().isEmpty(); }, 3000))
        << "both searches sent their query";

    QElapsedTimer stopping;
    stopping.start();
    GetParam().stop(*dialog);
    ASSERT_TRUE(waitUntil("every search thread to end", [&] { return dialog->MayClose(); }, 3000))
        << "threads still running after " << stopping.elapsed() << " ms";
    // The limit is half of a single 6 s try, so a thread that sat out its wait would be caught.
    EXPECT_LT(stopping.elapsed(), 3000);
    EXPECT_EQ(dialog->isVisible(), !GetParam().closes);
    if (!GetParam().closes) {
        EXPECT_EQ(dialog->NotebookSearchCard->currentWidget(), dialog->failPage);
        EXPECT_EQ(dialog->LabelSearchFail->text(), QStringLiteral("查找已取消。"));
        // A try broken off by the user is not a port failure and must not be listed as one.
        EXPECT_TRUE(dialog->LabelPortErrors->isHidden()) << dialog->LabelPortErrors->text().toStdString();
    }
    // The journal holds the query from before the stop. A second entry would mean that the next of
    // the three tries had still been sent.
    EXPECT_EQ(silent.journal().size(), 1) << "no try after the stop";
    EXPECT_EQ(network.journal().size(), 1) << "no try after the stop";
}

// The cancel button keeps the dialog open, while Escape, which ends in reject(), and the close box
// shut it.
INSTANTIATE_TEST_SUITE_P(
    Table, SearchStopped,
    testing::Values(SearchStop{"ByCancel", [](TDlgSearchCard &d) { d.btnCancel->click(); }, false},
                    SearchStop{"ByEscape", [](TDlgSearchCard &d) { d.reject(); }, true},
                    SearchStop{"ByTheCloseBox", [](TDlgSearchCard &d) { d.close(); }, true}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
