#pragma once

#include "BinaryFileBase.h"

class TMonitorInfo;

// The device-control file ("ALL.dcf") of the USB export: a card updated from
// a disk cannot take commands, so the clock, brightness and timed on/off
// settings pending for the export travel in this file, with flags telling the
// card which of them to apply.
class DCFBinaryFile : public BinaryFileBase
{
public:
    static constexpr int BodyLength = 32;

    // Flag bits of the settings the card applies.
    static constexpr std::uint16_t ManualBrightnessFlags = 128;
    static constexpr std::uint16_t AutoBrightnessFlags = 384;
    static constexpr std::uint16_t ClockFlags = 72;
    static constexpr std::uint16_t TimedOnOffFlags = 48;

    explicit DCFBinaryFile(const TMonitorInfo &monitor);

    // The settings pending for the USB export (state 2) as flag bits.
    std::uint16_t Flags() const;

protected:
    void WriteBody(IBuffer &buffer) override;
    void ReadBody(IBuffer &buffer) override;

private:
    const TMonitorInfo &m_monitor;
};
