#include "uAnimatorImage.h"

#include "QvError.h"

#include <QTimer>

AnimatorImage::AnimatorImage(int param, int interval) : Interval(interval), Param(param), m_timer(std::make_unique<QTimer>())
{
    QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this] { TimerTick(); });
}

std::unique_ptr<AnimatorImage> AnimatorImage::CreateWithTag(int tag)
{
    auto player = std::make_unique<AnimatorImage>(0, 0);
    player->Tag = tag;
    return player;
}

AnimatorImage::~AnimatorImage() = default;

void AnimatorImage::Start(AnimateType animateType, const TLedBitmap &image, std::uint8_t flag,
                          Effect::TGetNextImageEvent onGetNextImage)
{
    if (image.isNull())
        return;
    // A display mode read from a file may be any number; only the table's
    // ordinals name an effect.
    const std::optional<AnimateType> type = AnimateTypeFromOrdinal(int(animateType));
    if (!type)
        throw QvError(QStringLiteral("Display mode %1 has no entry effect").arg(int(animateType)));
    std::unique_ptr<Effect> effect = CreateEffect(AnimateTypeName(*type));

    Stop();
    Flag = flag;
    effect->SetImages({image});
    effect->OnGetNextImage = std::move(onGetNextImage);
    effect->Tag = Tag;
    m_effect = std::move(effect);
    ++m_play;
    Running = true;
    m_timer->start(FirstFrameDelayMs);
}

void AnimatorImage::Stop()
{
    m_timer->stop();
    m_effect.reset();
    Running = false;
}

void AnimatorImage::DoFinish()
{
    Running = false;
    if (OnFinish)
        OnFinish(this);
}

void AnimatorImage::TimerTick()
{
    if (!m_effect)
        return;
    const unsigned play = m_play;
    try {
        if (const TLedBitmap *frame = m_effect->GetOutputBitmap()) {
            // A shared copy keeps the pixels valid should the callback stop the player.
            const TLedBitmap image = *frame;
            if (OnFrame)
                OnFrame(this, 0, image, Tag);
        } else {
            // The timer stops before the owner hears of the end, so it may
            // start the next play from OnFinish.
            Stop();
            DoFinish();
        }
    } catch (...) {
        // A faulty frame must not end the preview; the next tick tries again.
    }
    // After the first frame of a play the timer runs at the owner's interval.
    if (m_effect && play == m_play && m_timer->interval() == FirstFrameDelayMs)
        m_timer->start(Interval);
}

bool AnimatorImage::isTimerActive() const
{
    return m_timer->isActive();
}

int AnimatorImage::timerInterval() const
{
    return m_timer->interval();
}
