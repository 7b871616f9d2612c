/*
 * Pins the byte layout of the small records in a card file and the conversions that feed them. A
 * record test fills a structure through its Init function, has DataStructBinaryWriter write it
 * into a fresh little-endian buffer and compares the result with bytes laid out by hand. The
 * DataConverts tests check returned values directly, without a buffer. No test shares state with
 * another, so their order does not matter.
 */
#include "BufferFactory.h"
#include "BufferManager.h"
#include "DataStructBinaryWriter.h"
#include "DayCount.h"
#include "TestSupport.h"
#include "uDataConverts.h"
#include "uDataStruct.h"
#include "uMonitorInfo.h"
#include "uProgramInfo.h"
#include "uTimerRegionInfo.h"

#include <gtest/gtest.h>

#include <functional>

using TestSupport::hex;

namespace {

// The bytes `write` puts into a fresh little-endian buffer.
QByteArray written(const std::function<void(IBuffer &)> &write)
{
    // The records written here take at most 20 bytes, well within the 64. Only the part that was
    // filled comes back, so a missing or extra byte fails the comparison.
    const auto buffer = BufferFactory::allocateLittleEndian(64);
    write(*buffer);
    return BufferManager::BufferToBytes(*buffer);
}

QByteArray fixedNameBytes(const QString &name)
{
    const TFixedName fixed = DataStructBinaryWriter::ToFixedName(name);
    // The length is passed along, so the zeros that fill the name are compared too instead of
    // ending it.
    return QByteArray(reinterpret_cast<const char *>(fixed.data()), qsizetype(fixed.size()));
}

} // namespace

TEST(CardRecords, RectangleIsWrittenXYWidthHeight)
{
    // Four 16-bit words, low byte first: x 8 is 08 00 and width 64 is 40 00.
    const RECTANGULARPARADCB rect = InitRectangularPara(8, 16, 64, 32);
    EXPECT_EQ(written([&](IBuffer &b) { DataStructBinaryWriter::WriteRectangularPara(b, rect); }),
              hex("08 00 10 00 40 00 20 00"));
}

TEST(CardRecords, ShowParaCarriesModeSpeedAndStayTime)
{
    const SHOWPARADCB show = InitShowPara(3, 5, 2 * 5);
    // Mode 3, speed 5 and stay time 10 (0A) stand between two runs of four zero bytes, with one
    // more zero byte after the mode.
    EXPECT_EQ(written([&](IBuffer &b) { DataStructBinaryWriter::WriteShowPara(b, show); }),
              hex("00 00 00 00 03 00 05 0A 00 00 00 00"));
}

TEST(CardRecords, ShowParaExHasTwoReservedWords)
{
    // 300 is 0x012C and so is written 2C 01; a value above 255 shows both the width and the byte
    // order of the field.
    const SHOWPARAEXDCB showEx = InitShowParaEx(300, 16);
    EXPECT_EQ(written([&](IBuffer &b) { DataStructBinaryWriter::WriteShowParaEx(b, showEx); }),
              hex("2C 01 10 00 00 00 00 00"));
}

TEST(CardRecords, BorderFlagsFollowEnabledAndStyle)
{
    // An enabled border always has 128. Styles 0, 1 and 2 add 32, 64 and nothing, and styles 3 to
    // 5 repeat these with 1 added: style 4 is 128 + 64 + 1 = 193. A style outside 0 to 5 leaves
    // 128 alone, and a disabled border gives 0 whatever its style.
    const struct { bool enabled; int style; int flags; } cases[] = {
        {true, 0, 160}, {true, 1, 192}, {true, 2, 128}, {true, 3, 161}, {true, 4, 193},
        {true, 5, 129}, {true, 6, 128}, {true, -1, 128}, {false, 4, 0}, {false, 0, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(InitBorderPara(16, 2, c.enabled, c.style, 5).Flags, c.flags) << c.enabled << " style " << c.style;
}

TEST(CardRecords, BorderOffsetIsWrittenAsPlaceholder)
{
    BORDERPARADCB border = InitBorderPara(16, 2, true, 1, 7);
    // Set to a value other than zero, so that the four zero bytes expected below must come from
    // the writer and not from the field.
    border.Offset = 1234;
    EXPECT_EQ(written([&](IBuffer &b) { DataStructBinaryWriter::WriteBorderPara(b, border); }),
              hex("00 00 00 00 10 02 07 C0"));
}

TEST(CardRecords, UntimedScheduleHoldsSecondsAndZeros)
{
    SCHEDULEPARADCB schedule;
    schedule.Seconds = 600;
    // 600 is 0x0258. The seconds, 12 zeros and a last word of 0 make 20 bytes, the same length as
    // a timed schedule.
    EXPECT_EQ(written([&](IBuffer &b) { DataStructBinaryWriter::WriteSchedulePara(b, schedule); }),
              hex("58 02 00 00") + QByteArray(12, '\0') + hex("00 00 00 00"));
}

TEST(CardRecords, TimedScheduleHoldsStartAndEnd)
{
    SCHEDULEPARADCB schedule;
    schedule.Timed = 1;
    schedule.Seconds = 600; // not written for a timed schedule
    schedule.Start = InitDateTimePara(2013, 1, 5, 0x7F, 8, 0, 0);
    schedule.End = InitDateTimePara(2013, 1, 6, 0x7F, 8, 0, 0);
    // Two 8-byte date-times fill the 16 bytes that hold seconds and zeros in an untimed schedule,
    // and the last word becomes 1. In each, 2013 is 0x07DD, written DD 07, followed by month, day,
    // week-day bits, hour, minute and second.
    EXPECT_EQ(written([&](IBuffer &b) { DataStructBinaryWriter::WriteSchedulePara(b, schedule); }),
              hex("DD 07 01 05 7F 08 00 00  DD 07 01 06 7F 08 00 00  01 00 00 00"));
}

TEST(CardRecords, MakeDateTimeParaTakesDateFromOneValueAndTimeFromTheOther)
{
    // One second before midnight: a day found by rounding would be the 6th instead of the 5th. The
    // year 1999 in the other value must not show up either.
    const double date = DayCount::fromDateTime(QDate(2013, 1, 5), QTime(23, 59, 59));
    const double time = DayCount::fromDateTime(QDate(1999, 9, 9), QTime(8, 30, 15));
    EXPECT_EQ(written([&](IBuffer &b) { DataStructBinaryWriter::WriteDateTimePara(b, MakeDateTimePara(date, 0x41, time)); }),
              hex("DD 07 01 05 41 08 1E 0F"));
}

TEST(CardRecords, TimeParaHasNoDate)
{
    // The year, month, day and week-day bytes stay zero, so a time alone still takes the full 8
    // bytes.
    EXPECT_EQ(written([](IBuffer &b) { DataStructBinaryWriter::WriteDateTimePara(b, InitTimePara(7, 30, 0)); }),
              hex("00 00 00 00 00 07 1E 00"));
}

TEST(CardRecords, AnimationRecordsInFieldOrder)
{
    ICOPARADCB icon = InitIcoPara(16, 12);
    ELEMENTPARADCB element = InitElementPara();
    element.Offset = 0x20;
    element.LocusCount = 3;
    element.X = 5;
    element.Y = 6;
    element.Icon = 1;
    LOCUSPARADCB locus = InitLocusPara(2);
    locus.StepX = -1;
    locus.StepY = 2;
    locus.IconSwitch = 1;
    locus.RepeatCount = 300;
    LOCUSPARADCB copy;
    // The copy is what gets written below, so a field that CopyLocusPara left out would show in
    // the bytes.
    CopyLocusPara(locus, copy);
    EXPECT_EQ(written([&](IBuffer &b) { DataStructBinaryWriter::WriteIcoPara(b, icon); }), hex("00 00 00 00 10 00 0C 00"));
    // Unlike the offsets of a border or a file entry, the element's Offset is written as it
    // stands: 0x20 gives 20 00 00 00.
    EXPECT_EQ(written([&](IBuffer &b) { DataStructBinaryWriter::WriteElementPara(b, element); }),
              hex("20 00 00 00 03 00 05 00 06 00 01 00"));
    // The steps are signed bytes, so −1 becomes FF, while the repeat count is a word: 300 gives 2C
    // 01.
    EXPECT_EQ(written([&](IBuffer &b) { DataStructBinaryWriter::WriteLocusPara(b, copy); }), hex("02 00 FF 02 01 00 2C 01"));
}

TEST(CardRecords, FixedNames)
{
    EXPECT_EQ(fixedNameBytes(QStringLiteral("s_p0.pcf")), QByteArray("s_p0.pcf") + QByteArray(8, '\0'));
    // A name has 16 bytes and the last one stays zero, so 20 characters are cut to 15.
    EXPECT_EQ(fixedNameBytes(QStringLiteral("abcdefghijklmnopqrst")), QByteArray("abcdefghijklmno") + QByteArray(1, '\0'));
    EXPECT_EQ(fixedNameBytes(QStringLiteral("a\u4E2Db")), hex("61 2D 62") + QByteArray(13, '\0')) << "low byte of 中";
    // A zero character ends the name; the "cd" after it is dropped, not stored behind the zero.
    EXPECT_EQ(fixedNameBytes(QStringLiteral("ab") + QChar(0) + QStringLiteral("cd")), hex("61 62") + QByteArray(14, '\0'));
}

TEST(CardRecords, FileEntryKeepsFifteenCharactersAndWritesOffsetZero)
{
    TFixedName name;
    // All 16 characters are filled, leaving no closing zero; the record must still end in one.
    name.fill('x');
    FILEENTRYPARADCB entry = InitFileEntryPara(name);
    entry.Offset = 99;
    EXPECT_EQ(written([&](IBuffer &b) { DataStructBinaryWriter::WriteFileEntry(b, entry); }),
              hex("00 00 00 00") + QByteArray(15, 'x') + QByteArray(1, '\0'));
}

TEST(CardRecords, ValuesThatWouldWrapAreRefused)
{
    // Each call has one value just outside or well outside its field, on either side. Cut to its
    // field, 256 would become 0 in a byte and 70000 would become 4464 in a word.
    const std::function<void()> wrapping[] = {
        [] { InitShowPara(3, 5, 256); },
        [] { InitShowPara(3, -1, 10); },
        [] { InitShowPara(300, 5, 10); },
        [] { InitRectangularPara(0, 0, 65536, 16); },
        [] { InitRectangularPara(-1, 0, 16, 16); },
        [] { InitBorderPara(256, 2, true, 1, 5); },
        [] { InitShowParaEx(0, 70000); },
        [] { InitIcoPara(16, -2); },
        [] { InitDateTimePara(70000, 1, 1, 0, 0, 0, 0); },
    };
    for (std::size_t i = 0; i < std::size(wrapping); ++i)
        EXPECT_THROW(wrapping[i](), QvError) << "case " << i;
    // The largest values that fit, 255 for a byte and 65535 for a word, must still pass, which
    // pins the limit from the other side.
    EXPECT_EQ(InitShowPara(255, 20, 255).StayTime, 255);
    EXPECT_EQ(InitRectangularPara(0, 0, 65535, 1).Width, 65535);
}

TEST(CardRecords, WrapMessageNamesFieldValueAndRange)
{
    try {
        InitShowPara(3, 5, 1000);
        // Reached only when nothing was thrown; without it a missing check would let the test
        // pass.
        FAIL() << "no error";
    } catch (const QvError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("控制卡数据项 StayTime 的值 1000 超出允许范围 0 到 255。"));
    }
}

TEST(DataConverts, GreyCodes)
{
    // The code is the power of two, 32 = 2^5 and 256 = 2^8, but only these two pairs exist: 64
    // levels give 0 below, not 6.
    const struct { int levels, code; } pairs[] = {{32, 5}, {256, 8}};
    for (const auto &p : pairs) {
        EXPECT_EQ(GreyLevelsToCode(p.levels), p.code);
        EXPECT_EQ(CodeToGreyLevels(p.code), p.levels);
    }
    for (int other : {0, 1, 2, 6, 64, 255})
        EXPECT_EQ(CodeToGreyLevels(other), 0) << other;
    for (int other : {0, 5, 8, 64, 128})
        EXPECT_EQ(GreyLevelsToCode(other), 0) << other;
}

TEST(DataConverts, SplitDateTimeCountsWeekDaysFromSunday)
{
    const TSplitDateTime sunday = SplitDateTime(DayCount::fromDateTime(QDate(2013, 1, 6), QTime(12, 0, 5)));
    EXPECT_EQ(sunday.Year, 2013);
    EXPECT_EQ(sunday.Month, 1);
    EXPECT_EQ(sunday.Day, 6);
    EXPECT_EQ(sunday.WeekDay, 0);
    EXPECT_EQ(sunday.Hour, 12);
    EXPECT_EQ(sunday.Minute, 0);
    EXPECT_EQ(sunday.Second, 5);
    // 12 January 2013 is a Saturday, the other end of the range 0 to 6.
    EXPECT_EQ(SplitDateTime(DayCount::fromDateTime(QDate(2013, 1, 12), QTime(0, 0))).WeekDay, 6);
}

TEST(DataConverts, SignGreyLevelsAndColourCount)
{
    TMonitorInfo sign;
    const struct { int levels; int greyLevel; } cases[] = {{32, 1}, {256, 2}, {0, 0}};
    for (const auto &c : cases) {
        ScreenInfo::SetGreyLevels(sign, c.levels);
        EXPECT_EQ(sign.GreyLevel(), c.greyLevel);
        EXPECT_EQ(ScreenInfo::GetGreyLevels(sign), c.levels);
    }
    // The loop ended with level 0, so 256 is set first; otherwise a refused 64 could not be told
    // from one that reset the level.
    ScreenInfo::SetGreyLevels(sign, 256);
    ScreenInfo::SetGreyLevels(sign, 64);
    EXPECT_EQ(sign.GreyLevel(), 2) << "an unknown level count leaves the grey level";

    ScreenInfo::SetColorCount(sign, 3);
    EXPECT_EQ(sign.ColorMode(), 2);
    EXPECT_EQ(ScreenInfo::GetColorCount(sign), 3);
}

TEST(DataConverts, ProgramSchedule)
{
    // Every program gets a length of 600, but only the fixed-length mode reports it. The unknown
    // mode 9 counts as timed.
    const struct { std::uint8_t playMode; bool timed; int seconds; } cases[] = {
        {TProgramInfo::pmSequential, false, 0}, {TProgramInfo::pmFixedLength, false, 600},
        {TProgramInfo::pmTimed, true, 0}, {9, true, 0},
    };
    for (const auto &c : cases) {
        TProgramInfo program(nullptr, 64, 32);
        program.SetPlayMode(c.playMode);
        program.SetPlayLength(600);
        EXPECT_EQ(IsTimedProgram(program), c.timed) << int(c.playMode);
        EXPECT_EQ(GetFixedPlaySeconds(program), c.seconds) << int(c.playMode);
    }
    TProgramInfo program(nullptr, 64, 32);
    program.SetWeekDays(0xFF);
    // Seven days need seven bits; the eighth is masked off.
    EXPECT_EQ(GetWeekDayBits(program), 0x7F);
    // Comparing addresses shows that the program's own border is returned, not a copy.
    EXPECT_EQ(&GetProgramBorder(program), &program.FlashBorder());
}

TEST(DataConverts, TimingTarget)
{
    TTimingRegionInfo region(nullptr, nullptr, nullptr, 64, 32);
    // 6 January 2013 is a Sunday, so week day 0 follows the same count as SplitDateTime.
    region.SetDestDateTime(DayCount::fromDateTime(QDate(2013, 1, 6), QTime(12, 30, 45)));
    const TSplitDateTime target = SplitTimingTarget(region);
    EXPECT_EQ(target.Year, 2013);
    EXPECT_EQ(target.Day, 6);
    EXPECT_EQ(target.WeekDay, 0);
    EXPECT_EQ(target.Minute, 30);
    EXPECT_EQ(target.Second, 45);
}
