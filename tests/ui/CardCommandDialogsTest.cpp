/*
 * Opens the card command dialogs (clock, brightness, screen switching, card query) against a
 * simulated card on the loopback, presses their buttons as a user does and compares what follows:
 * the codes posted, the sign's settings and pending state, and the requests the card received. One
 * fixture holds the sign, the card and the records; tables of cases run the same steps over
 * different rows. A test settles how the card behaves, opens a dialog, acts on it, and waits until
 * its command has ended before it reads results, because commands run on a thread of their own.
 * The posters and the clock source are process-wide, so the fixture's destructor takes them back.
 */
#include "../comm/CommTestSupport.h"
#include "CardCommand.h"
#include "CardCommandDialogs.h"
#include "DayCount.h"
#include "DlgProtocolOnOff.h"
#include "DlgProtocolQueryModel.h"
#include "DlgProtocolSetDateTime.h"
#include "DlgProtocolSetLight.h"
#include "LanguageHandler.h"
#include "MainFormTestSupport.h"
#include "ShippedLanguage.h"
#include "uModelClock.h"
#include "uSystemConfigHandler.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>

using namespace CommTest;

namespace {

// A Wednesday, which the clock request writes as weekday 3. The tests of the running clock count
// their later times from here.
const QDateTime FixedNow(QDate(2023, 5, 17), QTime(10, 11, 12));

// The cast is unchecked: the class named must match the kind the dialog was opened with, or the
// behaviour is undefined.
template <class Dialog>
Dialog &as(TDlgProtocolBase &dialog)
{
    return static_cast<Dialog &>(dialog);
}

// A sign that reaches a simulated card on 127.0.0.1, the status codes the
// dialogs post, and "now" fixed. Waits for the card's reply are real while it
// answers; a silent card gets a second of 10 ms (it fails after three waits of
// 60 ms).
class CommandDialogTest : public ::testing::Test
{
protected:
    // Starts with a real second, so a test that never calls setCardSilent gives an answering card
    // its full time.
    CommandDialogTest() : m_target(Line::Udp), m_timeUnit(RealSecondMs)
    {
        // Install hands back the source it replaces, which the destructor needs to restore.
        m_previousNow = ModelClock::Install([] { return FixedNow; });
        // The records are locked because a code may be posted from another thread than the one
        // that runs the test.
        TSystemConfigHandler::Instance().SetStatusPoster([this](int code) {
            std::lock_guard lock(m_lock);
            m_statuses.append(code);
        });
        // This list can be longer than the plain one: the tries of a silent card arrive here as
        // further reports of code 1 with a text, while the plain list holds a single 1.
        TSystemConfigHandler::Instance().SetStatusReportPoster([this](int code, const QString &detail) {
            std::lock_guard lock(m_lock);
            m_reports.append({code, detail});
        });
        // Counts the changes reported, and apart from that those reported off the GUI thread,
        // which the destructor expects to be none.
        sign().SetOnChange([this](void *) {
            std::lock_guard lock(m_lock);
            ++m_signChanges;
            if (QThread::currentThread() != qApp->thread())
                ++m_changesOffGuiThread;
        });
        // These values differ from what the pick functions choose (brightness 5 against 9, opening
        // at 6:00 against 7:30, a clock in 2012 against 2024), so a sign that took over the choice
        // can be told from an untouched one.
        TDisplayInfo &display = sign().DisplayInfo();
        display.SetCardDateTime(DayCount::fromDateTime(QDate(2012, 9, 20), QTime(8, 5, 3)));
        display.SetAutoBrightness(0);
        display.SetBrightness(5);
        display.SetOnTime(DayCount::fromDateTime(QDate(2012, 9, 20), QTime(6, 0)));
        display.SetOffTime(DayCount::fromDateTime(QDate(2012, 9, 20), QTime(23, 0)));
        // Drops whatever the set-up above recorded, so that a test counts from zero.
        clearRecords();
    }

    // The posters capture this fixture, so they are emptied here, before the lock and lists they
    // write to are gone.
    ~CommandDialogTest() override
    {
        TSystemConfigHandler::Instance().SetStatusPoster({});
        TSystemConfigHandler::Instance().SetStatusReportPoster({});
        ModelClock::Install(m_previousNow);
        // Checked at the end of each test that uses the fixture, so no single test has to ask for
        // it.
        EXPECT_EQ(m_changesOffGuiThread, 0) << "a command thread changed the sign";
    }

    TMonitorInfo &sign() { return m_target.monitor; }
    SimulatedCard &card() { return m_target.card; }

    // Call it before the command starts. A silent card also shortens the second: a wait of 6 s
    // becomes 6 × 10 = 60 ms, and three tries fail after about 180 ms instead of 18 s.
    void setCardSilent(bool silent)
    {
        card().setSilent(silent);
        ProtocolManager::SetMillisecondsPerSecond(silent ? SilentCardSecondMs : RealSecondMs);
    }

    // The sign is handed over before the window shows, because the query dialog sends its command
    // as it is shown. There is no parent, so the returned pointer is the sole owner, and a closed
    // dialog can still be examined.
    std::unique_ptr<TDlgProtocolBase> open(CardCommandDialog kind)
    {
        auto dialog = MakeCardCommandDialog(kind, nullptr);
        dialog->Set(sign());
        dialog->show();
        return dialog;
    }

    // Gives false when the wait runs out, which is why callers assert it. A dialog that started no
    // command is idle already, so the tables can also call this after a save or a cancel.
    static bool waitForReply(const TDlgProtocolBase &dialog)
    {
        return waitUntil("the dialog's command to end", [&] { return dialog.Idle(); });
    }

    // Returns a copy made under the lock, so the caller can compare it while further codes may
    // still come in.
    QList<int> statuses()
    {
        std::lock_guard lock(m_lock);
        return m_statuses;
    }
    // The codes with their details, as the main window's status bar gets them.
    QList<std::pair<int, QString>> reports()
    {
        std::lock_guard lock(m_lock);
        return m_reports;
    }
    int signChanges()
    {
        std::lock_guard lock(m_lock);
        return m_signChanges;
    }
    // Leaves the count of changes off the GUI thread alone: one such change must fail the test
    // whenever it happened.
    void clearRecords()
    {
        std::lock_guard lock(m_lock);
        m_statuses.clear();
        m_reports.clear();
        m_signChanges = 0;
    }

private:
    CardOnLine m_target;
    ScopedTimeUnit m_timeUnit;
    ModelClock::Source m_previousNow;
    // Guards the lists and both counters below.
    std::mutex m_lock;
    QList<int> m_statuses;
    QList<std::pair<int, QString>> m_reports;
    int m_signChanges = 0;
    int m_changesOffGuiThread = 0;
};

enum class Card { Answers, Silent };

// One use of a dialog: what the user does, how the card behaves, and what follows.
struct DialogCase
{
    // Becomes part of the test's name, so it must be unique within its table and made of letters,
    // digits or underscores.
    const char *name;
    CardCommandDialog kind;
    std::function<void(TDlgProtocolBase &)> act;
    Card card;
    // The whole sequence in order, not a selection. In these cases 1 stands for a command under
    // way, 4 for success, 5 for failure, and 6, 7 and 8 follow a 4 for screen on, screen off and
    // schedule set.
    QList<int> statuses;
    // A failed command leaves the window open for another try, and so does switching the screen by
    // hand.
    bool closes;
    // The dialog's pending state in the sign afterwards (all start at 0).
    int state;
    // Whether the saved bytes of the display settings differ from those taken just after opening.
    bool signChanged;
    // The first request the card received; empty when none is sent.
    QString sent;
};

void PrintTo(const DialogCase &c, std::ostream *os)
{
    *os << c.name;
}

// The values the user picks before sending or saving.
void pickClock(TDlgProtocolBase &dialog)
{
    // Both pickers also carry a part that must be ignored: 23:59:59 in the date picker, 2001-01-01
    // in the time picker. Joined they give 2024-02-29 08:09:10, a Thursday, hence "50
    // D2024-2-29-4,T8:9:10,".
    auto &clock = as<TDlgProtocolSetDateTime>(dialog);
    clock.dtDate->setDateTime(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)));
    clock.dtTime->setDateTime(QDateTime(QDate(2001, 1, 1), QTime(8, 9, 10)));
}

// Sets the automatic mode and a level together, since one request carries both: "l1" for automatic
// and "L9" for the level.
void pickBrightness(TDlgProtocolBase &dialog)
{
    auto &light = as<TDlgProtocolSetLight>(dialog);
    light.optAuto->click();
    light.tbLightValue->setValue(9);
}

// The timed choice comes first: without it the dialog keeps btnOK disabled, and a click on a
// disabled button does nothing.
void pickSchedule(TDlgProtocolBase &dialog)
{
    auto &onOff = as<TDlgProtocolOnOff>(dialog);
    onOff.optAuto->click();
    onOff.tmOn->setDateTime(QDateTime(QDate(2012, 9, 20), QTime(7, 30)));
    onOff.tmOff->setDateTime(QDateTime(QDate(2012, 9, 20), QTime(22, 15)));
}

// Builds the action of a table row. The dialog class is deduced from the member pointer, so a row
// names just the button and, where it needs one, a function that fills in values first.
template <class Dialog>
std::function<void(TDlgProtocolBase &)> press(QPushButton *Dialog::*button,
                                              void (*pick)(TDlgProtocolBase &) = nullptr)
{
    // The values go in before the click, because choosing them can be what enables the button.
    // Both pointers are captured by value, so the action can be stored in a table and run later.
    return [button, pick](TDlgProtocolBase &dialog) {
        if (pick)
            pick(dialog);
        (as<Dialog>(dialog).*button)->click();
    };
}

// In the cases 0 means nothing pending, 1 sent and 2 failed. The query has no such state, so it
// leaves the switch and yields 0.
std::uint8_t pendingState(const TMonitorInfo &sign, CardCommandDialog kind)
{
    switch (kind) {
    case CardCommandDialog::SetDateTime: return sign.ClockState;
    case CardCommandDialog::SetLight: return sign.BrightnessState;
    case CardCommandDialog::OnOff: return sign.OnOffState;
    case CardCommandDialog::QueryModel: break;
    }
    return 0;
}

using Clock = TDlgProtocolSetDateTime;
using Light = TDlgProtocolSetLight;
using OnOff = TDlgProtocolOnOff;
// Short names for the table rows. The last one has a suffix because OnOff already names the dialog
// class.
constexpr auto SetDateTime = CardCommandDialog::SetDateTime;
constexpr auto SetLight = CardCommandDialog::SetLight;
constexpr auto OnOffKind = CardCommandDialog::OnOff;

// The failed rows differ in what the sign keeps: clock, brightness and schedule are in the sign
// although the card never answered (state 2, changed), while a failed switch by hand leaves both
// state and settings as they were. Save rows send nothing, so their request is empty and the state
// stays 0. In the schedule requests the N part ends in the opening time 07:30 and the F part in
// the closing time 22:15.
const DialogCase DialogCases[] = {
    {"ClockSent", SetDateTime, press(&Clock::btnOK, pickClock), Card::Answers, {1, 4}, true, 1, true,
     "50 D2024-2-29-4,T8:9:10,"},
    {"ClockFailed", SetDateTime, press(&Clock::btnOK, pickClock), Card::Silent, {1, 5}, false, 2, true,
     "50 D2024-2-29-4,T8:9:10,"},
    {"ClockSavedForUsb", SetDateTime, press(&Clock::btnSave, pickClock), Card::Answers, {}, true, 0, true, ""},
    {"ClockCancelled", SetDateTime, press(&Clock::btnCancel, pickClock), Card::Answers, {}, true, 0, false, ""},

    // The outcome of a command stays in the status bar when the dialog closes.
    {"BrightnessSent", SetLight, press(&Light::btnOK, pickBrightness), Card::Answers, {1, 4}, true, 1, true,
     "50 l1,L9,"},
    // The brightness chosen stays pending for the USB export, which writes what the sign holds.
    {"BrightnessFailed", SetLight, press(&Light::btnOK, pickBrightness), Card::Silent, {1, 5}, false, 2, true,
     "50 l1,L9,"},
    {"BrightnessSavedForUsb", SetLight, press(&Light::btnSave, pickBrightness), Card::Answers, {0}, true, 0, true,
     ""},
    {"BrightnessCancelled", SetLight, press(&Light::btnCancel, pickBrightness), Card::Answers, {0}, true, 0, false,
     ""},

    // Switching by hand turns timed switching off in the sign once it succeeded.
    {"ScreenOn", OnOffKind, press(&OnOff::btnOn), Card::Answers, {1, 4, 6}, false, 0, true, "50 S1"},
    {"ScreenOnFailed", OnOffKind, press(&OnOff::btnOn), Card::Silent, {1, 5}, false, 0, false, "50 S1"},
    {"ScreenOff", OnOffKind, press(&OnOff::btnOff), Card::Answers, {1, 4, 7}, false, 0, true, "50 S0"},
    {"ScheduleSent", OnOffKind, press(&OnOff::btnOK, pickSchedule), Card::Answers, {1, 4, 8}, true, 1, true,
     "50 N1-0-0-0-1-1-1-1-1-1-1-1-1-1-2012-09-20-07-30-00,F1-0-0-0-1-1-1-1-1-1-1-1-1-1-2012-09-20-22-15-00,"},
    // The schedule is copied into the sign before it is sent, so the USB export finds it.
    {"ScheduleFailed", OnOffKind, press(&OnOff::btnOK, pickSchedule), Card::Silent, {1, 5}, false, 2, true,
     "50 N1-0-0-0-1-1-1-1-1-1-1-1-1-1-2012-09-20-07-30-00,F1-0-0-0-1-1-1-1-1-1-1-1-1-1-2012-09-20-22-15-00,"},
    {"ScheduleSavedForUsb", OnOffKind, press(&OnOff::btnSave, pickSchedule), Card::Answers, {0}, true, 0, true, ""},
    {"ScheduleCancelled", OnOffKind, press(&OnOff::btnCancel, pickSchedule), Card::Answers, {0}, true, 0, false, ""},
};

// Takes the parameter through WithParamInterface, because TestWithParam would bring in a second
// Test base beside the fixture's.
class CommandDialogCases : public CommandDialogTest, public ::testing::WithParamInterface<DialogCase>
{
};

TEST_P(CommandDialogCases, PendingStatesStatusesClosingAndSign)
{
    const DialogCase &c = GetParam();
    // Set before opening, so the shortened second is in force whenever the dialog starts its
    // command.
    setCardSilent(c.card == Card::Silent);
    const auto dialog = open(c.kind);
    // Taken after opening, so the comparison shows what the action changed and not what opening
    // did.
    const QByteArray before = sign().DisplayInfo().SaveToBytes();

    c.act(*dialog);
    ASSERT_TRUE(waitForReply(*dialog));

    EXPECT_EQ(statuses(), c.statuses);
    EXPECT_EQ(!dialog->isVisible(), c.closes);
    EXPECT_EQ(pendingState(sign(), c.kind), c.state);
    EXPECT_EQ(sign().DisplayInfo().SaveToBytes() != before, c.signChanged);
    // The count runs from the end of the set-up, so a cancelled row also proves that opening the
    // dialog reports no change.
    EXPECT_EQ(signChanges() > 0, c.signChanged) << "every change of the sign is reported";
    // value(0) of an empty list is an empty string, which equals the "" of the rows that send
    // nothing.
    EXPECT_EQ(card().summaries().value(0), c.sent);
    // Holds for closed dialogs too: the window is hidden, but the object lives until the pointer
    // goes.
    EXPECT_TRUE(dialog->findChild<QPushButton *>(QStringLiteral("btnCancel"))->isEnabled());
}

// Names the tests after the rows, so a failure shows the case instead of an index.
INSTANTIATE_TEST_SUITE_P(Table, CommandDialogCases, ::testing::ValuesIn(DialogCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(CommandDialogTest, ClockSendsTheDateOfOnePickerWithTheTimeOfTheOther)
{
    // The pickers hold different dates and times here, so a send that took either one whole would
    // give 23:59:59 or the year 2001.
    const auto dialog = open(SetDateTime);
    pickClock(*dialog);
    as<Clock>(*dialog).btnOK->click();
    ASSERT_TRUE(waitForReply(*dialog));

    EXPECT_EQ(DayCount::toDateTime(sign().DisplayInfo().CardDateTime()),
              QDateTime(QDate(2024, 2, 29), QTime(8, 9, 10)));
}

// The sign keeps the clock sent last (2012 here): a window opened again
// shows the present time instead, and keeps it running.
TEST_F(CommandDialogTest, ClockShowsThePresentTimeRunningAndSendsTheTimeOfTheClick)
{
    // Declared before the dialog, so it outlives the running clock that reads it through the
    // installed source. It is atomic so that any thread may ask for the time.
    std::atomic<qint64> secondsLater{0};
    ModelClock::Install([&] { return FixedNow.addSecs(secondsLater); });
    const auto dialog = open(SetDateTime);
    auto &clock = as<Clock>(*dialog);
    EXPECT_EQ(clock.dtDate->dateTime(), FixedNow);
    EXPECT_EQ(clock.dtTime->dateTime(), FixedNow);

    // Moves just the source of "now". Nothing tells the dialog, so the new time can appear only if
    // its own clock reads the source again.
    secondsLater = 4 * 60;
    const QDateTime fourMinutesLater = FixedNow.addSecs(4 * 60);
    ASSERT_TRUE(waitUntil("the clock to show four minutes later", [&] { return clock.dtTime->dateTime() == fourMinutesLater; }));
    EXPECT_EQ(clock.dtDate->dateTime(), fourMinutesLater);

    // No events are handled between this step and the click, so the display still stands at
    // 10:15:12. The request must read the time anew: 10:11:12 plus 4 min 7 s is 10:15:19.
    secondsLater = 4 * 60 + 7;
    clock.btnOK->click();
    ASSERT_TRUE(waitForReply(*dialog));
    EXPECT_EQ(DayCount::toDateTime(sign().DisplayInfo().CardDateTime()), FixedNow.addSecs(4 * 60 + 7));
    EXPECT_EQ(card().summaries().value(0), "50 D2023-5-17-3,T10:15:19,");
}

// A time the user picks stays as picked: the clock stops following the present.
TEST_F(CommandDialogTest, ClockStopsRunningOnceTheUserPicksATime)
{
    std::atomic<qint64> secondsLater{0};
    ModelClock::Install([&] { return FixedNow.addSecs(secondsLater); });
    const auto dialog = open(SetDateTime);
    auto &clock = as<Clock>(*dialog);
    // Makes sure the clock ran before the pick, or the check after it would prove nothing.
    ASSERT_TRUE(clock.Running());
    pickClock(*dialog);
    EXPECT_FALSE(clock.Running());

    // Had the clock kept following the source, the picker would now move to 10:12:12.
    secondsLater = 60;
    // Several ticks of the clock's display go by.
    QElapsedTimer ticks;
    ticks.start();
    // The loop has to handle events: without them the display's timer could not fire, and the
    // picked time would stay for the wrong reason.
    while (ticks.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(clock.dtTime->time(), QTime(8, 9, 10));
    clock.btnOK->click();
    ASSERT_TRUE(waitForReply(*dialog));
    EXPECT_EQ(DayCount::toDateTime(sign().DisplayInfo().CardDateTime()),
              QDateTime(QDate(2024, 2, 29), QTime(8, 9, 10)));
}

TEST_F(CommandDialogTest, ClockTakesWholeSeconds)
{
    // The 678 ms are cut off, not rounded up: the result is 3:04:05 and not 3:04:06.
    const QDateTime withMilliseconds(QDate(2020, 1, 2), QTime(3, 4, 5, 678));
    EXPECT_EQ(DayCount::toDateTime(Clock::JoinDateAndTime(withMilliseconds, withMilliseconds)),
              QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
}

// What the user does to stop a command that waits for a silent card.
struct StopCase
{
    const char *name;
    CardCommandDialog kind;
    // Starts the command. Nothing needs doing for the query, which is under way once the dialog is
    // open.
    std::function<void(TDlgProtocolBase &)> start;
    // Runs once the request has reached the card, while the dialog still waits for the reply.
    std::function<void(TDlgProtocolBase &)> stop;
    // What stays usable while the command runs.
    const char *cancelButton;
};

void PrintTo(const StopCase &c, std::ostream *os)
{
    *os << c.name;
}

// The query starts as the dialog is shown.
void waitForShowing(TDlgProtocolBase &)
{
}

// Covers three ways out of a dialog: the cancel button, closing the window, and reject(), which
// QDialog calls for the Escape key.
const StopCase StopCases[] = {
    {"ClockByCancel", SetDateTime, press(&Clock::btnOK, pickClock), press(&Clock::btnCancel), "btnCancel"},
    {"BrightnessByTheCloseBox", SetLight, press(&Light::btnOK, pickBrightness),
     [](TDlgProtocolBase &dialog) { dialog.close(); }, "btnCancel"},
    {"ScreenOffByEscape", OnOffKind, press(&OnOff::btnOff), [](TDlgProtocolBase &dialog) { dialog.reject(); },
     "btnCancel"},
    {"QueryByCancel", CardCommandDialog::QueryModel, waitForShowing, press(&TDlgProtocolQueryModel::btnCancel),
     "btnCancel"},
};

class CommandStopped : public CommandDialogTest, public ::testing::WithParamInterface<StopCase>
{
};

// A card that does not answer costs three waits of 6 s each. Closing the
// dialog in the first of them stops the command at once: the dialog closes
// well within the wait, its thread ends, nothing is marked pending and the
// status bar says the command was cancelled.
TEST_P(CommandStopped, MidTryClosesTheDialogAtOnce)
{
    const StopCase &c = GetParam();
    // Not done through setCardSilent, which would also shorten the second: the command would then
    // give up by itself after about 180 ms and hide whether the stop worked. With a real second it
    // would go on for 18 s.
    card().setSilent(true);
    ProtocolManager::SetMillisecondsPerSecond(RealSecondMs);
    const auto dialog = open(c.kind);
    const QByteArray before = sign().DisplayInfo().SaveToBytes();
    c.start(*dialog);
    // Without this wait the stop could come before the request went out, and the test would no
    // longer show a command interrupted in the middle of a try.
    ASSERT_TRUE(waitUntil("the command to reach the card", [&] { return !card().journal().isEmpty(); })) << "the command was sent";
    ASSERT_FALSE(dialog->Idle());
    auto *cancel = dialog->findChild<QPushButton *>(QLatin1String(c.cancelButton));
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(cancel->isEnabled());

    QElapsedTimer stopping;
    stopping.start();
    c.stop(*dialog);
    // The limit of 3000 ms is half of the first 6 s wait, so a dialog that waits the try out fails
    // here. The window and the thread are asked separately, as a hidden window does not prove that
    // the thread ended.
    ASSERT_TRUE(waitUntil("the dialog to close and its thread to end", [&] { return !dialog->isVisible() && !dialog->CommandThreadAlive(); }, 3000))
        << "still open or its thread still there after " << stopping.elapsed() << " ms";
    EXPECT_LT(stopping.elapsed(), 3000);
    // The 9 takes the place of the 5: a stopped command is not reported as failed as well.
    EXPECT_EQ(statuses(), (QList<int>{1, 9}));
    EXPECT_EQ(pendingState(sign(), c.kind), 0);
    // The clock dialog takes the picked time into the sign before it sends.
    if (c.kind != SetDateTime) {
        EXPECT_EQ(sign().DisplayInfo().SaveToBytes(), before);
    }
    // Another try would have added a second entry to the card's journal.
    EXPECT_EQ(card().journal().size(), 1) << "no try after the stop";
}

INSTANTIATE_TEST_SUITE_P(Table, CommandStopped, ::testing::ValuesIn(StopCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(CommandDialogTest, ControlsButCancelAreDisabledWhileACommandRuns)
{
    setCardSilent(true);
    const auto dialog = open(SetLight);
    auto &light = as<Light>(*dialog);
    light.btnOK->click();

    // Checked straight after the click, before the test handles any events, so the dialog must
    // disable its controls within the click itself.
    for (QWidget *control : std::initializer_list<QWidget *>{light.optAuto, light.optManual, light.tbLightValue,
                                                             light.btnOK, light.btnSave})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_TRUE(light.btnCancel->isEnabled());
    ASSERT_TRUE(waitForReply(*dialog));
    // The failure has ended the command but not closed the window, so the controls must be usable
    // again for another try.
    EXPECT_EQ(statuses(), (QList<int>{1, 5}));
    for (QWidget *control : std::initializer_list<QWidget *>{light.optAuto, light.optManual, light.tbLightValue,
                                                             light.btnOK, light.btnSave, light.btnCancel})
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();

    // Closing posts nothing more here, whereas cancelling a brightness dialog that sent no command
    // posts 0. A 0 at this point would wipe out the outcome.
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(statuses(), (QList<int>{1, 5})) << "the failure stays in the status bar";
}

TEST_F(CommandDialogTest, ADialogFreedWhileItsCommandRunsStopsItAndGetsNoReply)
{
    setCardSilent(true);
    auto dialog = open(OnOffKind);
    as<OnOff>(*dialog).btnOff->click();
    ASSERT_FALSE(dialog->Idle());

    // Destroys the dialog while its command still runs. The events handled next would deliver a
    // reply queued for it; neither a 5 nor a 9 may follow the 1.
    dialog.reset();
    QCoreApplication::processEvents();

    EXPECT_EQ(statuses(), QList<int>{1});
    EXPECT_EQ(sign().OnOffState, 0);
}

TEST_F(CommandDialogTest, AFailedBrightnessCanBeRetriedAndThenSucceeds)
{
    setCardSilent(true);
    const auto dialog = open(SetLight);
    pickBrightness(*dialog);
    as<Light>(*dialog).btnOK->click();
    ASSERT_TRUE(waitForReply(*dialog));
    // The level 9 is in the sign although the card never confirmed it, and state 2 marks it as not
    // delivered.
    EXPECT_EQ(sign().BrightnessState, 2);
    EXPECT_EQ(sign().DisplayInfo().Brightness(), 9) << "pending for the USB export as chosen";

    setCardSilent(false);
    // Nothing is picked again: the open dialog must still hold the automatic mode and level 9
    // after the failure.
    as<Light>(*dialog).btnOK->click();
    ASSERT_TRUE(waitForReply(*dialog));

    // The list was not cleared in between, so it shows the failed round (1, 5) followed by the
    // successful one (1, 4).
    EXPECT_EQ(statuses(), (QList<int>{1, 5, 1, 4}));
    EXPECT_EQ(sign().BrightnessState, 1);
    EXPECT_EQ(sign().DisplayInfo().AutoBrightness(), 1);
    EXPECT_EQ(sign().DisplayInfo().Brightness(), 9);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(CommandDialogTest, BrightnessDialogShowsTheSign)
{
    // Both values differ from the fixture's 0 and 5, so a dialog that showed anything but the
    // sign's present settings would fail.
    sign().DisplayInfo().SetAutoBrightness(1);
    sign().DisplayInfo().SetBrightness(3);
    const auto dialog = open(SetLight);
    EXPECT_TRUE(as<Light>(*dialog).optAuto->isChecked());
    EXPECT_EQ(as<Light>(*dialog).tbLightValue->value(), 3);
    EXPECT_TRUE(as<Light>(*dialog).tbLightValue->isEnabled()) << "usable in automatic mode too";
}

// The slider shows the level it stands at, from the sign's on, as it moves.
TEST_F(CommandDialogTest, BrightnessSliderShowsItsLevel)
{
    sign().DisplayInfo().SetBrightness(3);
    const auto dialog = open(SetLight);
    Light &light = as<Light>(*dialog);
    EXPECT_EQ(light.LabelLightValue->text(), QStringLiteral("3"));
    EXPECT_TRUE(light.LabelLightValue->isVisible());
    // Each level differs from the one before (3, 0, 15, 9), because a slider signals only real
    // changes. setValue clamps to the slider's range, so a level outside it would fail the
    // comparison.
    for (int level : {0, 15, 9}) {
        light.tbLightValue->setValue(level);
        EXPECT_EQ(light.LabelLightValue->text(), QString::number(level));
    }
}

TEST_F(CommandDialogTest, WorkingCopiesDoNotReachTheSignOnCancel)
{
    // Compares the whole sign, where the table of cases compares its display settings alone.
    const QByteArray before = sign().SaveToBytes();
    for (const CardCommandDialog kind : {SetLight, OnOffKind}) {
        const auto dialog = open(kind);
        if (kind == SetLight)
            pickBrightness(*dialog);
        else
            pickSchedule(*dialog);
        dialog->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
        EXPECT_FALSE(dialog->isVisible());
    }
    EXPECT_EQ(sign().SaveToBytes(), before);
    EXPECT_EQ(signChanges(), 0);
}

TEST_F(CommandDialogTest, OnOffSendsOnlyTheChoiceThatIsSelected)
{
    // The set-up does not turn timed switching on, so the dialog opens on switching by hand, where
    // btnOK has nothing to send.
    const auto dialog = open(OnOffKind);
    auto &onOff = as<OnOff>(*dialog);
    EXPECT_TRUE(onOff.optManual->isChecked());
    EXPECT_TRUE(onOff.PanelManual->isEnabled());
    EXPECT_FALSE(onOff.PanelAuto->isEnabled());
    EXPECT_FALSE(onOff.btnOK->isEnabled());

    onOff.optAuto->click();
    EXPECT_FALSE(onOff.PanelManual->isEnabled());
    EXPECT_TRUE(onOff.PanelAuto->isEnabled());
    EXPECT_TRUE(onOff.btnOK->isEnabled());
    EXPECT_FALSE(onOff.btnOn->isEnabled());

    // Going back must disable btnOK again, or a schedule could be sent that is no longer the
    // selected choice.
    onOff.optManual->click();
    EXPECT_FALSE(onOff.btnOK->isEnabled());
}

TEST_F(CommandDialogTest, ChoosingTimedSwitchingSetsBothMasksTo3FF0)
{
    // The mask has to start at another value, or the check for 0x3FF0 below could not show that
    // the dialog set it.
    ASSERT_EQ(sign().DisplayInfo().OnMask(), TDisplayInfo::AllFlags);
    const auto dialog = open(OnOffKind);
    pickSchedule(*dialog);
    as<OnOff>(*dialog).btnSave->click();

    const TDisplayInfo &display = sign().DisplayInfo();
    EXPECT_EQ(display.TimedOnEnabled(), 1);
    EXPECT_EQ(display.TimedOffEnabled(), 1);
    // 0x3FF0 has bits 4 to 13 set and bits 0 to 3 clear.
    EXPECT_EQ(display.OnMask(), 0x3FF0);
    EXPECT_EQ(display.OffMask(), 0x3FF0);
    EXPECT_EQ(DayCount::toTime(display.OnTime()), QTime(7, 30));
    EXPECT_EQ(DayCount::toTime(display.OffTime()), QTime(22, 15));
    // Saving sends nothing, so there is no command whose outcome could be pending.
    EXPECT_EQ(sign().OnOffState, 0);
}

// A screen switched from the window leaves the sign as the command line's
// switching does, whatever choices were clicked on the way.
TEST_F(CommandDialogTest, ScreenSwitchedByHandKeepsTheSignAsTheCommandLineDoes)
{
    // Four rounds: timed switching on or off beforehand, each with the screen switched on and off.
    // They share one sign, so the flags are set anew at the start of each round.
    for (const bool signTimed : {false, true}) {
        for (const std::uint8_t state : {std::uint8_t(1), std::uint8_t(0)}) {
            sign().DisplayInfo().SetTimedOnEnabled(signTimed ? 1 : 0);
            sign().DisplayInfo().SetTimedOffEnabled(signTimed ? 1 : 0);
            // Works out the expected sign through the functions the command line uses, on copies.
            // It has to happen before the dialog runs, since that changes the sign the copies are
            // made from.
            TMonitorInfo sent;
            sent.Assign(sign());
            TMonitorInfo expected;
            expected.Assign(sign());
            CardSettings::EndTimedSwitching(sent.DisplayInfo());
            CardSettings::KeepSent(CardSettings::SwitchScreen(sent.DisplayInfo(), state), sent, expected, true);

            const auto dialog = open(OnOffKind);
            auto &onOff = as<OnOff>(*dialog);
            // Goes to the timed choice and back, so a trace left by the passing click would show
            // in the comparison. The second click is also needed to make btnOn and btnOff usable
            // again.
            onOff.optAuto->click();
            onOff.optManual->click();
            (state ? onOff.btnOn : onOff.btnOff)->click();
            ASSERT_TRUE(waitForReply(*dialog));
            EXPECT_EQ(sign().DisplayInfo().SaveToBytes(), expected.DisplayInfo().SaveToBytes())
                << "timed before: " << signTimed << ", on: " << int(state);
            EXPECT_EQ(sign().DisplayInfo().TimedOnEnabled(), 0);
        }
    }
}

TEST_F(CommandDialogTest, OnOffDialogOpensOnTheSignsSchedule)
{
    // Setting the flag for the opening is enough for the dialog to start on the timed choice. The
    // times expected below, 6:00 and 23:00, are those of the fixture.
    sign().DisplayInfo().SetTimedOnEnabled(1);
    const auto dialog = open(OnOffKind);
    auto &onOff = as<OnOff>(*dialog);
    EXPECT_TRUE(onOff.optAuto->isChecked());
    EXPECT_TRUE(onOff.btnOK->isEnabled());
    EXPECT_EQ(onOff.tmOn->time(), QTime(6, 0));
    EXPECT_EQ(onOff.tmOff->time(), QTime(23, 0));

    // Sending the schedule as it stands sends the sign's times.
    onOff.btnOK->click();
    ASSERT_TRUE(waitForReply(*dialog));
    // The expected text comes from the sign itself, so a wrong time in the sign would match on
    // both sides. The literal time in the next check rules that out.
    EXPECT_EQ(card().summaries().value(0), QStringLiteral("50 ") + sign().DisplayInfo().GetScheduleText());
    EXPECT_TRUE(card().summaries().value(0).contains(QStringLiteral("2012-09-20-06-00-00")));
}

TEST_F(CommandDialogTest, QueryShowsTheReportedModelVersionAndSerial)
{
    // Has to be in place before the dialog opens, because opening sends the query. A letter leads
    // each field: P gives model "Q9", V version "3.1", c the colour count 2, and the serial after
    // S is cut to its first 15 characters, "{FEDCBA98765432".
    card().setCardInfoReply("PQ9,V3.1,S{FEDCBA9876543210,c2,g5,");
    sign().SecondName = QStringLiteral("before");
    const auto dialog = open(CardCommandDialog::QueryModel);
    auto &query = as<TDlgProtocolQueryModel>(*dialog);
    // Disabled while the query runs. It becomes usable when the query ends, whether it succeeded
    // or failed.
    EXPECT_FALSE(query.btnOK->isEnabled());
    ASSERT_TRUE(waitForReply(*dialog));

    EXPECT_EQ(statuses(), (QList<int>{1, 4}));
    EXPECT_EQ(query.LabelCardModelNote->text(), QStringLiteral("Q9"));
    EXPECT_EQ(query.LabelCardVersionNote->text(), QStringLiteral("3.1"));
    EXPECT_EQ(query.LabelCardGuidNote->text(), QStringLiteral("{FEDCBA98765432"));
    EXPECT_EQ(sign().ControlCardInfo().Model(), QStringLiteral("Q9"));
    EXPECT_EQ(sign().ControlCardInfo().ColorCount(), 2);
    // On a sign that is not reached by GPRS, the serial read replaces the second name, here
    // "before".
    EXPECT_EQ(sign().SecondName, QStringLiteral("{FEDCBA98765432"));
    EXPECT_GT(signChanges(), 0);
    EXPECT_EQ(card().summaries().value(0), QStringLiteral("54 P,V,D,d,w,b,T,I,i,S,W,H,c,g,"));

    EXPECT_TRUE(query.btnOK->isEnabled());
    query.btnOK->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(statuses(), (QList<int>{1, 4})) << "what the query read stays in the status bar";
}

TEST_F(CommandDialogTest, QueryFailureLeavesTheValuesEmpty)
{
    setCardSilent(true);
    // Kept for comparison: a failed query must leave the model in the sign as it was, although the
    // window shows none.
    const QString modelBefore = sign().ControlCardInfo().Model();
    const auto dialog = open(CardCommandDialog::QueryModel);
    ASSERT_TRUE(waitForReply(*dialog));

    EXPECT_EQ(statuses(), (QList<int>{1, 5}));
    auto &query = as<TDlgProtocolQueryModel>(*dialog);
    EXPECT_TRUE(query.LabelCardModelNote->text().isEmpty());
    EXPECT_EQ(sign().ControlCardInfo().Model(), modelBefore);
    EXPECT_TRUE(query.btnOK->isEnabled());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(CommandDialogTest, QueryOfAGprsSignKeepsItsSecondName)
{
    // The GPRS transport stands in as UDP to the simulated card.
    TNetWorkParameterInfo cardAddress;
    // Copies the simulated card's port while the sign is still set to UDP. The factory below holds
    // this object by reference, so it must be declared before it and outlive the dialog's command.
    cardAddress.SetIp(QStringLiteral("127.0.0.1"));
    cardAddress.SetPort(sign().CommunicationParameter().NetWorkParameter().Port());
    // Replaces the processor looked up for GPRS with a UDP one. It ignores the parameter it is
    // given and uses the card's address, so the query takes the GPRS path in the dialog but still
    // gets a reply.
    const ScopedProcessor gprs(ProcessorRegistry::ClassNameOf(int(TProtocolType::Gprs)),
                               [&cardAddress](ProtocolParameterInfo *, int timeoutMs) {
                                   return std::make_unique<UdpProcessor>(cardAddress, timeoutMs);
                               });
    sign().CommunicationParameter().SetCommunicationType(TProtocolType::Gprs);
    sign().SecondName = QStringLiteral("group card 7");
    const auto dialog = open(CardCommandDialog::QueryModel);
    ASSERT_TRUE(waitForReply(*dialog));

    EXPECT_EQ(statuses(), (QList<int>{1, 4}));
    // The serial is read and shown as usual; what differs for GPRS is that the second name stays
    // "group card 7".
    EXPECT_EQ(as<TDlgProtocolQueryModel>(*dialog).LabelCardGuidNote->text(), QStringLiteral("{0123456789AB"));
    EXPECT_EQ(sign().SecondName, QStringLiteral("group card 7"));
}

TEST_F(CommandDialogTest, OpeningShowsTheDialogModallyCentredAndFreesIt)
{
    QWidget owner;
    owner.setGeometry(100, 80, 600, 400);
    owner.show();
    QString shownClass;
    QPoint shownCentre;
    bool modal = false;
    // Must be arranged before the dialog opens, because the call that shows it returns only after
    // it closes. What it sees is copied into locals, since the dialog no longer exists when they
    // are checked.
    whenModalShown<TDlgProtocolBase>(&owner, [&](TDlgProtocolBase &dialog) {
        modal = dialog.isModal() && QApplication::activeModalWidget() == &dialog;
        shownClass = QString::fromLatin1(dialog.metaObject()->className());
        shownCentre = dialog.frameGeometry().center();
        dialog.findChild<QPushButton *>(QStringLiteral("btnSave"))->click();
    });

    const int result = ShowCardCommandDialog(&owner, SetDateTime, sign());

    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(shownClass, QStringLiteral("TDlgProtocolSetDateTime"));
    EXPECT_TRUE(modal);
    // Allows two pixels in all, as halving odd widths and heights rounds.
    EXPECT_LE((shownCentre - owner.frameGeometry().center()).manhattanLength(), 2);
    // The dialog would be found here as a child of its owner if it were merely hidden after
    // closing.
    EXPECT_TRUE(owner.findChildren<TDlgProtocolBase *>().isEmpty());
    // The USB button keeps the time shown: the present, not the clock sent last.
    EXPECT_EQ(DayCount::toDateTime(sign().DisplayInfo().CardDateTime()), FixedNow);
}

// The English file that ships names every caption of the four dialogs.
TEST(ShippedEnglishTexts, CommandDialogsHaveNoChineseLeft)
{
    // Has to be loaded before the dialogs are made and stay alive while their captions are read.
    const TestSupport::ScopedShippedLanguage english(1033);
    ASSERT_TRUE(english.loaded());

    for (const CardCommandDialog kind : {SetDateTime, SetLight, CardCommandDialog::QueryModel, OnOffKind})
        EXPECT_EQ(chineseCaptions(*MakeCardCommandDialog(kind, nullptr)), QStringList());
}

} // namespace

namespace {

// One command and what it tells: in the status bar (the last report) and in
// the dialog's own status line.
struct TellingCase
{
    const char *name;
    CardCommandDialog kind;
    std::function<void(TDlgProtocolBase &)> act;
    Card card;
    // The code of the last report, once the command has ended.
    int code;
    // The text told, or a part of it.
    QString told;
};

void PrintTo(const TellingCase &c, std::ostream *os)
{
    *os << c.name;
}

void queryOnShow(TDlgProtocolBase &)
{
}


// The failed rows name just the reason; the address belongs to the sign and is checked in the
// test. With automatic brightness the sentence tells the mode and not the level 9 picked with it.
const TellingCase TellingCases[] = {
    {"ClockSet", SetDateTime, press(&Clock::btnOK, pickClock), Card::Answers, 4,
     QStringLiteral("控制卡的时钟已设为2024-02-29 08:09:10。")},
    {"BrightnessSet", SetLight, press(&Light::btnOK, pickBrightness), Card::Answers, 4,
     QStringLiteral("亮度已设为自动感应。")},
    {"ScheduleSet", OnOffKind, press(&OnOff::btnOK, pickSchedule), Card::Answers, 8,
     QStringLiteral("设置定时开关屏成功：07:30开屏，22:15关屏。")},
    {"ScreenOn", OnOffKind, press(&OnOff::btnOn), Card::Answers, 6, QStringLiteral("开屏成功！")},
    {"CardQueried", CardCommandDialog::QueryModel, queryOnShow, Card::Answers, 4,
     QStringLiteral("已读取控制卡信息：型号")},
    {"ClockFailed", SetDateTime, press(&Clock::btnOK, pickClock), Card::Silent, 5, QStringLiteral("控制卡没有回应")},
    {"BrightnessFailed", SetLight, press(&Light::btnOK, pickBrightness), Card::Silent, 5,
     QStringLiteral("控制卡没有回应")},
    {"ScheduleFailed", OnOffKind, press(&OnOff::btnOK, pickSchedule), Card::Silent, 5,
     QStringLiteral("控制卡没有回应")},
    {"QueryFailed", CardCommandDialog::QueryModel, queryOnShow, Card::Silent, 5, QStringLiteral("控制卡没有回应")},
};

class CommandsTell : public CommandDialogTest, public ::testing::WithParamInterface<TellingCase>
{
};

} // namespace

TEST_P(CommandsTell, TheirResultInTheStatusBarAndTheirWindow)
{
    const TellingCase &c = GetParam();
    setCardSilent(c.card == Card::Silent);
    const auto dialog = open(c.kind);
    c.act(*dialog);
    // Being idle is not enough: the last code must also have moved on from 1, or the reports could
    // be read before the outcome is among them. The check for an empty list comes before last(),
    // which needs an entry.
    ASSERT_TRUE(waitUntil("the command to end with its outcome in the status bar",
                          [&] { return dialog->Idle() && !statuses().isEmpty() && statuses().last() != 1; }));

    // Switching the screen on and setting a schedule end with two codes, 4 and then 6 or 8. The
    // sentence comes with the 4, so for those two codes the text is taken from the last report but
    // one.
    const QList<std::pair<int, QString>> told = reports();
    ASSERT_FALSE(told.isEmpty());
    EXPECT_EQ(told.last().first, c.code);
    // The failure names the place that was tried and why; a success what was done.
    const QString text = c.code == 8 || c.code == 6 ? told.at(told.size() - 2).second : told.last().second;
    EXPECT_TRUE(text.contains(c.told)) << text.toStdString();
    if (c.code == 5) {
        EXPECT_TRUE(text.contains(QStringLiteral("127.0.0.1"))) << text.toStdString();
    }
    // The window's own line must contain the same words as the status bar, so a user who looks at
    // either learns the outcome.
    const auto *line = dialog->findChild<QLabel *>(QStringLiteral("LabelCommandStatus"));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->text().contains(c.told)) << line->text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, CommandsTell, ::testing::ValuesIn(TellingCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A card that does not answer: each try is told with the time left, in the
// window and the status bar, before the failure.
TEST_F(CommandDialogTest, EachTryOfASilentCardIsTold)
{
    setCardSilent(true);
    const auto dialog = open(SetLight);
    as<Light>(*dialog).btnOK->click();
    ASSERT_TRUE(waitForReply(*dialog));

    QStringList tries;
    for (const auto &[code, detail] : reports()) {
        // Keeps the part before the first full-width comma: "第2次尝试（共3次），最多还需12秒" becomes
        // "第2次尝试（共3次）". Reports of code 1 without a text tell no try and are skipped.
        if (code == 1 && !detail.isEmpty())
            tries.append(detail.section(QStringLiteral("，"), 0, 0));
    }
    // The countdown may report one try several times with fewer seconds left. With the seconds cut
    // off these are equal, and the first of each is kept, so the order of the tries remains.
    tries.removeDuplicates();
    EXPECT_EQ(tries, (QStringList{"第1次尝试（共3次）", "第2次尝试（共3次）", "第3次尝试（共3次）"}));
    EXPECT_EQ(reports().last().first, 5);
}

// Nothing listens at the sign's address: the system says so at once, and the
// command fails after its first try with that reason.
TEST_F(CommandDialogTest, AnAddressWhereNothingListensFailsAtOnceWithTheReason)
{
    // Makes a wait of 6 s last 60 s. Ending within the 20 s allowed below therefore shows that the
    // command did not wait out even its first try.
    ProtocolManager::SetMillisecondsPerSecond(RealSecondMs * 10);
    TNetWorkParameterInfo &network = sign().CommunicationParameter().NetWorkParameter();
    // The card itself still runs on its own port; only the sign is pointed at a port without a
    // listener.
    network.SetPort(closedUdpPort());
    const auto dialog = open(SetLight);
    as<Light>(*dialog).btnOK->click();
    ASSERT_TRUE(waitUntil("the command to fail without waiting out its tries", [&] { return dialog->Idle(); }, 20000));

    QStringList tries;
    for (const auto &[code, detail] : reports()) {
        if (code == 1 && !detail.isEmpty())
            tries.append(detail.section(QStringLiteral("，"), 0, 0));
    }
    tries.removeDuplicates();
    // The text still announces three tries, but no second one may follow once the system has
    // refused the first.
    EXPECT_EQ(tries, QStringList{"第1次尝试（共3次）"});
    ASSERT_EQ(reports().last().first, 5);
    const QString failure = reports().last().second;
    // Expects exactly one mention, so the message may neither leave out the address nor repeat it
    // with the system's reason.
    EXPECT_EQ(failure.count(QStringLiteral("%1:%2").arg(network.Ip()).arg(network.Port())), 1)
        << "the address, once: " << failure.toStdString();
    // The word for "refused", which tells this failure from a card that gave no reply.
    EXPECT_TRUE(failure.contains(QStringLiteral("拒绝"))) << failure.toStdString();
}
