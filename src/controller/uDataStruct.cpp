/*
 * Fills the card's fixed records from wide integers. Nearly every number passes through
 * narrowCardValue, which raises an error naming the field instead of cutting the value, so a
 * caller gets either a complete record or an exception. Fields that no argument covers keep the
 * zeros of their declarations, among them the offsets that are patched later. The date routines
 * all end in InitDateTimePara, which keeps their checks in one place.
 */
#include "uDataStruct.h"

#include "DayCount.h"
#include "MessageText.h"
#include "QvError.h"

#include <algorithm>
#include <limits>

namespace {

template<typename T>
T narrowCardValue(std::int64_t value, const char *field)
{
    // The limits are widened to 64 bits so that the comparison is made before anything is cut. For
    // a byte, 255 passes while 256 and -1 are refused.
    constexpr std::int64_t low = std::numeric_limits<T>::min();
    constexpr std::int64_t high = std::numeric_limits<T>::max();
    if (value < low || value > high)
        throw MessageError("Comm.CardFieldOutOfRange", "控制卡数据项 %s 的值 %d 超出允许范围 %d 到 %d。",
                           {QString::fromLatin1(field), qlonglong(value), qlonglong(low), qlonglong(high)});
    return T(value);
}

// Bit 7 marks an enabled border; the style adds bit 5 (fixed), bit 6
// (clockwise) and bit 0 (blinking). Anticlockwise has no bit of its own.
std::uint8_t borderFlags(bool enabled, int style)
{
    if (!enabled)
        return 0;
    // Indexed by style: 0 to 2 are fixed, clockwise and anticlockwise, and 3 to 5 are the same
    // with blinking. Style 4 gives 128 + 64 + 1 = 193.
    constexpr std::uint8_t styleBits[] = {32, 64, 0, 33, 65, 1};
    // Tested before the table is read. An unknown style raises nothing and leaves bit 7 alone, the
    // same as style 2.
    const bool known = style >= 0 && style < int(std::size(styleBits));
    return std::uint8_t(128 | (known ? styleBits[style] : 0));
}

} // namespace

std::uint8_t narrowCardByte(std::int64_t value, const char *field)
{
    return narrowCardValue<std::uint8_t>(value, field);
}

std::uint16_t narrowCardWord(std::int64_t value, const char *field)
{
    return narrowCardValue<std::uint16_t>(value, field);
}

std::uint16_t narrowCardPosition(std::int64_t value, const char *field)
{
    // Checked against the signed range first, then stored with the same bits: -3 becomes 65533. A
    // value of 40000 is refused although it would fit an unsigned word.
    return std::uint16_t(narrowCardValue<std::int16_t>(value, field));
}

RECTANGULARPARADCB InitRectangularPara(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height)
{
    RECTANGULARPARADCB rect;
    rect.X = narrowCardWord(x, "X");
    rect.Y = narrowCardWord(y, "Y");
    rect.Width = narrowCardWord(width, "Width");
    rect.Height = narrowCardWord(height, "Height");
    return rect;
}

BORDERPARADCB InitBorderPara(std::int64_t width, std::int64_t height, bool enabled, int style, std::int64_t speed)
{
    BORDERPARADCB border;
    border.Width = narrowCardByte(width, "BorderWidth");
    border.Height = narrowCardByte(height, "BorderHeight");
    // The measures and the speed are checked whether or not the border is enabled, so a speed
    // above 255 raises an error even for a border that is off.
    border.Speed = narrowCardByte(speed, "BorderSpeed");
    border.Flags = borderFlags(enabled, style);
    return border;
}

SHOWPARADCB InitShowPara(std::int64_t displayMode, std::int64_t speed, std::int64_t stayTime)
{
    SHOWPARADCB show;
    show.DisplayMode = narrowCardByte(displayMode, "DisplayMode");
    show.Speed = narrowCardByte(speed, "Speed");
    show.StayTime = narrowCardByte(stayTime, "StayTime");
    return show;
}

SHOWPARAEXDCB InitShowParaEx(std::int64_t usedWidth, std::int64_t usedHeight)
{
    SHOWPARAEXDCB showEx;
    showEx.UsedWidth = narrowCardWord(usedWidth, "UsedWidth");
    showEx.UsedHeight = narrowCardWord(usedHeight, "UsedHeight");
    return showEx;
}

DATETIMEPARADCB MakeDateTimePara(double date, std::uint8_t weekDay, double time)
{
    const QDate day = DayCount::toDate(date);
    const QTime clock = DayCount::toTime(time);
    // The week day is passed on as given and not worked out from the date, which lets a caller put
    // a mask there.
    return InitDateTimePara(day.year(), day.month(), day.day(), weekDay, clock.hour(), clock.minute(), clock.second());
}

DATETIMEPARADCB InitTimePara(int hour, int minute, int second)
{
    return InitDateTimePara(0, 0, 0, 0, hour, minute, second);
}

DATETIMEPARADCB InitDateTimePara(int year, int month, int day, int weekDay, int hour, int minute, int second)
{
    DATETIMEPARADCB dateTime;
    dateTime.Year = narrowCardWord(year, "Year");
    dateTime.Month = narrowCardByte(month, "Month");
    dateTime.Day = narrowCardByte(day, "Day");
    dateTime.WeekDay = narrowCardByte(weekDay, "WeekDay");
    // An invalid QTime reports -1 for its parts; the check refuses that, where a plain cast would
    // store 255.
    dateTime.Hour = narrowCardByte(hour, "Hour");
    dateTime.Minute = narrowCardByte(minute, "Minute");
    dateTime.Second = narrowCardByte(second, "Second");
    return dateTime;
}

FILEENTRYPARADCB InitFileEntryPara(const TFixedName &name)
{
    FILEENTRYPARADCB entry;
    // Copies 15 of the 16 bytes. The last one keeps its initial zero, so even a name that fills
    // the whole array ends up terminated.
    std::copy(name.begin(), name.end() - 1, entry.Name.begin());
    return entry;
}

ICOPARADCB InitIcoPara(std::int64_t width, std::int64_t height)
{
    ICOPARADCB icon;
    icon.Width = narrowCardWord(width, "IconWidth");
    icon.Height = narrowCardWord(height, "IconHeight");
    return icon;
}

ELEMENTPARADCB InitElementPara()
{
    // The braces zero every field; position, icon and locus count are left for the caller to set.
    return ELEMENTPARADCB{};
}

LOCUSPARADCB InitLocusPara(std::uint16_t icon)
{
    LOCUSPARADCB locus;
    // Steps, switch and repeat count stay 0 until the caller sets them.
    locus.Icon = icon;
    return locus;
}

void CopyLocusPara(const LOCUSPARADCB &source, LOCUSPARADCB &destination)
{
    destination = source;
}
