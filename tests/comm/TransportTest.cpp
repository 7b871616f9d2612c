/*
 * Runs the serial and UDP transports against a simulated card and checks each exchange from both
 * ends: the status that Send returns, and the card's journal, which shows how many sendings really
 * arrived. The card works beside the test, so a test that depends on what the card has read or
 * sent waits for it with waitUntil. The port lister and the broadcast destination are shared by
 * the whole process, so the tests that replace them put the old value back. The last tests check
 * how the registry maps connection kinds to class names and class names to transports.
 */
#include "CommTestSupport.h"
#include "ProcessorRegistry.h"
#include "SimulatedCard.h"
#include "uControlCardProtocol.h"
#include "uNetWorkParameterInfo.h"
#include "uSerialPortParameterInfo.h"
#include "uSerialPortProcessor.h"
#include "uUdpProcessor.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <thread>

using CommTest::CardOnLine;
using CommTest::Line;
using CommTest::lineName;
using CommTest::closedUdpPort;
using CommTest::waitUntil;

namespace {

// Called in place as the argument of Send, the returned frame is a temporary that lives until Send
// returns, so it outlasts every resend of that call.
std::unique_ptr<IBuffer> clearContentFrame()
{
    ControlCardProtocol protocol(pcClearContent);
    protocol.BuildClearContent();
    return protocol.ToBuffer();
}

// Long enough never to run out while a reply is on its way; a test that
// expects a reply never waits this long.
constexpr int PatientMs = 10000;

} // namespace

// One row of the table below: how the card misbehaves, how long the transport waits after each
// sending, and what must come out of it.
struct TransportScenario
{
    const char *name;
    std::function<void(SimulatedCard &)> setUp;
    int timeoutMs;
    std::uint8_t status;
    // Counts the first sending as well as the resends. The rows show a limit of three: both a
    // silent card and one that spoils three replies end at 3 with rcNoReply.
    int sendings;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// TransportScenario. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const TransportScenario &scenario, std::ostream *os)
{
    *os << scenario.name;
}

class TransportScenarios : public testing::TestWithParam<std::tuple<TransportScenario, Line>>
{
};

TEST_P(TransportScenarios, EndWithTheStatusAfterTheSendings)
{
    const auto &[scenario, line] = GetParam();
    CardOnLine target(line);
    // The card gets its behaviour before the transport opens, so that the very first sending
    // already meets it.
    scenario.setUp(target.card);
    auto transport = target.makeTransport(scenario.timeoutMs);
    ASSERT_TRUE(transport->Open());

    const auto result = transport->Send(*clearContentFrame());
    // A transport that gives up on a silent card may return before the card
    // has read its last sending.
    waitUntil("the card to read every sending", [&] { return target.card.journal().size() >= scenario.sendings; });

    EXPECT_EQ(result->Status, scenario.status);
    // The wait above is satisfied by this many or more, so the exact comparison is what catches a
    // surplus sending that has already arrived.
    EXPECT_EQ(target.card.journal().size(), scenario.sendings);
    // A resend has to repeat the same command, so each journal entry is checked and not just the
    // first.
    for (const SimulatedCard::Request &request : target.card.journal())
        EXPECT_EQ(request.summary(), "20 CLEAR_CONTENT");
    // The reply fields are compared for successful rows alone; the other rows end without an
    // accepted reply.
    if (scenario.status == rcSuccess) {
        EXPECT_EQ(result->ReplyCode, 5020);
        EXPECT_EQ(result->Payload, "0");
    }
}

const TransportScenario transportScenarios[] = {
    {"ImmediateReply", [](SimulatedCard &) {}, PatientMs, rcSuccess, 1},
    {"LateReply", [](SimulatedCard &card) { card.setReplyDelayMs(30); }, PatientMs, rcSuccess, 1},
    {"NoiseBeforeASplitReply",
     [](SimulatedCard &card) {
         // The hex escape stops at the g because that is no hex digit. A letter from a to f in its
         // place would be read as part of the escape.
         card.setNoise("\x01garbageQV");
         card.setSplitReply(true);
     },
     PatientMs, rcSuccess, 1},
    // A refused reply ends the wait at once, so even a long wait resends.
    {"RejectedThenGood", [](SimulatedCard &card) { card.corruptChecksums(1); }, PatientMs, rcSuccess, 2},
    {"RejectedThreeTimes", [](SimulatedCard &card) { card.corruptChecksums(3); }, PatientMs, rcNoReply, 3},
    {"SilentCard", [](SimulatedCard &card) { card.setSilent(true); }, 30, rcNoReply, 3},
    // The wait both lets two sendings go unanswered and takes the third one's
    // reply: long enough for a reply from a loaded machine, short enough to
    // let two waits run out.
    {"AnswersTheThirdSending", [](SimulatedCard &card) { card.answerOnlySending(3); }, 1000, rcSuccess, 3},
};

// Crosses the seven rows with the two lines, giving fourteen tests.
INSTANTIATE_TEST_SUITE_P(Lines, TransportScenarios,
                         testing::Combine(testing::ValuesIn(transportScenarios),
                                          testing::Values(Line::Serial, Line::Udp)),
                         [](const auto &info) {
                             // GoogleTest accepts letters, digits and underscores in these names
                             // and needs them to be unique, so a new row must have a name of its
                             // own without spaces or punctuation.
                             return std::string(std::get<0>(info.param).name) + lineName(std::get<1>(info.param));
                         });

class TransportCancel : public testing::TestWithParam<Line>
{
};

// The card stays silent and one wait lasts 60000 ms, so a prompt return with a single sending can
// come from Cancel alone, not from a timeout.
TEST_P(TransportCancel, FromAnotherThreadEndsTheWaitWithoutResending)
{
    CardOnLine target(GetParam());
    target.card.setSilent(true);
    auto transport = target.makeTransport(60000);
    ASSERT_TRUE(transport->Open());

    // Waiting for the journal to fill makes sure that the frame is already out when Cancel is
    // called. A cancel that came earlier would exercise the case of the next test instead.
    std::thread canceller([&] {
        waitUntil("the card to receive the frame", [&] { return !target.card.journal().isEmpty(); });
        transport->Cancel();
    });
    const auto result = transport->Send(*clearContentFrame());
    // The thread holds references to the transport and the card, so it has to finish before either
    // is destroyed.
    canceller.join();

    EXPECT_EQ(result->Status, rcNoReply);
    EXPECT_EQ(target.card.journal().size(), 1);
}

// A cancel that comes before Send is remembered: the next Send uses it up and returns rcNoReply,
// and the Send after that works normally.
TEST_P(TransportCancel, BeforeSendingSendsNothingAndIsClearedAfterwards)
{
    CardOnLine target(GetParam());
    auto transport = target.makeTransport(PatientMs);
    // Keeps the line open after the first Send, since the second one uses the same transport
    // without opening it again.
    transport->CloseAfterSend = false;
    ASSERT_TRUE(transport->Open());

    transport->Cancel();
    const auto cancelled = transport->Send(*clearContentFrame());
    const auto next = transport->Send(*clearContentFrame());

    EXPECT_EQ(cancelled->Status, rcNoReply);
    EXPECT_EQ(next->Status, rcSuccess);
    // Two calls but one journal entry: the cancelled call put nothing on the line.
    EXPECT_EQ(target.card.journal().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Lines, TransportCancel, testing::Values(Line::Serial, Line::Udp),
                         [](const auto &info) { return std::string(lineName(info.param)); });

TEST(SerialTransport, LogsWhatItSendsAndReceives)
{
    // The log has to be listening before the transport is made, because the TComm.Create lines are
    // among those expected.
    CommTest::ScopedLog log;
    CardOnLine target(Line::Serial);
    auto transport = target.makeTransport(PatientMs);
    ASSERT_TRUE(transport->Open());

    const auto frame = clearContentFrame();
    ASSERT_EQ(transport->Send(*frame)->Status, rcSuccess);

    const QString text = log.text();
    EXPECT_TRUE(text.contains("]TComm.Create\r\n"));
    EXPECT_TRUE(text.contains("]TComm.Create end\r\n"));
    // Frames are logged as upper-case hex with a blank between bytes, so a byte 0x2f shows as 2F.
    EXPECT_TRUE(text.contains(BufferManager::BufferToBytes(*frame).toHex(' ').toUpper()));
    EXPECT_TRUE(text.contains(SimulatedCard::replyFrame(5020, "0").toHex(' ').toUpper()));
}

TEST(SerialTransport, PortThatDoesNotExistDoesNotOpen)
{
    TSerialPortParameterInfo parameters;
    parameters.SetPortName(QStringLiteral("/dev/quorvel-no-such-port"));
    SerialPortProcessor transport(parameters, PatientMs);
    EXPECT_FALSE(transport.Open());
}

TEST(SerialTransport, PortNamesAreSortedIgnoringCase)
{
    // Setting a lister returns the one it replaces, which is kept here to be put back at the end.
    const SerialPortLister previous = SetSerialPortLister([] { return QStringList{"COM3", "ttyUSB0", "COM10", "com2"}; });
    QStringList names{"old"};
    GetSerialPortNames(names);
    // The order goes character by character and not by number: COM10 comes before com2 because 1
    // sorts before 2. The earlier entry "old" is gone, so a readable list replaces the contents.
    EXPECT_EQ(names, (QStringList{"COM10", "com2", "COM3", "ttyUSB0"}));

    // An empty optional stands for a list that could not be read, unlike an empty list of ports.
    SetSerialPortLister([] { return std::optional<QStringList>(); });
    GetSerialPortNames(names);
    EXPECT_EQ(names, (QStringList{"COM10", "com2", "COM3", "ttyUSB0"})) << "an unreadable list changes nothing";
    SetSerialPortLister(previous);
}

TEST(UdpTransport, BroadcastGoesToTheBroadcastDestination)
{
    SimulatedCard card;
    TNetWorkParameterInfo parameters;
    parameters.SetBroadcast();
    parameters.SetPort(card.startUdp());
    const QString previous = UdpProcessor::BroadcastDestination();
    // Sends the broadcast to the loopback address, where the simulated card is listening.
    UdpProcessor::SetBroadcastDestination(QStringLiteral("127.0.0.1"));

    DirectUdpProcessor transport(parameters, PatientMs);
    ASSERT_TRUE(transport.Open());
    const auto result = transport.Send(*clearContentFrame());
    UdpProcessor::SetBroadcastDestination(previous);

    EXPECT_EQ(result->Status, rcSuccess);
    EXPECT_EQ(card.journal().size(), 1);
}

TEST(UdpTransport, AReplyThatArrivedBeforeTheFrameWentOutIsNotItsReply)
{
    SimulatedCard card;
    TNetWorkParameterInfo parameters;
    parameters.SetIp(QStringLiteral("127.0.0.1"));
    parameters.SetPort(card.startUdp());
    UdpProcessor transport(parameters, 50);
    transport.CloseAfterSend = false;
    ASSERT_TRUE(transport.Open());
    card.setDuplicateReplies(true);
    ASSERT_EQ(transport.Send(*clearContentFrame())->Status, rcSuccess);
    // Both copies must have left the card before the next Send; otherwise the duplicate could
    // arrive after the new frame and the test would check something else.
    ASSERT_TRUE(waitUntil("both copies of the reply", [&] { return card.repliesSent() == 2; }));

    // The duplicate of the first reply is still waiting on the socket.
    card.setSilent(true);
    // Taking the waiting duplicate for an answer would give rcSuccess here. It is ignored, so
    // three waits of 50 ms run out.
    EXPECT_EQ(transport.Send(*clearContentFrame())->Status, rcNoReply);
    // One sending for the answered frame and three for the unanswered one.
    EXPECT_EQ(card.journal().size(), 1 + 3);
}

TEST(UdpTransport, DatagramThatCannotGoOutEndsTheExchangeAtOnce)
{
    TNetWorkParameterInfo parameters;
    // Opening succeeds without a destination; the failure shows up in Send, which reports it with
    // a text instead of sitting out the 60000 ms wait.
    parameters.SetIp(QString());
    UdpProcessor transport(parameters, 60000);
    ASSERT_TRUE(transport.Open());
    const auto result = transport.Send(*clearContentFrame());
    EXPECT_EQ(result->Status, rcSendError);
    EXPECT_FALSE(result->ErrorText.isEmpty());
}


// The system says at once that nothing listens at that port (ICMP port
// unreachable): the exchange ends with that reason after the first sending,
// not after three silent waits.
TEST(UdpTransport, APortWhereNothingListensFailsAtOnceWithTheReason)
{
    const quint16 port = closedUdpPort();
    TNetWorkParameterInfo parameters(QStringLiteral("127.0.0.1"), port);
    UdpProcessor transport(parameters, 60000);
    ASSERT_TRUE(transport.Open());
    int attempts = 0;
    // Nothing is listening that could keep a journal, so the attempts are counted on the
    // transport's side.
    transport.SetAttemptReport([&](const SendAttempt &) { ++attempts; });
    const auto result = transport.Send(*clearContentFrame());
    EXPECT_EQ(result->Status, rcConnectFail);
    EXPECT_EQ(attempts, 1);
    const QString place = QStringLiteral("127.0.0.1:%1").arg(port);
    EXPECT_TRUE(result->ErrorText.contains(place)) << result->ErrorText.toStdString();
    // The text must contain the Chinese word for "refused" besides the address and port.
    EXPECT_TRUE(result->ErrorText.contains(QStringLiteral("拒绝"))) << result->ErrorText.toStdString();
}

TEST(ProcessorRegistry, NamesTheTransportOfEachConnectionKind)
{
    EXPECT_EQ(ProcessorRegistry::ClassNameOf(0), "SerialPortProcessor");
    EXPECT_EQ(ProcessorRegistry::ClassNameOf(1), "UdpProcessor");
    EXPECT_EQ(ProcessorRegistry::ClassNameOf(2), "DirectUdpProcessor");
    EXPECT_EQ(ProcessorRegistry::ClassNameOf(3), "GprsProcessor");
    // Numbers on either side of 0 to 3 give an empty name and do not throw.
    EXPECT_EQ(ProcessorRegistry::ClassNameOf(4), "");
    EXPECT_EQ(ProcessorRegistry::ClassNameOf(-1), "");
}

TEST(ProcessorRegistry, MakesRegisteredTransportsAndRefusesOthers)
{
    TNetWorkParameterInfo network;
    TSerialPortParameterInfo serial;
    // The transport is a temporary that dies at the end of this statement, so the cast pointer is
    // compared with null and not kept.
    EXPECT_NE(dynamic_cast<DirectUdpProcessor *>(ProcessorRegistry::Create("DirectUdpProcessor", &network, 1).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<SerialPortProcessor *>(ProcessorRegistry::Create("SerialPortProcessor", &serial, 1).get()),
              nullptr);
    EXPECT_THROW(ProcessorRegistry::Create("UdpProcessor", &serial, 1), QvError) << "parameters of another kind";
    // The exception is caught by hand because its message is checked too, which EXPECT_THROW
    // cannot do.
    try {
        ProcessorRegistry::Create("NoSuchProcessor", &network, 1);
        FAIL() << "an unregistered class was made";
    } catch (const QvError &error) {
        EXPECT_EQ(error.message(), "Class NoSuchProcessor not found");
    }
}
