/*
 * Checks the file locks that keep two programs from changing one project or sending to one card at
 * once. A Take ends as taken, busy, stopped or unavailable, and after a busy one the lock can say
 * who holds it, as read from the lock file. Most tests let two lock objects of this process
 * compete; others use flock(1) for a holder in another process that can be killed. Project and
 * card locks are then checked for choosing the right file and for naming the holder in their
 * messages.
 */
#include "SharedLock.h"
#include "TestSupport.h"
#include "uConnunicationParameter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <QSysInfo>

#include <atomic>
#include <functional>
#include <thread>

namespace {

using Outcome = SharedLock::Outcome;

class SharedLockTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    QString lockFile(const QString &name = QStringLiteral("Test.qvp.lock")) const
    {
        return QDir(m_folder.path()).filePath(name);
    }

    // Another process holding the lock file through flock(1), as a holder
    // that writes no name; it says "held" once it has the lock. Only flock
    // itself holds it (-o), so killing it is killing the holder; its
    // command ends with the test's end of its input.
    void holdElsewhere(QProcess &holder)
    {
        // The echo runs only after flock has the lock, so the word read below is proof of it. The
        // cat then keeps the command, and with it flock, running until the input closes.
        holder.start(QStringLiteral("flock"), {QStringLiteral("-o"), lockFile(), QStringLiteral("sh"), QStringLiteral("-c"),
                                               QStringLiteral("echo held; exec cat >/dev/null")});
        ASSERT_TRUE(holder.waitForStarted());
        // A line may already be buffered, in which case waiting for new data would miss it; hence
        // both conditions.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return holder.canReadLine() || holder.waitForReadyRead(10); }))
            << "flock(1) never took the lock";
        ASSERT_EQ(holder.readLine().trimmed(), QByteArray("held"));
    }

    // The command does not hold the lock but would outlive a killed flock, so its input is closed
    // first to end it. Waiting for the finish makes sure that flock is gone before the caller
    // tries the lock.
    static void kill(QProcess &holder)
    {
        holder.closeWriteChannel();
        holder.kill();
        ASSERT_TRUE(holder.waitForFinished());
    }

    QTemporaryDir m_folder;
};

// Two lock objects exclude each other even within one process. A wait of 0 means one try, and the
// failed try is what fills in Holder(). The released file is deleted, so the second lock has to
// make it anew.
TEST_F(SharedLockTest, ASecondHolderIsToldWhoHasItAndGetsItOnceReleased)
{
    SharedLock first(lockFile());
    ASSERT_EQ(first.Take(0), Outcome::Taken);
    ASSERT_TRUE(QFileInfo::exists(lockFile()));

    SharedLock second(lockFile());
    EXPECT_EQ(second.Take(0), Outcome::Busy);
    EXPECT_EQ(second.Holder().Pid, QCoreApplication::applicationPid());
    EXPECT_EQ(second.Holder().Program, QStringLiteral("test_core"));
    EXPECT_FALSE(second.Holder().WhileOpen);

    first.Release();
    EXPECT_FALSE(QFileInfo::exists(lockFile())) << "a released lock leaves no file behind";
    EXPECT_EQ(second.Take(0), Outcome::Taken);
}

TEST_F(SharedLockTest, AWaitEndsAsSoonAsTheHolderLetsGo)
{
    auto first = std::make_unique<SharedLock>(lockFile());
    ASSERT_EQ(first->Take(0), Outcome::Taken);
    std::atomic<bool> toldOfWait{false};
    // The releaser holds back until the waiting callback has run. Without that the lock could be
    // free before the second Take starts, and no wait would be tested.
    std::thread releaser([&] {
        while (!toldOfWait)
            std::this_thread::yield();
        first->Release();
    });

    SharedLock second(lockFile());
    QStringList heard;
    const Outcome outcome = second.Take(TestSupport::PatientWaitMs, {}, [&](const LockHolder &holder) {
        heard.append(holder.Text());
        toldOfWait = true;
    });
    // The thread ends only after the callback has set the flag, and it uses variables of this
    // test, so it must be joined before they go out of scope.
    releaser.join();
    EXPECT_EQ(outcome, Outcome::Taken);
    ASSERT_EQ(heard.size(), 1) << "told once whom it waits for";
    EXPECT_TRUE(heard.first().contains(QString::number(QCoreApplication::applicationPid()))) << heard.first().toStdString();
}

TEST_F(SharedLockTest, AWaitIsBoundedAndMayBeStopped)
{
    SharedLock first(lockFile());
    ASSERT_EQ(first.Take(0), Outcome::Taken);
    SharedLock second(lockFile());
    EXPECT_EQ(second.Take(100), Outcome::Busy);
    // The stop function is asked during the wait and answers yes, so the long limit is not used
    // up. The result differs from Busy, which lets a caller tell a cancelled wait from one that
    // ran out.
    EXPECT_EQ(second.Take(TestSupport::PatientWaitMs, [] { return true; }), Outcome::Stopped);
}

// The editor keeps its project for hours: waiting for it would only delay
// the refusal.
TEST_F(SharedLockTest, AHolderThatKeepsAProjectOpenIsNotWaitedFor)
{
    // The span is passed on to others through the lock file: the second object learns from it that
    // the holder is an open editor and gives up at once, despite its long limit.
    SharedLock editor(lockFile(), SharedLock::Span::WhileOpen);
    ASSERT_EQ(editor.Take(0), Outcome::Taken);
    SharedLock change(lockFile());
    bool waited = false;
    EXPECT_EQ(change.Take(TestSupport::PatientWaitMs, {}, [&](const LockHolder &) { waited = true; }), Outcome::Busy);
    EXPECT_TRUE(change.Holder().WhileOpen);
    EXPECT_FALSE(waited);
}

// The kernel drops the lock of a process that dies, however it dies: a
// killed holder blocks nobody, and its file is taken over.
TEST_F(SharedLockTest, AKilledHolderInAnotherProcessBlocksNobody)
{
    QProcess holder;
    holdElsewhere(holder);
    SharedLock mine(lockFile());
    ASSERT_EQ(mine.Take(0), Outcome::Busy);
    EXPECT_FALSE(mine.Holder().IsKnown()) << "it wrote no name";

    kill(holder);
    // A killed holder cannot delete its file. The file alone therefore does not mean that the lock
    // is held, and the next Take must succeed on the one left behind.
    ASSERT_TRUE(QFileInfo::exists(lockFile()));
    EXPECT_EQ(mine.Take(0), Outcome::Taken);
    SharedLock next(lockFile());
    EXPECT_EQ(next.Take(0), Outcome::Busy);
    EXPECT_EQ(next.Holder().Pid, QCoreApplication::applicationPid()) << "the taker wrote its own name";
}

// A name left by a holder that is gone (its file could not be rewritten)
// is no holder.
TEST_F(SharedLockTest, ANameLeftByAProcessThatIsGoneNamesNobody)
{
    QProcess gone;
    gone.start(QStringLiteral("true"), QStringList());
    ASSERT_TRUE(gone.waitForFinished());
    // The text is in the file before flock(1) locks it, and flock writes none of its own. The busy
    // lock thus finds these lines and has to see that they do not name the real holder.
    TestSupport::writeFile(lockFile(), QByteArray::number(gone.processId()) + "\nquorvel\n"
                                           + QSysInfo::machineHostName().toUtf8() + "\ntask\n");
    QProcess holder;
    holdElsewhere(holder);
    SharedLock mine(lockFile());
    ASSERT_EQ(mine.Take(0), Outcome::Busy);
    EXPECT_FALSE(mine.Holder().IsKnown()) << mine.Holder().Text().toStdString();
    kill(holder);
}

// In a folder every user writes (the system's lock folder), a link planted
// under the lock's name must not lead the lock to write another file.
TEST_F(SharedLockTest, ALinkUnderTheNameIsNotFollowed)
{
    const QString victim = QDir(m_folder.path()).filePath(QStringLiteral("victim"));
    TestSupport::writeFile(victim, "keep me");
    ASSERT_TRUE(QFile::link(victim, lockFile()));
    SharedLock lock(lockFile());
    EXPECT_EQ(lock.Take(0), Outcome::Unavailable);
    EXPECT_FALSE(lock.Failure().isEmpty());
    // The content is compared because opening the link's target for writing could already have
    // emptied it.
    EXPECT_EQ(TestSupport::readFile(victim), QByteArray("keep me"));
}

// The missing folder is not created, and waiting could not help, so the long limit must not delay
// the answer.
TEST_F(SharedLockTest, NoLockCanBeMadeInAFolderThatIsNotThere)
{
    SharedLock lock(QDir(m_folder.path()).filePath(QStringLiteral("gone/Test.qvp.lock")));
    EXPECT_EQ(lock.Take(TestSupport::PatientWaitMs), Outcome::Unavailable) << "and no wait for it";
    EXPECT_FALSE(lock.Failure().isEmpty());
}

TEST_F(SharedLockTest, AChangeOfAProjectOpenElsewhereIsRefusedNamingTheHolder)
{
    const QString project = QDir(m_folder.path()).filePath(QStringLiteral("Test.qvp"));
    SharedLock editor(ProjectLock::FileOf(project), SharedLock::Span::WhileOpen);
    ASSERT_EQ(editor.Take(0), Outcome::Taken);
    // TakeForChange reports a busy project by raising an error, not by an outcome. When it
    // succeeds it returns the lock already held, as the last check shows.
    const QString refusal = TestSupport::errorOf([&] { ProjectLock::TakeForChange(project); });
    EXPECT_TRUE(refusal.contains(QStringLiteral("test_core"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QString::number(QCoreApplication::applicationPid()))) << refusal.toStdString();
    editor.Release();
    EXPECT_TRUE(ProjectLock::TakeForChange(project)->IsHeld());
}

// --- the card's lock -----------------------------------------------------------

using Connect = std::function<void(TCommunicationParameter &)>;

Connect serialTo(const QString &port)
{
    return [port](TCommunicationParameter &connection) {
        connection.SetCommunicationType(TProtocolType::SerialPort);
        connection.SerialPortParameter().SetPortName(port);
    };
}

Connect networkTo(TProtocolType kind, const QString &ip, int port)
{
    // The values are captured by copy because the returned function runs after the parameters are
    // gone.
    return [=](TCommunicationParameter &connection) {
        connection.SetCommunicationType(kind);
        connection.NetWorkParameter().SetIp(ip);
        connection.NetWorkParameter().SetPort(port);
    };
}

Connect gprsTo(const QString &terminal)
{
    return [terminal](TCommunicationParameter &connection) {
        connection.SetCommunicationType(TProtocolType::Gprs);
        connection.GprsParameter().SetModemId(terminal);
    };
}

// The connection ends with this function while the lock lives on, so CardLock must take what it
// needs from it in its constructor.
std::unique_ptr<CardLock> cardLock(const Connect &connect)
{
    TCommunicationParameter connection;
    connect(connection);
    return std::make_unique<CardLock>(connection);
}

// Two ways to reach a card, and whether they must lead to the same lock file.
struct CardCase
{
    const char *name;
    Connect first;
    Connect second;
    bool sameCard;
};

// File names are compared and no lock is taken. A port counts as the same with or without /dev/,
// and both UDP kinds share a lock for the same address and port, since they reach one card. A
// different address, port or terminal means another card.
TEST(CardLock, OneCardOneLockWhateverItsName)
{
    const CardCase cases[] = {
        {"PortByNameAndPath", serialTo("ttyUSB0"), serialTo("/dev/ttyUSB0"), true},
        {"TwoPorts", serialTo("ttyUSB0"), serialTo("ttyUSB1"), false},
        {"NetworkAndDirectNetwork", networkTo(TProtocolType::Udp, "10.0.0.5", 5005),
         networkTo(TProtocolType::DirectUdp, "10.0.0.5", 5005), true},
        {"OtherPort", networkTo(TProtocolType::Udp, "10.0.0.5", 5005), networkTo(TProtocolType::Udp, "10.0.0.5", 5006),
         false},
        {"OtherAddress", networkTo(TProtocolType::Udp, "10.0.0.5", 5005), networkTo(TProtocolType::Udp, "10.0.0.6", 5005),
         false},
        {"OneTerminal", gprsTo("12345"), gprsTo("12345"), true},
        {"TwoTerminals", gprsTo("12345"), gprsTo("12346"), false},
        {"SerialAndNetwork", serialTo("ttyS0"), networkTo(TProtocolType::Udp, "10.0.0.5", 5005), false},
    };
    for (const CardCase &c : cases) {
        const auto first = cardLock(c.first);
        const auto second = cardLock(c.second);
        ASSERT_FALSE(first->FileName().isEmpty()) << c.name;
        EXPECT_EQ(QFileInfo(first->FileName()).absolutePath(), QFileInfo(CardLock::Folder()).absoluteFilePath()) << c.name;
        EXPECT_EQ(first->FileName() == second->FileName(), c.sameCard) << c.name;
    }
}

TEST(CardLock, TheSecondSenderWaitsNamingTheCardAndTheFirst)
{
    const Connect connection = networkTo(TProtocolType::Udp, "127.0.0.1", 1);
    const auto first = cardLock(connection);
    ASSERT_EQ(first->Take(0, {}, {}), Outcome::Taken);
    const auto second = cardLock(connection);
    QString told;
    // After 50 ms the second sender gives up. The text told while waiting and the one for the
    // refusal must both name the card by address and port, and the process holding it.
    EXPECT_EQ(second->Take(50, {}, [&](const QString &text) { told = text; }), Outcome::Busy);
    for (const QString &text : {told, second->BusyText()}) {
        EXPECT_TRUE(text.contains(QStringLiteral("127.0.0.1:1"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::number(QCoreApplication::applicationPid()))) << text.toStdString();
    }
}

// An empty port name leads to no card, so there is no lock file. Take still answers Taken, so
// callers need no special case.
TEST(CardLock, AConnectionWithoutACardNeedsNoLock)
{
    const auto none = cardLock(serialTo(QString()));
    EXPECT_TRUE(none->FileName().isEmpty());
    EXPECT_EQ(none->Take(0, {}, {}), Outcome::Taken);
}

} // namespace
