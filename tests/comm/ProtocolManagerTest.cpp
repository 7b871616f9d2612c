/*
 * Runs ProtocolManager's operations against a simulated card or server, mostly over UDP on this
 * machine, and compares the requests the card recorded with the expected ones. A manager call
 * builds frames from the sign's settings, gets a transport from a named factory, exchanges the
 * frames and returns a result whose Context holds what the call was made with. CardOnLine joins
 * the card and a sign connected to it; ScopedProcessor puts another factory in place, to count
 * transports, record them or fail. The last tests cancel a manager, also from another thread.
 */
#include "CommTestSupport.h"
#include "DayCount.h"
#include "QvError.h"
#include "uColonyClientInfo.h"
#include "uGprsParameterInfo.h"
#include "uProtocolHelper.h"

#include <QRegularExpression>
#include <QtEndian>
#include <gtest/gtest.h>

#include <any>
#include <thread>

using namespace CommTest;

namespace {

using Request = SimulatedCard::Request;

// The match keeps the pointer and not the text, so the text must outlive it, as a string literal
// does. The whole request text is compared, not a part of it.
SimulatedCard::Match isCommand(const char *text)
{
    return [text](const Request &request) { return request.text() == QLatin1String(text); };
}

// The kind is tested first, so offset() is asked only of file packets.
SimulatedCard::Match isPacket(int offset)
{
    return [offset](const Request &request) { return request.isFilePacket() && request.offset() == offset; };
}

// The packets of a file as the card receives them, "code name@offset+length".
QStringList packetSummaries(int code, const QString &name, const QList<std::pair<int, int>> &packets)
{
    QStringList summaries;
    // For example, code 4 with s_p1.pcf and {936, 64} gives "4 s_p1.pcf@936+64".
    for (const auto &[offset, length] : packets)
        summaries.append(QStringLiteral("%1 %2@%3+%4").arg(code).arg(name).arg(offset).arg(length));
    return summaries;
}

// The simulated card also answers as a group server, so a client is made by pointing it at the
// card's own port.
ColonyClientInfo colonyClient(quint16 port)
{
    ColonyClientInfo client;
    client.Ip = QStringLiteral("127.0.0.1");
    client.Port = port;
    client.Password = QStringLiteral("735");
    return client;
}

// A card on UDP with a sign whose display settings have known values.
class ManagerOnCard : public testing::Test
{
protected:
    ManagerOnCard() : target(Line::Udp)
    {
        // These values fix the command texts the tables expect: screen state 1 gives S1, and
        // automatic brightness 0 with brightness 7 gives l0,L7.
        TDisplayInfo &display = target.monitor.DisplayInfo();
        display.SetScreenState(1);
        display.SetCardDateTime(DayCount::fromDateTime(QDate(2012, 9, 20), QTime(8, 5, 3)));
        display.SetAutoBrightness(0);
        display.SetBrightness(7);
    }

    // Declared first because card and monitor refer into it, and so that the manager, declared
    // last, is destroyed before the card and its line.
    CardOnLine target;
    SimulatedCard &card = target.card;
    TMonitorInfo &monitor = target.monitor;
    ProtocolManager manager;
};

// What SetDisplayTimer sends for a sign whose timers the fixture leaves untouched: one N item and
// one F item of the same form.
const char *const DefaultSchedule = "N1-1-1-1-1-1-1-1-1-1-1-1-1-1-1899-12-30-00-00-00,"
                                    "F1-1-1-1-1-1-1-1-1-1-1-1-1-1-1899-12-30-00-00-00,";

} // namespace

struct OperationCase
{
    const char *name;
    // std::function takes a member function of the manager as well as a lambda; a member function
    // is called on the first argument, with the sign as its parameter.
    std::function<ProtocolResultPtr(ProtocolManager &, TMonitorInfo &)> run;
    QStringList sent;
};

void PrintTo(const OperationCase &c, std::ostream *os)
{
    *os << c.name;
}

// ManagerOnCard already is a testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ManagerOperations : public ManagerOnCard, public testing::WithParamInterface<OperationCase>
{
};

TEST_P(ManagerOperations, SendTheirCommandsAndSucceed)
{
    const OperationCase &c = GetParam();
    const ProtocolResultPtr result = c.run(manager, monitor);
    EXPECT_EQ(result->Status, rcSuccess) << result->ErrorText.toStdString();
    EXPECT_EQ(card.summaries(), c.sent);
    // Asserted, so that Context[0] exists. any_cast demands the exact pointer type, and the
    // comparison shows that the result refers to the caller's own sign.
    ASSERT_EQ(result->Context.size(), 1u);
    EXPECT_EQ(std::any_cast<TMonitorInfo *>(result->Context[0]), &monitor);
}

// Where two commands are listed, the second saves what the first has set; SetBrightness and
// SetBrightnessAndSave differ by that alone. A file request is one packet at offset 0 without
// data, and a file of 1000 bytes goes out as 468, 468 and 64.
INSTANTIATE_TEST_SUITE_P(
    Table, ManagerOperations,
    testing::Values(
        OperationCase{"SetScreenState", &ProtocolManager::SetScreenState, {"50 S1"}},
        OperationCase{"SetDisplayTimer",
                      &ProtocolManager::SetDisplayTimer,
                      {QStringLiteral("50 ") + DefaultSchedule, "52 SAVE_DISPLAY_PARA"}},
        OperationCase{"SetDateTime",
                      &ProtocolManager::SetDateTime,
                      {"50 D2012-9-20-4,T8:5:3,", "52 SAVE_DISPLAY_PARA"}},
        OperationCase{"SetBrightness", &ProtocolManager::SetBrightness, {"50 l0,L7,"}},
        OperationCase{"SetBrightnessAndSave",
                      &ProtocolManager::SetBrightnessAndSave,
                      {"50 l0,L7,", "52 SAVE_DISPLAY_PARA"}},
        OperationCase{"SaveDisplayParams", &ProtocolManager::SaveDisplayParams, {"52 SAVE_DISPLAY_PARA"}},
        OperationCase{"QueryDisplayInfo", &ProtocolManager::QueryDisplayInfo, {"51 D,T,S,l,L,N,F,"}},
        OperationCase{"QueryControlCard", &ProtocolManager::QueryControlCard, {"54 P,V,D,d,w,b,T,I,i,S,W,H,c,g,"}},
        OperationCase{"ClearContent", &ProtocolManager::ClearContent, {"20 CLEAR_CONTENT"}},
        OperationCase{"SaveContent", &ProtocolManager::SaveContent, {"21 SAVE_CONTENT"}},
        OperationCase{"RequestFile",
                      [](ProtocolManager &m, TMonitorInfo &s) { return m.RequestFile(s, 1, "ALL_R.SCF"); },
                      {"1 ALL_R.SCF@0+0"}},
        OperationCase{"SendFile",
                      [](ProtocolManager &m, TMonitorInfo &s) { return m.SendFile(0, s, QByteArray(1000, 'x'), "ALL.SCF"); },
                      packetSummaries(0, "ALL.SCF", {{0, 468}, {468, 468}, {936, 64}})}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ManagerOnCard, QueriesReadTheRepliesIntoTheSign)
{
    // The values differ from those of the fixture, so a field that was not read would fail its
    // check. Letter case matters: l is the automatic setting and L the brightness itself.
    card.setDisplayReply("D2013-1-2,T3:4:5,S0,l1,L9,");
    card.setCardInfoReply("PQ7,V2.5,D4096,c3,g8,");
    ASSERT_EQ(manager.QueryDisplayInfo(monitor)->Status, rcSuccess);
    ASSERT_EQ(manager.QueryControlCard(monitor)->Status, rcSuccess);

    const TDisplayInfo &display = monitor.DisplayInfo();
    EXPECT_EQ(DayCount::toDateTime(display.CardDateTime()), QDateTime(QDate(2013, 1, 2), QTime(3, 4, 5)));
    EXPECT_EQ(display.ScreenState(), 0);
    EXPECT_EQ(display.AutoBrightness(), 1);
    EXPECT_EQ(display.Brightness(), 9);
    const TControlCardInfo &facts = monitor.ControlCardInfo();
    EXPECT_EQ(facts.Model(), "Q7");
    EXPECT_EQ(facts.Version(), "2.5");
    EXPECT_EQ(facts.ColorCount(), 3);
}

TEST_F(ManagerOnCard, RequestedFileIsTheReplyPayload)
{
    // The length 20 takes in the literal's closing zero, so the payload must come back whole with
    // a control byte inside and a zero byte at its end.
    card.setScreenParamFile(QByteArray("SCF\x01 the card's own", 20));
    const auto result = manager.RequestFile(monitor, pcReadScreenParamFile, "ALL_R.SCF");
    EXPECT_EQ(result->Payload, QByteArray("SCF\x01 the card's own", 20));
}

TEST_F(ManagerOnCard, ConnectionTestCarriesKindAndParametersAndLogs)
{
    ScopedLog log;
    // Kept as a base pointer, the type under which the result holds it; any_cast throws if the
    // stored type is a different one.
    ProtocolParameterInfo *parameters = &monitor.CommunicationParameter().NetWorkParameter();
    const auto result = manager.GetControlCardInfo(TProtocolType::Udp, parameters);

    EXPECT_EQ(result->Status, rcSuccess);
    EXPECT_TRUE(result->Payload.startsWith("PM8,"));
    EXPECT_EQ(card.summaries(), QStringList{"54 P,V,D,d,w,b,T,I,i,S,W,H,c,g,"});
    ASSERT_EQ(result->Context.size(), 2u);
    EXPECT_EQ(std::any_cast<TProtocolType>(result->Context[0]), TProtocolType::Udp);
    EXPECT_EQ(std::any_cast<ProtocolParameterInfo *>(result->Context[1]), parameters);
    const QString text = log.text();
    EXPECT_LT(text.indexOf("]GetControlCardInfo start.\r\n"), text.indexOf("]GetControlCardInfo end.\r\n"));
    // indexOf gives -1 for text it does not find, so the comparison above would also hold if only
    // the start line were absent. This check rules that out.
    EXPECT_GE(text.indexOf("]GetControlCardInfo start.\r\n"), 0);
}

TEST_F(ManagerOnCard, GroupServerOperationsSendServerFrames)
{
    const ColonyClientInfo client = colonyClient(monitor.CommunicationParameter().NetWorkParameter().Port());
    card.setServerReply(pcColonyVerify, "R0,");
    card.setServerReply(pcColonyCardList, "1,A;2,B;");

    EXPECT_EQ(manager.ColonyVerify(client)->Payload, "R0,");
    EXPECT_EQ(manager.ColonyGetCardList(client)->Payload, "1,A;2,B;");
    const auto upload = manager.ColonySendData(client, QByteArray(600, 'u'), 87);

    EXPECT_EQ(upload->Status, rcSuccess);
    const QList<Request> journal = card.journal();
    // Two commands and two upload packets. The count must be right before the entries are indexed.
    ASSERT_EQ(journal.size(), 4);
    for (const Request &request : journal)
        EXPECT_TRUE(request.toServer) << request.summary().toStdString();
    EXPECT_EQ(journal[0].summary(), "84 P735,");
    EXPECT_EQ(journal[1].summary(), "82 P735,");
    // 600 bytes in 468-byte chunks under one GUID-made name of 15 characters.
    const QString name = journal[2].fileName();
    EXPECT_TRUE(QRegularExpression("^\\{[0-9A-F]{8}-[0-9A-F]{4}-$").match(name).hasMatch()) << name.toStdString();
    // The name cannot be known beforehand, so it is taken from the first packet and then required
    // in the second, which shows that both belong to one file.
    EXPECT_EQ(journal[2].summary(), QStringLiteral("87 %1@0+468").arg(name));
    EXPECT_EQ(journal[3].summary(), QStringLiteral("87 %1@468+132").arg(name));
    EXPECT_EQ(card.file(name), QByteArray(600, 'u'));
}

struct StatusReplyCase
{
    const char *name;
    QByteArray reply;
    std::uint8_t status;
};

void PrintTo(const StatusReplyCase &c, std::ostream *os)
{
    *os << c.name;
}

class ManagerStatusReplies : public ManagerOnCard, public testing::WithParamInterface<StatusReplyCase>
{
};

TEST_P(ManagerStatusReplies, CardNumberBecomesTheStatus)
{
    // The fixture's screen state is 1, so SetScreenState sends S1 and meets this answer.
    card.answerWhen(isCommand("S1"), GetParam().reply);
    const auto result = manager.SetScreenState(monitor);
    EXPECT_EQ(result->Status, GetParam().status);
}

// A number outside a status byte is a failure, never its low byte (256 would
// read as success).
INSTANTIATE_TEST_SUITE_P(Table, ManagerStatusReplies,
                         testing::Values(StatusReplyCase{"Zero", "0", rcSuccess},
                                         StatusReplyCase{"Three", "3", 3},
                                         StatusReplyCase{"Largest", "255", 255},
                                         StatusReplyCase{"LowByteZero", "256", rcNotSent},
                                         StatusReplyCase{"Negative", "-1", rcNotSent}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ManagerOnCard, ReplyThatIsNoNumberRaisesErrorMessage)
{
    card.answerWhen(isCommand("S1"), "busy");
    // A number out of range becomes a status, but text that is no number leaves the manager as an
    // error. FAIL is reached only if nothing was raised; the catch is there to read the message.
    try {
        manager.SetScreenState(monitor);
        FAIL() << "no error raised";
    } catch (const QvError &error) {
        EXPECT_EQ(error.message(), "Error Message");
    }
}

TEST_F(ManagerOnCard, FailedSettingIsNotSaved)
{
    // The 2 answers the setting itself, so the list below must end there, without the save
    // command.
    card.answerWhen(isCommand("l0,L7,"), "2");
    EXPECT_EQ(manager.SetBrightnessAndSave(monitor)->Status, 2);
    EXPECT_EQ(card.summaries(), QStringList{"50 l0,L7,"});
}

TEST_F(ManagerOnCard, DamagedFrameLengthIsTakenAs512)
{
    // 700 is none of 256, 512 and 1024, the lengths used in the other tests. With 512 a packet
    // holds 468 bytes, so 500 bytes split into 468 and 32.
    monitor.CommunicationParameter().SetFrameLength(700);
    manager.SendFile(0, monitor, QByteArray(500, 'x'), "ALL.SCF");
    EXPECT_EQ(card.summaries(), packetSummaries(0, "ALL.SCF", {{0, 468}, {468, 32}}));
}

TEST_F(ManagerOnCard, DamagedDelayStillWaitsWithoutOverflow)
{
    // The delay counts seconds and is turned into milliseconds, and saving adds further seconds.
    // At the largest 32-bit value either step would overflow without a limit.
    monitor.CommunicationParameter().SetDelay(std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(manager.SendProgram(pcProgramFile, monitor, {QByteArray(10, 'x')}, {"a"})->Status, rcSuccess);
}

struct SplitCase
{
    const char *name;
    int size;
    int packetSize;
    QList<std::pair<int, int>> packets; // offset, data length
};

void PrintTo(const SplitCase &c, std::ostream *os)
{
    *os << c.name;
}

class SplitFileTable : public testing::TestWithParam<SplitCase>
{
};

// Each frame read back by hand: address, code, name field, offset, data.
TEST_P(SplitFileTable, PacketsCoverTheFileAndEndShort)
{
    const SplitCase &c = GetParam();
    const QByteArray file = randomBytes(c.size, 7);
    const FrameList frames = ProtocolManager::SplitFile(file, "s_p1.pcf", false, c.packetSize, pcProgramFile);

    // Splitting also sets the shared packet size, and it stays set after the call.
    EXPECT_EQ(GetPacketSize(), c.packetSize);
    // Asserted, since the loop looks up the expected packet by the frame's index.
    ASSERT_EQ(frames.size(), std::size_t(c.packets.size()));
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const QByteArray frame = BufferManager::BufferToBytes(*frames[i]);
        const auto [offset, length] = c.packets[qsizetype(i)];
        // The 44 bytes are a head of 19, the name of 16, the offset of 4 and a tail of 5.
        EXPECT_EQ(frame.size(), length + 44) << "packet " << i;
        // Decimal text: eight digits of address, the code as 0004, then the length in four digits.
        // The length counts the 20 bytes of name and offset too, so 468 bytes of data give 0488.
        EXPECT_EQ(frame.mid(3, 16), "000100000004" + QByteArray::number(length + 20).rightJustified(4, '0'));
        EXPECT_EQ(frame.mid(19, 16), QByteArray("s_p1.pcf").leftJustified(16, '\0'));
        // The offset follows head and name, at 19 + 16, and is a binary little-endian number,
        // unlike the decimal text in the head.
        EXPECT_EQ(qFromLittleEndian<qint32>(frame.constData() + 35), offset);
        EXPECT_EQ(frame.mid(39, length), file.mid(offset, length));
    }
}

// A packet shorter than a full chunk ends the file. A file of exactly 2 * 468 = 936 bytes
// therefore gets a third, empty packet at 936, and an empty file still makes one packet.
INSTANTIATE_TEST_SUITE_P(
    Table, SplitFileTable,
    testing::Values(SplitCase{"ShortLastPacket", 1000, 512, {{0, 468}, {468, 468}, {936, 64}}},
                    SplitCase{"MultipleGetsAnEmptyPacket", 936, 512, {{0, 468}, {468, 468}, {936, 0}}},
                    SplitCase{"EmptyFile", 0, 512, {{0, 0}}},
                    SplitCase{"OneChunkOf256", 212, 256, {{0, 212}, {212, 0}}},
                    SplitCase{"OneByteIn1024", 1, 1024, {{0, 1}}},
                    SplitCase{"Frames1024", 2000, 1024, {{0, 980}, {980, 980}, {1960, 40}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SplitFile, ServerFramesCarryTheServerAddress)
{
    const FrameList frames = ProtocolManager::SplitFile(QByteArray(10, 'a'), "x", true, 512, 87);
    ASSERT_EQ(frames.size(), 1u);
    // In a frame for a card the same eight digits are 00010000.
    EXPECT_EQ(BufferManager::BufferToBytes(*frames[0]).mid(3, 8), "00000001");
}

TEST_F(ManagerOnCard, AFilesPacketsShareATransportWhileEachIsAnsweredAtOnce)
{
    int made = 0;
    const CommTest::ScopedProcessor counting(QStringLiteral("UdpProcessor"),
                                             [&](ProtocolParameterInfo *parameters, int timeoutMs) {
                                                 ++made;
                                                 // The counted transport is a real one, so the card
                                                 // still takes part. The cast relies on the UDP
                                                 // factory being given network parameters.
                                                 return std::make_unique<UdpProcessor>(
                                                     *static_cast<TNetWorkParameterInfo *>(parameters), timeoutMs);
                                             });
    // Frames of 256 bytes carry 212 bytes of data, so 500 bytes make 212, 212 and 76.
    monitor.CommunicationParameter().SetFrameLength(256);
    const QByteArray file = randomBytes(500, 3);
    ASSERT_EQ(manager.SendFile(pcProgramFile, monitor, file, QStringLiteral("s_p1.pcf"))->Status, rcSuccess);
    EXPECT_EQ(made, 1) << "three packets, each answered at once";

    const CommTest::ScopedTimeUnit shortWaits(20);
    // The card now leaves the first sending of a packet unanswered and replies to the second. Each
    // packet thus costs a full wait, which is why the time unit was shortened.
    card.answerOnlySending(2);
    made = 0;
    ASSERT_EQ(manager.SendFile(pcProgramFile, monitor, file, QStringLiteral("s_p1.pcf"))->Status, rcSuccess);
    EXPECT_EQ(made, 3) << "a packet that had to be sent again leaves its transport behind";

    card.answerOnlySending(0);
    made = 0;
    manager.SetScreenState(monitor);
    manager.SetScreenState(monitor);
    EXPECT_EQ(made, 2) << "single commands each have a transport of their own";
}

class SendProgramOnLine : public testing::TestWithParam<Line>
{
};

TEST_P(SendProgramOnLine, SendsInOrderAndTheCardRebuildsEveryFile)
{
    CardOnLine target(GetParam());
    // Frames of 1024 bytes carry 980 bytes of data, so the first file's 2500 bytes make 980, 980
    // and 540.
    target.monitor.CommunicationParameter().SetFrameLength(1024);
    const QByteArray first = randomBytes(2500, 1);
    const QByteArray second = randomBytes(1960, 2); // a multiple of 980: ends with an empty packet
    ProtocolManager manager;
    QList<std::tuple<int, int, int>> progress;
    // Set before the send, and it collects the calls for both files in one list, so their order is
    // checked as well.
    manager.OnProgress = [&](int done, int count, int remaining) { progress.append({done, count, remaining}); };

    const auto result =
        manager.SendProgram(pcProgramFile, target.monitor, {first, second}, {"s_p1.pcf", "ALL.rcf"});

    EXPECT_EQ(result->Status, rcSuccess);
    // The screen goes off and the old content is cleared before the first packet, and the new
    // content is saved before the screen comes on again. Nothing is shown while the program is
    // incomplete.
    const QStringList expected = QStringList{"50 S0", "20 CLEAR_CONTENT"}
        + packetSummaries(4, "s_p1.pcf", {{0, 980}, {980, 980}, {1960, 540}})
        + packetSummaries(4, "ALL.rcf", {{0, 980}, {980, 980}, {1960, 0}})
        + QStringList{"21 SAVE_CONTENT", "50 S1"};
    EXPECT_EQ(target.card.summaries(), expected);
    EXPECT_EQ(target.card.file("s_p1.pcf"), first);
    EXPECT_EQ(target.card.file("ALL.rcf"), second);
    // The send switches the screen off and on, and the sign's own record must have followed it to
    // the last state.
    EXPECT_EQ(target.monitor.DisplayInfo().ScreenState(), 1);
    // Remaining counts whole frames against the file's bytes, so it ends below zero.
    const QList<std::tuple<int, int, int>> expectedProgress{{1, 3, 2500 - 1024}, {2, 3, 2500 - 2048},
                                                            {3, 3, 2500 - 2048 - 584}, {1, 3, 1960 - 1024},
                                                            {2, 3, 1960 - 2048}, {3, 3, 1960 - 2048 - 44}};
    // The packet number starts again at 1 for each file. Each frame is 44 bytes longer than its
    // data, so with three frames both files end at -132.
    EXPECT_EQ(progress, expectedProgress);
}

INSTANTIATE_TEST_SUITE_P(Lines, SendProgramOnLine, testing::Values(Line::Serial, Line::Udp),
                         [](const auto &info) { return std::string(lineName(info.param)); });

struct ProgramFailureCase
{
    const char *name;
    SimulatedCard::Match failing;
    // Ends with the request that failed, since nothing may follow it, not even the command that
    // switches the screen on.
    QStringList sent;
};

void PrintTo(const ProgramFailureCase &c, std::ostream *os)
{
    *os << c.name;
}

class SendProgramFailures : public ManagerOnCard, public testing::WithParamInterface<ProgramFailureCase>
{
};

TEST_P(SendProgramFailures, StopAtTheFailureWithItsStatus)
{
    card.answerWhen(GetParam().failing, "7");
    const auto result = manager.SendProgram(pcProgramFile, monitor, {QByteArray(1000, 'p')}, {"s_p1.pcf"});
    EXPECT_EQ(result->Status, 7);
    EXPECT_EQ(card.summaries(), GetParam().sent);
    // If S0 itself failed, the screen was not switched off, so the recorded state is checked only
    // for the later failures.
    if (GetParam().sent.size() > 1) {
        EXPECT_EQ(monitor.DisplayInfo().ScreenState(), 0) << "the screen stays off";
    }
}

// The failing packet is the second, at 468, so the third, at 936, does not appear in its list.
INSTANTIATE_TEST_SUITE_P(
    Table, SendProgramFailures,
    testing::Values(ProgramFailureCase{"ScreenOff", isCommand("S0"), {"50 S0"}},
                    ProgramFailureCase{"Clear", isCommand("CLEAR_CONTENT"), {"50 S0", "20 CLEAR_CONTENT"}},
                    ProgramFailureCase{"Packet",
                                       isPacket(468),
                                       QStringList{"50 S0", "20 CLEAR_CONTENT"}
                                           + packetSummaries(4, "s_p1.pcf", {{0, 468}, {468, 468}})},
                    ProgramFailureCase{"Save",
                                       isCommand("SAVE_CONTENT"),
                                       QStringList{"50 S0", "20 CLEAR_CONTENT"}
                                           + packetSummaries(4, "s_p1.pcf", {{0, 468}, {468, 468}, {936, 64}})
                                           + QStringList{"21 SAVE_CONTENT"}}),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

// A transport that answers "0" at once and records the wait it was given.
class RecordingProcessor : public IProcessor
{
public:
    // The log is held by reference and must outlive the transports; the timing test declares it
    // ahead of the manager for that reason.
    RecordingProcessor(QList<std::pair<QByteArray, int>> &log, int timeoutMs) : m_log(log), m_timeout(timeoutMs) {}

    ProtocolResultPtr Send(const IBuffer &frame) override
    {
        const QByteArray bytes = BufferManager::BufferToBytes(frame);
        // Cuts off the head of 19 bytes and the tail of 5, then keeps at most 16: all of a command
        // such as SAVE_CONTENT, or just the name field of a file packet.
        m_log.append({bytes.mid(19, bytes.size() - 24).left(16), m_timeout});
        auto result = std::make_unique<TProtocolResult>();
        result->Status = rcSuccess;
        result->Payload = "0";
        return result;
    }
    ProtocolResultPtr SendTo(const IBuffer &frame, const QString &, std::int32_t) override { return Send(frame); }
    bool Open() override { return true; }
    void Close() override {}
    void Cancel() override {}
    // A wait changed after construction counts as well, since Send records the value in force when
    // it is called.
    void SetTimeout(int milliseconds) override { m_timeout = milliseconds; }

private:
    QList<std::pair<QByteArray, int>> &m_log;
    int m_timeout;
};

} // namespace

TEST(SendProgramTiming, SavingWaitsFourSecondsMorePerStartedHundredKilobytes)
{
    QList<std::pair<QByteArray, int>> sendings;
    const ScopedProcessor recording("UdpProcessor", [&](ProtocolParameterInfo *, int timeoutMs) {
        return std::make_unique<RecordingProcessor>(sendings, timeoutMs);
    });
    TMonitorInfo monitor;
    monitor.CommunicationParameter().SetCommunicationType(TProtocolType::Udp);
    // The delay counts seconds, so an ordinary sending waits 6000 ms.
    monitor.CommunicationParameter().SetDelay(6);
    ProtocolManager manager;

    // 150,000 bytes in all: two started steps of 102,400 bytes, 8 seconds more.
    manager.SendProgram(pcProgramFile, monitor, {QByteArray(100000, 'a'), QByteArray(50000, 'b')}, {"a", "b"});

    // The list must be long enough for the look at its last but one entry below.
    ASSERT_GE(sendings.size(), 3);
    for (const auto &[payload, timeout] : sendings) {
        // Only the save command gets the addition: 6000 + 2 * 4000 = 14000.
        const int expected = payload == "SAVE_CONTENT" ? 14000 : 6000;
        EXPECT_EQ(timeout, expected) << payload.toStdString();
    }
    // The last entry is the command that switches the screen on, so saving stands just before it.
    EXPECT_EQ(sendings[sendings.size() - 2].first, "SAVE_CONTENT");
    // The addition is taken back after the send, so later commands wait for the plain delay again.
    EXPECT_EQ(manager.ExtraSeconds(), 0);
}

// A port the user may not use, or one that is gone, is named with the reason
// the system gives, in the result and in the log.
TEST(SerialPortThatCannotBeOpened, IsNamedWithItsReasonInTheResultAndTheLog)
{
    const ScopedLog log;
    TSerialPortParameterInfo port;
    // Both messages name the port by the last part of this path, without the directory.
    port.SetPortName(QStringLiteral("/dev/quorvel-no-such-port"));
    ProtocolManager manager;
    const auto result = manager.GetControlCardInfo(TProtocolType::SerialPort, &port);

    EXPECT_EQ(result->Status, rcSendError);
    // The user reads it in the chosen language; the log keeps the system's words.
    EXPECT_EQ(result->ErrorText, QStringLiteral("无法打开串口quorvel-no-such-port：没有这个设备"));
    const QString logged = QStringLiteral("Cannot open serial port quorvel-no-such-port: No such file or directory");
    EXPECT_TRUE(log.text().contains(logged)) << log.text().toStdString();
}

struct NoTransportCase
{
    const char *name;
    std::function<void(TMonitorInfo &)> connect;
    // Empty when the registered UDP factory stays in place.
    std::optional<ProcessorFactory> udpFactory;
    std::uint8_t status;
};

void PrintTo(const NoTransportCase &c, std::ostream *os)
{
    *os << c.name;
}

class ExchangeWithoutTransport : public testing::TestWithParam<NoTransportCase>
{
};

TEST_P(ExchangeWithoutTransport, StatusTellsWhy)
{
    const NoTransportCase &c = GetParam();
    // Declared outside the if, so that the replacement lasts through the exchange below and ends
    // with the test.
    std::optional<ScopedProcessor> replaced;
    if (c.udpFactory)
        replaced.emplace("UdpProcessor", *c.udpFactory);
    TMonitorInfo monitor;
    c.connect(monitor);
    ProtocolManager manager;
    EXPECT_EQ(manager.SetScreenState(monitor)->Status, c.status);
}

// The statuses keep the causes apart: an unreachable GPRS server gives rcConnectFail, an unknown
// kind or a port that does not open gives rcSendError, and an error while the transport is being
// made gives rcProcessorError.
INSTANTIATE_TEST_SUITE_P(
    Table, ExchangeWithoutTransport,
    testing::Values(
        NoTransportCase{"GprsServerUnreachable",
                        [](TMonitorInfo &m) { m.CommunicationParameter().SetCommunicationType(TProtocolType::Gprs); },
                        std::nullopt, rcConnectFail},
        NoTransportCase{"KindOutsideTheList",
                        [](TMonitorInfo &m) { m.CommunicationParameter().SetCommunicationType(TProtocolType(7)); },
                        std::nullopt, rcSendError},
        NoTransportCase{"PortDoesNotOpen",
                        [](TMonitorInfo &m) {
                            // No communication type is set here, so the case relies on a new sign
                            // using its serial port.
                            m.CommunicationParameter().SerialPortParameter().SetPortName("/dev/quorvel-no-such-port");
                        },
                        std::nullopt, rcSendError},
        NoTransportCase{"MakingItFailed",
                        [](TMonitorInfo &m) { m.CommunicationParameter().SetCommunicationType(TProtocolType::Udp); },
                        ProcessorFactory([](ProtocolParameterInfo *, int) -> std::unique_ptr<IProcessor> {
                            // Raised by a transport during a sending, the same type of error would
                            // give rcSendError; here it comes while there is no transport yet.
                            throw QvError(QStringLiteral("Create UdpSocket fail"));
                        }),
                        rcProcessorError}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(QueryGprsCardStatus, UnreachableServerGivesStatus6WithItsContext)
{
    TGprsParameterInfo parameters;
    ProtocolManager manager;
    const auto result = manager.QueryGprsCardStatus(parameters);
    EXPECT_EQ(result->Status, rcConnectFail);
    // A query that reached no server must still tell which connection it was for: the kind, and
    // the caller's own parameter object as a base pointer.
    ASSERT_EQ(result->Context.size(), 2u);
    EXPECT_EQ(std::any_cast<TProtocolType>(result->Context[0]), TProtocolType::Gprs);
    EXPECT_EQ(std::any_cast<ProtocolParameterInfo *>(result->Context[1]), &parameters);
}

TEST_F(ManagerOnCard, CancelBeforeAnyExchangeStopsEveryLaterOne)
{
    // A cancel is not used up by the exchange it stops. It holds for the manager's later calls
    // too, and no frame reaches the card.
    manager.Cancel();
    EXPECT_EQ(manager.SetScreenState(monitor)->Status, rcNoReply);
    EXPECT_EQ(manager.SendProgram(pcProgramFile, monitor, {QByteArray(10, 'x')}, {"a"})->Status, rcNoReply);
    EXPECT_TRUE(card.journal().isEmpty());
}

TEST_F(ManagerOnCard, CancelFromAnotherThreadEndsTheProgramSend)
{
    card.setSilent(true);
    // The cancel ends the wait, which must outlast a canceller slowed by the machine's load.
    const ScopedTimeUnit longWaits(10 * RealSecondMs);
    // Waiting for the first frame makes the cancel land during an exchange and not before it, the
    // case tested above.
    std::thread canceller([&] {
        waitUntil("the card to receive the first frame", [&] { return !card.journal().isEmpty(); });
        manager.Cancel();
    });
    const auto result = manager.SendProgram(pcProgramFile, monitor, {QByteArray(10, 'x')}, {"a"});
    // The thread uses locals of this test, so it must end first; destroying a std::thread that was
    // not joined would end the program.
    canceller.join();
    EXPECT_EQ(result->Status, rcNoReply);
    // A single frame: the cancel stops the repeat of S0 as well as the commands that would follow
    // it.
    EXPECT_EQ(card.summaries(), QStringList{"50 S0"});
}

// Cancels land at every moment of exchanges: while the transport is made,
// used and freed. The sanitizer reports a cancel that reaches a freed one.
TEST_F(ManagerOnCard, CancelIsSafeAtAnyMomentOfAnExchange)
{
    // Each round lets the canceller yield more often, from 0 up to 39 * 20 = 780 times, so the
    // cancel tends to land later in the two exchanges.
    for (int round = 0; round < 40; ++round) {
        // Each round needs a new manager, because a cancelled one stays cancelled.
        ProtocolManager local;
        std::atomic<bool> done{false};
        std::thread canceller([&] {
            // The flag cuts the yielding short once both exchanges are over; the cancel follows
            // all the same.
            for (int i = 0; i < round * 20 && !done; ++i)
                std::this_thread::yield();
            local.Cancel();
        });
        const auto first = local.SetScreenState(monitor);
        const auto second = local.SetScreenState(monitor);
        done = true;
        canceller.join();
        // Timing decides which of the two statuses comes, so both are accepted. Another one would
        // mean that the cancel was taken for a failure of the line.
        EXPECT_TRUE(first->Status == rcSuccess || first->Status == rcNoReply);
        EXPECT_TRUE(second->Status == rcSuccess || second->Status == rcNoReply);
    }
}
