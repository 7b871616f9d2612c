#pragma once

#include <cstdint>

class TMonitorInfo;
class TProgramInfo;
class TRegionFlashBorder;
class TTimingRegionInfo;

// Conversions between a sign's settings and the codes the card reads.

// A Windows day count split into its parts; WeekDay 0 is Sunday … 6 Saturday.
struct TSplitDateTime
{
    std::int32_t Year = 0;
    std::int32_t Month = 0;
    std::int32_t Day = 0;
    std::int32_t WeekDay = 0;
    std::int32_t Hour = 0;
    std::int32_t Minute = 0;
    std::int32_t Second = 0;
};

TSplitDateTime SplitDateTime(double dateTime);

// The card's grey code: 32 levels → 5, 256 → 8, anything else → 0.
int GreyLevelsToCode(int levels);
// 5 → 32, 8 → 256, anything else → 0.
int CodeToGreyLevels(int code);

// The sign's colours as the card counts them.
struct ScreenInfo
{
    ScreenInfo() = delete;

    // 32 for grey level 1, 256 for 2, else 0.
    static int GetGreyLevels(const TMonitorInfo &sign);
    // 0 → grey level 0, 32 → 1, 256 → 2; any other value leaves it.
    static void SetGreyLevels(TMonitorInfo &sign, int levels);
    // Colour planes: ColorMode + 1.
    static int GetColorCount(const TMonitorInfo &sign);
    static void SetColorCount(TMonitorInfo &sign, int count);
};

// The moving border around the whole program.
const TRegionFlashBorder &GetProgramBorder(const TProgramInfo &program);
// Play mode neither sequential (0) nor of fixed length (1).
bool IsTimedProgram(const TProgramInfo &program);
// The play length of a fixed-length program, else 0.
std::int32_t GetFixedPlaySeconds(const TProgramInfo &program);
// Bits 0..6 of the week days (bit 0 Sunday).
std::uint8_t GetWeekDayBits(const TProgramInfo &program);
// The moment a timing region counts to or from.
TSplitDateTime SplitTimingTarget(const TTimingRegionInfo &region);
