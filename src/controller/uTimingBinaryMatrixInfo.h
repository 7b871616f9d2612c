#pragma once

#include "uBinaryMatrixInfo.h"

#include <array>

// A count-down or count-up timer: the background with the fixed text, the
// strip of unit labels, the digit glyphs and the target moment.
class TimingBinaryMatrixInfo : public BinaryMatrixInfo
{
public:
    // Widths of the day, hour, minute and second labels.
    std::array<std::uint8_t, 4> LabelWidths{};
    // 32768 days shown, 16384 hours, 8192 minutes, 4096 seconds.
    std::uint16_t Flags = 0;
    std::uint16_t TargetYear = 0;
    std::uint8_t TargetMonth = 0;
    std::uint8_t TargetDay = 0;
    // 0 Sunday.
    std::uint8_t TargetWeekDay = 0;
    std::uint8_t TargetHour = 0;
    std::uint8_t TargetMinute = 0;
    std::uint8_t TargetSecond = 0;
    // Glyphs "0" to "9".
    DigitalsInfo Digits;
    TUInt16DynArray Background;
    std::uint16_t StripWidth = 0;
    std::uint16_t StripHeight = 0;
    TUInt16DynArray Strip;

    // 58 + W(Background) + W(Strip) + W(digit glyphs) + W(BorderPages).
    std::int64_t computeDataSize() const override;
};
