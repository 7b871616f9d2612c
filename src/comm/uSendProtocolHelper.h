#pragma once

#include "CardCommand.h"

#include <QThread>

#include <cstdint>
#include <functional>

// The command thread of a window: runs one CardCommand off the GUI thread
// and calls OnComplete on this thread with the result, which then belongs to
// the callback. It always calls back (see CardCommand::Run).
//
// Start it with start(). It frees itself once it has finished (through the
// event loop of the thread that made it); keep it in a QPointer to cancel it.
class SendProtocolHelper : public QThread
{
public:
    using CompleteEvent =
        std::function<void(SendProtocolHelper *sender, std::uint8_t command, ProtocolResultPtr result)>;

    // `monitor` is the sign the command works on (not owned); commands 2 and
    // 11 to 14 need none.
    SendProtocolHelper(TMonitorInfo *monitor, std::uint8_t command, SendProtocolArgs args = {});
    ~SendProtocolHelper() override;

    std::uint8_t Command() const { return m_command.Command(); }

    // Set before the thread starts.
    CompleteEvent OnComplete;
    // Called on this thread when the command starts to wait for a card that
    // another sender talks to, with the text that says whom it waits for.
    std::function<void(const QString &text)> OnWaitingForCard;

    // Sets OnComplete so that the result is handed to `handler` as a queued
    // call on the thread of `receiver` (a window's GUI thread), where the
    // reply is evaluated; dropped when the receiver is gone by then.
    using ReplyHandler = std::function<void(std::uint8_t command, const TProtocolResult &result)>;
    // `attempts`, when given, hears of every sending that waits for its
    // reply the same way, before the reply.
    using AttemptHandler = std::function<void(const SendAttempt &attempt)>;
    void ReplyTo(QObject *receiver, ReplyHandler handler, AttemptHandler attempts = {});

    // Stops the command's exchange; a cancel before the exchange began still
    // stops it. May be called from any thread while the object exists.
    void Cancel();

protected:
    void run() override;

private:
    CardCommand m_command;
};
