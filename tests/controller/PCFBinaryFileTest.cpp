/*
 * Compares the bytes of a PCFBinaryFile with records laid out field by field: the card file
 * header, the region count, an eight-byte border record, a 16-byte name for each region, then the
 * border's pages. Making the file also writes the chosen names back into the regions, which the
 * tests read from AcfFileName. The last test looks at the description ProgramMatrix makes for a
 * program, whose size is a fixed ten bytes plus the border's pages.
 */
#include "CardFileTestSupport.h"

#include "BuildContext.h"
#include "PCFBinaryFile.h"
#include "ProgramMatrix.h"
#include "uBinaryMatrixInfo.h"
#include "uLedFactory.h"
#include "uTextRegionInfo.h"

using TestSupport::hex;

namespace {

// The header takes the first ten bytes. Positions below are written as Body plus a place in the
// body, but offsets stored in the file count from its start.
constexpr int Body = 10;

// A display of 128 × 32 whose programs have `regions` text regions each.
class PCFBinaryFileTest : public CardFileTest
{
protected:
    // The display owns the program, and the returned reference refers to that stored object. A
    // program's place in the list matters, as file names carry its index.
    TProgramInfo &addProgram(int regions)
    {
        display.MonitorInfo().Width = 128;
        display.MonitorInfo().Height = 32;
        TProgramInfo &program = *display.Programs().add(std::make_unique<TProgramInfo>(nullptr, 128, 32));
        for (int i = 0; i < regions; ++i)
            program.Regions().add(std::make_unique<TTextRegionInfo>(nullptr, nullptr, nullptr, 128, 32));
        return program;
    }

    QByteArray make(TProgramInfo &program)
    {
        PCFBinaryFile file(build(), display, program);
        return contentOf(*file.MakeBuffer());
    }

    BuildContext build() const { return {display.MonitorInfo(), BuildContext::CardWordOrder}; }

    TLedFactory display;
};

} // namespace

TEST_F(PCFBinaryFileTest, ThreeRegionsWithoutBorder)
{
    TProgramInfo &program = addProgram(3);
    program.FlashBorder().SetSpeed(7);

    // 10 header bytes, 2 for the count, 8 for the border and 3 × 16 for the names make 68.
    GoldenRecord golden(68);
    putCardFileHeader(golden, "PCF", 68);
    golden.u16(Body, 3);
    // Without a border the page offset is simply the file's end, 68, and the sizes and flags are
    // 0; the speed is still written.
    golden.i32(Body + 2, 68).u8(Body + 6, 0).u8(Body + 7, 0).u8(Body + 8, 7).u8(Body + 9, 0);
    golden.raw(Body + 10, fixedName(QStringLiteral("p0_r0.acf"))).raw(Body + 26, fixedName(QStringLiteral("p0_r1.acf")));
    golden.raw(Body + 42, fixedName(QStringLiteral("p0_r2.acf")));
    EXPECT_EQ(make(program), golden.bytes());
    EXPECT_EQ(program.Regions().at(2)->AcfFileName, QStringLiteral("p0_r2.acf"));
}

TEST_F(PCFBinaryFileTest, RegionFilesAreNamedAfterTheProgramsIndex)
{
    // A program without regions still takes index 0, so the next one's files start with p1.
    addProgram(0);
    TProgramInfo &second = addProgram(2);
    const QByteArray image = make(second);
    EXPECT_EQ(image.mid(Body + 10, 16), fixedName(QStringLiteral("p1_r0.acf")));
    EXPECT_EQ(image.mid(Body + 26, 16), fixedName(QStringLiteral("p1_r1.acf")));
    EXPECT_EQ(second.Regions().at(1)->AcfFileName, QStringLiteral("p1_r1.acf"));
}

TEST_F(PCFBinaryFileTest, ABorderAddsItsPagesAfterTheNames)
{
    TProgramInfo &program = addProgram(2);
    program.FlashBorder().SetColorIndex(9);
    program.FlashBorder().SetEnabled(true);
    program.FlashBorder().SetStyle(4);
    program.FlashBorder().SetSpeed(3);
    for (std::uint8_t bigEndianWords : {0, 1}) {
        PCFBinaryFile file(build(), display, program);
        file.SetBigEndianWords(bigEndianWords);
        const BinaryMatrixInfo &info = file.MatrixInfo();
        ASSERT_EQ(info.BorderPages.size(), 4);

        // The pages begin after the last name, at 10 + 2 + 8 + 32 = 52, and the offset field must
        // hold the same number.
        const int pagesStart = Body + 2 + 8 + 2 * 16;
        QByteArray pages;
        // Were both bytes of each word equal, the two rounds would expect the same file and could
        // not detect a wrong order.
        bool orderMatters = false;
        for (const TUInt16DynArray &page : info.BorderPages)
            for (std::uint16_t word : page) {
                const char high = char(word >> 8), low = char(word & 0xFF);
                pages.append(bigEndianWords ? high : low).append(bigEndianWords ? low : high);
                orderMatters = orderMatters || high != low;
            }
        EXPECT_TRUE(orderMatters) << "the strip's words tell the two word orders apart";
        GoldenRecord golden(pagesStart + pages.size());
        putCardFileHeader(golden, "PCF", std::uint32_t(pagesStart + pages.size()));
        golden.u16(Body, 2);
        golden.i32(Body + 2, pagesStart);
        golden.u8(Body + 6, std::uint8_t(program.FlashBorder().Bitmap().width()));
        golden.u8(Body + 7, std::uint8_t(program.FlashBorder().GetBorderWidth()));
        golden.u8(Body + 8, 3).u8(Body + 9, 128 + 65);
        golden.raw(Body + 10, fixedName(QStringLiteral("p0_r0.acf"))).raw(Body + 26, fixedName(QStringLiteral("p0_r1.acf")));
        golden.raw(pagesStart, pages);
        EXPECT_EQ(contentOf(*file.MakeBuffer()), golden.bytes()) << "big-endian words " << int(bigEndianWords);
    }
}

TEST_F(PCFBinaryFileTest, AProgramOfAnotherDisplayIsRefused)
{
    TLedFactory other;
    TProgramInfo &program = *other.Programs().add(std::make_unique<TProgramInfo>(nullptr, 64, 32));
    // The refusal comes from the constructor, before a buffer is asked for.
    EXPECT_THROW(PCFBinaryFile(build(), display, program), QvError);
}

TEST_F(PCFBinaryFileTest, CannotBeRead)
{
    TProgramInfo &program = addProgram(1);
    PCFBinaryFile file(build(), display, program);
    expectQvError([&] { file.LoadFromBytes(QByteArray(36, '\0')); }, QStringLiteral("NotImplemented"));
}

TEST_F(PCFBinaryFileTest, ProgramDescriptionHoldsOnlyTheBorder)
{
    TProgramInfo &program = addProgram(1);
    program.FlashBorder().SetSpeed(9);
    ProgramMatrix matrix;
    // SetBuildContext takes a pointer, so the context is a named local that stays alive through
    // both calls of MakeMatrixInfo.
    const BuildContext context = build();
    matrix.SetBuildContext(&context);
    const auto plain = matrix.MakeMatrixInfo(program, 1, display.MonitorInfo().GetScreenRect());
    EXPECT_EQ(plain->DataSize, 10);
    EXPECT_TRUE(plain->BorderPages.isEmpty());
    EXPECT_EQ(plain->Border.Width, 0);
    EXPECT_EQ(plain->Border.Height, 0);
    EXPECT_EQ(plain->Border.Flags, 0);
    EXPECT_EQ(plain->Border.Speed, 9);
    EXPECT_EQ(plain->Rect.Width, 0) << "a program has no rectangle of its own";

    program.FlashBorder().SetColorIndex(9);
    program.FlashBorder().SetEnabled(true);
    const auto bordered = matrix.MakeMatrixInfo(program, 2, display.MonitorInfo().GetScreenRect());
    std::int64_t words = 0;
    for (const TUInt16DynArray &page : bordered->BorderPages)
        words += page.size();
    EXPECT_EQ(bordered->BorderPages.size(), 4);
    // Each word adds two bytes to the ten of a program without a border.
    EXPECT_EQ(bordered->DataSize, 10 + 2 * words);
    EXPECT_EQ(bordered->Rect.Width, 0);
}
