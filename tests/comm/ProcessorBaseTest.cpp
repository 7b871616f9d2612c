/*
 * Drives ProcessorBase::Send without a real line, to pin down when it sends again, when it stops
 * and what result it gives. ScriptedProcessor replaces the transmission: Send calls Transmit,
 * which runs the step for that sending, and the step may feed bytes or a failure back before
 * Transmit returns. A sending without a usable answer times out, and Send tries again, up to
 * MaxSendings. The tests read the outcome from the result and from the counters of sendings and
 * closings.
 */
#include "CommTestSupport.h"
#include "QvError.h"
#include "SimulatedCard.h"
#include "uControlCardProtocol.h"
#include "uProcessorBase.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A transport whose line is a script: each sending runs the next step, which
// may answer through the frame reader, report a failure or raise an error.
class ScriptedProcessor : public ProcessorBase
{
public:
    using Step = std::function<void(ScriptedProcessor &)>;

    // A silent step costs its whole wait, so the base is given a short one.
    explicit ScriptedProcessor(QList<Step> steps) : ProcessorBase(20), m_steps(std::move(steps)) {}

    // Part of a frame stays in the reader without a signal, so a waiting Send goes on waiting; any
    // other outcome of the reader wakes it.
    void answer(const QByteArray &bytes)
    {
        if (DataReceived(bytes) != FrameParser::Outcome::NeedMoreBytes)
            SignalReply();
    }
    void report(std::uint8_t status)
    {
        SetFailure(status, QString());
        SignalReply();
    }

    void Close() override { ++closings; }

    int sendings = 0;
    int closings = 0;

protected:
    void Transmit(const QByteArray &frame) override
    {
        ProcessorBase::Transmit(frame);
        // A cancelled sending is neither counted nor answered.
        if (Cancelled())
            return;
        // Counting comes before the lookup, so sending 1 runs step 0. Sendings past the end of the
        // script stay silent.
        ++sendings;
        if (sendings <= m_steps.size())
            m_steps[sendings - 1](*this);
    }

private:
    QList<Step> m_steps;
};

// Code 5020 answers request 20, the clear command that frame() builds: a reply's code is its
// request's plus 5000.
const QByteArray GoodReply = SimulatedCard::replyFrame(5020, "0");

void silence(ScriptedProcessor &) {}

// The caller owns the buffer. In Send(*frame()) it lives until the whole statement ends, which
// covers the entire exchange.
std::unique_ptr<IBuffer> frame()
{
    ControlCardProtocol protocol(pcClearContent);
    protocol.BuildClearContent();
    return protocol.ToBuffer();
}

} // namespace

// The step answers inside Transmit, before Send has begun to wait. The signal must be remembered
// until then; were it lost, the wait would run out and a second sending would follow.
TEST(ProcessorBase, ReplyBeforeTheFirstWaitEndsAfterOneSending)
{
    ScriptedProcessor transport({[](ScriptedProcessor &p) { p.answer(GoodReply); }});
    const auto result = transport.Send(*frame());
    EXPECT_EQ(result->Status, rcSuccess);
    EXPECT_EQ(result->Payload, "0");
    EXPECT_EQ(transport.sendings, 1);
    EXPECT_EQ(transport.closings, 1);
}

TEST(ProcessorBase, BytesOfARefusedReplyAreGoneAtTheNextSending)
{
    // Half a reply, then silence: the next sending's reply must be read from
    // a clean start, not behind the stale half.
    ScriptedProcessor transport({[](ScriptedProcessor &p) { p.answer(GoodReply.left(10)); },
                                 [](ScriptedProcessor &p) { p.answer(GoodReply); }});
    EXPECT_EQ(transport.Send(*frame())->Status, rcSuccess);
    // Ten bytes are not a whole frame, so answer() raises no signal and the first wait runs out,
    // which brings the second sending.
    EXPECT_EQ(transport.sendings, 2);
}

// One sending means the reported status is final; three mean that Send takes it for a failed try
// and uses up its sendings.
struct FinalStatusCase
{
    const char *name;
    std::uint8_t reported;
    int sendings;
};

class ProcessorBaseFinalStatus : public testing::TestWithParam<FinalStatusCase>
{
};

TEST_P(ProcessorBaseFinalStatus, ReportedStatusEndsOrResends)
{
    const FinalStatusCase &c = GetParam();
    ScriptedProcessor transport({[&](ScriptedProcessor &p) { p.report(c.reported); }, silence, silence});
    const auto result = transport.Send(*frame());
    EXPECT_EQ(transport.sendings, c.sendings);
    // After a resend the two silent steps decide the outcome, so rcNoReply replaces the status
    // reported first.
    if (c.sendings == 1)
        EXPECT_EQ(result->Status, c.reported);
    else
        EXPECT_EQ(result->Status, rcNoReply);
}

INSTANTIATE_TEST_SUITE_P(Statuses, ProcessorBaseFinalStatus,
                         testing::Values(FinalStatusCase{"ReceiverFailed", rcConnectFail, 1},
                                         FinalStatusCase{"TerminalAbsent", rcDtuNotExist, 1},
                                         FinalStatusCase{"TerminalOffline", rcDtuOffline, 1},
                                         FinalStatusCase{"TerminalBusy", rcDtuBusy, 1},
                                         FinalStatusCase{"ReceivedBytesFailed", rcNotSent, 3}),
                         [](const auto &info) { return std::string(info.param.name); });

// An error raised in Transmit does not leave Send: it becomes a result with the error's text, is
// logged, and the transport is still closed once.
TEST(ProcessorBase, ErrorWhileSendingGivesStatus3WithItsTextAndCloses)
{
    CommTest::ScopedLog log;
    ScriptedProcessor transport({[](ScriptedProcessor &) { throw QvError(QStringLiteral("line broke")); }});
    const auto result = transport.Send(*frame());
    EXPECT_EQ(result->Status, rcSendError);
    EXPECT_EQ(result->ErrorText, "line broke");
    EXPECT_EQ(transport.closings, 1);
    EXPECT_TRUE(log.text().contains("]line broke\r\n"));
}

TEST(ProcessorBase, NoReplySendsOnceWithoutWaiting)
{
    ScriptedProcessor transport({silence, silence, silence});
    // With a minute's wait set below, a Send that waited in spite of NoReply would stall the test,
    // and the spare steps let a repeat show in the count.
    transport.NoReply = true;
    transport.SetTimeout(60000);
    EXPECT_EQ(transport.Send(*frame())->Status, rcNoReply);
    EXPECT_EQ(transport.sendings, 1);
}

TEST(ProcessorBase, SendToCarriesTheTargetIntoTheResult)
{
    ScriptedProcessor transport({[](ScriptedProcessor &p) { p.answer(GoodReply); }});
    const auto result = transport.SendTo(*frame(), QStringLiteral("card 7"), 7);
    // SendTo puts its label and number into Text and Number, so a caller can tell which target the
    // result belongs to.
    EXPECT_EQ(result->Text, "card 7");
    EXPECT_EQ(result->Number, 7);
}

struct AttemptCase
{
    const char *name;
    QList<ScriptedProcessor::Step> steps;
    QList<int> attempts;
};

// GoogleTest finds this through the argument's type and prints the name; without it a failure
// would show the raw bytes of the case.
void PrintTo(const AttemptCase &c, std::ostream *os)
{
    *os << c.name;
}

class ProcessorBaseAttempts : public testing::TestWithParam<AttemptCase>
{
};

// Every wait for a reply is announced with its number, the most there will
// be and its length, so that a window can say which try runs.
TEST_P(ProcessorBaseAttempts, AreReportedAsEachWaitBegins)
{
    ScriptedProcessor transport(GetParam().steps);
    // 30 differs from the 20 of the constructor, so the WaitMs check proves that the value set
    // here is the one used.
    transport.SetTimeout(30);
    QList<int> attempts;
    transport.SetAttemptReport([&](const SendAttempt &attempt) {
        attempts.append(attempt.Attempt);
        EXPECT_EQ(attempt.Attempts, ProcessorBase::MaxSendings);
        EXPECT_EQ(attempt.WaitMs, 30);
    });
    transport.Send(*frame());
    EXPECT_EQ(attempts, GetParam().attempts);
}

// AnsweredAtOnce and ReceiverFailed have their outcome before the wait begins, yet attempt 1 is
// still announced.
INSTANTIATE_TEST_SUITE_P(
    Table, ProcessorBaseAttempts,
    testing::Values(AttemptCase{"AnsweredAtOnce", {[](ScriptedProcessor &p) { p.answer(GoodReply); }}, {1}},
                    AttemptCase{"AnsweredAtTheSecondSending",
                                {silence, [](ScriptedProcessor &p) { p.answer(GoodReply); }},
                                {1, 2}},
                    AttemptCase{"NeverAnswered", {silence, silence, silence}, {1, 2, 3}},
                    AttemptCase{"ReceiverFailed", {[](ScriptedProcessor &p) { p.report(rcConnectFail); }}, {1}}),
    [](const auto &info) { return std::string(info.param.name); });
