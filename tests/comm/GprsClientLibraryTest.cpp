// The contract of the shipped GPRS client library, through the program's own
// wrapper, against the fake data centre.

#include "CommTestSupport.h"
#include "GprsRecordReader.h"
#include "GprsTestSupport.h"
#include "QvError.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>


#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

using namespace CommTest;

namespace {

// Fills a record by hand, without the size checks that MakeDataMessage makes. The caller must keep
// the id within 32 bytes and the data within DataSize, because memcpy copies whatever length it is
// given.
GprsMessage message(const QByteArray &terminalId, std::uint8_t type, const QByteArray &data)
{
    // The zeros matter: memcpy adds no terminator after the id, and one test compares whole
    // records byte for byte.
    GprsMessage record{};
    std::memcpy(record.TerminalId, terminalId.constData(), std::size_t(terminalId.size()));
    record.MessageType = type;
    record.DataLength = std::uint16_t(data.size());
    std::memcpy(record.Data, data.constData(), std::size_t(data.size()));
    return record;
}

// A connection of the shipped library to a fresh centre.
class LibraryOnCentre : public testing::Test
{
protected:
    // Members are built in the order of their declaration, so centre has to stand before port,
    // whose value comes from starting it.
    LibraryOnCentre() : port(centre.start()) {}
    ~LibraryOnCentre() override
    {
        // This body runs before the members are destroyed, so the library is still loaded for
        // Close. Tests that closed the handle themselves set it to 0, and a failed Init leaves 0
        // or a negative number.
        if (handle > 0)
            GprsHelper2::Close(handle);
    }

    void connect()
    {
        ASSERT_TRUE(library.loaded());
        handle = GprsHelper2::Init(QStringLiteral("127.0.0.1"), port);
        ASSERT_GT(handle, 0);
        // TCP can complete a connection before the other side accepts it, and a test that pushes
        // or drops needs one the centre already counts.
        ASSERT_TRUE(waitUntil("the library to connect to the centre", [&] { return centre.connectionCount() == 1; }));
    }

    // Receives until a message came or the connection broke.
    int receiveOne(GprsMessage &record, int timeoutMs = 5000)
    {
        // Keeps the last result for the caller: above 0 for a message, below 0 for a broken
        // connection, and still 0 when the time ran out.
        int result = 0;
        waitUntil("a message or the end of the connection",
                  [&] { return (result = GprsHelper2::ReceiveMessage(handle, record)) != 0; }, timeoutMs);
        return result;
    }

    ScopedGprsLibrary library;
    FakeDataCentre centre;
    quint16 port;
    int handle = 0;
};

TEST_F(LibraryOnCentre, ReceiveWithNothingToReadReturnsZeroWithinAHundredMilliseconds)
{
    connect();
    GprsMessage record{};
    // The quickest of several calls, so that a busy machine does not decide.
    qint64 quickest = std::numeric_limits<qint64>::max();
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(GprsHelper2::ReceiveMessage(handle, record), 0);
        quickest = std::min(quickest, timer.elapsed());
    }
    EXPECT_LT(quickest, 100);
}

TEST_F(LibraryOnCentre, AMessageSentArrivesWholeAndOneFromTheServerIsReceivedWhole)
{
    centre.script("A1", FakeDataCentre::Behaviour::Silent);
    connect();
    const QByteArray frame = QByteArray("QVB") + QByteArray(1400, 'x') + "QVE";
    // The result counts the whole fixed-size record, not the 1406 bytes of the frame in it.
    EXPECT_EQ(GprsHelper2::SendMessage(handle, GprsHelper2::MakeDataMessage(QStringLiteral("A1"), frame)),
              GprsHelper2::MessageSize);
    ASSERT_TRUE(waitUntil("the centre to receive the record", [&] { return centre.journal().size() == 1; }));
    EXPECT_EQ(centre.framesTo("A1"), QList<QByteArray>{frame});

    // QByteArray(1, 2) is one byte of value 2, hence the length of 1 and the Data[0] of 2 expected
    // below.
    centre.push(message("A1", GprsClient::mtStatus, QByteArray(1, 2)));
    GprsMessage record{};
    ASSERT_GT(receiveOne(record), 0);
    EXPECT_EQ(GprsHelper2::TerminalIdOf(record), QByteArray("A1"));
    EXPECT_EQ(record.MessageType, GprsClient::mtStatus);
    EXPECT_EQ(record.DataLength, 1);
    EXPECT_EQ(record.Data[0], 2);
}

// The server would read the bytes after the data area's end as data.
TEST_F(LibraryOnCentre, ARecordClaimingMoreDataThanItHoldsIsRefusedAndTheConnectionStaysUsable)
{
    centre.script("A1", FakeDataCentre::Behaviour::Silent);
    connect();
    GprsMessage oversized = message("A1", GprsClient::mtData, QByteArray(GprsHelper2::DataSize, 'x'));
    // The length is overwritten after message() has filled the record, because an array that long
    // would not fit its memcpy. This one is a single byte over the area; the next claims 65535.
    oversized.DataLength = GprsHelper2::DataSize + 1;
    EXPECT_LT(GprsHelper2::SendMessage(handle, oversized), 0);
    oversized.DataLength = 0xFFFF;
    EXPECT_LT(GprsHelper2::SendMessage(handle, oversized), 0);

    // The limit from its other side: exactly DataSize bytes are accepted, on the connection that
    // has just refused two records.
    const GprsMessage largest = message("A1", GprsClient::mtData, QByteArray(GprsHelper2::DataSize, 'y'));
    EXPECT_EQ(GprsHelper2::SendMessage(handle, largest), GprsHelper2::MessageSize);
    // Whatever the refused records had sent would arrive before the marker.
    EXPECT_EQ(GprsHelper2::SendMessage(handle, message("A1", GprsClient::mtData, "marker")), GprsHelper2::MessageSize);
    ASSERT_TRUE(waitUntil("the centre to receive both records", [&] { return centre.journal().size() >= 2; }));
    const QList<FakeDataCentre::Received> received = centre.journal();
    // The wait above ends at two or more, so this exact count is what shows that the refused
    // records sent nothing.
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received[0].dataLength, GprsHelper2::DataSize);
    EXPECT_EQ(received[1].data, QByteArray("marker"));
}

TEST_F(LibraryOnCentre, SendAndReceiveMayOverlapOnOneHandle)
{
    centre.script("A1", FakeDataCentre::Behaviour::Silent);
    connect();
    constexpr int Count = 30;
    std::atomic<int> received{0};
    std::atomic<bool> torn{false};
    std::thread receiver([&] {
        GprsMessage record{};
        while (received < Count) {
            const int result = GprsHelper2::ReceiveMessage(handle, record);
            // A broken or closed connection ends the thread, so that the join below returns even
            // when messages are missing.
            if (result < 0)
                return;
            if (result > 0) {
                // Each pushed message is 100 copies of its index, so its last byte must equal the
                // number received so far. A cut, mixed or reordered record fails here.
                torn = torn || record.DataLength != 100 || record.Data[99] != std::uint8_t(received.load());
                ++received;
            }
        }
    });
    for (int i = 0; i < Count; ++i) {
        // Push and send share one pass of the loop, so records travel both ways while the receiver
        // polls the same handle.
        centre.push(message("B2", GprsClient::mtData, QByteArray(100, char(i))));
        EXPECT_GT(GprsHelper2::SendMessage(handle, message("A1", GprsClient::mtData, QByteArray(200, char(i)))), 0);
    }
    const bool allReceived = waitUntil("every message the centre pushed", [&] { return received == Count; });
    // Close comes before the join: if messages are missing, the receiver is still polling, and a
    // negative result is what ends it.
    GprsHelper2::Close(handle);
    handle = 0;
    receiver.join();

    EXPECT_TRUE(allReceived);
    EXPECT_FALSE(torn);
    // A successful send does not mean that the centre has read the record yet, hence the wait.
    ASSERT_TRUE(waitUntil("the centre to receive every message sent", [&] { return centre.framesTo("A1").size() == Count; }));
    const QList<QByteArray> frames = centre.framesTo("A1");
    for (int i = 0; i < Count; ++i)
        EXPECT_EQ(frames[i], QByteArray(200, char(i))) << i;
}

TEST_F(LibraryOnCentre, CloseFromAnotherThreadEndsAWaitingReceive)
{
    connect();
    std::atomic<int> result{0};
    std::atomic<bool> ended{false};
    std::thread receiver([&] {
        GprsMessage record{};
        // A receive with nothing to read returns 0, so the thread calls again until it gets
        // another result.
        while ((result = GprsHelper2::ReceiveMessage(handle, record)) == 0) {
        }
        ended = true;
    });
    // Gives the thread time to start and poll, so that Close meets a receiver at work.
    QThread::msleep(50);
    EXPECT_FALSE(ended);
    GprsHelper2::Close(handle);
    const bool endedInTime = waitUntil("the receiving thread to end", [&] { return ended.load(); });
    receiver.join();
    // Cleared after the join, because the thread reads handle through a reference.
    handle = 0;

    EXPECT_TRUE(endedInTime);
    // A message would have ended the loop too; only a result below 0 shows that Close did it.
    EXPECT_LT(result, 0);
}

TEST_F(LibraryOnCentre, HalfARecordIsKeptUntilTheRestComesAndNeverBlocks)
{
    connect();
    const GprsMessage whole = message("A1", GprsClient::mtData, QByteArray(700, 'q'));
    // These 600 bytes hold the 36 before the data area and 564 of the 700 data bytes. The other
    // 928 bytes of the record follow below.
    centre.pushBytes(QByteArray(reinterpret_cast<const char *>(&whole), 600));
    GprsMessage record{};
    // Without this wait, the 0 below could simply mean that the bytes had not arrived yet.
    ASSERT_TRUE(waitUntil("the half record to reach the client", [&] { return centre.allDelivered(); }));
    EXPECT_EQ(GprsHelper2::ReceiveMessage(handle, record), 0);

    centre.pushBytes(QByteArray(reinterpret_cast<const char *>(&whole) + 600, GprsHelper2::MessageSize - 600));
    ASSERT_GT(receiveOne(record), 0);
    // Compares the unused, zeroed end of the data area as well, so both pieces must have been
    // joined at the right place.
    EXPECT_EQ(std::memcmp(&record, &whole, sizeof whole), 0);
}

TEST_F(LibraryOnCentre, AConnectionTheServerEndsIsReportedAsBroken)
{
    connect();
    centre.dropConnections();
    GprsMessage record{};
    // The receive comes first because it sees the end of the stream; in TCP a first send to a peer
    // that has closed can still succeed.
    EXPECT_LT(receiveOne(record), 0);
    EXPECT_LT(GprsHelper2::SendMessage(handle, record), 0);
}

TEST_F(LibraryOnCentre, LoginCarriesAccountAndPasswordAndTheServersAnswer)
{
    centre.requireLogin("admin", "735");
    connect();
    // A refused login leaves the connection usable: the next one goes through the same handle and
    // is accepted.
    EXPECT_NE(GprsHelper2::SendAuth(handle, QStringLiteral("admin"), QStringLiteral("wrong")), 0);
    EXPECT_EQ(GprsHelper2::SendAuth(handle, QStringLiteral("admin"), QStringLiteral("735")), 0);
    const QList<FakeDataCentre::Login> logins = centre.logins();
    ASSERT_EQ(logins.size(), 2);
    EXPECT_EQ(logins[1].account, QByteArray("admin"));
    EXPECT_EQ(logins[1].password, QByteArray("735"));
}

TEST_F(LibraryOnCentre, AMessageThatArrivesBeforeTheLoginAnswerIsKeptForReceive)
{
    connect();
    centre.push(message("A1", GprsClient::mtData, "early"));
    ASSERT_TRUE(waitUntil("the early message to reach the client", [&] { return centre.allDelivered(); }));
    // The answer comes behind the early record in the same stream, so SendAuth has to read past
    // that record and put it aside.
    EXPECT_EQ(GprsHelper2::SendAuth(handle, QStringLiteral("admin"), QStringLiteral("735")), 0);
    GprsMessage record{};
    ASSERT_GT(receiveOne(record), 0);
    EXPECT_EQ(GprsHelper2::MessageData(record), QByteArray("early"));
}

// A server that sends records without end while the login's answer is
// awaited made the client keep them all: 357 MB in the 5 s a login may take.
// What is kept is bounded, and a login beyond it fails as a broken connection.
TEST_F(LibraryOnCentre, ALoginFloodedWithRecordsBreaksOnceTheKeptRecordsReachTheirBound)
{
    // Eight times the bound, so that the bound is met long before the records end.
    centre.floodBeforeLoginAnswer(int(GprsRecordReader::MaxKeptRecords) * 8);
    connect();
    EXPECT_LT(GprsHelper2::SendAuth(handle, QStringLiteral("admin"), QStringLiteral("735")), 0);
    GprsMessage record{};
    EXPECT_LT(GprsHelper2::ReceiveMessage(handle, record), 0) << "the connection is broken";
}

// Within the bound every record is kept for receive.
TEST_F(LibraryOnCentre, RecordsUpToTheBoundBeforeTheLoginAnswerAreAllKept)
{
    centre.floodBeforeLoginAnswer(int(GprsRecordReader::MaxKeptRecords));
    connect();
    EXPECT_EQ(GprsHelper2::SendAuth(handle, QStringLiteral("admin"), QStringLiteral("735")), 0);
    GprsMessage record{};
    // Calls receive directly, without waiting: SendAuth reached the answer behind these records,
    // so the client already holds them.
    for (std::size_t i = 0; i < GprsRecordReader::MaxKeptRecords; ++i)
        ASSERT_GT(GprsHelper2::ReceiveMessage(handle, record), 0) << i;
}

TEST_F(LibraryOnCentre, CallsWithAClosedOrUnknownHandleFail)
{
    connect();
    GprsHelper2::Close(handle);
    GprsMessage record{};
    EXPECT_LT(GprsHelper2::ReceiveMessage(handle, record), 0);
    EXPECT_LT(GprsHelper2::SendMessage(handle, record), 0);
    // Closing a second time is an error too, like any other call with a handle that has been
    // closed.
    EXPECT_LT(GprsHelper2::Close(handle), 0);
    EXPECT_LT(GprsHelper2::ReceiveMessage(987654, record), 0);
    handle = 0;
}

struct InitCase
{
    const char *name;
    const char *address;
    int port; // -1: a port that refuses
    // The cause, as the negated error number the call gives.
    int error;
};

class InitWithoutServer : public testing::TestWithParam<InitCase>
{
};

TEST_P(InitWithoutServer, GivesNoHandleButTheCause)
{
    const ScopedGprsLibrary library;
    ASSERT_TRUE(library.loaded());
    // Keeps its port bound for the whole test, so that no other program can start to listen there.
    const ClosedPort refusing;
    const InitCase &c = GetParam();
    // The two branches combine to int, so 70000 reaches Init uncut. A failure is a negative error
    // number, which keeps it apart from handles, above 0, and from the 0 of a missing library.
    EXPECT_EQ(GprsHelper2::Init(QString::fromLatin1(c.address), c.port < 0 ? refusing.port() : c.port), -c.error);
}

INSTANTIATE_TEST_SUITE_P(Table, InitWithoutServer,
                         testing::Values(InitCase{"RefusingPort", "127.0.0.1", -1, ECONNREFUSED},
                                         InitCase{"PortZero", "127.0.0.1", 0, EINVAL},
                                         InitCase{"PortTooLarge", "127.0.0.1", 70000, EINVAL},
                                         InitCase{"NotAnAddress", "server.invalid", 6060, EINVAL},
                                         InitCase{"EmptyAddress", "", 6060, EINVAL}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(GprsLibraryMissing, EveryCallGivesZero)
{
    const QTemporaryDir empty;
    const ScopedGprsLibrary library(empty.path());
    EXPECT_FALSE(library.loaded());
    GprsMessage record{};
    EXPECT_EQ(GprsHelper2::Init(QStringLiteral("127.0.0.1"), 6060), 0);
    // An accepted login gives 0 as well, so this result alone does not tell that the library is
    // missing; Init's does, because its handles are above 0.
    EXPECT_EQ(GprsHelper2::SendAuth(1, QStringLiteral("a"), QStringLiteral("b")), 0);
    EXPECT_EQ(GprsHelper2::SendMessage(1, record), 0);
    EXPECT_EQ(GprsHelper2::ReceiveMessage(1, record), 0);
    EXPECT_EQ(GprsHelper2::Close(1), 0);
}

TEST(GprsMessageRecord, ADataMessageHoldsTheTerminalIdByteByByteAndTheFrame)
{
    const GprsMessage record = GprsHelper2::MakeDataMessage(QStringLiteral("A1"), "QVBxyz");
    // The record's layout: the id in bytes 0 to 31, the type at 32, the length at 34 with its low
    // byte first, and the data from 36. With a data area of 1492 bytes that makes 1528.
    const QByteArray bytes(reinterpret_cast<const char *>(&record), sizeof record);
    EXPECT_EQ(bytes.left(32), QByteArray("A1") + QByteArray(30, '\0'));
    EXPECT_EQ(bytes.mid(32, 4), TestSupport::hex("00 00 06 00"));
    EXPECT_EQ(bytes.mid(36, 6), QByteArray("QVBxyz"));
    EXPECT_EQ(bytes.mid(42), QByteArray(GprsHelper2::DataSize - 6, '\0'));
    EXPECT_EQ(GprsHelper2::MessageData(record), QByteArray("QVBxyz"));
}

TEST(GprsMessageRecord, WhatDoesNotFitTheRecordIsRefused)
{
    EXPECT_NE(TestSupport::errorOf([] { GprsHelper2::MakeDataMessage(QString(33, QLatin1Char('7')), "QVB"); }), "");
    // An id of 32 characters fills its field and leaves no room for a terminating zero, so the
    // field's width has to end it.
    EXPECT_EQ(TestSupport::errorOf([] { GprsHelper2::MakeDataMessage(QString(32, QLatin1Char('7')), "QVB"); }), "");
    EXPECT_NE(TestSupport::errorOf([] { GprsHelper2::ToMessageData(QByteArray(1493, 'x')); }), "");
    EXPECT_EQ(GprsHelper2::ToMessageData(QByteArray(1492, 'x')), QByteArray(1492, 'x'));

    GprsMessage record{};
    record.DataLength = 0xFFFF;
    // The length in a record is checked against the data area before it is used: 65535 would reach
    // far beyond the 1492 bytes there.
    EXPECT_NE(TestSupport::errorOf([&] { GprsHelper2::MessageData(record); }), "");
    record.DataLength = 1492;
    EXPECT_EQ(GprsHelper2::MessageData(record).size(), 1492);
}

} // namespace
