/*
 * Checks the CCF image that CCFBinaryFile builds from a display: a 10-byte header, a two-byte
 * program count, then 52 bytes per program with its schedule and two file names. The helper make
 * runs one build and returns its bytes, which are compared whole or cut out at fixed offsets. A
 * build also writes the file names back into the programs.
 */
#include "CardFileTestSupport.h"

#include "CCFBinaryFile.h"
#include "DayCount.h"
#include "uLedFactory.h"

using TestSupport::hex;

namespace {

constexpr int Body = 10;
// 20 bytes of schedule followed by two names of 16 bytes each.
constexpr int EntrySize = 52;

TProgramInfo &addProgram(TLedFactory &display)
{
    return *display.Programs().add(std::make_unique<TProgramInfo>(nullptr, 1024, 128));
}

QByteArray make(TLedFactory &display)
{
    CCFBinaryFile file(display);
    return BufferManager::BufferToBytes(*file.MakeBuffer());
}

} // namespace

TEST(CCFBinaryFile, OneSequentialProgram)
{
    TLedFactory display;
    addProgram(display);
    GoldenRecord golden(64);
    // 40 00 00 00 is the little-endian total length: 10 + 2 + 52 = 64.
    golden.raw(0, hex("43 43 46 01 40 00 00 00 00 00"));
    golden.u16(Body, 1);
    golden.raw(Body + 2 + 20, fixedName(QStringLiteral("s_p0.pcf")));
    golden.raw(Body + 2 + 36, fixedName(QStringLiteral("s_p0_b.bcf")));
    EXPECT_EQ(make(display), golden.bytes());
}

TEST(CCFBinaryFile, EachProgramIsGivenItsFileNames)
{
    TLedFactory display;
    TProgramInfo &first = addProgram(display);
    TProgramInfo &second = addProgram(display);
    const QByteArray image = make(display);
    ASSERT_EQ(image.size(), 10 + 2 + 104);
    EXPECT_EQ(image.mid(Body, 2), hex("02 00"));
    const char *names[][2] = {{"s_p0.pcf", "s_p0_b.bcf"}, {"s_p1.pcf", "s_p1_b.bcf"}};
    for (int i = 0; i < 2; ++i) {
        const int entry = Body + 2 + i * EntrySize;
        EXPECT_EQ(image.mid(entry + 20, 16), fixedName(QString::fromLatin1(names[i][0])));
        EXPECT_EQ(image.mid(entry + 36, 16), fixedName(QString::fromLatin1(names[i][1])));
    }
    // These fields were filled by the build, so they can be read after make and not before.
    EXPECT_EQ(first.PcfFileName, QStringLiteral("s_p0.pcf"));
    EXPECT_EQ(first.BcfFileName, QStringLiteral("s_p0_b.bcf"));
    EXPECT_EQ(second.PcfFileName, QStringLiteral("s_p1.pcf"));
    EXPECT_EQ(second.BcfFileName, QStringLiteral("s_p1_b.bcf"));
}

TEST(CCFBinaryFile, Schedules)
{
    const double start = DayCount::fromDateTime(QDate(2013, 1, 5), QTime(8, 0, 0));
    const double end = DayCount::fromDateTime(QDate(2013, 1, 6), QTime(8, 0, 0));
    // A fixed length of 600 is stored as 58 02. Timed rows hold start and end instead: DD 07 is
    // 2013, then month, day, weekday mask and time, with a closing 01. The mask loses its top bit,
    // 0xC1 becoming 0x41, and play mode 7 is written like a timed program.
    const struct { std::uint8_t playMode; int playLength; std::uint8_t weekDays; const char *schedule; } cases[] = {
        {TProgramInfo::pmSequential, 600, 0x7F, "00 00 00 00 00000000 00000000 00000000 00 00 00 00"},
        {TProgramInfo::pmFixedLength, 600, 0x7F, "58 02 00 00 00000000 00000000 00000000 00 00 00 00"},
        {TProgramInfo::pmTimed, 600, 0x7F, "DD 07 01 05 7F 08 00 00 DD 07 01 06 7F 08 00 00 01 00 00 00"},
        {TProgramInfo::pmTimed, 600, 0xC1, "DD 07 01 05 41 08 00 00 DD 07 01 06 41 08 00 00 01 00 00 00"},
        {7, 600, 0x02, "DD 07 01 05 02 08 00 00 DD 07 01 06 02 08 00 00 01 00 00 00"},
    };
    for (const auto &c : cases) {
        TLedFactory display;
        TProgramInfo &program = addProgram(display);
        program.SetPlayMode(c.playMode);
        program.SetPlayLength(c.playLength);
        program.SetStartTime(start);
        program.SetEndTime(end);
        program.SetWeekDays(c.weekDays);
        EXPECT_EQ(make(display).mid(Body + 2, 20), hex(c.schedule)) << "play mode " << int(c.playMode);
    }
}

TEST(CCFBinaryFile, ADisplayWithoutProgramsListsNone)
{
    TLedFactory display;
    EXPECT_EQ(make(display), hex("43 43 46 01 0C 00 00 00 00 00 00 00"));
}

TEST(CCFBinaryFile, CannotBeRead)
{
    TLedFactory display;
    addProgram(display);
    CCFBinaryFile file(display);
    expectQvError([&] { file.LoadFromBytes(QByteArray(64, '\0')); }, QStringLiteral("System.NotImplemented"));
}
