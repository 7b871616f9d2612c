#pragma once

#include "uProtocolResult.h"

#include <QByteArray>

// The frame reader: collects the bytes a transport receives and decides, on
// every arrival, whether they hold a reply frame. A reply carries the address
// fields "0000" "0001", a valid code, and the right end marker and checksum.
// Noise before "QVB" is skipped. Once a frame is accepted or rejected, every
// byte collected so far is dropped, so that the reply to the next sending is
// read from a clean start.
class FrameParser
{
public:
    enum class Outcome {
        NeedMoreBytes, // no verdict yet: the wait goes on
        Accepted,      // a reply frame was stored in the result
        Rejected,      // a frame was refused: the wait ends without success
    };

    // Appends the new bytes and looks for a frame. An accepted frame's code
    // and payload go into `result` with the status rcSuccess; otherwise the
    // result is left as it was.
    Outcome parseFrames(const QByteArray &newBytes, TProtocolResult &result);

    // Drops the bytes collected so far.
    void clear() { m_received.clear(); }
    const QByteArray &pendingBytes() const { return m_received; }

private:
    void skipNoise();
    Outcome examineFrame(TProtocolResult &result) const;

    QByteArray m_received;
};
