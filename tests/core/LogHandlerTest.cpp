/*
 * Runs TLogHandler against real files under a temporary folder and compares the bytes that reach
 * them, stamps and line ends included. The fixture supplies the folder and a clock the tests set
 * by hand, so expected stamps are fixed text. Lines get to the file through a writer in the
 * background, so a test reads after Flush, after the log has gone, or by polling. The last tests
 * put a FIFO, a folder or a full disk in the log's way and run it on a second thread with a time
 * limit, so that a log that waits is reported as a failure.
 */
#include "uLogHandler.h"

#include "FullDisk.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

using TestSupport::hex;

namespace {

// The day gives the file name 20120920.log; the single-digit hour, minute and second and the 7 ms
// show the zero padding, as in "09:05:03.007".
const QDateTime StartTime(QDate(2012, 9, 20), QTime(9, 5, 3, 7));

// A file that cannot be opened reads as empty, so a polling test simply tries again and a
// comparison fails on its content.
QByteArray readAll(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class LogHandler : public ::testing::Test
{
protected:
    // Tied to the day of StartTime: it does not follow `now`, which lets a test move the clock
    // past midnight and still look in the first day's file.
    QString logFile() const { return QDir(root.path()).filePath(QStringLiteral("logs/20120920.log")); }

    QTemporaryDir root;
    QDateTime now = StartTime;
    // Captures the fixture rather than a time, so each call reads the current `now`. A log using
    // it must go before the fixture does.
    TLogHandler::Clock clock = [this] { return now; };
};

} // namespace

TEST_F(LogHandler, WritesTimeStampedLinesInUtf8WithCrLf)
{
    TLogHandler log(root.path(), clock);
    ASSERT_TRUE(log.IsOpen());
    EXPECT_EQ(log.FileName(), logFile());
    log.WriteLine(QStringLiteral("abc"));
    // The clock moves before anything is flushed, yet the first line must still show .007: the
    // stamp belongs to the WriteLine call, not to the later write.
    now = now.addMSecs(1);
    log.WriteLine(QStringLiteral("显示屏"));
    log.Flush();
    EXPECT_EQ(readAll(logFile()), QByteArray("[2012-09-20 09:05:03.007]abc\r\n[2012-09-20 09:05:03.008]")
                                      + hex("E6 98 BE E7 A4 BA E5 B1 8F") + "\r\n");
}

TEST_F(LogHandler, WritesBytesAsUpperCaseHexPairs)
{
    TLogHandler log(root.path(), clock);
    log.WriteHexLine(QByteArray("\x0A\xFF", 2));
    // No bytes still make a line: the stamp followed directly by CR LF.
    log.WriteHexLine(QByteArray());
    log.Flush();
    EXPECT_EQ(readAll(logFile()), QByteArray("[2012-09-20 09:05:03.007]0A FF\r\n[2012-09-20 09:05:03.007]\r\n"));
}

TEST_F(LogHandler, OnTheSystemClockLinesCarryTheLocalTimeNow)
{
    TLogHandler log(root.path());
    const QDateTime before = QDateTime::currentDateTime();
    log.WriteHexLine(QByteArray("\x01", 1));
    log.WriteLine(QStringLiteral("x"));
    const QDateTime after = QDateTime::currentDateTime();
    log.Flush();
    const QList<QByteArray> lines = readAll(log.FileName()).split('\n');
    // Two lines that each end in "\n" split into three pieces, the last one empty; first(2) below
    // leaves it out.
    ASSERT_EQ(lines.size(), 3);
    for (const QByteArray &line : lines.first(2)) {
        // Skips the "[" and takes the 23 characters of the stamp: 10 for the date, a space, 12 for
        // the time with milliseconds.
        const QDateTime stamped =
            QDateTime::fromString(QString::fromLatin1(line.mid(1, 23)), QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
        ASSERT_TRUE(stamped.isValid()) << line.toStdString();
        EXPECT_GE(stamped, before.addMSecs(-1)) << line.toStdString();
        EXPECT_LE(stamped, after) << line.toStdString();
    }
}

TEST_F(LogHandler, KeepsTheStartDaysFileAndAppendsOnTheSameDay)
{
    {
        TLogHandler first(root.path(), clock);
        // Midnight passes after the log was opened: the line is stamped with the 21st but must
        // land in the file of the 20th.
        now = QDateTime(QDate(2012, 9, 21), QTime(0, 0, 1));
        first.WriteLine(QStringLiteral("after midnight"));
    }
    // Back on the 20th at 10:05:03.007, a second log picks the same file name and must add to the
    // file instead of emptying it.
    now = StartTime.addSecs(3600);
    TLogHandler second(root.path(), clock);
    second.WriteLine(QStringLiteral("second run"));
    second.Flush();
    EXPECT_EQ(readAll(logFile()), QByteArray("[2012-09-21 00:00:01.000]after midnight\r\n"
                                             "[2012-09-20 10:05:03.007]second run\r\n"));

    now = QDateTime(QDate(2012, 9, 21), QTime(8, 0));
    TLogHandler nextDay(root.path(), clock);
    EXPECT_TRUE(nextDay.FileName().endsWith(QStringLiteral("logs/20120921.log")));
}

TEST_F(LogHandler, LinesFromTwoThreadsNeverInterleave)
{
    TLogHandler log(root.path(), clock);
    const int linesPerThread = 300;
    const QString lineA = QString(200, QLatin1Char('a'));
    const QString lineB = QString(200, QLatin1Char('b'));
    // Both threads read `now` through the clock, which is sound because nothing changes it while
    // they run.
    auto writer = [&](const QString &text) {
        for (int i = 0; i < linesPerThread; ++i)
            log.WriteLine(text);
    };
    std::thread a(writer, lineA);
    std::thread b(writer, lineB);
    a.join();
    b.join();
    log.Flush();

    const QList<QByteArray> lines = readAll(logFile()).split('\n');
    ASSERT_EQ(lines.size(), 2 * linesPerThread + 1); // the last line end leaves an empty piece
    const QByteArray stamp("[2012-09-20 09:05:03.007]");
    for (int i = 0; i < 2 * linesPerThread; ++i) {
        const QByteArray &line = lines.at(i);
        // Either thread's line may come at any place; only its wholeness is checked. The "\r" is
        // still there because the split removed just the "\n".
        ASSERT_TRUE(line == stamp + lineA.toLatin1() + '\r' || line == stamp + lineB.toLatin1() + '\r')
            << "line " << i << " is mixed: " << line.left(60).toStdString();
    }
}

TEST_F(LogHandler, LinesReachTheFileWithoutBeingFlushed)
{
    TLogHandler log(root.path(), clock);
    log.WriteLine(QStringLiteral("first"));
    ASSERT_TRUE(TestSupport::waitUntil("the first line in the log file", [&] { return readAll(logFile()).endsWith("]first\r\n"); }));
    // The writer went back to waiting; a line after that wakes it again.
    log.WriteHexLine(QByteArray("\x02", 1));
    EXPECT_TRUE(TestSupport::waitUntil("the second line in the log file", [&] {
        return readAll(logFile()).endsWith("]first\r\n[2012-09-20 09:05:03.007]02\r\n");
    }));
}

TEST_F(LogHandler, ClosingWritesEveryLineStillWaitingInOrder)
{
    const int lineCount = 5000;
    {
        TLogHandler log(root.path(), clock);
        for (int i = 0; i < lineCount; ++i)
            log.WriteLine(QString::number(i));
    }
    // No Flush came before, so leaving the scope above must itself have written out what was still
    // queued.
    const QList<QByteArray> lines = readAll(logFile()).split('\n');
    ASSERT_EQ(lines.size(), lineCount + 1);
    for (int i = 0; i < lineCount; ++i)
        ASSERT_EQ(lines.at(i), "[2012-09-20 09:05:03.007]" + QByteArray::number(i) + '\r') << "line " << i;
}

TEST_F(LogHandler, AnUnwritableFolderSkipsWritesSilently)
{
    // A folder below a plain file can never be created, even by root.
    QFile blocker(QDir(root.path()).filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    TLogHandler log(blocker.fileName(), clock);
    EXPECT_FALSE(log.IsOpen());
    // Callers need not ask IsOpen first: writing to a log that did not open is allowed and drops
    // the line.
    EXPECT_NO_THROW(log.WriteLine(QStringLiteral("lost")));
    EXPECT_NO_THROW(log.WriteHexLine(QByteArray("\x01", 1)));
}

TEST_F(LogHandler, ClassOperationsWriteToTheInstalledLog)
{
    // Install swaps the log behind the static calls and hands back the former one, which has to be
    // put back for later tests.
    auto previous = TLogHandler::Install(std::make_shared<TLogHandler>(root.path(), clock));
    TLogHandler::Log(QStringLiteral("a"));
    TLogHandler::LogText(QStringLiteral("b"));
    const unsigned char bytes[] = {0x10, 0xAB};
    TLogHandler::LogHexBytes(bytes, 2);
    TLogHandler::LogBytes(QByteArray("\x01", 1));
    // Also gives up the test's log. The file is read next without a Flush, so its lines must be
    // written by the time this statement ends.
    TLogHandler::Install(previous);
    EXPECT_EQ(readAll(logFile()), QByteArray("[2012-09-20 09:05:03.007]a\r\n[2012-09-20 09:05:03.007]b\r\n"
                                             "[2012-09-20 09:05:03.007]10 AB\r\n[2012-09-20 09:05:03.007]01\r\n"));
}

namespace {

// The read end of a FIFO, opened without waiting for a writer; once told to
// drain, it reads and drops whatever comes until it goes.
class FifoReader
{
public:
    // O_NONBLOCK lets the open return at once although nobody writes yet; a plain open of a FIFO's
    // read end would wait for a writer.
    explicit FifoReader(const QString &path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
    {
    }
    ~FifoReader()
    {
        // Stop, join, then close: the drainer uses the descriptor until it ends. If drain was not
        // called there is no thread to join.
        m_stop = true;
        if (m_drainer.joinable())
            m_drainer.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor a second time.
    FifoReader(const FifoReader &) = delete;
    FifoReader &operator=(const FifoReader &) = delete;

    // Call at most once, since assigning to a thread that is still joinable ends the program. A
    // read gives 0 without a writer and -1 while the pipe is empty; both mean a short sleep and
    // another try.
    void drain()
    {
        m_drainer = std::thread([this] {
            char bytes[64 * 1024];
            while (!m_stop) {
                if (::read(m_fd, bytes, sizeof bytes) <= 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }

private:
    int m_fd;
    std::atomic<bool> m_stop{false};
    std::thread m_drainer;
};

// Runs `work` on a thread of its own; when it still waits after the
// patient wait, `unblock` sets it free and the test fails naming `what`.
void runBounded(const char *what, const std::function<void()> &work, const std::function<void()> &unblock)
{
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread thread([&] {
        work();
        done.set_value();
    });
    // The failure is recorded without leaving the function, because the thread refers to locals
    // here and must be joined first. `unblock` therefore has to let `work` return, or the join
    // waits on.
    if (finished.wait_for(std::chrono::milliseconds(TestSupport::PatientWaitMs)) != std::future_status::ready) {
        ADD_FAILURE() << what << " still waits";
        unblock();
    }
    thread.join();
}

// More than a pipe holds, so that a writer into a pipe nobody reads waits.
void logManyLines(TLogHandler &log)
{
    for (int i = 0; i < 3000; ++i)
        log.WriteLine(QStringLiteral("line %1 ").arg(i).repeated(10));
}

struct HostileLogCase
{
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char *name;
    // Puts something that is no regular file where the log file goes;
    // returns the reader of a FIFO, when it holds one.
    std::function<std::unique_ptr<FifoReader>(const QString &logFile)> place;
};

// GoogleTest finds this by argument type and prints the case's name in place of its raw bytes.
void PrintTo(const HostileLogCase &c, std::ostream *os)
{
    *os << c.name;
}

// LogHandler already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class HostileLogFile : public LogHandler, public testing::WithParamInterface<HostileLogCase>
{
};

} // namespace

// The program starts, logs and ends as if it had no log.
TEST_P(HostileLogFile, IsLeftAloneAndNothingWaits)
{
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("logs")));
    // Held to the end of the test: were the reader to go early, the pipe would have no read end
    // and the case would change.
    std::unique_ptr<FifoReader> reader = GetParam().place(logFile());
    // Starts as true so that the final check passes only if the log really reported itself as not
    // open.
    bool opened = true;
    runBounded(
        "the log on a file that is no regular file",
        [&] {
            TLogHandler log(root.path(), clock);
            opened = log.IsOpen();
            logManyLines(log);
            log.Flush();
        },
        [&] {
            // Opening a reader frees a writer stuck in opening the FIFO; draining then frees one
            // stuck on a full pipe.
            if (!reader)
                reader = std::make_unique<FifoReader>(logFile());
            reader->drain();
        });
    EXPECT_FALSE(opened);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileLogFile,
    testing::Values(HostileLogCase{"FifoWithoutReader",
                                   [](const QString &logFile) {
                                       // With no reader, a blocking open for writing would wait
                                       // right in the log's constructor.
                                       EXPECT_TRUE(TestSupport::makeFifo(logFile));
                                       return std::unique_ptr<FifoReader>();
                                   }},
                    HostileLogCase{"FifoWhoseReaderNeverReads",
                                   [](const QString &logFile) {
                                       // Here an open for writing would succeed, and a blocking
                                       // writer would get stuck later, once the pipe is full.
                                       EXPECT_TRUE(TestSupport::makeFifo(logFile));
                                       return std::make_unique<FifoReader>(logFile);
                                   }},
                    HostileLogCase{"Folder",
                                   [](const QString &logFile) {
                                       EXPECT_TRUE(QDir().mkpath(logFile));
                                       return std::unique_ptr<FifoReader>();
                                   }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(LogHandler, AFullDiskLosesTheLinesAndNothingElse)
{
    TestSupport::FullDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    // Opened while there is still room, so that the folder and file can be created; the disk is
    // filled only afterwards.
    TLogHandler log(disk.path(QStringLiteral("program")), clock);
    ASSERT_TRUE(log.IsOpen());
    disk.fill();
    runBounded(
        "the log on a full disk", [&] {
            logManyLines(log);
            log.Flush();
        },
        [] {});
    // Read after the worker thread was joined, so no other thread of this test is using the log.
    EXPECT_TRUE(log.IsOpen()) << "the lines are lost, the log goes on";
}
