// A sign whose connection is GPRS, through the shipped client library and the
// fake data centre to a simulated card.

#include "CommTestSupport.h"
#include "BufferFactory.h"
#include "GprsTestSupport.h"
#include "ShippedLanguage.h"
#include "uControlCardProtocol.h"
#include "uGprsProcessor.h"

#include <QElapsedTimer>
#include <QLibrary>
#include <gtest/gtest.h>

using namespace CommTest;

namespace {

using Behaviour = FakeDataCentre::Behaviour;

// Waits are real while the card's replies settle the exchange. A test whose
// exchange nothing settles shortens them: one second lasts 50 ms, so a wait
// lasts 300 ms with the default delay of 6 seconds.
class GprsSign : public testing::Test
{
protected:
    // Each test starts with real seconds; shortenWaits() runs later, inside the test body, and so
    // takes precedence.
    GprsSign() : timeUnit(RealSecondMs) {}

    static void shortenWaits() { ProtocolManager::SetMillisecondsPerSecond(50); }
    // Counts what the centre has read so far. That can lag behind what the client has sent, so a
    // test may have to wait before it compares.
    int sendings() const { return int(target.centre.framesTo(CardBehindCentre::TerminalId).size()); }

    ScopedLog log;
    ScopedTimeUnit timeUnit;
    // Declared before the references below, which are bound to its members, and before the
    // manager, which is therefore destroyed first.
    CardBehindCentre target;
    SimulatedCard &card = target.card;
    FakeDataCentre &centre = target.centre;
    TMonitorInfo &monitor = target.monitor;
    ProtocolManager manager;
};

// Uses WithParamInterface because TestWithParam would bring in testing::Test a second time, beside
// the one from GprsSign.
class ProgramOverGprs : public GprsSign, public testing::WithParamInterface<int>
{
};

TEST_P(ProgramOverGprs, EveryFileArrivesWholeInPacketsOfTheFrameLength)
{
    ASSERT_TRUE(target.library.loaded());
    const int frameLength = GetParam();
    monitor.CommunicationParameter().SetFrameLength(frameLength);
    // A packet spends 44 bytes on other things: 24 of frame, 16 of file name and 4 of offset. The
    // second file therefore fills one frame exactly, with 212 bytes at a frame length of 256,
    // while the 3000 bytes of the first need several packets at each length tested.
    const QList<QByteArray> files{randomBytes(3000, 1), randomBytes(frameLength - 44, 2)};
    const QStringList names{QStringLiteral("ALL.ccf"), QStringLiteral("s_p1.pcf")};

    const ProtocolResultPtr result = manager.SendProgram(pcProgramFile, monitor, files, names);

    ASSERT_EQ(result->Status, rcSuccess) << result->ErrorText.toStdString();
    EXPECT_EQ(card.file(names[0]), files[0]);
    EXPECT_EQ(card.file(names[1]), files[1]);
    const QStringList summaries = card.summaries();
    // The least that can arrive: the S0 command, one packet for each of the two files, and the S1
    // command.
    ASSERT_GE(summaries.size(), 4);
    EXPECT_EQ(summaries.first(), QStringLiteral("50 S0"));
    EXPECT_EQ(summaries.last(), QStringLiteral("50 S1"));
    // Checks what the centre received, so the limit holds for the two commands as well as for the
    // file packets.
    for (const QByteArray &frame : centre.framesTo(CardBehindCentre::TerminalId))
        EXPECT_LE(frame.size(), frameLength);
}

INSTANTIATE_TEST_SUITE_P(FrameLengths, ProgramOverGprs, testing::Values(256, 512, 1024));

TEST_F(GprsSign, AQueryReadsTheCardsFactsIntoTheSign)
{
    const ProtocolResultPtr result = manager.QueryControlCard(monitor);
    ASSERT_EQ(result->Status, rcSuccess);
    EXPECT_EQ(monitor.ControlCardInfo().Model(), QStringLiteral("M8"));
    // The first reply settles the exchange, so nothing is sent again.
    EXPECT_EQ(sendings(), 1);
}

TEST_F(GprsSign, TheStatusQueryGoesToTheTerminalOfItsParameters)
{
    // Takes the connection's parameters and no sign, so the facts are not read into a TMonitorInfo
    // here but checked as the raw text of the reply.
    const ProtocolResultPtr result = manager.QueryGprsCardStatus(monitor.CommunicationParameter().GprsParameter());
    ASSERT_EQ(result->Status, rcSuccess);
    EXPECT_EQ(QString::fromUtf8(result->Payload), QStringLiteral("PM8,W256,H64,B10,t0,A0,D1048576,"));
}

TEST_F(GprsSign, ARejectedReplyIsFollowedByASecondSendingWhoseReplyIsTaken)
{
    // Spoils one reply. The exchange must neither take it nor give up, so success after exactly
    // two sendings is expected.
    card.corruptChecksums(1);
    const ProtocolResultPtr result = manager.SetScreenState(monitor);
    EXPECT_EQ(result->Status, rcSuccess);
    EXPECT_EQ(sendings(), 2);
}

TEST_F(GprsSign, AReplyInSeveralMessagesIsPutTogether)
{
    card.setSplitReply(true);
    EXPECT_EQ(manager.QueryControlCard(monitor)->Status, rcSuccess);
    EXPECT_EQ(monitor.ControlCardInfo().Model(), QStringLiteral("M8"));
}

// One way for an exchange to go wrong. statusValue matters for StatusReport; the other behaviours
// pass 0. sendings is the expected count and also decides whether the test shortens its waits.
struct FailureCase
{
    const char *name;
    Behaviour behaviour;
    int statusValue;
    std::uint8_t status;
    int sendings;
    // What the user reads; null where only the status tells.
    const char *errorText = nullptr;
};

class GprsFailure : public GprsSign, public testing::WithParamInterface<FailureCase>
{
};

// Each ends in bounded time: the three waits of 300 ms at most.
TEST_P(GprsFailure, EndsWithItsStatus)
{
    const FailureCase &c = GetParam();
    centre.script(CardBehindCentre::TerminalId, c.behaviour, c.statusValue);
    // Cases that end after one sending keep the real waits: three of 6 seconds would take 18 and
    // break the limit of 10 seconds below. The others run through their three waits, which take
    // about 900 ms when shortened.
    if (c.sendings > 1)
        shortenWaits();
    QElapsedTimer timer;
    timer.start();

    const ProtocolResultPtr result = manager.SetScreenState(monitor);
    // The exchange may end before the centre has read the last sending.
    waitUntil("the centre to read every sending", [&] { return sendings() >= c.sendings; });

    EXPECT_EQ(result->Status, c.status) << result->ErrorText.toStdString();
    // The wait above is content with more sendings than expected; this comparison is not.
    EXPECT_EQ(sendings(), c.sendings);
    if (c.errorText) {
        EXPECT_EQ(result->ErrorText, QString::fromUtf8(c.errorText));
    }
    EXPECT_LT(timer.elapsed(), 10000);
}

// Status values 1 to 3 end the exchange at the first sending. The values 0 and 9 do not, so it
// runs out of sendings just as it does in silence.
INSTANTIATE_TEST_SUITE_P(
    Table, GprsFailure,
    testing::Values(FailureCase{"NoSuchTerminal", Behaviour::StatusReport, 1, rcDtuNotExist, 1, "该DTU不存在"},
                    FailureCase{"TerminalOffline", Behaviour::StatusReport, 2, rcDtuOffline, 1, "该DTU目前没有上线"},
                    FailureCase{"TerminalBusy", Behaviour::StatusReport, 3, rcDtuBusy, 1,
                                "该DTU数据链路拥堵，需要等候再发"},
                    // With the real waits of 6 seconds: it ends at once, not after three.
                    FailureCase{"ServerHangsUp", Behaviour::HangUp, 0, rcServerClosed, 1, "服务器关闭了连接"},
                    FailureCase{"StatusReportNothing", Behaviour::StatusReport, 0, rcNoReply, 3},
                    FailureCase{"UnknownStatusReport", Behaviour::StatusReport, 9, rcNoReply, 3},
                    FailureCase{"ReplyFromAnotherTerminal", Behaviour::WrongTerminal, 0, rcNoReply, 3},
                    FailureCase{"Silence", Behaviour::Silent, 0, rcNoReply, 3},
                    FailureCase{"HalfAMessageAndThenNothing", Behaviour::HalfMessage, 0, rcNoReply, 3},
                    FailureCase{"DataLengthFFFF", Behaviour::OversizedLength, 0, rcNotSent, 3}),
    [](const auto &info) { return std::string(info.param.name); });

// The log keeps the fixed texts the program always wrote, in UTF-8 like
// every other line of it.
TEST_F(GprsSign, AStatusReportIsLoggedAsBefore)
{
    centre.script(CardBehindCentre::TerminalId, Behaviour::StatusReport, 2);
    manager.SetScreenState(monitor);
    // Searches the raw bytes and not decoded text, so a log line in another encoding would fail.
    EXPECT_TRUE(log.bytes().contains(QByteArray("UdpDataReceived-该DTU目前没有上线。"))) << log.bytes().toStdString();
}

// A server that hangs up is logged in UTF-8 too.
TEST_F(GprsSign, ALostConnectionIsLoggedInUtf8)
{
    // The logged text is not the one the user reads: for the same behaviour, the table above
    // expects "服务器关闭了连接" as ErrorText.
    centre.script(CardBehindCentre::TerminalId, Behaviour::HangUp);
    manager.SetScreenState(monitor);
    EXPECT_TRUE(log.bytes().contains(QByteArray("UdpDataReceived-连接出错，需重新建立连接。")))
        << log.bytes().toStdString();
}

TEST_F(GprsSign, TheReasonsAreInTheUsersLanguage)
{
    const TestSupport::ScopedShippedLanguage english(1033);
    ASSERT_TRUE(english.loaded());
    centre.script(CardBehindCentre::TerminalId, Behaviour::StatusReport, 2);
    EXPECT_EQ(manager.SetScreenState(monitor)->ErrorText, QStringLiteral("the GPRS terminal is not online"));
    // The same sign and manager go on to a second exchange, so the first failure must not carry
    // over into this result.
    centre.script(CardBehindCentre::TerminalId, Behaviour::HangUp);
    EXPECT_EQ(manager.SetScreenState(monitor)->ErrorText, QStringLiteral("the server closed the connection"));
}

TEST_F(GprsSign, AnOversizedDataLengthIsRefusedWithAClearError)
{
    centre.script(CardBehindCentre::TerminalId, Behaviour::OversizedLength);
    shortenWaits();
    const ProtocolResultPtr result = manager.SetScreenState(monitor);
    EXPECT_EQ(result->Status, rcNotSent);
    // 65535 is the 0xFFFF that the record claims; the message has to name it.
    EXPECT_TRUE(result->ErrorText.contains(QStringLiteral("65535"))) << result->ErrorText.toStdString();
}

TEST_F(GprsSign, AnIdleReaderLogsNothing)
{
    centre.script(CardBehindCentre::TerminalId, Behaviour::Silent);
    shortenWaits();
    manager.SetScreenState(monitor);
    // This is the prefix the two log tests above look for. Receives that find nothing return 0
    // again and again during the waits, and none of them may write a line under it.
    EXPECT_FALSE(log.text().contains(QStringLiteral("UdpDataReceived")));
}

TEST_F(GprsSign, ATerminalIdLongerThanTheRecordIsRefusedBeforeAnythingIsSent)
{
    // One character more than the record's id field of 32 bytes can hold.
    monitor.CommunicationParameter().GprsParameter().SetModemId(QString(33, QLatin1Char('9')));
    const ProtocolResultPtr result = manager.SetScreenState(monitor);
    EXPECT_EQ(result->Status, rcSendError);
    EXPECT_FALSE(result->ErrorText.isEmpty());
    // The record is refused while it is being made, so the centre sees nothing, and the status
    // differs from the rcNotSent of an exchange that broke off later.
    EXPECT_TRUE(centre.journal().isEmpty());
}

TEST_F(GprsSign, AFrameLongerThanTheDataAreaIsRefused)
{
    // Uses the processor directly, so that the frame's size does not depend on the frame length
    // set in the sign.
    GprsProcessor processor(monitor.CommunicationParameter().GprsParameter(), 100);
    ASSERT_TRUE(processor.Open());
    // 1600 bytes are more than the 1492 of a record's data area.
    const std::unique_ptr<IBuffer> frame = BufferFactory::Allocate(1600);
    frame->PutBytes(QByteArray(1600, 'x'), 0, false, 1600);
    frame->Flip();
    const ProtocolResultPtr result = processor.Send(*frame);
    EXPECT_EQ(result->Status, rcSendError);
    EXPECT_TRUE(centre.journal().isEmpty());
}

struct LoginCase
{
    const char *name;
    bool enableAuth;
    const char *password;
    std::uint8_t status;
    // What the user reads after "127.0.0.1:<port>"; null on success.
    const char *errorText;
};

class GprsLogin : public GprsSign, public testing::WithParamInterface<LoginCase>
{
};

TEST_P(GprsLogin, DecidesWhetherTheExchangeHappens)
{
    const LoginCase &c = GetParam();
    // The centre judges the logins it gets but does not insist on one: the "NotAsked" case sends
    // none, has a wrong password, and still succeeds.
    centre.requireLogin("admin", "735");
    TGprsParameterInfo &gprs = monitor.CommunicationParameter().GprsParameter();
    gprs.SetEnableAuth(c.enableAuth);
    gprs.SetPassword(QString::fromLatin1(c.password));
    gprs.SetAccount(QStringLiteral("admin"));
    const ProtocolResultPtr result = manager.SetScreenState(monitor);
    EXPECT_EQ(result->Status, c.status);
    // A refused login counts once as well: it is not tried again.
    EXPECT_EQ(centre.logins().size(), c.enableAuth ? 1 : 0);
    // The centre's port is known only at run time, so the table keeps %1 in its place and the test
    // fills it in.
    const QString server = QStringLiteral("127.0.0.1:%1").arg(gprs.Port());
    EXPECT_EQ(result->ErrorText, c.errorText ? QString::fromUtf8(c.errorText).arg(server) : QString());
}

INSTANTIATE_TEST_SUITE_P(Table, GprsLogin,
                         testing::Values(LoginCase{"Accepted", true, "735", rcSuccess, nullptr},
                                         LoginCase{"Refused", true, "736", rcConnectFail,
                                                   "GPRS服务器%1拒绝了账号“admin”的登录：账号或密码不正确"},
                                         LoginCase{"NotAsked", false, "736", rcSuccess, nullptr}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(GprsSign, AServerThatCannotBeReachedGivesStatus6WithoutSending)
{
    // Init refuses port 0 as invalid, so there is no connection over which anything could reach
    // the card.
    monitor.CommunicationParameter().GprsParameter().SetPort(0);
    EXPECT_EQ(manager.SetScreenState(monitor)->Status, rcConnectFail);
    EXPECT_TRUE(card.journal().isEmpty());
}

struct UnreachableCase
{
    const char *name;
    // The server's port; 0 for one that refuses.
    int port;
    bool withLibrary;
    const char *cause;
};

// Not based on GprsSign, whose members load the library themselves; here each case decides which
// folder it is loaded from.
class GprsServerUnreachable : public testing::TestWithParam<UnreachableCase>
{
};

// Status 6 without anything sent, and an error that names the server and why.
TEST_P(GprsServerUnreachable, GivesStatus6NamingTheServerAndTheCause)
{
    const UnreachableCase &c = GetParam();
    const QTemporaryDir empty;
    const ScopedGprsLibrary library(c.withLibrary ? TestSupport::appDir() : empty.path());
    const ClosedPort refusing;
    const int port = c.port ? c.port : refusing.port();
    TMonitorInfo monitor;
    // The cast cuts 70000 down to 70000 - 65536 = 4464, so the full number is set again below.
    connectThroughCentre(monitor.CommunicationParameter(), quint16(port), QStringLiteral("A1"));
    if (c.port > 65535)
        monitor.CommunicationParameter().GprsParameter().SetPort(port);
    ProtocolManager manager;

    const ProtocolResultPtr result = manager.SetScreenState(monitor);

    EXPECT_EQ(result->Status, rcConnectFail);
    EXPECT_EQ(result->ErrorText,
              QStringLiteral("无法连接GPRS服务器127.0.0.1:%1：%2").arg(port).arg(QString::fromUtf8(c.cause)));
}

// "NoLibrary" uses the refusing port too, yet its error names the library: that cause comes before
// any attempt to connect.
INSTANTIATE_TEST_SUITE_P(Table, GprsServerUnreachable,
                         testing::Values(UnreachableCase{"Refused", 0, true, "服务器拒绝连接"},
                                         UnreachableCase{"PortTooLarge", 70000, true, "地址或端口无效"},
                                         UnreachableCase{"NoLibrary", 0, false, "找不到GPRS通信库libgprsdll.so"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(GprsWithoutLibrary, EveryExchangeGivesStatus6)
{
    const QTemporaryDir empty;
    const ScopedGprsLibrary library(empty.path());
    // A centre that is running and reachable, so the missing library is the one thing left to make
    // the exchange fail.
    FakeDataCentre centre;
    TMonitorInfo monitor;
    connectThroughCentre(monitor.CommunicationParameter(), centre.start(), QStringLiteral("A1"));
    ProtocolManager manager;
    EXPECT_EQ(manager.SetScreenState(monitor)->Status, rcConnectFail);
    EXPECT_EQ(centre.connectionCount(), 0);
}

// A library whose receive never returns by itself: Close gives up on the
// reader after the time-out and the margin, and the send still ends.
TEST(GprsBlockingLibrary, AReceiveThatNeverReturnsCannotHangTheSend)
{
    const QString folder = QStringLiteral(QV_FAKE_LIBRARIES_DIR "/gprsblocking");
    const ScopedGprsLibrary library(folder);
    ASSERT_TRUE(library.loaded());
    // Opening a library already loaded from the same path gives the same copy, so these functions
    // see the receivers of the library under test.
    QLibrary fake(folder + QStringLiteral("/libgprsdll.so"));
    const auto waiting = reinterpret_cast<int (*)()>(fake.resolve("fake_waiting_receivers"));
    const auto release = reinterpret_cast<void (*)()>(fake.resolve("fake_release_receivers"));
    // A name that cannot be resolved gives a null pointer, so this has to come before the first
    // call.
    ASSERT_TRUE(waiting && release);

    const ScopedLog log;
    TGprsParameterInfo parameters;
    parameters.SetModemId(QStringLiteral("A1"));
    QElapsedTimer timer;
    timer.start();
    // Declared outside the block because it is read after the processor is gone.
    ProtocolResultPtr result;
    {
        // The block ends the processor's life before the clock is read, so the time it spends
        // giving up on its reader is measured too.
        GprsProcessor processor(parameters, 30);
        ASSERT_TRUE(processor.Open());
        ControlCardProtocol query(pcQueryControlCard);
        query.BuildQueryCardInfo();
        // The temporary buffer lives until the end of this statement, so it is there for the whole
        // of Send.
        result = processor.Send(*query.ToBuffer());
    }
    const qint64 elapsed = timer.elapsed();
    EXPECT_EQ(result->Status, rcNoReply);
    // Three waits of 30 ms make 90 ms, and the margin granted to the reader comes on top. Less
    // would mean that a wait was skipped.
    EXPECT_GE(elapsed, 3 * 30 + GprsProcessor::ReaderMarginMs);
    EXPECT_LT(elapsed, 10000);
    // One receiver is still inside the library's call, so the send ended without the reader having
    // returned.
    EXPECT_EQ(waiting(), 1);

    // The reader left behind ends once the call returns, touching nothing.
    release();
    // Must succeed before the test ends, because its end unloads the library whose code the reader
    // is running.
    EXPECT_TRUE(waitUntil("the reader left behind to end", [&] { return waiting() == 0; }));
    // The count reaches 0 when the reader leaves the library's call, which is not yet the end of
    // its thread; this leaves it time for the rest.
    QThread::msleep(20);
}

} // namespace
