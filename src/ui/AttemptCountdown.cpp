/*
 * Keeps a text about the running connection attempt up to date. Start stores the attempt and
 * restarts the clock, and the timer then calls tick, which rebuilds the text and emits textChanged
 * only when it differs from the last one.
 */
#include "AttemptCountdown.h"

#include "MessageText.h"

#include <QTimer>

#include <algorithm>

namespace {

// Often enough that the seconds shown never lag by much.
constexpr int TickMs = 200;

} // namespace

TAttemptCountdown::TAttemptCountdown(QObject *parent) : QObject(parent), m_timer(new QTimer(this))
{
    m_timer->setInterval(TickMs);
    connect(m_timer, &QTimer::timeout, this, &TAttemptCountdown::tick);
}

QString TAttemptCountdown::Text(const SendAttempt &attempt, qint64 elapsedMs)
{
    const qint64 triesAfter = std::max(attempt.Attempts - attempt.Attempt, 0);
    const qint64 leftMs = std::max<qint64>(attempt.WaitMs - elapsedMs, 0) + triesAfter * attempt.WaitMs;
    // Rounds up, so zero appears only when no time is left. Try 2 of 3 with a wait of 5000 ms,
    // 1200 ms in, leaves 3800 + 5000 = 8800 ms, shown as 9.
    const qint64 seconds = (leftMs + 999) / 1000;
    return MessageText("Comm.ConnectAttempt", "第%d次尝试（共%d次），最多还需%d秒",
                       {attempt.Attempt, attempt.Attempts, seconds});
}

void TAttemptCountdown::Start(const SendAttempt &attempt)
{
    m_attempt = attempt;
    m_started.start();
    // Forgetting the last text makes the tick() below emit at once, even if the new text is the
    // same.
    m_shown.clear();
    m_timer->start();
    tick();
}

void TAttemptCountdown::Stop()
{
    m_timer->stop();
}

bool TAttemptCountdown::IsRunning() const
{
    return m_timer->isActive();
}

QString TAttemptCountdown::Text() const
{
    return Text(m_attempt, m_started.elapsed());
}

void TAttemptCountdown::tick()
{
    const QString text = Text();
    if (text == m_shown)
        return;
    m_shown = text;
    emit textChanged(text);
}
