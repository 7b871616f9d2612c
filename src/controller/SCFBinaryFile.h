#pragma once

#include "BinaryFileBase.h"
#include "uScanSetInfo.h"

#include <memory>

class IBuffer;
class TMonitorInfo;

// The sign-parameter file ("ALL.SCF"): size, scan set, colours, timing
// values and network address the card needs to drive its unit boards. The
// only card file that can also be read: a card's copy goes back into a sign.
class SCFBinaryFile : public BinaryFileBase
{
public:
    static constexpr int BodyLength = 68;

    // `isColonyCard` adds the group-card bit to the scan set's control bits.
    SCFBinaryFile(TMonitorInfo &monitor, bool isColonyCard);

    TMonitorInfo &Monitor() const { return m_monitor; }
    bool IsColonyCard() const { return m_isColonyCard; }

    // Set before reading: the scan set read is only kept (ReadScanSet), the
    // settings store and the sign's scan-set index stay as they are, so a
    // read the user has not accepted yet adds no scan set.
    bool KeepScanSetApart = false;
    const TScanSetInfo &ReadScanSet() const { return m_readScanSet; }

protected:
    // Gives the sign the stored scan set at its index first. Raises on an
    // index the settings store does not hold and on an address part that is
    // not a number 0..255, instead of leaving a file cut short.
    void WriteBody(IBuffer &buffer) override;
    // All or nothing: a body that is too short or holds a colour count other
    // than 1..3 raises before the sign changes.
    void ReadBody(IBuffer &buffer) override;

private:
    TMonitorInfo &m_monitor;
    bool m_isColonyCard;
    TScanSetInfo m_readScanSet;
};

// A copy of `sign` for a worker thread: exchanges with the card and builds
// write into the copy, never into the model, and the copy reports no change.
// Made on the thread that owns the model.
std::unique_ptr<TMonitorInfo> MakeWorkingSign(const TMonitorInfo &sign);
// The sign-parameter file ("ALL.SCF") of `sign`, flipped; marked as a GPRS
// group card's when the sign's name is one (or when asked to).
std::unique_ptr<IBuffer> MakeSignParameterBuffer(TMonitorInfo &sign);
std::unique_ptr<IBuffer> MakeSignParameterBuffer(TMonitorInfo &sign, bool isColonyCard);
