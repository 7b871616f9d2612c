#include "SignSetupTestSupport.h"

#include "DlgSearchCard.h"
#include "uMonitorInfo.h"

#include <QLabel>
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
    explicit SilentTransport(QList<int> &waits, int timeoutMs) { waits.append(timeoutMs); }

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
        sign.SetName(QStringLiteral("Screen1"));
        sign.CommunicationParameter().SetCommunicationType(TProtocolType::Udp);
        silent.setSilent(true);
    }

    // Shows the dialog; the search starts once it is on screen.
    std::unique_ptr<TDlgSearchCard> open(TMonitorInfo *target)
    {
        auto dialog = std::make_unique<TDlgSearchCard>();
        dialog->Set(target);
        dialog->show();
        return dialog;
    }

    // Waits until every search thread has ended.
    static bool finished(TDlgSearchCard &dialog)
    {
        return waitUntil([&] { return dialog.NotebookSearchCard->currentWidget() != dialog.searchingPage
                                      && dialog.MayClose(); });
    }

    TMonitorInfo sign;
    SimulatedCard card;
    SimulatedCard silent;
};

TEST_F(SearchCardDialogTest, FindsTheCardOnOneOfTwoPortsAndWritesItIntoTheSign)
{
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
    EXPECT_EQ(connection.Delay(), 6);
    EXPECT_EQ(sign.ControlCardInfo().Model(), QStringLiteral("M8"));
    EXPECT_TRUE(card.summaries().size() >= 1);

    const QString text = log.text();
    EXPECT_EQ(text.count(QStringLiteral("Search card, port count: 2")), 1);
    EXPECT_EQ(text.count(QStringLiteral("Search card, port Name: ")), 2);
    EXPECT_TRUE(text.contains(QStringLiteral("Search card, port Name: ") + quiet));
    EXPECT_EQ(text.count(QStringLiteral("OnSendProtocolCompleted, resultcode: ")), 2);
    EXPECT_EQ(text.count(QStringLiteral("OnSendProtocolCompleted, resultcode: 0")), 1);
    EXPECT_EQ(text.count(QStringLiteral("OnSendProtocolThreadTerminate")), 2);

    dialog->btnSetMonitor->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(SearchCardDialogTest, NoCardOnAnyPortEndsOnTheFailPage)
{
    const ScopedSerialPorts ports({silent.startSerial()});
    const QByteArray before = sign.SaveToBytes();
    const auto dialog = open(&sign);
    ASSERT_TRUE(finished(*dialog));
    EXPECT_EQ(dialog->NotebookSearchCard->currentWidget(), dialog->failPage);
    EXPECT_TRUE(dialog->LabelPortErrors->isHidden());
    EXPECT_EQ(sign.SaveToBytes(), before);

    dialog->btnManualSetting->click();
    EXPECT_EQ(dialog->result(), TDlgSearchCard::RetryResult);
}

TEST_F(SearchCardDialogTest, AComputerWithoutSerialPortsFailsAtOnce)
{
    const ScopedSerialPorts none({});
    const auto dialog = open(&sign);
    ASSERT_TRUE(finished(*dialog));
    EXPECT_EQ(dialog->NotebookSearchCard->currentWidget(), dialog->failPage);
}

// Each "重新搜索" waits longer for a slow card: 6, 12, then 18 seconds per reply.
TEST_F(SearchCardDialogTest, SearchingAgainWaitsLonger)
{
    QList<int> waits;
    const ScopedProcessor quiet(QStringLiteral("SerialPortProcessor"), [&waits](ProtocolParameterInfo *, int timeoutMs) {
        return std::make_unique<SilentTransport>(waits, timeoutMs);
    });
    const ScopedSerialPorts ports({QStringLiteral("ttyS0")});
    const auto dialog = open(&sign);
    ASSERT_TRUE(finished(*dialog));
    for (int search = 0; search < 3; ++search) {
        dialog->btnSearchAgain->click();
        ASSERT_TRUE(finished(*dialog));
    }
    EXPECT_EQ(waits, (QList<int>{6 * TimeUnitMs, 12 * TimeUnitMs, 18 * TimeUnitMs, 18 * TimeUnitMs}));
    EXPECT_EQ(dialog->DelaySetting(), 18);
}

TEST_F(SearchCardDialogTest, ACardFoundByARepeatedSearchKeepsTheLongerDelay)
{
    const ScopedSerialPorts ports({card.startSerial()});
    card.setSilent(true);
    sign.SetUseDefaultParams(true);
    const auto dialog = open(&sign);
    ASSERT_TRUE(finished(*dialog));
    ASSERT_EQ(dialog->NotebookSearchCard->currentWidget(), dialog->failPage);

    card.setSilent(false);
    dialog->btnSearchAgain->click();
    ASSERT_TRUE(finished(*dialog));
    EXPECT_EQ(dialog->NotebookSearchCard->currentWidget(), dialog->successPage);
    EXPECT_EQ(sign.CommunicationParameter().Delay(), 12);
    EXPECT_FALSE(sign.UseDefaultParams());
}

TEST_F(SearchCardDialogTest, WithoutADisplayItFindsTheCardButOffersNothingToStoreItIn)
{
    const ScopedSerialPorts ports({card.startSerial()});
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
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(sign.ControlCardInfo().Model(), QStringLiteral("M16"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SearchPortFailure,
    testing::Values(PortFailure{"CannotBeOpened", [](SimulatedCard &) { return QStringLiteral("/nonexistent/ttyQV2"); },
                                QStringLiteral("No such file or directory"),
                                QStringLiteral("Cannot open serial port /nonexistent/ttyQV2: No such file or directory")},
                    PortFailure{"CardFactsWithABadNumber",
                                [](SimulatedCard &c) {
                                    c.setCardInfoReply("Dabc");
                                    return c.startSerial();
                                },
                                QStringLiteral("“abc”不是有效的数值！"), QStringLiteral("Search card, reply not usable on ")}));

TEST_F(SearchCardDialogTest, CannotBeClosedWhileASearchRunsEvenAfterCancel)
{
    const ScopedSerialPorts ports({silent.startSerial()});
    const auto dialog = open(&sign);
    ASSERT_TRUE(waitUntil([&] { return !dialog->MayClose(); }));
    dialog->btnCancel->click();
    // The threads end on their own time; until their ends are handled here
    // the dialog stays.
    dialog->reject();
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_TRUE(finished(*dialog));
    EXPECT_EQ(dialog->NotebookSearchCard->currentWidget(), dialog->failPage);
    dialog->reject();
    EXPECT_FALSE(dialog->isVisible());
}

} // namespace
