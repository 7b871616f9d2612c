/*
 * Checks the scripts that animate flash texts and program backgrounds on the card, from the effect
 * down to the file bytes. Matrix makers turn a region or program into frame counts, elements, loci
 * and icons, and the file classes write these as tables linked by offsets. Some tests build the
 * expected bytes by hand; others read the file back and play it in a simulator against the
 * preview. The last ones feed hand-made scripts to SetScript and check the conversion to the
 * card's fields and their limits. Fixed seeds keep the random effects repeatable.
 */
#include "CardScriptSimulator.h"
#include "GlyphMatrixTestSupport.h"

#include "ACFBinaryFile.h"
#include "BCFBinaryFile.h"
#include "BufferManager.h"
#include "DynamicBackgroundMatrix.h"
#include "DynamicTextMatrix.h"
#include "uDynamicBackgroundEffectBase.h"
#include "uDynamicBinaryMatrixInfo.h"
#include "uEffectsManager.h"
#include "uFlashTextRegionInfo.h"
#include "uProgramInfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace GlyphMatrixTest;
using TestSupport::errorOf;
using Type = DynamicBackgroundEffectType;

namespace {

constexpr int Header = BinaryFileBase::HeaderSize;

template <typename File>
QByteArray fileOf(const BinaryMatrixInfo &info)
{
    // The file object gets only a pointer to `info`, so `info` has to live until the buffer has
    // been made.
    File file(&info);
    return BufferManager::BufferToBytes(*file.MakeBuffer());
}

// The offset counts from the start of the file, header included, and each word takes two bytes:
// eight words put at 116 end at 132.
void putWords(GoldenRecord &golden, qsizetype offset, const TUInt16DynArray &words)
{
    for (qsizetype i = 0; i < words.size(); ++i)
        golden.u16(offset + 2 * i, words[i]);
}

// A red bar pattern of a one-colour icon: each row the same 16-bit word.
TUInt16DynArray rows(std::uint16_t stream, int height)
{
    // The first byte of the stream is the low byte of its word.
    const auto word = std::uint16_t((stream >> 8) | (stream & 0xFF) << 8);
    // For the stream 0xF000 the word is 0x00F0, which is stored low byte first as F0 00: the four
    // leftmost pixels of the row are lit.
    return TUInt16DynArray(height, word);
}

// A step is one signed byte, so the casts keep only -128 to 127. The locus built here always
// switches the icon; loci that merely move have to be written in another way.
LOCUSPARADCB locus(std::uint16_t icon, int stepX, int stepY, int repeat)
{
    LOCUSPARADCB step = InitLocusPara(icon);
    step.StepX = std::int8_t(stepX);
    step.StepY = std::int8_t(stepY);
    step.IconSwitch = 1;
    step.RepeatCount = std::uint16_t(repeat);
    return step;
}

// Negative positions are passed as their 16-bit pattern: 0xFFF0 stands for -16.
ELEMENTPARADCB element(int loci, int x, int y, std::uint16_t icon)
{
    ELEMENTPARADCB record = InitElementPara();
    record.LocusCount = std::uint16_t(loci);
    record.X = std::uint16_t(x);
    record.Y = std::uint16_t(y);
    record.Icon = icon;
    return record;
}

// Two elements of three loci each and two icons of 8 × 8 (8 words each).
std::unique_ptr<DynamicBinaryMatrixInfo> twoElementScript()
{
    // DataSize and Border stay unset because the callers use the script for two kinds of file,
    // whose fixed parts and sizes differ.
    auto info = std::make_unique<DynamicBinaryMatrixInfo>();
    info->FrameCount = 4;
    info->Speed = 9;
    info->Elements = {element(3, 1, 2, 0), element(3, 0xFFF0, 3, 1)};
    info->Icons = {InitIcoPara(8, 8), InitIcoPara(8, 8)};
    // The loci include the limits on purpose: steps of -128 and 127 and the icon number 0xFFFF. A
    // mistake in sign or width shows up in the bytes.
    info->Loci = {{locus(1, 1, 0, 0), locus(0, -1, 0, 0), locus(1, 0, 2, 0)},
                  {locus(0, 5, 5, 0), locus(0xFFFF, 0, 0, 0), locus(1, -128, 127, 0)}};
    info->IconPages = {TUInt16DynArray(8, 0x00FF), TUInt16DynArray(8, 0x0F0F)};
    return info;
}

// Writes one record of 8 bytes: icon at 0, the two steps at 2 and 3, the switch at 4 and the
// repeat count at 6. Byte 5 is not written and keeps the value the golden record started with.
void putLocus(GoldenRecord &golden, qsizetype at, const LOCUSPARADCB &step)
{
    golden.u16(at, step.Icon).u8(at + 2, std::uint8_t(step.StepX)).u8(at + 3, std::uint8_t(step.StepY));
    golden.u8(at + 4, step.IconSwitch).u16(at + 6, step.RepeatCount);
}

class DynamicMatricesTest : public CardFileTest
{
protected:
    void SetUp() override
    {
        CardFileTest::SetUp();
        sign.Width = 64;
        sign.Height = 32;
    }

    // The background file of `type` on the sign.
    QByteArray backgroundFile(Type type, std::uint32_t seed = 11)
    {
        TProgramInfo program(nullptr, sign.Width, sign.Height);
        program.SetDynamicBackgroundStyle(int(type));
        // This is the 7 expected at offset 18 of the background files below.
        program.SetDynamicBackgroundSpeed(7);
        DynamicBackgroundMatrix matrix;
        matrix.SetRandomSeed(seed);
        const auto info = describe<DynamicBinaryMatrixInfo>(matrix, program, sign);
        return fileOf<BCFBinaryFile>(*info);
    }

    // The flash-text file of `region`.
    QByteArray flashTextFile(TFlashTextRegionInfo &region)
    {
        DynamicTextMatrix matrix;
        const auto info = describe<DynamicBinaryMatrixInfo>(matrix, region, sign);
        return fileOf<DynamicTextACFBinaryFile>(*info);
    }

    TMonitorInfo sign;
};

// The lit pixels of a preview frame.
CardScript::LitMask litOf(const TLedBitmap &frame)
{
    // The mask is stored row by row, so pixel (x, y) is at y * width + x. Colour is dropped:
    // whatever differs from the off colour counts as lit.
    CardScript::LitMask mask{frame.size(), std::vector<bool>(std::size_t(frame.width() * frame.height()))};
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            mask.Lit[std::size_t(y * frame.width() + x)] = frame.pixelArgb(x, y) != OffArgb;
    return mask;
}

} // namespace

// 32 + 24 + 16 + 48 + 18 = 138 body bytes: the element table at 28, the icon
// table at 52, the loci at 68 and 92, the icons' words at 116 and 132.
TEST(BCFBinaryFile, TwoElementsOfThreeLociAndTwoIcons)
{
    const auto info = twoElementScript();
    // Computed last, since the size follows from the elements, loci and icon pages already in
    // place.
    info->DataSize = info->computeBackgroundDataSize();
    ASSERT_EQ(info->DataSize, 138);

    GoldenRecord golden(148);
    putCardFileHeader(golden, "BCF", 148);
    // The offsets stored in the file count from its first byte: the element table is at 10 header
    // bytes plus 18 fixed bytes = 28, and two elements of 12 bytes put the icon table at 52.
    golden.u16(10, 0).u16(12, 4).u16(14, 2).u16(16, 2).u8(18, 9).u8(19, 0).i32(20, 28).i32(24, 52);
    golden.i32(28, 68).u16(32, 3).u16(34, 1).u16(36, 2).u16(38, 0);
    golden.i32(40, 92).u16(44, 3).u16(46, 0xFFF0).u16(48, 3).u16(50, 1);
    golden.i32(52, 116).u16(56, 8).u16(58, 8);
    golden.i32(60, 132).u16(64, 8).u16(66, 8);
    // Three loci of 8 bytes make 24 for each element, which puts the second element's loci at 68 +
    // 24 = 92.
    for (int e = 0; e < 2; ++e)
        for (int l = 0; l < 3; ++l)
            putLocus(golden, 68 + 24 * e + 8 * l, info->Loci.at(e).at(l));
    putWords(golden, 116, info->IconPages.at(0));
    putWords(golden, 132, info->IconPages.at(1));
    EXPECT_EQ(fileOf<BCFBinaryFile>(*info), golden.bytes());
}

// The same script in a flash-text region without border: 34 + 24 + 16 + 48 + 32.
TEST(BCFBinaryFile, TheSameScriptInAFlashTextRegionIs154BodyBytes)
{
    auto info = twoElementScript();
    // The flash-text file has a longer fixed part than the background file, so the size is
    // computed anew by the other method once the border is set.
    info->Border = InitBorderPara(0, 0, false, 1, 5);
    info->DataSize = info->computeDataSize();
    ASSERT_EQ(info->DataSize, 154);
    const QByteArray file = fileOf<DynamicTextACFBinaryFile>(*info);
    ASSERT_EQ(file.size(), Header + 154);
    const CardScript::Script script = CardScript::readFlashText(file);
    ASSERT_EQ(script.Elements.size(), 2);
    // The reader takes the position as signed: 0xFFF0 comes back as -16. The extreme steps must
    // likewise return with their signs.
    EXPECT_EQ(script.Elements.at(1).X, -16);
    EXPECT_EQ(script.Elements.at(1).Loci.at(2).StepX, -128);
    EXPECT_EQ(script.Elements.at(1).Loci.at(2).StepY, 127);
    EXPECT_EQ(script.Icons.at(1).Bits, QByteArray::fromHex("0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f"));
}

// With no elements the element table has no length, so both offsets are the same: 10 + 18 = 28.
// One icon record of 8 bytes follows, then the words at 36.
TEST(BCFBinaryFile, WithoutElementsBothTablesFollowTheFixedPart)
{
    auto info = std::make_unique<DynamicBinaryMatrixInfo>();
    info->FrameCount = 1;
    info->Icons = {InitIcoPara(4, 2)};
    info->IconPages = {{0x000F, 0x000F}};
    info->DataSize = info->computeBackgroundDataSize();
    ASSERT_EQ(info->DataSize, 18 + 8 + 4);
    const QByteArray file = fileOf<BCFBinaryFile>(*info);
    const CardScript::Reader in(file);
    EXPECT_EQ(in.i32(20), 28);
    EXPECT_EQ(in.i32(24), 28);
    EXPECT_EQ(in.i32(28), 36) << "the icon's words";

    // In a flash-text region file both tables follow its 34-byte fixed part.
    info->Border = InitBorderPara(0, 0, false, 1, 5);
    info->DataSize = info->computeDataSize();
    const QByteArray flashFile = fileOf<DynamicTextACFBinaryFile>(*info);
    const CardScript::Reader flash(flashFile);
    // The same layout after the longer fixed part: 10 + 34 = 44 for both tables and 44 + 8 = 52
    // for the words.
    EXPECT_EQ(flash.i32(36), 44);
    EXPECT_EQ(flash.i32(40), 44);
    EXPECT_EQ(flash.i32(44), 52) << "the icon's words";

    // A missing description is refused in the constructor, before anything is written.
    EXPECT_EQ(errorOf([] { BCFBinaryFile(nullptr); }), QStringLiteral("动态背景二进制模型参数没有设置"));
}

// The line backgrounds on a 64 × 32 one-colour sign, byte for byte.
TEST_F(DynamicMatricesTest, LineBackgroundsByteForByte)
{
    struct Start
    {
        int x;
        int step;
    };
    // An element's frames are its starting one plus one for each move. The bar of CrewelScan goes
    // 51 steps right and 52 left, so 1 + 51 + 52 = 104; SingleScan has 1 + 59 = 60. Where a row
    // has a single locus, its step is a filler and the step in `starts` is used.
    const struct
    {
        Type type;
        int frames;
        int iconWidth;
        std::uint16_t stream;
        QList<Start> starts;
        QList<QList<int>> loci; // per locus: step, repeat
    } cases[] = {
        {Type::SingleScan, 60, 4, 0xF000, {{0, 1}, {60, -1}}, {{0, 59}}},
        {Type::CrewelScan, 104, 12, 0xF0F0, {{0, 1}}, {{1, 51}, {-1, 52}}},
        {Type::SideswaySlipLine, 128, 3, 0xE000,
         {{-64, 1}, {-55, 1}, {-46, 1}, {-37, 1}, {-28, 1}, {-19, 1}, {-10, 1}, {-1, 1}}, {{0, 127}}},
        {Type::FaceToFaceSlipLine, 93, 3, 0xE000,
         {{-27, 1}, {-19, 1}, {-11, 1}, {-3, 1}, {64, -1}, {72, -1}, {80, -1}, {88, -1}}, {{0, 92}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(DynamicBackgroundEffectTypeName(int(c.type)).toStdString());
        const auto elements = int(c.starts.size());
        const auto lociEach = int(c.loci.size());
        // The parts follow each other without gaps. For SingleScan with two elements of one locus:
        // elements at 28, icon at 52, loci at 60, words at 76 and the end at 76 + 64 = 140. The
        // icons are at most 16 pixels wide, so each of the 32 rows takes one word.
        const int elementTable = Header + 18;
        const int iconTable = elementTable + 12 * elements;
        const int lociAt = iconTable + 8;
        const int wordsAt = lociAt + 8 * lociEach * elements;
        const int size = wordsAt + 2 * 32;

        GoldenRecord golden(size);
        putCardFileHeader(golden, "BCF", std::uint32_t(size));
        golden.u16(12, std::uint16_t(c.frames)).u16(14, std::uint16_t(elements)).u16(16, 1).u8(18, 7);
        golden.i32(20, elementTable).i32(24, iconTable);
        for (int e = 0; e < elements; ++e) {
            const int at = elementTable + 12 * e;
            const int loci = lociAt + 8 * lociEach * e;
            // A start left of the sign wraps to 16 bits, -64 becoming 0xFFC0. The elements start
            // at the top, so the y field at + 8 stays zero.
            golden.i32(at, loci).u16(at + 4, std::uint16_t(lociEach)).u16(at + 6, std::uint16_t(c.starts[e].x));
            golden.u16(at + 10, 0);
            for (int l = 0; l < lociEach; ++l) {
                // The single locus of a line moves it the way of its start.
                const int step = lociEach == 1 ? c.starts[e].step : c.loci[l][0];
                // Icon, vertical step and switch are left at zero: the bars move sideways and keep
                // their first icon.
                golden.u8(loci + 8 * l + 2, std::uint8_t(step)).u16(loci + 8 * l + 6, std::uint16_t(c.loci[l][1]));
            }
        }
        golden.i32(iconTable, wordsAt).u16(iconTable + 4, std::uint16_t(c.iconWidth)).u16(iconTable + 6, 32);
        putWords(golden, wordsAt, rows(c.stream, 32));
        EXPECT_EQ(backgroundFile(c.type), golden.bytes());
    }
}

// Block on the 64 × 32 sign: two tiles of 32, the blank icon for step 0,
// then squares with corners at 16 ± s for s = 1 … 12 (12 reaches 24, three
// quarters of the tile), shown one a frame without moving.
TEST_F(DynamicMatricesTest, BlockBackgroundByteForByte)
{
    // Step 0 is the element's first icon and needs no locus. That is why 13 frames and 13 icons go
    // with only 12 loci for each element.
    constexpr int Steps = 13;
    constexpr int Icons = Steps;
    const int elementTable = Header + 18;
    const int iconTable = elementTable + 2 * 12;
    // In numbers: icon table at 52, loci at 156, blank words at 348, squares at 364. Twelve
    // squares of 128 bytes bring the file to 1900 bytes.
    const int lociAt = iconTable + 8 * Icons;
    const int blankWordsAt = lociAt + 2 * 8 * (Steps - 1);
    const int squareWordsAt = blankWordsAt + 2 * 8;
    const int squareBytes = 2 * 2 * 32; // two words a row
    const int size = squareWordsAt + (Icons - 1) * squareBytes;

    GoldenRecord golden(size);
    putCardFileHeader(golden, "BCF", std::uint32_t(size));
    golden.u16(12, Steps).u16(14, 2).u16(16, Icons).u8(18, 7).i32(20, elementTable).i32(24, iconTable);
    for (int e = 0; e < 2; ++e) {
        const int at = elementTable + 12 * e;
        const int loci = lociAt + 8 * (Steps - 1) * e;
        golden.i32(at, loci).u16(at + 4, Steps - 1).u16(at + 6, std::uint16_t(32 * e)).u16(at + 10, 0);
        // Locus s switches to icon s with no step and no repeat, so each square lasts one frame.
        // Both tiles use the same icons and differ only in their x, 0 and 32.
        for (int s = 1; s < Steps; ++s)
            putLocus(golden, loci + 8 * (s - 1), locus(std::uint16_t(s), 0, 0, 0));
    }
    // The blank icon is only 8 × 8, not the size of a tile; its eight words stay zero.
    golden.i32(iconTable, blankWordsAt).u16(iconTable + 4, 8).u16(iconTable + 6, 8);
    for (int s = 1; s < Steps; ++s) {
        const int words = squareWordsAt + (s - 1) * squareBytes;
        golden.i32(iconTable + 8 * s, words).u16(iconTable + 8 * s + 4, 32).u16(iconTable + 8 * s + 6, 32);
        // The file holds each row's pixels as a bit stream, first pixel highest.
        const auto lit = [&](int x, int y) {
            const int low = 16 - s;
            const int high = 16 + s;
            const bool edgeRow = (y == low || y == high) && x >= low && x <= high;
            const bool edgeColumn = (x == low || x == high) && y >= low && y <= high;
            return edgeRow || edgeColumn;
        };
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (lit(x, y)) {
                    // A row takes 4 bytes and its leftmost pixel is the highest bit: pixel (10, 5)
                    // is bit 0x20 of the byte at words + 21. The byte is read back and combined by
                    // OR because writing it afresh would erase the neighbours set earlier.
                    const int at = words + 4 * y + x / 8;
                    golden.u8(at, std::uint8_t(std::uint8_t(golden.bytes().at(at)) | 0x80 >> (x % 8)));
                }
    }
    EXPECT_EQ(backgroundFile(Type::Block), golden.bytes());
}

TEST_F(DynamicMatricesTest, ABackgroundWithNothingToDrawIsAnEmptyScript)
{
    // The last sign, 8 pixels wide, is narrower than the 12-pixel bar that CrewelScan has on the
    // 64-pixel sign.
    for (const auto &[width, height, type] :
         {std::tuple{64, 64, Type::Arrow}, std::tuple{66, 64, Type::Arrow}, std::tuple{8, 32, Type::CrewelScan}}) {
        sign.Width = width;
        sign.Height = height;
        GoldenRecord golden(Header + 18);
        putCardFileHeader(golden, "BCF", Header + 18);
        // An empty script still has one frame and the speed. Both table offsets are 28, which is
        // also the length of the file, so they point just past its end.
        golden.u16(12, 1).u8(18, 7).i32(20, 28).i32(24, 28);
        EXPECT_EQ(backgroundFile(type), golden.bytes()) << width << " × " << height;
    }
}

TEST_F(DynamicMatricesTest, TheSameSeedGivesTheSameBackgroundFile)
{
    sign.Width = 256;
    sign.Height = 64;
    for (const Type type : {Type::Cirque, Type::FivePointedStar, Type::Snow, Type::Babysbreath}) {
        SCOPED_TRACE(DynamicBackgroundEffectTypeName(int(type)).toStdString());
        const QByteArray once = backgroundFile(type, 3);
        EXPECT_EQ(backgroundFile(type, 3), once);
        // A different seed must change the file; otherwise equal bytes would not show that the
        // seed reaches the effect.
        EXPECT_NE(backgroundFile(type, 4), once);
    }
}

// The card adds up the steps written; it must end where the effect last
// recorded every element, however far the particles jumped.
TEST_F(DynamicMatricesTest, ParticlesOnA1024By128SignEndWhereTheEffectLeftThem)
{
    // On a sign this wide a particle can jump farther than the -128 to 127 of one signed-byte
    // step.
    sign.Width = 1024;
    sign.Height = 128;
    for (const Type type : {Type::Cirque, Type::FivePointedStar, Type::Snow, Type::Babysbreath}) {
        SCOPED_TRACE(DynamicBackgroundEffectTypeName(int(type)).toStdString());
        const CardScript::Script script = CardScript::readBackground(backgroundFile(type, 21));
        TProgramInfo program(nullptr, 1024, 128);
        program.SetDynamicBackgroundStyle(int(type));
        // A second effect with the same program settings, area and seed repeats the random choices
        // behind the file. MakeBinary has to run before its ElementInfos and FrameCount are read.
        const auto effect = GetEffectsManager().CreateBackgroundEffect(program, sign.GetScreenRect(), 21);
        effect->MakeBinary();
        ASSERT_EQ(script.Elements.size(), effect->ElementInfos.size());
        ASSERT_EQ(script.FrameCount, effect->FrameCount);
        for (qsizetype i = 0; i < script.Elements.size(); ++i) {
            const CardScript::Element &element = script.Elements.at(i);
            // An element with fewer frames than the script would have no defined state in the last
            // frame, so this is checked before its end position.
            ASSERT_EQ(CardScript::framesOf(element), script.FrameCount) << i;
            const QPoint end = CardScript::stateAt(element, script.FrameCount - 1).Position;
            const ElementInitialInfo &info = effect->ElementInfos.at(i);
            ASSERT_EQ(end, QPoint(info.LastX, info.LastY)) << i;
        }
    }
}

// 2048 × 512 pixels give 65536 elements, one for every 16 pixels and one more than a 16-bit count
// can hold. Cut to 16 bits the count would be 0, so the build has to fail instead.
TEST_F(DynamicMatricesTest, ASignTooLargeForTheElementCountFailsTheBuild)
{
    sign.Width = 2048;
    sign.Height = 512;
    EXPECT_EQ(errorOf([&] { backgroundFile(Type::Babysbreath); }),
              QStringLiteral("控制卡数据项 Elements 的值 65536 超出允许范围 0 到 65535。"));
}

// HeartBeat of "A" (8 × 16) centred on a 64 × 32 region at (8, 16): the glyph
// and the glyph shrunk to 4 × 8 (every second pixel, from the second).
TEST_F(DynamicMatricesTest, FlashTextFileByteForByte)
{
    TestSupport::expectPinnedFontAvailable();
    auto region = regionAt<TFlashTextRegionInfo>(8, 16, 64, 32);
    region->SetText(QStringLiteral("A"));
    region->DisplayInfo().SetSpeed(3);

    const Sketch glyph = Sketch({8, 16}).text({0, 0}, QStringLiteral("A"));
    // Pixel (0, 0) comes from (1, 1) of the glyph and the last one, (3, 7), from (7, 15).
    QImage shrunk = LedText::makeImage(4, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x)
            shrunk.setPixel(x, y, glyph.image().pixel(2 * x + 1, 2 * y + 1));
    const TUInt16DynArray shrunkWords = PackMatrixWords(TLedBitmap(shrunk), OffArgb, BuildContext(sign, BuildContext::CardWordOrder).WordLayout(1));

    // One element of 12 bytes at 44, two icon records at 56, one locus at 72, 16 glyph words at 80
    // and 8 words of the small glyph at 112 end at 128.
    GoldenRecord golden(128);
    putCardFileHeader(golden, "ACF", 128);
    golden.u16(10, 7).u16(12, 8).u16(14, 16).u16(16, 64).u16(18, 32);
    golden.i32(20, 128).u8(26, 5);
    golden.u16(28, 2).u16(30, 1).u16(32, 2).u8(34, 3).u8(35, 10).i32(36, 44).i32(40, 56);
    // The element's position counts from the region's corner, not the sign's: (64 - 8) / 2 = 28
    // and (32 - 16) / 2 = 8.
    golden.i32(44, 72).u16(48, 1).u16(50, 28).u16(52, 8).u16(54, 0);
    golden.i32(56, 80).u16(60, 8).u16(62, 16).i32(64, 112).u16(68, 4).u16(70, 8);
    // The second frame switches to icon 1 and moves by (2, 4), half the difference between 8 × 16
    // and 4 × 8, so that the smaller glyph keeps the same centre.
    golden.u16(72, 1).u8(74, 2).u8(75, 4).u8(76, 1);
    putWords(golden, 80, glyph.words(sign));
    putWords(golden, 112, shrunkWords);
    EXPECT_EQ(flashTextFile(*region), golden.bytes());
}

// What the card plays from the file, frame by frame, is what the preview
// shows, for every effect.
TEST_F(DynamicMatricesTest, TheCardPlaysWhatThePreviewShows)
{
    TestSupport::expectPinnedFontAvailable();
    for (int style = 0; style < 8; ++style) {
        SCOPED_TRACE(DynamicTextEffectTypeName(style).toStdString());
        auto region = regionAt<TFlashTextRegionInfo>(0, 0, 64, 32);
        region->SetText(QStringLiteral("Ag中"));
        region->DisplayInfo().SetDisplayStyle(style);
        const CardScript::Script script = CardScript::readFlashText(flashTextFile(*region));
        int frames = 0;
        // This first call is made only for the frame count it returns through `frames`.
        GetEffectsManager().GetTextEffectFrame(*region, 1, frames);
        ASSERT_EQ(script.FrameCount, frames);
        for (const CardScript::Element &element : script.Elements)
            ASSERT_EQ(CardScript::framesOf(element), frames);
        for (int frame = 1; frame <= frames; ++frame) {
            // The preview counts frames from 1 and the simulator from 0, hence `frame - 1` in the
            // comparison. Only lit and dark pixels are compared, not colours.
            const TLedBitmap preview = GetEffectsManager().GetTextEffectFrame(*region, frame, frames);
            ASSERT_EQ(CardScript::play(script, frame - 1, {64, 32}), litOf(preview)) << "frame " << frame;
        }
    }
}

TEST_F(DynamicMatricesTest, TheCardPlaysTheFlashOfACharacterFarFromTheCorner)
{
    TestSupport::expectPinnedFontAvailable();
    TRegionBaseInfo place;
    place.SetX(0);
    place.SetY(0);
    // At a width of 600 a character can stand more than 127 pixels from the corner, farther than a
    // single signed-byte step reaches.
    place.SetWidth(600);
    place.SetHeight(32);
    TFlashTextRegionInfo region(nullptr, &place, nullptr, 1024, 128);
    region.SetFont(unifont());
    region.SetText(QStringLiteral("AB"));
    region.DisplayInfo().SetDisplayStyle(4);
    const CardScript::Script script = CardScript::readFlashText(flashTextFile(region));
    // Two characters give four elements, two for each character. Checking this first makes sure
    // the frames compared below really contain the flashes.
    ASSERT_EQ(script.Elements.size(), 4) << "each character has a flash element";
    for (int frame = 1; frame <= script.FrameCount; ++frame) {
        int frames = 0;
        const TLedBitmap preview = GetEffectsManager().GetTextEffectFrame(region, frame, frames);
        ASSERT_EQ(CardScript::play(script, frame - 1, {600, 32}), litOf(preview)) << "frame " << frame;
    }
}

TEST_F(DynamicMatricesTest, FlashTextErrorsNameTheRegion)
{
    auto region = regionAt<TFlashTextRegionInfo>(0, 0, 64, 32);
    region->SetText(QStringLiteral("A"));
    // The loop over the effects above uses styles 0 to 7, and 9 lies outside it. The error of the
    // unknown class must arrive with the region's name in front.
    region->DisplayInfo().SetDisplayStyle(9);
    EXPECT_EQ(errorOf([&] { flashTextFile(*region); }), QStringLiteral("区域“R1”：Class FeatureEffect not found"));
}

// One maker of each kind serves several threads at once, byte for byte as
// one build after another.
TEST_F(DynamicMatricesTest, MakersBuildOnSeveralThreadsAsOneAfterAnother)
{
    TestSupport::expectPinnedFontAvailable();
    sign.Width = 256;
    sign.Height = 64;
    std::vector<std::unique_ptr<TFlashTextRegionInfo>> regions;
    std::vector<std::unique_ptr<TProgramInfo>> programs;
    for (int i = 0; i < 4; ++i) {
        // Widths, styles and backgrounds differ from one index to the next, so state leaking
        // between threads would show as a difference in the bytes.
        regions.push_back(regionAt<TFlashTextRegionInfo>(0, 0, 64 + 8 * i, 32));
        regions.back()->SetText(QStringLiteral("AB"));
        regions.back()->DisplayInfo().SetDisplayStyle(2 * i + 1);
        programs.push_back(std::make_unique<TProgramInfo>(nullptr, 256, 64));
        programs.back()->SetDynamicBackgroundStyle(i);
    }
    DynamicTextMatrix text;
    DynamicBackgroundMatrix background;
    background.SetRandomSeed(5);
    // Both makers keep a pointer to this context, so it has to outlive all the builds. Context and
    // seed are set before the first thread starts and not changed while the threads run.
    const BuildContext context(sign, BuildContext::CardWordOrder);
    text.SetBuildContext(&context);
    background.SetBuildContext(&context);
    const auto build = [&](std::size_t i) {
        const QByteArray flash = fileOf<DynamicTextACFBinaryFile>(*text.MakeMatrixInfo(*regions[i], 1, {}));
        return flash + fileOf<BCFBinaryFile>(*background.MakeMatrixInfo(*programs[i], 1, sign.GetScreenRect()));
    };
    std::vector<QByteArray> sequential;
    for (std::size_t i = 0; i < regions.size(); ++i)
        sequential.push_back(build(i));

    // Sized in advance so that each thread writes to its own slot and the vector never moves its
    // storage during the run.
    std::vector<QByteArray> concurrent(regions.size());
    std::vector<std::thread> threads;
    // The index is captured by value; by reference, a thread could see it after the loop has moved
    // on.
    for (std::size_t i = 0; i < regions.size(); ++i)
        threads.emplace_back([&, i] { concurrent[i] = build(i); });
    // The results may be compared only after every thread has finished writing.
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(concurrent, sequential);
}

namespace {

// A script set by hand: one element left of its area, one step of two frames.
class HandScript : public DynamicEffect
{
public:
    HandScript()
    {
        // Three frames: the starting one and two moves by (1, -1). The members are public to the
        // tests, which change one at a time.
        FrameCount = 3;
        Frames = {TLedBitmap(4, 2, TLedBitmap::Format::Argb32)};
        Elements = {ScriptElement{-5, 3, ScriptLocus::NoIcon, {ScriptLocus::move({1, -1}, 2)}}};
    }
    // Nothing to compute, since the constructor has already filled the script.
    void MakeBinary() override {}
};

} // namespace

TEST(DynamicBinaryMatrixInfo, TheScriptInTheCardsRecords)
{
    DynamicBinaryMatrixInfo info;
    HandScript script;
    // Adds a jump with the largest steps a signed byte holds in each direction.
    script.Elements.first().Loci.append(ScriptLocus::switchTo(0, {-128, 127}));
    info.SetScript(script);
    // The count is taken from the script as it stands; the locus appended above does not change
    // it.
    EXPECT_EQ(info.FrameCount, 3);
    ASSERT_EQ(info.Icons.size(), 1);
    EXPECT_EQ(QSize(info.Icons.at(0).Width, info.Icons.at(0).Height), QSize(4, 2));
    ASSERT_EQ(info.Elements.size(), 1);
    const ELEMENTPARADCB &element = info.Elements.at(0);
    // -5 becomes 0xFFFB in the unsigned field, and an element without a first icon gets 0xFFFF.
    EXPECT_EQ(QList<int>({element.LocusCount, element.X, element.Y, element.Icon}), QList<int>({2, 0xFFFB, 3, 0xFFFF}));
    const LOCUSPARADCB &move = info.Loci.at(0).at(0);
    // A pure move also has icon 0 in its record, so the switch of 0 is what tells it apart from
    // the jump to icon 0 below.
    EXPECT_EQ(QList<int>({move.Icon, move.StepX, move.StepY, move.IconSwitch, move.RepeatCount}),
              QList<int>({0, 1, -1, 0, 2}));
    const LOCUSPARADCB &jump = info.Loci.at(0).at(1);
    EXPECT_EQ(QList<int>({jump.Icon, jump.StepX, jump.StepY, jump.IconSwitch}), QList<int>({0, -128, 127, 1}));
}

TEST(DynamicBinaryMatrixInfo, AValueThatDoesNotFitItsFieldFailsTheBuild)
{
    // Rebuilds the full message, so each case also checks that the field, the value and the range
    // are the right ones.
    const auto outOfRange = [](const char *field, qlonglong value, qlonglong low, qlonglong high) {
        return QStringLiteral("控制卡数据项 %1 的值 %2 超出允许范围 %3 到 %4。")
            .arg(QLatin1String(field))
            .arg(value)
            .arg(low)
            .arg(high);
    };
    // Each value lies just one beyond its limit. Silently cut to 16 bits, 65536 would become 0 and
    // -32769 would become 32767, giving a file that looks valid but plays wrongly.
    const struct
    {
        QString message;
        std::function<void(HandScript &)> change;
    } cases[] = {
        {outOfRange("FrameCount", 65536, 0, 65535), [](HandScript &s) { s.FrameCount = 65536; }},
        {outOfRange("Icons", 65536, 0, 65535), [](HandScript &s) { s.Frames.resize(65536); }},
        {outOfRange("Elements", 65536, 0, 65535), [](HandScript &s) { s.Elements.resize(65536); }},
        {outOfRange("LocusCount", 65536, 0, 65535), [](HandScript &s) { s.Elements[0].Loci.resize(65536); }},
        {outOfRange("X", -32769, -32768, 32767), [](HandScript &s) { s.Elements[0].X = -32769; }},
        {outOfRange("Y", 32768, -32768, 32767), [](HandScript &s) { s.Elements[0].Y = 32768; }},
        {outOfRange("RepeatCount", 65536, 0, 65535), [](HandScript &s) { s.Elements[0].Loci[0].RepeatCount = 65536; }},
    };
    for (const auto &c : cases) {
        // A fresh script for each case, so that only the one value under test is out of range.
        HandScript script;
        c.change(script);
        DynamicBinaryMatrixInfo info;
        EXPECT_EQ(errorOf([&] { info.SetScript(script); }), c.message);
    }
}
