/*
 * Translates between settings of signs, programs and timing regions and the plain numbers used for
 * the card. The functions keep no state and raise no error of their own: an unknown grey value
 * becomes 0, or leaves the sign as it was when it is being set.
 */
#include "uDataConverts.h"

#include "DayCount.h"
#include "uMonitorInfo.h"
#include "uProgramInfo.h"
#include "uTimerRegionInfo.h"

TSplitDateTime SplitDateTime(double dateTime)
{
    const QDateTime moment = DayCount::toDateTime(dateTime);
    const QDate date = moment.date();
    const QTime time = moment.time();
    // Qt counts Monday as 1 to Sunday as 7; the remainder turns Sunday into 0 and leaves Saturday
    // at 6.
    return TSplitDateTime{date.year(), date.month(), date.day(), date.dayOfWeek() % 7,
                          time.hour(), time.minute(), time.second()};
}

int GreyLevelsToCode(int levels)
{
    // The codes are exponents of two: 2^5 is 32 and 2^8 is 256.
    switch (levels) {
    case 32: return 5;
    case 256: return 8;
    default: return 0;
    }
}

int CodeToGreyLevels(int code)
{
    switch (code) {
    case 5: return 32;
    case 8: return 256;
    default: return 0;
    }
}

int ScreenInfo::GetGreyLevels(const TMonitorInfo &sign)
{
    return sign.GreyLevelCount();
}

void ScreenInfo::SetGreyLevels(TMonitorInfo &sign, int levels)
{
    switch (levels) {
    case 0: sign.SetGreyLevel(0); break;
    case 32: sign.SetGreyLevel(1); break;
    case 256: sign.SetGreyLevel(2); break;
    default: break;
    }
}

int ScreenInfo::GetColorCount(const TMonitorInfo &sign)
{
    return sign.ColorMode() + 1;
}

void ScreenInfo::SetColorCount(TMonitorInfo &sign, int count)
{
    // The count has to be at least 1, as 0 would wrap to mode 255.
    sign.SetColorMode(std::uint8_t(count - 1));
}

const TRegionFlashBorder &GetProgramBorder(const TProgramInfo &program)
{
    return program.FlashBorder();
}

bool IsTimedProgram(const TProgramInfo &program)
{
    // Timed is whatever is left over, so a play mode added later counts as timed unless it is
    // excluded here.
    return program.GetPlayMode() != TProgramInfo::pmSequential && program.GetPlayMode() != TProgramInfo::pmFixedLength;
}

std::int32_t GetFixedPlaySeconds(const TProgramInfo &program)
{
    return program.GetPlayMode() == TProgramInfo::pmFixedLength ? program.GetPlayLength() : 0;
}

std::uint8_t GetWeekDayBits(const TProgramInfo &program)
{
    return program.GetWeekDays() & TProgramInfo::AllWeekDays;
}

TSplitDateTime SplitTimingTarget(const TTimingRegionInfo &region)
{
    return SplitDateTime(region.DestDateTime());
}
