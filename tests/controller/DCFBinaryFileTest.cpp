/*
 * Puts settings and their states into a sign, builds the card file from it and compares the
 * outcome with flags or bytes worked out by hand. The flag test looks at the sum alone, the next
 * at a complete file of 10 header and 32 body bytes, and the last at the refusal to load one.
 */
#include "CardFileTestSupport.h"

#include "DCFBinaryFile.h"
#include "DayCount.h"
#include "uMonitorInfo.h"

using TestSupport::hex;

namespace {

constexpr int FileSize = 42;
constexpr int Body = 10;
constexpr std::uint8_t Pending = 2;
constexpr std::uint8_t Sent = 1;

} // namespace

TEST(DCFBinaryFile, FlagsOfThePendingSettings)
{
    // A pending clock gives 72. Pending brightness gives 128, or 384 with automatic brightness,
    // and a pending on-off state gives 48 but only with timed on enabled. Row four is thus 384 +
    // 48 = 432. Sent settings add nothing.
    const struct { std::uint8_t brightness, autoBrightness, clock, onOff, timedOn; int flags; } cases[] = {
        {0, 0, 0, 0, 0, 0},
        {0, 0, Pending, 0, 0, 72},
        {Pending, 0, Pending, 0, 0, 200},
        {Pending, 1, 0, Pending, 1, 432},
        {Pending, 1, 0, Pending, 0, 384},
        {Sent, 1, Sent, Sent, 1, 0},
        {0, 0, 0, Pending, 1, 48},
    };
    for (const auto &c : cases) {
        TMonitorInfo sign;
        sign.BrightnessState = c.brightness;
        sign.ClockState = c.clock;
        sign.OnOffState = c.onOff;
        sign.DisplayInfo().SetAutoBrightness(c.autoBrightness);
        sign.DisplayInfo().SetTimedOnEnabled(c.timedOn);
        EXPECT_EQ(DCFBinaryFile(sign).Flags(), c.flags) << "expected " << c.flags;
    }
}

TEST(DCFBinaryFile, WholeFile)
{
    TMonitorInfo sign;
    sign.BrightnessState = Pending;
    sign.ClockState = Pending;
    TDisplayInfo &display = sign.DisplayInfo();
    display.SetBrightness(10);
    display.SetOnMask(0x0001); // the file carries every day whatever the masks say
    display.SetOnTime(DayCount::fromDateTime(QDate(1899, 12, 30), QTime(7, 30, 0)));
    display.SetOffTime(DayCount::fromDateTime(QDate(2020, 5, 5), QTime(22, 15, 30)));
    display.SetCardDateTime(DayCount::fromDateTime(QDate(2013, 1, 6), QTime(12, 0, 0)));

    GoldenRecord golden(FileSize);
    putCardFileHeader(golden, "DCF", FileSize);
    golden.u16(Body + 0, 200).u16(Body + 2, 10).u16(Body + 4, 16368).u16(Body + 6, 16368);
    golden.raw(Body + 8, hex("00 00 00 00 00 07 1E 00"));
    // The date set with the off time is dropped, so 22:15:30 leaves 16 0F 1E after five zero
    // bytes; the card's time keeps its year, 2013 as DD 07.
    golden.raw(Body + 16, hex("00 00 00 00 00 16 0F 1E"));
    golden.raw(Body + 24, hex("DD 07 01 06 00 0C 00 00"));

    DCFBinaryFile file(sign);
    EXPECT_EQ(BufferManager::BufferToBytes(*file.MakeBuffer()), golden.bytes());
}

TEST(DCFBinaryFile, CannotBeRead)
{
    TMonitorInfo sign;
    DCFBinaryFile file(sign);
    expectQvError([&] { file.LoadFromBytes(QByteArray(FileSize, '\0')); }, QStringLiteral("System.NotImplemented"));
}
