/*
 * Runs protocol commands on their own threads against a simulated card, then checks what the card
 * received and what came back through the callback. Most tests go through a collector that starts
 * a helper, stores its result under a mutex and lets the test thread poll for it. Helpers free
 * themselves by deferred delete, so tests that follow their end hold them in a QPointer and
 * deliver those deletes while polling. Two tables cover commands that succeed and commands that
 * fail; the rest cover cancelling, progress reports and a card whose lock is already held.
 */
#include "BufferFactory.h"
#include "CommTestSupport.h"
#include "SharedLock.h"
#include "uColonyClientInfo.h"
#include "uGprsParameterInfo.h"
#include "uSendProtocolHelper.h"

#include <QPointer>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

using namespace CommTest;

namespace {

// What a command thread reported.
struct Completion
{
    // The callback in start() fills these fields by position, so their order here must match the
    // braces there.
    std::uint8_t command = 255;
    std::uint8_t status = 255;
    QString errorText;
    bool onWorkerThread = false;
};

// Collects the completions of command threads, as a dialog's callback does.
class Completions
{
public:
    // The returned pointer goes stale once the thread has ended and its deferred delete is
    // delivered. A test that needs the helper later keeps it in a QPointer.
    SendProtocolHelper *start(TMonitorInfo *monitor, std::uint8_t command, SendProtocolArgs args = {},
                              std::function<void(SendProtocolHelper *)> beforeStart = {})
    {
        auto *helper = new SendProtocolHelper(monitor, command, std::move(args));
        // Read here, on the calling thread; inside the callback the same call names the thread
        // that reports.
        const Qt::HANDLE mainThread = QThread::currentThreadId();
        // The callback holds `this`, so the collection must outlive the command.
        helper->OnComplete = [this, mainThread](SendProtocolHelper *, std::uint8_t done, ProtocolResultPtr result) {
            std::lock_guard lock(m_lock);
            m_done.append({done, result->Status, result->ErrorText, QThread::currentThreadId() != mainThread});
        };
        // Runs while the thread is not yet started, so a hook can cancel or set further callbacks
        // without racing the command.
        if (beforeStart)
            beforeStart(helper);
        helper->start();
        return helper;
    }

    // Waits for `count` completions and for the threads to have freed themselves.
    QList<Completion> waitFor(qsizetype count, QList<QPointer<SendProtocolHelper>> helpers = {})
    {
        // The outcome of the wait is dropped: after a timeout the list is just shorter than
        // `count`. Tests must check the size before reading an element.
        waitUntil([&] {
            // Delivers the deleteLater of finished helpers, as no event loop runs here to do it;
            // otherwise the QPointers would stay set until the timeout. It comes before the lock,
            // so no helper is destroyed while the callbacks' mutex is held.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            std::lock_guard lock(m_lock);
            // With no helpers given, all_of over the empty list is true and the count alone
            // decides.
            return m_done.size() >= count && std::all_of(helpers.begin(), helpers.end(), [](auto &h) { return h.isNull(); });
        });
        // The lock in the lambda ended with each poll, so this does not lock the mutex twice; the
        // list is copied while no callback can append.
        std::lock_guard lock(m_lock);
        return m_done;
    }

private:
    // Guards m_done, which command threads append to and the test thread reads.
    std::mutex m_lock;
    QList<Completion> m_done;
};

// For commands started without a monitor, which learn their connection from the arguments alone.
// The parameters stay the caller's and must live until the command is over.
SendProtocolArgs connectionArgs(TProtocolType kind, ProtocolParameterInfo *parameters)
{
    SendProtocolArgs args;
    args.Kind = kind;
    args.Parameters = parameters;
    return args;
}

// The two literals join into one string, so SetTimer is expected to send this as a single frame,
// followed by the save.
const char *const DefaultSchedule = "50 N1-1-1-1-1-1-1-1-1-1-1-1-1-1-1899-12-30-00-00-00,"
                                    "F1-1-1-1-1-1-1-1-1-1-1-1-1-1-1899-12-30-00-00-00,";

} // namespace

TEST(SendProtocolHelper, QueryModelFillsTheCardFactsAndCallsBackOnTheWorker)
{
    CardOnLine target(Line::Udp);
    // The model is what follows the leading P up to the comma: `PQ9,` must give `Q9`.
    target.card.setCardInfoReply("PQ9,V3.1,c2,g5,");
    Completions completions;
    QPointer<SendProtocolHelper> helper = completions.start(&target.monitor, scQueryModel);

    // Naming the helper also waits for its end, so the monitor is read below only after the worker
    // is done with it.
    const QList<Completion> done = completions.waitFor(1, {helper});

    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done[0].command, scQueryModel);
    EXPECT_EQ(done[0].status, rcSuccess);
    EXPECT_TRUE(done[0].onWorkerThread);
    EXPECT_EQ(target.monitor.ControlCardInfo().Model(), "Q9");
    EXPECT_TRUE(helper.isNull()) << "the thread frees itself";
}

// One row: a command and the complete list of frames the card must have seen, in order. An extra
// frame fails the test as much as a missing one.
struct CommandCase
{
    const char *name;
    std::uint8_t command;
    QStringList sent;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct; without it a failure would print the row's raw bytes.
void PrintTo(const CommandCase &c, std::ostream *os)
{
    *os << c.name;
}

class SendProtocolCommands : public testing::TestWithParam<CommandCase>
{
};

// Every command of the table reaches the card as its operation's frames.
TEST_P(SendProtocolCommands, RunTheirOperation)
{
    const CommandCase &c = GetParam();
    CardOnLine target(Line::Udp);
    target.monitor.DisplayInfo().SetScreenState(c.command == scScreenOff ? 0 : 1);
    TNetWorkParameterInfo &network = target.monitor.CommunicationParameter().NetWorkParameter();
    // The client gets the monitor's own address and port, so the colony commands reach the same
    // simulated card.
    ColonyClientInfo client;
    client.Ip = network.Ip();
    client.Port = network.Port();
    client.Password = QStringLiteral("pw");
    // The arguments hold only a raw pointer to this buffer, so it must outlive the command. Its 10
    // bytes are the `+10` in the SendScreenParams row.
    const auto scf = BufferFactory::allocateLittleEndian(10);
    scf->PutBytes(QByteArray("SCF-bytes!"), 0, false, 10);
    SendProtocolArgs args;
    args.Kind = TProtocolType::Udp;
    args.Parameters = &network;
    args.ScreenParamFile = scf.get();
    args.Client = &client;
    args.Data = QByteArray(5, 'd');
    args.Code = 86;
    Completions completions;
    completions.start(&target.monitor, c.command, args);

    const QList<Completion> done = completions.waitFor(1);

    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done[0].status, rcSuccess) << done[0].errorText.toStdString();
    QStringList sent = target.card.summaries();
    // The pattern covers a brace, eight hex digits, a dash, four hex digits and a dash. The
    // expected row has `@` right after it, so the name in the packet is just these 15 characters,
    // not a whole GUID.
    if (c.command == scColonySendData) // the name is a fresh GUID
        sent.replaceInStrings(QRegularExpression("\\{[0-9A-F]{8}-[0-9A-F]{4}-"), "GUID");
    EXPECT_EQ(sent, c.sent);
}

// Dates, brightness and schedule in the expected frames come from values the test leaves unset, so
// a changed default changes these rows. The lambda turns each row's name into a test name, which
// must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, SendProtocolCommands,
    testing::Values(CommandCase{"ScreenOn", scScreenOn, {"50 S1"}},
                    CommandCase{"ScreenOff", scScreenOff, {"50 S0"}},
                    CommandCase{"TestConnection", scTestConnection, {"54 P,V,D,d,w,b,T,I,i,S,W,H,c,g,"}},
                    CommandCase{"QueryDisplay", scQueryDisplay, {"51 D,T,S,l,L,N,F,"}},
                    CommandCase{"SetTimer", scSetTimer, {DefaultSchedule, "52 SAVE_DISPLAY_PARA"}},
                    CommandCase{"QueryModel", scQueryModel, {"54 P,V,D,d,w,b,T,I,i,S,W,H,c,g,"}},
                    CommandCase{"SetDateTime", scSetDateTime, {"50 D1899-12-30-6,T0:0:0,", "52 SAVE_DISPLAY_PARA"}},
                    CommandCase{"SetBrightness", scSetBrightness, {"50 l0,L15,"}},
                    CommandCase{"SetBrightnessAndSave", scSetBrightnessAndSave, {"50 l0,L15,", "52 SAVE_DISPLAY_PARA"}},
                    CommandCase{"ReadScreenParams", scReadScreenParams, {"1 ALL_R.SCF@0+0"}},
                    CommandCase{"SendScreenParams", scSendScreenParams, {"0 ALL.SCF@0+10"}},
                    CommandCase{"ColonyVerify", scColonyVerify, {"84 Ppw,"}},
                    CommandCase{"ColonyCardList", scColonyCardList, {"82 Ppw,"}},
                    CommandCase{"ColonySendData", scColonySendData, {"86 GUID@0+5"}}),
    [](const auto &info) { return std::string(info.param.name); });

struct FailingCommandCase
{
    const char *name;
    std::uint8_t command;
    QByteArray cardReply;
    std::uint8_t status;
    const char *errorText;
};

void PrintTo(const FailingCommandCase &c, std::ostream *os)
{
    *os << c.name;
}

class SendProtocolFailures : public testing::TestWithParam<FailingCommandCase>
{
};

// The thread always calls back, also when the operation raises an error.
TEST_P(SendProtocolFailures, CallBackWithTheFailure)
{
    const FailingCommandCase &c = GetParam();
    CardOnLine target(Line::Udp);
    // The predicate accepts every request, so the card gives the row's reply whatever is asked.
    target.card.answerWhen([](const SimulatedCard::Request &) { return true; }, c.cardReply);
    Completions completions;
    // No arguments are passed, which is what makes the MissingClient and MissingGprsParameters
    // rows fail.
    completions.start(&target.monitor, c.command);

    const QList<Completion> done = completions.waitFor(1);

    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done[0].command, c.command);
    EXPECT_EQ(done[0].status, c.status);
    EXPECT_EQ(done[0].errorText, QString::fromUtf8(c.errorText));
}

// A refusal passes on the card's number, `4` giving status 4 with no text. The other rows end in
// rcNotSent with an error text.
INSTANTIATE_TEST_SUITE_P(
    Table, SendProtocolFailures,
    testing::Values(FailingCommandCase{"CardRefuses", scScreenOn, "4", 4, ""},
                    FailingCommandCase{"ReplyIsNoNumber", scScreenOn, "what", rcNotSent, "Error Message"},
                    FailingCommandCase{"NoSuchCommand", 15, "0", rcNotSent, "无效的命令号。"},
                    FailingCommandCase{"MissingClient", scColonyVerify, "0", rcNotSent, "Missing command argument"},
                    FailingCommandCase{"MissingGprsParameters", scQueryGprsStatus, "0", rcNotSent,
                                       "Missing command argument"}),
    [](const auto &info) { return std::string(info.param.name); });

// Unlike the MissingGprsParameters row, the same command has its parameters here, so it gets as
// far as connecting and ends in rcConnectFail instead of rcNotSent.
TEST(SendProtocolHelper, GprsStatusQueryWithoutAServerGivesStatus6)
{
    TGprsParameterInfo gprs;
    Completions completions;
    completions.start(nullptr, scQueryGprsStatus, connectionArgs(TProtocolType::Gprs, &gprs));
    const QList<Completion> done = completions.waitFor(1);
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done[0].status, rcConnectFail);
}

TEST(SendProtocolHelper, NoSuchCommandSendsNothing)
{
    CardOnLine target(Line::Udp);
    Completions completions;
    completions.start(&target.monitor, 15);
    // Without this wait the journal would be empty merely because the command had not run yet.
    completions.waitFor(1);
    EXPECT_TRUE(target.card.journal().isEmpty());
}

// An exception that left the thread's run function would end the whole program. As the callback
// records nothing, the helper's own deletion is the only sign that the thread finished.
TEST(SendProtocolHelper, CallbackThatThrowsStillEndsTheThread)
{
    CardOnLine target(Line::Udp);
    QPointer<SendProtocolHelper> helper = new SendProtocolHelper(&target.monitor, scScreenOn);
    helper->OnComplete = [](SendProtocolHelper *, std::uint8_t, ProtocolResultPtr) { throw QvError("dialog gone"); };
    helper->start();
    EXPECT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return helper.isNull();
    }));
}

// The cancel is set before the thread runs, yet the completion must still arrive, with rcNoReply
// and nothing sent.
TEST(SendProtocolHelper, CancelBeforeStartStopsTheCommand)
{
    CardOnLine target(Line::Udp);
    Completions completions;
    completions.start(&target.monitor, scScreenOn, {}, [](SendProtocolHelper *helper) { helper->Cancel(); });
    const QList<Completion> done = completions.waitFor(1);
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done[0].status, rcNoReply);
    EXPECT_TRUE(target.card.journal().isEmpty());
}

// As the card search does: the search that finds a card cancels the one still
// waiting on a silent port, whose exchange then ends at once.
TEST(SendProtocolHelper, FirstSearchToFindACardCancelsTheOther)
{
    CardOnLine silent(Line::Serial);
    silent.card.setSilent(true);
    // The cancel ends the wait, which must outlast a search slowed by the machine's load.
    const ScopedTimeUnit longWaits(10 * RealSecondMs);
    CardOnLine answering(Line::Serial);
    TSerialPortParameterInfo &silentPort = silent.monitor.CommunicationParameter().SerialPortParameter();
    TSerialPortParameterInfo &answeringPort = answering.monitor.CommunicationParameter().SerialPortParameter();

    Completions completions;
    QPointer<SendProtocolHelper> waiting =
        completions.start(nullptr, scTestConnection, connectionArgs(TProtocolType::SerialPort, &silentPort));
    // The cancel has to meet an exchange already waiting for its reply, so the first request must
    // have reached the silent card.
    ASSERT_TRUE(waitUntil([&] { return !silent.card.journal().isEmpty(); }));
    // Built by hand because its callback must cancel the other search. It does not report to
    // `completions`, hence the single completion expected below.
    QPointer<SendProtocolHelper> finding = new SendProtocolHelper(nullptr, scTestConnection,
                                                                   connectionArgs(TProtocolType::SerialPort, &answeringPort));
    // Written on the finding thread and read by the test thread.
    std::atomic<bool> found{false};
    finding->OnComplete = [&](SendProtocolHelper *, std::uint8_t, ProtocolResultPtr result) {
        found = result->Status == rcSuccess;
        waiting->Cancel(); // the waiting thread still exists: it cannot end before it is cancelled
    };
    finding->start();

    // Waiting for both helpers also keeps `found` and `waiting`, captured by reference, alive
    // until the callback has finished.
    const QList<Completion> done = completions.waitFor(1, {waiting, finding});

    EXPECT_TRUE(found);
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done[0].status, rcNoReply);
    EXPECT_EQ(silent.card.journal().size(), 1) << "no further sending after the cancel";
}

// A silent card: the receiver hears of each of the three sendings, in order,
// on its own thread and before the reply.
TEST(SendProtocolHelper, ReportsEverySendingToTheReceiverBeforeTheReply)
{
    CardOnLine target(Line::Udp);
    target.card.setSilent(true);
    const ScopedTimeUnit shortWaits(SilentCardSecondMs);
    QObject receiver;
    // Needs no lock: both callbacks run on the receiver's thread, which is this one.
    QStringList heard;
    bool onReceiverThread = true;
    auto *helper = new SendProtocolHelper(&target.monitor, scScreenOn);
    helper->ReplyTo(
        &receiver,
        [&](std::uint8_t, const TProtocolResult &result) {
            heard.append(QStringLiteral("reply %1").arg(result.Status));
        },
        [&](const SendAttempt &attempt) {
            onReceiverThread = onReceiverThread && QThread::currentThread() == receiver.thread();
            heard.append(QStringLiteral("try %1 of %2").arg(attempt.Attempt).arg(attempt.Attempts));
        });
    helper->start();
    ASSERT_TRUE(waitUntil([&] {
        // Calls for the receiver arrive through this thread's event queue, so each poll has to
        // empty it.
        QCoreApplication::processEvents();
        // Three sendings and one reply.
        return heard.size() == 4;
    }));
    EXPECT_EQ(heard, (QStringList{"try 1 of 3", "try 2 of 3", "try 3 of 3", "reply 2"}));
    EXPECT_TRUE(onReceiverThread);
}

namespace {

// A card another sender has: this test holds its lock.
class BusyCard : public testing::Test
{
protected:
    // Takes the lock for the same connection parameters the command will use, so the command finds
    // its card occupied until `other` is reset or the fixture ends.
    BusyCard() : other(std::make_unique<CardLock>(target.monitor.CommunicationParameter()))
    {
        // EXPECT and not ASSERT, since GoogleTest's fatal assertions return from the function and
        // cannot be used in a constructor.
        EXPECT_EQ(other->Take(0, {}, {}), SharedLock::Outcome::Taken);
    }

    // Collects the waiting messages in the fixture, apart from the completion. The hook is set
    // before the thread starts, so the first message cannot be missed.
    SendProtocolHelper *start(Completions &completions)
    {
        return completions.start(&target.monitor, scScreenOff, {}, [this](SendProtocolHelper *helper) {
            helper->OnWaitingForCard = [this](const QString &text) {
                std::lock_guard lock(m_lock);
                m_heard.append(text);
            };
        });
    }

    // Returns a copy made under the lock, so a test can inspect it while the command may still
    // append.
    QStringList heard()
    {
        std::lock_guard lock(m_lock);
        return m_heard;
    }

    // Must stay declared before `other`: the constructor builds the lock from it, and the lock is
    // then destroyed first.
    CardOnLine target{Line::Udp};
    std::unique_ptr<CardLock> other;

private:
    std::mutex m_lock;
    QStringList m_heard;
};

} // namespace

TEST_F(BusyCard, ACommandWaitsSayingForWhomThenGoes)
{
    Completions completions;
    QPointer<SendProtocolHelper> helper = start(completions);
    ASSERT_TRUE(waitUntil([&] { return !heard().isEmpty(); }));
    // The holder is this very process, so the message must carry its own process id.
    EXPECT_TRUE(heard().first().contains(QString::number(QCoreApplication::applicationPid()))) << heard().first().toStdString();
    EXPECT_TRUE(target.card.journal().isEmpty());
    // Frees the card. The check for an empty journal has to come before this, as the command may
    // send at any moment afterwards.
    other.reset();

    const QList<Completion> done = completions.waitFor(1, {helper});
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done[0].status, rcSuccess);
    EXPECT_EQ(target.card.summaries(), QStringList{QStringLiteral("50 S0")});
    EXPECT_EQ(heard().size(), 1) << "told once";
}

TEST_F(BusyCard, TheWaitIsBoundedAndEndsNamingTheHolder)
{
    // Set before the command starts, so that the limit on its wait passes quickly.
    const ScopedTimeUnit shortWaits(1);
    Completions completions;
    QPointer<SendProtocolHelper> helper = start(completions);
    const QList<Completion> done = completions.waitFor(1, {helper});
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done[0].status, rcNotSent);
    // The lock is still held here, so its place can be compared with the one named in the error.
    EXPECT_TRUE(done[0].errorText.contains(other->Place())) << done[0].errorText.toStdString();
    EXPECT_TRUE(done[0].errorText.contains(QString::number(QCoreApplication::applicationPid())))
        << done[0].errorText.toStdString();
    EXPECT_TRUE(target.card.journal().isEmpty());
}

TEST_F(BusyCard, ACancelEndsTheWait)
{
    Completions completions;
    QPointer<SendProtocolHelper> helper = start(completions);
    // Makes sure the cancel hits a command already waiting for the lock, not one that has yet to
    // start.
    ASSERT_TRUE(waitUntil([&] { return !heard().isEmpty(); }));
    helper->Cancel();
    const QList<Completion> done = completions.waitFor(1, {helper});
    ASSERT_EQ(done.size(), 1);
    // A cancelled wait ends in rcNoReply, while one that runs out of time ends in rcNotSent.
    EXPECT_EQ(done[0].status, rcNoReply);
    EXPECT_TRUE(target.card.journal().isEmpty());
}
