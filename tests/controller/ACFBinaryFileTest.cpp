/*
 * Builds a region file of each kind from a small description and compares it byte for byte with a
 * golden record laid out by hand. The order of calls is fixed: fill the description, set DataSize
 * from computeDataSize(), then make the file. DataSize leaves out the ten-byte file header, while
 * offsets stored in a file count from its first byte, so a DataSize of 182 gives a file of 192
 * bytes. Where a list is empty, its offset still points to the place where its data would start.
 * The remaining tests cover refused input, large pages and the order of bytes in matrix words.
 */
#include "ACFBinaryFile.h"
#include "BuildContext.h"
#include "CardFileTestSupport.h"
#include "HugePages.h"
#include "MatrixBase.h"
#include "uClockBinaryMatrixInfo.h"
#include "uDialBinaryMatrixInfo.h"
#include "uDynamicBinaryMatrixInfo.h"
#include "uHyperTextMatrixInfo.h"
#include "uMonitorInfo.h"
#include "uTempretureBinaryMatrixInfo.h"
#include "uTimingBinaryMatrixInfo.h"

#include <QtEndian>
#include <gtest/gtest.h>

#include <functional>

using TestSupport::hex;

namespace {

// Words 0x0100, 0x0101, …: every byte tells its word and its place.
TUInt16DynArray countingWords(int count, std::uint16_t first = 0x0100)
{
    TUInt16DynArray words;
    for (int i = 0; i < count; ++i)
        words.append(std::uint16_t(first + i));
    return words;
}

// Words stored low byte first, as the card files write them by default.
void putWords(GoldenRecord &golden, qsizetype offset, const TUInt16DynArray &words)
{
    for (qsizetype i = 0; i < words.size(); ++i)
        golden.u16(offset + 2 * i, words[i]);
}

// Takes eight bytes, four 16-bit fields, so the field after a rectangle at 12 starts at 20.
void putRect(GoldenRecord &golden, qsizetype offset, int x, int y, int width, int height)
{
    golden.u16(offset, std::uint16_t(x)).u16(offset + 2, std::uint16_t(y));
    golden.u16(offset + 4, std::uint16_t(width)).u16(offset + 6, std::uint16_t(height));
}

// Rect (8, 16, 64, 16) and no border.
template <typename Info>
std::unique_ptr<Info> describe()
{
    auto info = std::make_unique<Info>();
    info->Rect = InitRectangularPara(8, 16, 64, 16);
    info->Border = InitBorderPara(0, 0, false, 1, 5);
    return info;
}

// The file bytes of a region file made from `info`, its matrix words low
// byte first unless told otherwise.
template <typename File>
QByteArray fileOf(const BinaryMatrixInfo &info, std::uint8_t bigEndianWords = 0)
{
    File file(&info);
    // The word order has to be set before MakeBuffer, which writes the words.
    file.SetBigEndianWords(bigEndianWords);
    const auto buffer = file.MakeBuffer();
    return BufferManager::BufferToBytes(*buffer);
}

// Header, content type and Rect (8, 16, 64, 16) of a region file.
GoldenRecord regionFile(qsizetype size, std::uint16_t contentType)
{
    // `size` is that of the whole file, header included. The bytes up to 19 are filled here, so
    // each test goes on from offset 20.
    GoldenRecord golden(size);
    putCardFileHeader(golden, "ACF", std::uint32_t(size));
    golden.u16(10, contentType);
    putRect(golden, 12, 8, 16, 64, 16);
    return golden;
}

// A disabled border of speed 5 whose pages start at `pagesAt`.
void putNoBorder(GoldenRecord &golden, qsizetype offset, std::uint32_t pagesAt)
{
    // The offset is written even though the border is disabled. With no border pages it equals the
    // size of the file, for example 114 in the clock test.
    golden.i32(offset, std::int32_t(pagesAt)).u8(offset + 4, 0).u8(offset + 5, 0).u8(offset + 6, 5).u8(offset + 7, 0);
}

// The three lists run in parallel, one entry in each per page. The used size of 64 by 16 is stated
// and not derived from the words, so a page of another length can be passed as well. DataSize
// comes last because it depends on the lists.
std::unique_ptr<HyperTextMatrixInfo> onePageText(const TUInt16DynArray &words)
{
    auto info = describe<HyperTextMatrixInfo>();
    info->ShowParas.append(InitShowPara(3, 5, 10));
    info->Pages.append(words);
    info->ShowParaExs.append(InitShowParaEx(64, 16));
    info->DataSize = info->computeDataSize();
    return info;
}

} // namespace

TEST(ACFBinaryFile, TextRegionOfOnePage)
{
    const TUInt16DynArray words = countingWords(64);
    const auto info = onePageText(words);
    ASSERT_EQ(info->DataSize, 182);

    // 10 + 34 + 12 + 128 + 8 bytes: page table at 44, the page at 56, its
    // used size at 184 and the border (none) at the end, 192.
    GoldenRecord golden = regionFile(192, 1);
    // The page table follows the fixed part: 10 header bytes and 34 more end at 44.
    golden.i32(20, 44);
    putNoBorder(golden, 24, 192);
    golden.u16(32, 1).u16(34, 0).i32(36, 0).i32(40, 0);
    // A page record takes 12 bytes: the offset of the page's words, then the three arguments of
    // InitShowPara at its bytes 4, 6 and 7.
    golden.i32(44, 56).u8(48, 3).u8(49, 0).u8(50, 5).u8(51, 10).i32(52, 0);
    putWords(golden, 56, words);
    golden.u16(184, 64).u16(186, 16).u16(188, 0).u16(190, 0);
    EXPECT_EQ(fileOf<TeleTextACFBinaryFile>(*info), golden.bytes());
}

TEST(ACFBinaryFile, TextRegionBorderPagesComeLast)
{
    auto info = describe<HyperTextMatrixInfo>();
    info->Border = InitBorderPara(64, 1, true, 4, 7);
    // Each border page is a single, recognisable word, so a page written out of order would show
    // up in the comparison.
    info->BorderPages = {countingWords(1, 0xA1), countingWords(1, 0xB1), countingWords(1, 0xC1), countingWords(1, 0xD1)};
    for (int page = 0; page < 2; ++page) {
        info->ShowParas.append(InitShowPara(1, 2, 3));
        info->Pages.append(countingWords(2, std::uint16_t(0x10 * (page + 1))));
        // The widths differ, 60 and 61, so that swapped size records would be noticed.
        info->ShowParaExs.append(InitShowParaEx(60 + page, 16));
    }
    info->DataSize = info->computeDataSize();
    // 34 fixed bytes, then for each of the two pages a 12-byte record, 4 bytes of words and an
    // 8-byte size record, and 8 bytes for the four border words: 90 in all.
    ASSERT_EQ(info->DataSize, 34 + 2 * (12 + 4 + 8) + 8);

    // Two records from 44 to 67, the first page at 68 with its size record at 72, the second at 80
    // with its size record at 84, and the border words at 92, which end the file at 100.
    GoldenRecord golden = regionFile(10 + 90, 1);
    golden.i32(20, 44);
    // The last byte is 193 for a fourth border argument of 4. The dial test passes 1 there and
    // expects 192, and a disabled border gives 0.
    golden.i32(24, 92).u8(28, 64).u8(29, 1).u8(30, 7).u8(31, 193);
    golden.u16(32, 2);
    golden.i32(44, 68).u8(48, 1).u8(50, 2).u8(51, 3);
    golden.i32(56, 80).u8(60, 1).u8(62, 2).u8(63, 3);
    putWords(golden, 68, countingWords(2, 0x10));
    golden.u16(72, 60).u16(74, 16);
    putWords(golden, 80, countingWords(2, 0x20));
    golden.u16(84, 61).u16(86, 16);
    putWords(golden, 92, {0xA1, 0xB1, 0xC1, 0xD1});
    EXPECT_EQ(fileOf<TeleTextACFBinaryFile>(*info), golden.bytes());
}

// Large pages are packed straight into the file's buffer, which is not
// zero-filled first: every byte of it must still be written.
TEST(ACFBinaryFile, LargePagesArePackedIntoTheFileInItsWordOrder)
{
    MatrixWordLayout layout;
    layout.ColorCount = 3;
    layout.GreyLevels = 256;
    constexpr std::uint32_t OffArgb = 0xFF000000;
    const qsizetype pageWords = layout.wordCount(1024, 128);
    // Rounds down and adds one, so the pages together go past the minimum even when it is an exact
    // multiple of a page: a minimum of ten pages gives eleven.
    const int pageCount = int(HugePages::MinimumSize / (2 * pageWords)) + 1;

    // Two descriptions of the same images: `packed` holds pages made from the bitmap itself,
    // `given` holds words that were packed beforehand and serves as the reference.
    auto packed = describe<HyperTextMatrixInfo>();
    auto given = describe<HyperTextMatrixInfo>();
    for (int page = 0; page < pageCount; ++page) {
        TLedBitmap image(1024, 128, TLedBitmap::Format::Rgb24);
        image.image().fill(OffArgb);
        // The lit area starts one row lower and one column further right on each page, so pages
        // that trade places do not compare equal.
        for (int y = 40 + page; y < 80; y += 3) {
            // The colour changes every 256 columns: columns 0 to 255 get 0xFF20FF80, which has a
            // different level in each component, and columns 256 to 511 get plain red.
            for (int x = page; x < 1024; x += 5)
                image.image().setPixel(x, y, x / 256 % 2 ? 0xFFFF0000 : 0xFF20FF80);
        }
        for (auto *info : {packed.get(), given.get()}) {
            info->ShowParas.append(InitShowPara(1, 2, 3));
            info->ShowParaExs.append(InitShowParaEx(1024, 128));
        }
        packed->Pages.append(MatrixPage(image, OffArgb, layout));
        given->Pages.append(PackMatrixWords(image, OffArgb, layout));
    }
    packed->DataSize = packed->computeDataSize();
    given->DataSize = given->computeDataSize();
    // Guards the test itself: with less data than this the two files could agree without the
    // large-page path having been used.
    ASSERT_GT(packed->DataSize, HugePages::MinimumSize);
    ASSERT_EQ(packed->DataSize, given->DataSize);

    // Both word orders are run, since packing straight into the file has to produce the final byte
    // order itself.
    for (const std::uint8_t bigEndianWords : {0, 1}) {
        const QByteArray bytes = fileOf<TeleTextACFBinaryFile>(*packed, bigEndianWords);
        ASSERT_EQ(bytes, fileOf<TeleTextACFBinaryFile>(*given, bigEndianWords));
        for (int page = 0; page < pageCount; ++page) {
            // Each page record starts with the offset of the page's words.
            const auto at = qFromLittleEndian<std::int32_t>(bytes.constData() + 44 + 12 * page);
            // Comparing with the words themselves as well finds an error that both files above
            // would share.
            const TUInt16DynArray words = given->Pages[page].Words();
            // Left uninitialised because one of the two conversions below fills every byte.
            QByteArray expected(2 * words.size(), Qt::Uninitialized);
            if (bigEndianWords)
                qToBigEndian<std::uint16_t>(words.constData(), words.size(), expected.data());
            else
                qToLittleEndian<std::uint16_t>(words.constData(), words.size(), expected.data());
            ASSERT_EQ(bytes.mid(at, expected.size()), expected) << "page " << page;
        }
    }
}

TEST(ACFBinaryFile, Clock)
{
    auto info = describe<ClockBinaryMatrixInfo>();
    info->Delta = {1, 2, 30, 0};
    // Three flag bits combined, expected unchanged in the 16-bit field at 42.
    info->Flags = 64 | 1536 | 256;
    info->DateGlyphs = {6, 8, 6, 8, {countingWords(1, 0x30), countingWords(1, 0x31)}};
    info->WeekGlyphs = {12, 8, 12, 8, {countingWords(2, 0x40)}};
    info->TimeGlyphs = {5, 7, 5, 7, {}};
    info->DatePositions = {1, 2, 3, 4, 5, 6, 7, 8};
    info->WeekPosition = {9, 10};
    info->TimePositions = {11, 12, 13, 14, 15, 16};
    info->Background = countingWords(3, 0x20);
    info->DataSize = info->computeDataSize();
    // 90 fixed bytes, 6 for the three background words, 4 for the two date glyphs of one word and
    // 4 for the single week glyph of two words. The time glyphs are empty and add nothing.
    ASSERT_EQ(info->DataSize, 90 + 6 + 4 + 4);

    // The fixed part ends at 100: the background, then the date, week and
    // time glyphs, then the border (none).
    GoldenRecord golden = regionFile(114, 2);
    golden.i32(20, 100);
    putNoBorder(golden, 24, 114);
    golden.u16(32, 0).u16(34, 0);
    golden.u8(36, 1).u8(37, 2).u8(38, 30).u8(39, 0);
    golden.u16(40, 0).u16(42, 64 | 1536 | 256);
    golden.u8(44, 6).u8(45, 8).u8(46, 6).u8(47, 8);
    putWords(golden, 48, {1, 2, 3, 4, 5, 6, 7, 8});
    // The date glyphs start after the background: 100 + 6 = 106. The week glyphs follow at 106 + 4
    // = 110.
    golden.i32(64, 106);
    golden.u8(68, 12).u8(69, 8).u8(70, 12).u8(71, 8);
    putWords(golden, 72, {9, 10});
    golden.i32(76, 110);
    golden.u8(80, 5).u8(81, 7).u8(82, 5).u8(83, 7);
    putWords(golden, 84, {11, 12, 13, 14, 15, 16});
    // There are no time glyphs, so their offset is where they would start, 110 + 4 = 114, which is
    // also the end of the file.
    golden.i32(96, 114);
    putWords(golden, 100, countingWords(3, 0x20));
    putWords(golden, 106, {0x30, 0x31});
    putWords(golden, 110, countingWords(2, 0x40));
    EXPECT_EQ(fileOf<ClockACFBinaryFile>(*info), golden.bytes());
}

TEST(ACFBinaryFile, ClockWithNothingShownKeepsItsFixedPart)
{
    auto info = describe<ClockBinaryMatrixInfo>();
    info->DataSize = info->computeDataSize();
    ASSERT_EQ(info->DataSize, 90);
    const QByteArray file = fileOf<ClockACFBinaryFile>(*info);
    ASSERT_EQ(file.size(), 100);
    // These four fields point to the background and to the date, week and time glyphs. With all of
    // them empty, each offset is the end of the fixed part.
    for (const int offset : {20, 64, 76, 96})
        EXPECT_EQ(qFromLittleEndian<std::int32_t>(file.constData() + offset), 100) << offset;
}

TEST(ACFBinaryFile, DialWithItsHandTablesAndBorder)
{
    auto info = describe<DialBinaryMatrixInfo>();
    info->Border = InitBorderPara(64, 1, true, 1, 5);
    info->BorderPages = {{0xA1}, {0xB1}, {0xC1}, {0xD1}};
    info->Delta = {0, 1, 15, 0};
    info->HourRects = {InitRectangularPara(1, 2, 3, 4), InitRectangularPara(5, 6, 7, 8)};
    info->HourPages = {{0x11}, {0x12}};
    info->MinuteRects = {InitRectangularPara(9, 10, 11, 12)};
    info->MinutePages = {{0x21}};
    info->Background = {0x99};
    info->DataSize = info->computeDataSize();
    // 32 fixed bytes, including two zero bytes after the tables, then 2 for the background word,
    // three 12-byte hand records, three hand images of one word, and 8 for the border words.
    ASSERT_EQ(info->DataSize, 32 + 2 + 12 * 3 + 2 * 3 + 8);

    GoldenRecord golden = regionFile(94, 3);
    golden.i32(20, 78);
    golden.i32(24, 86).u8(28, 64).u8(29, 1).u8(30, 5).u8(31, 192);
    // Points to the first hand table. The hour records stand at 40 and 52 and the minute record
    // follows directly at 64; the empty table of second hands takes no room.
    golden.i32(32, 40);
    golden.u8(36, 0).u8(37, 1).u8(38, 15).u8(39, 0);
    putRect(golden, 40, 1, 2, 3, 4);
    // A hand record ends with the offset of its image. The first image comes right after the
    // background word at 78, hence 80, and the next ones follow at 82 and 84.
    golden.i32(48, 80);
    putRect(golden, 52, 5, 6, 7, 8);
    golden.i32(60, 82);
    putRect(golden, 64, 9, 10, 11, 12);
    golden.i32(72, 84);
    golden.u16(76, 0);
    putWords(golden, 78, {0x99, 0x11, 0x12, 0x21, 0xA1, 0xB1, 0xC1, 0xD1});
    EXPECT_EQ(fileOf<DialACFBinaryFile>(*info), golden.bytes());
}

TEST(ACFBinaryFile, DialHandTablesOfSixtyImagesAreSevenHundredTwentyBytesEach)
{
    auto info = describe<DialBinaryMatrixInfo>();
    for (int i = 0; i < 60; ++i) {
        for (auto *rects : {&info->HourRects, &info->MinuteRects, &info->SecondRects})
            rects->append(InitRectangularPara(i, i, 1, 1));
        // Each hand image is a single word, so the 180 images take 360 bytes.
        for (auto *pages : {&info->HourPages, &info->MinutePages, &info->SecondPages})
            pages->append(TUInt16DynArray{std::uint16_t(i)});
    }
    info->DataSize = info->computeDataSize();
    EXPECT_EQ(info->DataSize, 32 + 2160 + 3 * 60 * 2);
    const QByteArray file = fileOf<DialACFBinaryFile>(*info);
    // The two zero bytes after the three tables, then the first hour image.
    EXPECT_EQ(qFromLittleEndian<std::int32_t>(file.constData() + 48), 40 + 3 * 720 + 2);
}

TEST(ACFBinaryFile, Timing)
{
    auto info = describe<TimingBinaryMatrixInfo>();
    info->LabelWidths = {8, 9, 10, 11};
    info->Flags = 32768 | 16384;
    // The target date is expected as a 16-bit year at 40 followed by single bytes for month, day,
    // weekday, hour, minute and second.
    info->TargetYear = 2025;
    info->TargetMonth = 6;
    info->TargetDay = 30;
    info->TargetWeekDay = 1;
    info->TargetHour = 12;
    info->TargetMinute = 34;
    info->TargetSecond = 56;
    info->Digits.GlyphWidth = info->Digits.GlyphWidth2 = 6;
    info->Digits.GlyphHeight = info->Digits.GlyphHeight2 = 8;
    info->Digits.OriginX = 3;
    info->Digits.OriginY = 4;
    info->Digits.Glyphs = {{0x30}, {0x31}};
    info->Background = {0x99};
    info->StripWidth = 16;
    info->StripHeight = 8;
    info->Strip = {0x51, 0x52};
    info->DataSize = info->computeDataSize();
    // 58 fixed bytes, 2 for the background word, 4 for the strip and 4 for the two digit glyphs.
    ASSERT_EQ(info->DataSize, 58 + 2 + 4 + 4);

    GoldenRecord golden = regionFile(78, 4);
    golden.i32(20, 68);
    putNoBorder(golden, 24, 78);
    golden.u8(32, 8).u8(33, 9).u8(34, 10).u8(35, 11);
    golden.u16(36, 0).u16(38, 32768 | 16384).u16(40, 2025);
    golden.u8(42, 6).u8(43, 30).u8(44, 1).u8(45, 12).u8(46, 34).u8(47, 56);
    golden.u8(48, 6).u8(49, 8).u8(50, 6).u8(51, 8);
    // The digit fields come before the strip fields, but the words are stored the other way round:
    // background at 68, strip at 70, digits at 74. The two offsets therefore do not rise in the
    // order of their fields.
    golden.u16(52, 3).u16(54, 4).i32(56, 74);
    golden.u16(60, 16).u16(62, 8).i32(64, 70);
    putWords(golden, 68, {0x99, 0x51, 0x52, 0x30, 0x31});
    EXPECT_EQ(fileOf<TimingACFBinaryFile>(*info), golden.bytes());
}

TEST(ACFBinaryFile, FlashText)
{
    auto info = describe<DynamicBinaryMatrixInfo>();
    info->FrameCount = 3;
    info->Speed = 4;
    info->StayTime = 10;
    ELEMENTPARADCB first = InitElementPara();
    // Has to match the number of steps listed for this element in `Loci`: two here and one for the
    // second element.
    first.LocusCount = 2;
    first.X = 5;
    first.Y = 6;
    first.Icon = 0;
    ELEMENTPARADCB second = InitElementPara();
    second.LocusCount = 1;
    second.X = 7;
    second.Y = 8;
    second.Icon = 0xFFFF;
    info->Elements = {first, second};
    info->Icons = {InitIcoPara(16, 2)};
    info->IconPages = {{0x71, 0x72}};
    LOCUSPARADCB step = InitLocusPara(0xFFFF);
    step.StepX = -1;
    step.StepY = 2;
    step.RepeatCount = 1;
    LOCUSPARADCB switchIcon = InitLocusPara(0);
    // Ends up in byte 4 of its 8-byte record, hence offset 88 for the record at 84.
    switchIcon.IconSwitch = 1;
    info->Loci = {{step, switchIcon}, {step}};
    info->DataSize = info->computeDataSize();
    // 4 bytes of icon words, two 12-byte elements, one 8-byte icon record, three 8-byte loci and
    // 34 fixed bytes.
    ASSERT_EQ(info->DataSize, 4 + 24 + 8 + 24 + 34);

    // Elements at 44, the icon at 68, the loci at 76 and 92, the icon's
    // words at 100, the border (none) at 104.
    GoldenRecord golden = regionFile(104, 7);
    // The border starts at 20 in this kind; the other kinds have an offset there and the border at
    // 24.
    putNoBorder(golden, 20, 104);
    golden.u16(28, 3).u16(30, 2).u16(32, 1).u8(34, 4).u8(35, 10).i32(36, 44).i32(40, 68);
    // Each element record starts with the offset of its own loci. The first element has two of 8
    // bytes at 76, so those of the second start at 76 + 16 = 92.
    golden.i32(44, 76).u16(48, 2).u16(50, 5).u16(52, 6).u16(54, 0);
    golden.i32(56, 92).u16(60, 1).u16(62, 7).u16(64, 8).u16(66, 0xFFFF);
    golden.i32(68, 100).u16(72, 16).u16(74, 2);
    // An 8-byte locus record. The step of -1 is stored in one signed byte as 0xFF, the step of 2
    // follows it, and the repeat count stands at byte 6.
    auto putStep = [&](qsizetype at) { golden.u16(at, 0xFFFF).u8(at + 2, 0xFF).u8(at + 3, 2).u16(at + 6, 1); };
    putStep(76);
    golden.u16(84, 0).u8(88, 1);
    putStep(92);
    putWords(golden, 100, {0x71, 0x72});
    EXPECT_EQ(fileOf<DynamicTextACFBinaryFile>(*info), golden.bytes());
}

TEST(ACFBinaryFile, FlashTextWithoutElementsPointsBothTablesAtTheEndOfItsFixedPart)
{
    auto info = describe<DynamicBinaryMatrixInfo>();
    info->DataSize = info->computeDataSize();
    const QByteArray file = fileOf<DynamicTextACFBinaryFile>(*info);
    ASSERT_EQ(file.size(), 44);
    // The fields at 36 and 40 are the offsets of the element and icon tables. With both empty they
    // meet at 10 + 34 = 44.
    EXPECT_EQ(qFromLittleEndian<std::int32_t>(file.constData() + 36), 44);
    EXPECT_EQ(qFromLittleEndian<std::int32_t>(file.constData() + 40), 44);
}

TEST(ACFBinaryFile, TemperatureHeaderCountsTheBytesWritten)
{
    auto info = describe<TempretureBinaryMatrixInfo>();
    info->Flags = 32768;
    info->Digits.GlyphWidth = info->Digits.GlyphWidth2 = 6;
    info->Digits.GlyphHeight = info->Digits.GlyphHeight2 = 8;
    info->Digits.OriginX = 1;
    info->Digits.OriginY = 2;
    info->Digits.Glyphs = {{0x30}, {0x31}};
    info->Background = {0x99};
    info->UnitWidth = 8;
    info->UnitHeight = 8;
    info->UnitImage = {0x55};
    info->DataSize = info->computeDataSize();
    // 46 fixed bytes, one background word, one word of the unit image and two digit glyphs of one
    // word each.
    ASSERT_EQ(info->DataSize, 46 + 2 + 2 + 4);

    GoldenRecord golden = regionFile(64, 8);
    golden.i32(20, 56);
    putNoBorder(golden, 24, 64);
    golden.u16(32, 0).u16(34, 32768);
    golden.u8(36, 6).u8(37, 8).u8(38, 6).u8(39, 8);
    // As in the timing file, the digit words come last: background at 56, unit image at 58, digits
    // at 60.
    golden.u16(40, 1).u16(42, 2).i32(44, 60);
    golden.u16(48, 8).u16(50, 8).i32(52, 58);
    putWords(golden, 56, {0x99, 0x55, 0x30, 0x31});
    EXPECT_EQ(fileOf<TempretureACFBinaryFile>(*info), golden.bytes());
}

TEST(ACFBinaryFile, EachKindRefusesAMissingOrForeignDescription)
{
    struct Case
    {
        const char *kind;
        // Constructing the file is enough; the description is refused there, before any buffer is
        // made.
        std::function<void(const BinaryMatrixInfo *)> make;
        QString missingText;
    };
    const Case cases[] = {
        {"text", [](auto *d) { TeleTextACFBinaryFile file(d); }, QStringLiteral("图文二进制模型参数没有设置")},
        {"clock", [](auto *d) { ClockACFBinaryFile file(d); }, QStringLiteral("时钟二进制模型参数没有设置")},
        {"dial", [](auto *d) { DialACFBinaryFile file(d); }, QStringLiteral("表盘二进制模型参数没有设置")},
        {"timing", [](auto *d) { TimingACFBinaryFile file(d); }, QStringLiteral("计时二进制模型参数没有设置")},
        {"flash text", [](auto *d) { DynamicTextACFBinaryFile file(d); },
         QStringLiteral("炫动字二进制模型参数没有设置")},
        {"temperature", [](auto *d) { TempretureACFBinaryFile file(d); },
         QStringLiteral("温度二进制模型参数没有设置")},
    };
    // An object of the base class itself, so it is none of the descriptions that the six kinds
    // expect.
    const BinaryMatrixInfo programDescription;
    for (const Case &c : cases) {
        // A null description is reported with the text of the kind, a foreign one with the same
        // typecast message for each kind.
        expectQvError([&] { c.make(nullptr); }, c.missingText, c.kind);
        expectQvError([&] { c.make(&programDescription); }, QStringLiteral("Invalid class typecast"), c.kind);
    }
}

TEST(ACFBinaryFile, RegionFilesCannotBeRead)
{
    const auto info = onePageText(countingWords(64));
    TeleTextACFBinaryFile file(info.get());
    // The bytes come from the same class, so the refusal cannot be blamed on damaged input.
    const QByteArray bytes = fileOf<TeleTextACFBinaryFile>(*info);
    expectQvError([&] { file.LoadFromBytes(bytes); }, QStringLiteral("NotImplemented"));
}

TEST(ACFBinaryFile, APageCountThatWouldWrapFailsTheBuild)
{
    auto info = describe<HyperTextMatrixInfo>();
    // One page more than a 16-bit count can hold: 65536 would be stored as 0. The pages are empty,
    // so the records add up to about 1.3 million bytes and the build does not fail for its size.
    for (int i = 0; i < 65536; ++i) {
        info->ShowParas.append(SHOWPARADCB{});
        info->Pages.append(TUInt16DynArray{});
        info->ShowParaExs.append(SHOWPARAEXDCB{});
    }
    info->DataSize = info->computeDataSize();
    TeleTextACFBinaryFile file(info.get());
    try {
        file.MakeBuffer();
        ADD_FAILURE() << "65536 pages were written";
    } catch (const QvError &error) {
        // The message has to name both the field and the number, so that the cause can be told
        // from the error alone.
        EXPECT_TRUE(error.message().contains(QLatin1String("Pages")) && error.message().contains(QLatin1String("65536")))
            << error.message().toStdString();
    }
}

// The bytes of a page whose pixels 0 and 9 are lit: packed 80 40.
class MatrixWordOrder : public CardFileTest
{
};

TEST_F(MatrixWordOrder, FollowsTheModelAndTheWordOrderSwitch)
{
    // The model decides how two packed bytes form a word, and the switch decides how that word is
    // written. For M8 the bytes 80 40 become the word 0x4080; written high byte first, that gives
    // 40 80.
    struct Case
    {
        const char *model;
        std::uint8_t bigEndianWords;
        const char *pageBytes;
    };
    const Case cases[] = {
        {"M8", 0, "80 40"}, // low byte first, written low byte first: as packed
        {"M8", 1, "40 80"},
        {"M7", 0, "40 80"},
        {"M7", 1, "80 40"}, // high byte first, written high byte first: as packed
    };
    const TLedColor off = TColorFilter().OffColor();
    TLedBitmap image(16, 1);
    image.image().fill(off.Argb);
    // Pixel 0 is the highest bit of the first byte, 80, and pixel 9 the second highest bit of the
    // second byte, 40. The two bytes differ, so a swap is visible.
    image.image().setPixel(0, 0, 0xFFFF0000);
    image.image().setPixel(9, 0, 0xFFFF0000);
    for (const Case &c : cases) {
        TMonitorInfo sign;
        sign.ControlCardInfo().SetModel(QString::fromLatin1(c.model));
        // Takes the word order from the model, so it is made after SetModel and anew for each
        // case.
        const BuildContext build(sign, BuildContext::CardWordOrder);
        MatrixBase matrix;
        matrix.SetBuildContext(&build);
        const auto info = onePageText(matrix.BitmapToWords(image, off, 1));
        // The words of a one-page text file start at 56, as the layout in the first test shows.
        EXPECT_EQ(fileOf<TeleTextACFBinaryFile>(*info, c.bigEndianWords).mid(56, 2), hex(c.pageBytes))
            << c.model << ", big-endian words " << int(c.bigEndianWords);
    }
}
