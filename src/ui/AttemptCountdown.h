#pragma once

#include "uIProcessor.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QTimer;

// How long a card that does not answer may still keep the user waiting, told
// alike by every window that talks to a card: which try runs, and the
// seconds until the last try has given up (the try running and every try
// still to come).
class TAttemptCountdown : public QObject
{
    Q_OBJECT

public:
    explicit TAttemptCountdown(QObject *parent);

    // A try has started; the text runs from now on.
    void Start(const SendAttempt &attempt);
    void Stop();
    bool IsRunning() const;
    // The try that runs and the time left, e.g. "try 2 of 3, at most 12 s left".
    QString Text() const;
    // Milliseconds since the try started.
    qint64 ElapsedInAttempt() const { return m_started.elapsed(); }

    // The text for `attempt` when `elapsedMs` of it have passed.
    static QString Text(const SendAttempt &attempt, qint64 elapsedMs);

signals:
    // Whenever the whole seconds left change, and at the start of each try.
    void textChanged(const QString &text);

private:
    void tick();

    QTimer *m_timer;
    QElapsedTimer m_started;
    SendAttempt m_attempt;
    QString m_shown;
};
