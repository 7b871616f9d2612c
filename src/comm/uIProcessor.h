#pragma once

#include "uProtocolResult.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class IBuffer;

// A sending of a frame whose reply is now awaited: which one (from 1), how
// many there will be at most, and how long this wait lasts at most.
struct SendAttempt
{
    int Attempt = 1;
    int Attempts = 1;
    int WaitMs = 0;
};
// Called on the sending thread as each wait for a reply begins.
using AttemptReport = std::function<void(const SendAttempt &attempt)>;

// A transport: what every connection kind offers. One is made for a frame,
// opened, used for one Send and freed, unless it says it may serve the next
// frame to the same place (Reusable), which is then opened and sent through
// again.
class IProcessor
{
public:
    virtual ~IProcessor() = default;

    // Sends the frame and waits for the reply; the result belongs to the caller.
    virtual std::unique_ptr<TProtocolResult> Send(const IBuffer &frame) = 0;
    // The same, with a target name and number that the result carries back.
    virtual std::unique_ptr<TProtocolResult> SendTo(const IBuffer &frame, const QString &targetText,
                                                    std::int32_t targetNumber) = 0;
    // False when the channel cannot be opened; ErrorText then says why.
    virtual bool Open() = 0;
    // Why the channel could not be opened or the last exchange failed; empty
    // when nothing is known.
    virtual QString ErrorText() const { return {}; }
    virtual void Close() = 0;
    // Ends the current wait at once. Called from another thread than Send.
    virtual void Cancel() = 0;
    // The length of each wait for a reply.
    virtual void SetTimeout(int milliseconds) = 0;
    // Whether the next frame may go through this transport after the last Send.
    virtual bool Reusable() const { return false; }
    // Who hears of every sending that waits for its reply (none by default).
    virtual void SetAttemptReport(AttemptReport report) { (void)report; }
};
