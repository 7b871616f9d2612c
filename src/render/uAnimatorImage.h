#pragma once

#include "uAnimateType.h"
#include "uEffect.h"

#include <cstdint>
#include <functional>
#include <memory>

class QTimer;

// Plays one preview entry effect on a timer of the thread that created the
// player and hands each frame to its owner: a region's content (Tag −1) or one
// side of a flash border (Tag 0 … 3).
//
// The first frame comes 1 ms after Start, the following ones every Interval
// ms. Tests drive the player without an event loop by calling TimerTick.
class AnimatorImage
{
public:
    using TFrameEvent = std::function<void(AnimatorImage *sender, int flag, const TLedBitmap &image, int tag)>;
    using TFinishEvent = std::function<void(AnimatorImage *sender)>;

    // A region's player.
    AnimatorImage(int param, int interval);
    // A flash-border side's player.
    static std::unique_ptr<AnimatorImage> CreateWithTag(int tag);
    ~AnimatorImage();
    AnimatorImage(const AnimatorImage &) = delete;
    AnimatorImage &operator=(const AnimatorImage &) = delete;

    // Starts the effect numbered animateType on a copy of image, ending a play
    // still running. Nothing happens for a null image. A number outside 0 … 53
    // or one without a class (Auto) raises QvError and leaves the player as it
    // was. onGetNextImage supplies the following pages (may be empty).
    void Start(AnimateType animateType, const TLedBitmap &image, std::uint8_t flag,
               Effect::TGetNextImageEvent onGetNextImage);
    // Stops the timer and frees the effect; no finish event.
    void Stop();
    // Marks the play ended and reports it.
    void DoFinish();

    // One timer tick: the next frame to OnFrame, or the end of the play.
    // Exceptions of the effect and of the callbacks are swallowed.
    void TimerTick();

    bool isTimerActive() const;
    int timerInterval() const;
    bool hasEffect() const { return m_effect != nullptr; }

    int Tag = -1;
    bool Running = false;
    // Interval in ms of the frames after the first; owners may change it
    // between plays.
    int Interval = 0;
    std::uint8_t Flag = 0;
    // A value given at creation and kept for the owner.
    int Param = 0;
    TFinishEvent OnFinish;
    TFrameEvent OnFrame;

private:
    static constexpr int FirstFrameDelayMs = 1;

    std::unique_ptr<QTimer> m_timer;
    std::unique_ptr<Effect> m_effect;
    // Counts the plays, so a tick notices when a callback started a new one.
    unsigned m_play = 0;
};
