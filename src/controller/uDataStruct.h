#pragma once

#include <array>
#include <cstdint>

// The small fixed records that a controller card reads from its files, and
// the routines that fill them. DataStructBinaryWriter writes them; every
// multi-byte value goes out in the buffer's byte order, which the card files
// set to little-endian.
//
// The Init routines take wide integers and refuse a value that does not fit
// its card field (narrowCardByte, narrowCardWord): a wrapped speed, size or
// count would make the card show something else than the user set.

// A file name as the card stores it: at most 15 one-byte characters, zero-filled.
using TFixedName = std::array<std::uint8_t, 16>;

// `value` as a byte or 16-bit word of a card field, or QvError naming the
// field and its range when it would wrap.
std::uint8_t narrowCardByte(std::int64_t value, const char *field);
std::uint16_t narrowCardWord(std::int64_t value, const char *field);
// A signed 16-bit position (an element may start left of or above its area),
// as the word the card stores, or QvError when it would wrap.
std::uint16_t narrowCardPosition(std::int64_t value, const char *field);

// 8 bytes, written X, Y, Width, Height.
struct RECTANGULARPARADCB
{
    std::uint16_t Height = 0;
    std::uint16_t Width = 0;
    std::uint16_t X = 0;
    std::uint16_t Y = 0;
};

// 12 bytes: how one page of a text or picture region is shown.
struct SHOWPARADCB
{
    // Back-patched by the file writer to the page's data.
    std::int32_t PageOffset = 0;
    // The entry effect (AnimateType ordinal).
    std::uint8_t DisplayMode = 0;
    std::uint8_t Reserved1 = 0;
    // 1..20.
    std::uint8_t Speed = 0;
    // Stay time × 5.
    std::uint8_t StayTime = 0;
    std::array<std::uint8_t, 4> Reserved2{};
};

// 8 bytes: the measures of a page that the text matrices fill, two reserved words.
struct SHOWPARAEXDCB
{
    std::uint16_t UsedWidth = 0;
    std::uint16_t UsedHeight = 0;
    std::uint16_t Reserved1 = 0;
    std::uint16_t Reserved2 = 0;
};

// 8 bytes: the moving border of a region or a program.
struct BORDERPARADCB
{
    // Written as 0 and back-patched to the border's pages.
    std::int32_t Offset = 0;
    // The strip's length and thickness in pixels; 0 when the border is off.
    std::uint8_t Width = 0;
    std::uint8_t Height = 0;
    std::uint8_t Speed = 0;
    // 0 when off; else bit 7 plus bit 0 blink, bit 5 fixed, bit 6 clockwise.
    std::uint8_t Flags = 0;
};

// 8 bytes.
struct DATETIMEPARADCB
{
    std::uint16_t Year = 0;
    std::uint8_t Month = 0;
    std::uint8_t Day = 0;
    // 0 Sunday … 6 Saturday; the program list puts a whole week-day mask here.
    std::uint8_t WeekDay = 0;
    std::uint8_t Hour = 0;
    std::uint8_t Minute = 0;
    std::uint8_t Second = 0;
};

// 20 bytes: the play schedule of one program. A timed program carries its
// start and end; any other its fixed play length in seconds (0: sequential),
// followed by 12 zero bytes.
struct SCHEDULEPARADCB
{
    DATETIMEPARADCB Start;
    DATETIMEPARADCB End;
    std::int32_t Seconds = 0;
    // 1 for a timed program.
    std::uint16_t Timed = 0;
    std::uint16_t Reserved = 0;
};

// 20 bytes: one entry of the container's directory.
struct FILEENTRYPARADCB
{
    // Written as 0 and back-patched to the member's data.
    std::int32_t Offset = 0;
    TFixedName Name{};
};

// 8 bytes: one icon of a card-side animation.
struct ICOPARADCB
{
    std::int32_t Offset = 0;
    std::uint16_t Width = 0;
    std::uint16_t Height = 0;
};

// 12 bytes: one element of a card-side animation, an icon at a start position.
struct ELEMENTPARADCB
{
    // Back-patched to the element's locus list.
    std::int32_t Offset = 0;
    std::uint16_t LocusCount = 0;
    std::uint16_t X = 0;
    std::uint16_t Y = 0;
    std::uint16_t Icon = 0;
};

// 8 bytes: one step of an element.
struct LOCUSPARADCB
{
    std::uint16_t Icon = 0;
    std::int8_t StepX = 0;
    std::int8_t StepY = 0;
    std::uint8_t IconSwitch = 0;
    std::uint8_t Reserved = 0;
    std::uint16_t RepeatCount = 0;
};

RECTANGULARPARADCB InitRectangularPara(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height);
// Width and Height of the strip (0 when off); Flags from Enabled and Style.
BORDERPARADCB InitBorderPara(std::int64_t width, std::int64_t height, bool enabled, int style, std::int64_t speed);
// Every byte but these three stays 0; `stayTime` is the card's value (stay time × 5).
SHOWPARADCB InitShowPara(std::int64_t displayMode, std::int64_t speed, std::int64_t stayTime);
SHOWPARAEXDCB InitShowParaEx(std::int64_t usedWidth, std::int64_t usedHeight);
// Year, month and day of `date`, hour, minute and second of `time` (Windows day counts).
DATETIMEPARADCB MakeDateTimePara(double date, std::uint8_t weekDay, double time);
// Year, month, day and week day 0.
DATETIMEPARADCB InitTimePara(int hour, int minute, int second);
DATETIMEPARADCB InitDateTimePara(int year, int month, int day, int weekDay, int hour, int minute, int second);
// Offset 0; the name up to its 15th byte, always zero-terminated.
FILEENTRYPARADCB InitFileEntryPara(const TFixedName &name);
ICOPARADCB InitIcoPara(std::int64_t width, std::int64_t height);
ELEMENTPARADCB InitElementPara();
LOCUSPARADCB InitLocusPara(std::uint16_t icon);
void CopyLocusPara(const LOCUSPARADCB &source, LOCUSPARADCB &destination);
