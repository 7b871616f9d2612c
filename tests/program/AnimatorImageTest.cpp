/*
 * Plays small pictures through AnimatorImage and checks what it reports and how its timer and
 * running state change. Start arms the timer, a tick then shows one frame through OnFrame, and the
 * tick that finds no frame left stops the timer and calls OnFinish. Most tests call TimerTick by
 * hand, so they need no event loop or waiting; the last one lets the real timer do it. The fixture
 * hooks a Recorder to the player, and tests that replace a callback go on counting in it.
 */
#include "EffectTestHelpers.h"
#include "QvError.h"
#include "TestSupport.h"
#include "uAnimatorImage.h"

#include <gtest/gtest.h>

using namespace EffectTest;

namespace {

// Records what a player reports.
struct Recorder
{
    int frames = 0;
    int finishes = 0;
    QList<int> tags;
    QList<int> flags;
    QSize lastSize;

    // The callbacks keep a pointer to this recorder, so it must stay in place and alive for as
    // long as the player ticks.
    void attach(AnimatorImage &player)
    {
        player.OnFrame = [this](AnimatorImage *, int flag, const TLedBitmap &image, int tag) {
            ++frames;
            flags << flag;
            tags << tag;
            lastSize = image.size();
        };
        player.OnFinish = [this](AnimatorImage *) { ++finishes; };
    }
};

// A 2 × 2 picture wiped from the left shows three frames (W + 1).
constexpr AnimateType ThreeFrames = AnimateType::Animator06;

class AnimatorImageTest : public ::testing::Test
{
protected:
    // The first number becomes Param and the second Interval; the Tag stays -1 unless the player
    // is made by CreateWithTag.
    AnimatorImage player{7, 40};
    Recorder recorder;
    const TLedBitmap picture = distinctPicture(2, 2);

    void SetUp() override { recorder.attach(player); }
};

TEST_F(AnimatorImageTest, CreationLeavesTheTimerOff)
{
    EXPECT_EQ(player.Tag, -1);
    EXPECT_EQ(player.Param, 7);
    EXPECT_EQ(player.Interval, 40);
    EXPECT_FALSE(player.isTimerActive());
    EXPECT_EQ(AnimatorImage::CreateWithTag(2)->Tag, 2);
}

TEST_F(AnimatorImageTest, NullImageStartsNothing)
{
    player.Start(ThreeFrames, TLedBitmap(), 1, {});
    EXPECT_FALSE(player.isTimerActive());
    EXPECT_FALSE(player.hasEffect());
    EXPECT_FALSE(player.Running);
    // A tick without an effect must be harmless: it reports neither a frame nor a finish.
    player.TimerTick();
    EXPECT_EQ(recorder.frames, 0);
    EXPECT_EQ(recorder.finishes, 0);
}

TEST_F(AnimatorImageTest, ThreeFramesGiveThreeFrameCallsAndOneFinish)
{
    player.Start(ThreeFrames, picture, 1, {});
    EXPECT_TRUE(player.Running);
    EXPECT_EQ(player.Flag, 1);
    EXPECT_TRUE(player.isTimerActive());
    EXPECT_EQ(player.timerInterval(), 1) << "the first frame comes at once";

    player.TimerTick();
    EXPECT_EQ(player.timerInterval(), 40) << "then the owner's interval";
    player.TimerTick();
    player.TimerTick();
    EXPECT_EQ(recorder.frames, 3);
    EXPECT_EQ(recorder.finishes, 0);

    // The end takes a tick of its own: three frames need four ticks, and the fourth reports the
    // finish without another frame.
    player.TimerTick();
    EXPECT_EQ(recorder.frames, 3);
    EXPECT_EQ(recorder.finishes, 1);
    EXPECT_FALSE(player.isTimerActive());
    EXPECT_FALSE(player.hasEffect());
    EXPECT_FALSE(player.Running);

    // A late tick after the end is ignored, so the owner hears of the finish once.
    player.TimerTick();
    EXPECT_EQ(recorder.finishes, 1);
    // The frames carry the flag 0, although Start was given 1 and player.Flag took it up.
    EXPECT_EQ(recorder.flags, QList<int>({0, 0, 0}));
    EXPECT_EQ(recorder.tags, QList<int>({-1, -1, -1}));
    EXPECT_EQ(recorder.lastSize, QSize(2, 2));
}

TEST_F(AnimatorImageTest, FinishCallbackCanStartTheNextPlay)
{
    player.OnFinish = [&](AnimatorImage *sender) {
        ++recorder.finishes;
        EXPECT_FALSE(sender->isTimerActive()) << "the timer stops before the owner hears of the end";
        // Starts again only after the first finish; without this condition each play would start
        // another and the count of finishes would not settle at 2.
        if (recorder.finishes == 1)
            sender->Start(ThreeFrames, picture, 0, {});
    };
    player.Start(ThreeFrames, picture, 0, {});
    // Three frames and the ending tick. The restart happens inside the fourth tick, so the timer
    // must be on again when that tick returns: the player may not clear its state after the
    // callback.
    for (int tick = 0; tick < 4; ++tick)
        player.TimerTick();
    EXPECT_EQ(recorder.finishes, 1);
    EXPECT_TRUE(player.isTimerActive());
    EXPECT_EQ(player.timerInterval(), 1) << "the new play starts with its quick first frame";
    EXPECT_TRUE(player.Running);

    // The second play needs four ticks as well, which brings the frames to 2 × 3 = 6.
    for (int tick = 0; tick < 4; ++tick)
        player.TimerTick();
    EXPECT_EQ(recorder.frames, 6);
    EXPECT_EQ(recorder.finishes, 2);
    EXPECT_FALSE(player.isTimerActive());
}

TEST_F(AnimatorImageTest, EndlessBlinkRunsUntilStopped)
{
    auto border = AnimatorImage::CreateWithTag(2);
    Recorder sides;
    sides.attach(*border);
    border->Interval = 50;
    border->Start(AnimateType::Animator888, picture, 1, {});
    // A hundred ticks give a hundred frames and no finish, far beyond the three frames of the
    // other plays here.
    for (int tick = 0; tick < 100; ++tick)
        border->TimerTick();
    EXPECT_EQ(sides.frames, 100);
    EXPECT_EQ(sides.finishes, 0);
    EXPECT_EQ(sides.tags.front(), 2);
    // Stop drops the effect and turns the timer off without calling OnFinish, so a stopped play
    // can be told from one that ended by itself.
    border->Stop();
    EXPECT_FALSE(border->isTimerActive());
    EXPECT_FALSE(border->hasEffect());
    border->TimerTick();
    EXPECT_EQ(sides.frames, 100);
    EXPECT_EQ(sides.finishes, 0);
}

TEST_F(AnimatorImageTest, NumbersWithoutAnEffectAreReportedAndStartNothing)
{
    struct Bad
    {
        int ordinal;
        const char *message;
    };
    // The number 0 is a real value that the registry has no class for, so the error names the
    // class. The numbers 54 and -1 lie outside the enumeration and have no name, so the error
    // gives the number.
    const Bad bad[] = {{0, "Class Auto not found"},
                       {54, "Display mode 54 has no entry effect"},
                       {-1, "Display mode -1 has no entry effect"}};
    for (const Bad &b : bad) {
        try {
            player.Start(AnimateType(b.ordinal), picture, 0, {});
            ADD_FAILURE() << "no error for " << b.ordinal;
        } catch (const QvError &e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(b.message));
        }
        EXPECT_FALSE(player.isTimerActive()) << b.ordinal;
        EXPECT_FALSE(player.Running) << b.ordinal;
    }
}

TEST_F(AnimatorImageTest, AFailedStartLeavesTheRunningPlayAsItWas)
{
    player.Start(ThreeFrames, picture, 0, {});
    player.TimerTick();
    // Start must find the new effect before it touches the old play. One frame was shown before
    // the throw, two more follow, and the last tick finishes, just as without the failed call.
    EXPECT_THROW(player.Start(AnimateType::Auto, picture, 0, {}), QvError);
    EXPECT_TRUE(player.isTimerActive());
    player.TimerTick();
    player.TimerTick();
    player.TimerTick();
    EXPECT_EQ(recorder.frames, 3);
    EXPECT_EQ(recorder.finishes, 1);
}

TEST_F(AnimatorImageTest, PagesAreAskedForWithThePlayersTag)
{
    auto border = AnimatorImage::CreateWithTag(3);
    QList<int> asked;
    // The number handed to the page callback is the player's Tag, 3, and not a page number; after
    // Start and two ticks it has been asked for twice.
    border->Start(AnimateType::Animator01, picture, 0, [&](int tag) {
        asked << tag;
        return picture;
    });
    border->TimerTick();
    border->TimerTick();
    EXPECT_EQ(asked, QList<int>({3, 3}));
}

TEST_F(AnimatorImageTest, ExceptionsOfCallbacksDoNotStopThePlay)
{
    // The frame is counted before the throw. TimerTick has to keep the exception to itself, or it
    // would leave the test body here and pass into the event loop when the real timer calls.
    player.OnFrame = [&](AnimatorImage *, int, const TLedBitmap &, int) {
        ++recorder.frames;
        throw QvError(QStringLiteral("drawing failed"));
    };
    player.Start(ThreeFrames, picture, 0, {});
    player.TimerTick();
    EXPECT_TRUE(player.isTimerActive());
    // The change from the quick first interval to the owner's 40 happens even though the first
    // frame threw.
    EXPECT_EQ(player.timerInterval(), 40);
    for (int tick = 0; tick < 3; ++tick)
        player.TimerTick();
    EXPECT_EQ(recorder.frames, 3);
    EXPECT_EQ(recorder.finishes, 1);
}

TEST_F(AnimatorImageTest, StoppingFromTheFrameCallbackEndsThePlayQuietly)
{
    player.OnFrame = [&](AnimatorImage *sender, int, const TLedBitmap &image, int) {
        ++recorder.frames;
        // Stop drops the effect while its frame is still being reported, so the image must remain
        // usable without the effect. The tick also has to notice the stop and leave the timer off.
        sender->Stop();
        EXPECT_EQ(image.size(), QSize(2, 2)) << "the frame stays valid";
    };
    player.Start(ThreeFrames, picture, 0, {});
    player.TimerTick();
    EXPECT_FALSE(player.isTimerActive());
    EXPECT_EQ(recorder.frames, 1);
    EXPECT_EQ(recorder.finishes, 0);
}

// The real timer drives the same ticks through the event loop.
TEST_F(AnimatorImageTest, TimerPlaysTheEffectThroughTheEventLoop)
{
    // A short interval keeps the wait brief; the ticks now come from the timer, so the frame count
    // is checked only after the finish.
    player.Interval = 1;
    player.OnFinish = [&](AnimatorImage *) { ++recorder.finishes; };
    player.Start(ThreeFrames, picture, 0, {});
    ASSERT_TRUE(TestSupport::waitUntil("the effect to finish", [&] { return recorder.finishes > 0; }));
    EXPECT_EQ(recorder.frames, 3);
    EXPECT_EQ(recorder.finishes, 1);
}

} // namespace
