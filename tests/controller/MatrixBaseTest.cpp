/*
 * Checks how content descriptions for a sign's card are built: a content type leads to a class
 * name, a picker turns that into a maker, and the maker packs images into 16-bit words laid out
 * for one build. The build context takes its settings from the sign when it is constructed, so the
 * tests set up the sign first and create the context afterwards. A bare matrix must be given a
 * build before it converts anything. The last part fills descriptions by hand and compares the
 * byte sizes they report.
 */
#include "BuildContext.h"
#include "CardFileTestSupport.h"
#include "ClockMatrix.h"
#include "DialMatrix.h"
#include "DynamicBackgroundMatrix.h"
#include "DynamicTextMatrix.h"
#include "MatrixBase.h"
#include "ProgramMatrix.h"
#include "TeleTextMatrix.h"
#include "TempretureMatrix.h"
#include "TextMatrix.h"
#include "TimingMatrix.h"
#include "TypeMatrixPickerManager.h"
#include "uBinaryMatrixInfo.h"
#include "uDialBinaryMatrixInfo.h"
#include "uDynamicBinaryMatrixInfo.h"
#include "uHyperTextMatrixInfo.h"
#include "uMonitorInfo.h"
#include "uTextRegionInfo.h"

#include <gtest/gtest.h>

namespace {

// The count is in 16-bit words, so a page made here adds twice that many bytes to a computed data
// size.
TUInt16DynArray zeros(int count)
{
    return TUInt16DynArray(count, 0);
}

} // namespace

TEST(MatrixType, MakerClassIsTheTypeNameWithoutItsPrefix)
{
    // mtLunar is listed although the picker has no maker for it: the name is derived from the type
    // alone, and the picker's error message relies on that.
    const struct
    {
        MatrixType type;
        const char *className;
    } cases[] = {
        {mtProgram, "ProgramMatrix"},         {mtText, "TextMatrix"},       {mtTeleText, "TeleTextMatrix"},
        {mtClock, "ClockMatrix"},             {mtDial, "DialMatrix"},       {mtDynamicText, "DynamicTextMatrix"},
        {mtDynamicBackground, "DynamicBackgroundMatrix"}, {mtTiming, "TimingMatrix"}, {mtLunar, "LunarMatrix"},
        {mtTempreture, "TempretureMatrix"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MatrixClassName(c.type), QLatin1String(c.className));
}

// The member order matters: the build reads the sign and the picker takes the build, so each must
// be declared after the one it depends on. Changes a test makes to the sign do not reach this
// already constructed build.
class MatrixPicker : public CardFileTest
{
protected:
    TMonitorInfo sign;
    BuildContext build{sign, BuildContext::CardWordOrder};
    TypeMatrixPickerManager picker{build};
};

TEST_F(MatrixPicker, MakesEachMakerOnceAndKeepsIt)
{
    IMatrix *text = picker.GetMatrix(mtText);
    EXPECT_NE(dynamic_cast<TextMatrix *>(text), nullptr);
    // The same pointer has to come back, which shows that the maker is created on the first
    // request and then reused.
    EXPECT_EQ(picker.GetMatrix(mtText), text);
    EXPECT_NE(dynamic_cast<TeleTextMatrix *>(picker.GetMatrix(mtTeleText)), nullptr);
    EXPECT_NE(dynamic_cast<ProgramMatrix *>(picker.GetMatrix(mtProgram)), nullptr);
    EXPECT_NE(dynamic_cast<ClockMatrix *>(picker.GetMatrix(mtClock)), nullptr);
    EXPECT_NE(dynamic_cast<DialMatrix *>(picker.GetMatrix(mtDial)), nullptr);
    EXPECT_NE(dynamic_cast<TimingMatrix *>(picker.GetMatrix(mtTiming)), nullptr);
    EXPECT_NE(dynamic_cast<TempretureMatrix *>(picker.GetMatrix(mtTempreture)), nullptr);
    EXPECT_NE(dynamic_cast<DynamicTextMatrix *>(picker.GetMatrix(mtDynamicText)), nullptr);
    EXPECT_NE(dynamic_cast<DynamicBackgroundMatrix *>(picker.GetMatrix(mtDynamicBackground)), nullptr);
    // The temporary manager lives until the comparison is done. Both makers therefore exist at
    // once, and their addresses cannot match merely through reused memory.
    EXPECT_NE(TypeMatrixPickerManager(build).GetMatrix(mtText), text) << "every picker has makers of its own";
}

// Lunar content has a matrix type but no maker.
TEST_F(MatrixPicker, KindsWithoutARegisteredMakerCannotBeBuilt)
{
    TRegionBaseInfo place;
    TTextRegionInfo region(nullptr, &place, nullptr, 128, 32);
    // Asking for the maker and asking for a description must fail with the same message, which
    // carries the class name derived from the type.
    const QString expected = QStringLiteral("Class LunarMatrix not found");
    expectQvError([&] { picker.GetMatrix(mtLunar); }, expected);
    expectQvError([&] { picker.MakeMatrixInfo(mtLunar, region); }, expected);
}

TEST_F(MatrixPicker, DescribesForTheBuildsSign)
{
    TRegionBaseInfo place;
    place.SetX(0);
    place.SetY(0);
    place.SetWidth(64);
    place.SetHeight(16);
    TTextRegionInfo region(nullptr, &place, nullptr, 128, 32);
    region.SetRtfText(QStringLiteral("{\\rtf1 A}"));
    const auto info = picker.MakeMatrixInfo(mtText, region);
    ASSERT_NE(info, nullptr);
    // One bit per pixel gives 64 × 16 / 16 = 64 words. A second colour or grey planes would make
    // the page longer.
    EXPECT_EQ(dynamic_cast<const HyperTextMatrixInfo &>(*info).Pages.value(0).size(), 64)
        << "one plane of 64 × 16 pixels: the one-colour sign of the build";
}

// The matrix starts without a build, so each test that converts or draws hands it one first, held
// in a local that outlives those calls.
class MatrixBaseWithSign : public CardFileTest
{
protected:
    TMonitorInfo sign;
    MatrixBase matrix;
};

TEST_F(MatrixBaseWithSign, WordLayoutFollowsTheSignAndItsCard)
{
    // Grey settings 0, 1 and 2 mean 0, 32 and 256 levels on either card. Byte samples need both a
    // grey setting and the model M7; the lower-case m7 row shows that the model is compared with
    // case.
    const struct
    {
        std::uint8_t greyLevel;
        const char *model;
        int greyLevels;
        bool byteSamples;
    } cases[] = {
        {0, "M8", 0, false}, {1, "M8", 32, false}, {2, "M8", 256, false},
        {1, "M7", 32, true}, {2, "M7", 256, true}, {2, "m7", 256, false},
    };
    sign.Gamma = 2.5f;
    for (const auto &c : cases) {
        sign.SetGreyLevel(c.greyLevel);
        sign.ControlCardInfo().SetModel(QString::fromLatin1(c.model));
        // A new context is needed on each pass, because an existing one would keep the grey level
        // and model of an earlier row.
        const MatrixWordLayout layout = BuildContext(sign, BuildContext::CardWordOrder).WordLayout(3);
        EXPECT_EQ(layout.ColorCount, 3);
        EXPECT_EQ(layout.GreyLevels, c.greyLevels) << c.model << int(c.greyLevel);
        EXPECT_EQ(layout.ByteSamples, c.byteSamples) << c.model << int(c.greyLevel);
        EXPECT_EQ(layout.Gamma, 2.5f);
    }
}

TEST_F(MatrixBaseWithSign, ConvertsImagesForTheBuildSetLast)
{
    TLedBitmap image(16, 1);
    // The background has to equal the off colour passed below, or the other fifteen pixels would
    // count as lit and the expected word would change.
    image.image().fill(0xFF444444);
    image.image().setPixel(0, 0, 0xFFFF0000);
    const TLedColor off = TColorFilter().OffColor();
    expectQvError([&] { matrix.BitmapToWords(image, off, 1); },
                  QStringLiteral("A matrix was asked for words before it was given a build"));

    const BuildContext oneBit(sign, BuildContext::CardWordOrder);
    matrix.SetBuildContext(&oneBit);
    // Only the leftmost of 16 pixels is lit, and it lands in bit 7, the top bit of the low byte:
    // 0x0080 is 128.
    EXPECT_EQ(matrix.BitmapToWords(image, off, 1), TUInt16DynArray({128}));
    EXPECT_EQ(matrix.FramesToWordLists({image, image}, off, 1), TUInt16DynArrays({{128}, {128}}));
    sign.SetGreyLevel(1);
    EXPECT_EQ(matrix.BitmapToWords(image, off, 1), TUInt16DynArray({128})) << "the build keeps what it took";
    const BuildContext grey(sign, BuildContext::CardWordOrder);
    matrix.SetBuildContext(&grey);
    // 32 grey levels need five bit planes, since 2 to the 5th is 32. The fully lit pixel is set in
    // each plane, giving five words of 128.
    EXPECT_EQ(matrix.BitmapToWords(image, off, 1), TUInt16DynArray(5, 128));
}

TEST_F(MatrixBaseWithSign, DisabledBorderHasARecordWithItsSpeedAndNoPages)
{
    TRegionFlashBorder border(nullptr);
    border.SetSpeed(7);
    BinaryMatrixInfo info;
    const BuildContext build(sign, BuildContext::CardWordOrder);
    matrix.SetBuildContext(&build);
    matrix.MakeBorderPattern(border, info, 1);
    // A disabled border still fills its record: the size and flags are zero while the speed is
    // carried over.
    EXPECT_EQ(info.Border.Width, 0);
    EXPECT_EQ(info.Border.Height, 0);
    EXPECT_EQ(info.Border.Speed, 7);
    EXPECT_EQ(info.Border.Flags, 0);
    EXPECT_TRUE(info.BorderPages.isEmpty());
}

TEST_F(MatrixBaseWithSign, EnabledBorderHasOnePagePerSideAtTheHighThreshold)
{
    sign.SetColorMode(1);
    GetColorFilter().SetColorMode(2, 0);
    // This is a copy, not a reference, so the checks at the end can detect a change that drawing
    // the border made to the shared filter.
    const TColorFilter shared = GetColorFilter();
    TRegionFlashBorder border(nullptr);
    border.SetEnabled(true);
    border.SetKind(1);
    border.SetColorIndex(9);
    border.SetStyle(4);
    const int thickness = border.GetBorderWidth();
    // With a thickness of zero the expected length of the first two pages would be zero too, and
    // empty pages would pass.
    ASSERT_GT(thickness, 0);

    BinaryMatrixInfo info;
    const BuildContext build(sign, BuildContext::CardWordOrder);
    matrix.SetBuildContext(&build);
    matrix.MakeBorderPattern(border, info, 2);
    EXPECT_EQ(info.Border.Width, 64);
    EXPECT_EQ(info.Border.Height, thickness);
    EXPECT_EQ(info.Border.Speed, 5);
    EXPECT_EQ(info.Border.Flags, 193);
    // Two planes of each side: 64 × thickness along, thickness × 64 across.
    ASSERT_EQ(info.BorderPages.size(), 4);
    // Rows are padded to whole 16-bit words. A side strip is only thickness pixels wide, yet each
    // of its 64 rows takes a full word, so two planes need 128 words whatever the thickness. The
    // other strips are 64 wide and need 4 words a row, or 8 × thickness in all.
    const qsizetype along = 2 * thickness * 64 / 16, across = 2 * 64 * 16 / 16;
    EXPECT_EQ(info.BorderPages[0].size(), along);
    EXPECT_EQ(info.BorderPages[1].size(), along);
    EXPECT_EQ(info.BorderPages[2].size(), across);
    EXPECT_EQ(info.BorderPages[3].size(), across);
    EXPECT_NE(info.BorderPages[0], zeros(int(along))) << "the strip lights LEDs";
    EXPECT_EQ(GetColorFilter().Threshold(), shared.Threshold()) << "the shared filter is left alone";
    EXPECT_EQ(GetColorFilter().SourcePalette(), shared.SourcePalette());
    EXPECT_EQ(build.ColorFilter().Threshold(), sign.Threshold()) << "so is the build's";
}

TEST_F(MatrixBaseWithSign, ContentRectangleLiesInsideAnEnabledBorder)
{
    TRegionBaseInfo place;
    place.SetX(8);
    place.SetY(4);
    place.SetWidth(64);
    place.SetHeight(32);
    TTextRegionInfo region(nullptr, &place, nullptr, 128, 64);
    EXPECT_EQ(MatrixBase::GetRegionContentRect(region), TLedRect::Create(8, 4, 64, 32));
    // Choosing a colour must not shrink the content; only enabling the border does.
    region.FlashBorder().SetColorIndex(9);
    EXPECT_EQ(MatrixBase::GetRegionContentRect(region), TLedRect::Create(8, 4, 64, 32)) << "border off";
    region.FlashBorder().SetEnabled(true);
    const int b = region.FlashBorder().GetBorderWidth();
    ASSERT_GT(b, 0);
    // The border is taken off all four sides, so the origin moves by b and each dimension loses
    // 2b. A thickness of 1 would give (9, 5) with 62 × 30.
    EXPECT_EQ(MatrixBase::GetRegionContentRect(region), TLedRect::Create(8 + b, 4 + b, 64 - 2 * b, 32 - 2 * b));
}

TEST(MatrixDescriptions, DataSizesCountEveryPartTheirFileWrites)
{
    BinaryMatrixInfo program;
    EXPECT_EQ(program.computeDataSize(), 10);
    // The four sides hold 8 + 8 + 2 + 2 = 20 words, which is 40 bytes on top of the 10 of an empty
    // description.
    program.BorderPages = {zeros(8), zeros(8), zeros(2), zeros(2)};
    EXPECT_EQ(program.computeDataSize(), 10 + 40);

    HyperTextMatrixInfo text;
    for (int i = 0; i < 3; ++i) {
        text.Pages.append(zeros(64));
        text.ShowParas.append(SHOWPARADCB{});
        text.ShowParaExs.append(SHOWPARAEXDCB{});
    }
    // The three pages take 3 × 64 × 2 = 384 bytes; the other 94 cover the fixed part and the two
    // parameter records kept for each page.
    EXPECT_EQ(text.computeDataSize(), 478);

    DialBinaryMatrixInfo dial;
    for (int i = 0; i < 60; ++i) {
        dial.HourRects.append(RECTANGULARPARADCB{});
        dial.MinuteRects.append(RECTANGULARPARADCB{});
        dial.SecondRects.append(RECTANGULARPARADCB{});
    }
    // Three hands with 60 positions each make 180 rectangles of 12 bytes, or 2160; the remaining
    // 32 bytes do not depend on them.
    EXPECT_EQ(dial.computeDataSize(), 32 + 2160);

    DynamicBinaryMatrixInfo flash;
    flash.Elements = {ELEMENTPARADCB{}, ELEMENTPARADCB{}};
    flash.Icons = {ICOPARADCB{}};
    flash.Loci = {{LOCUSPARADCB{}, LOCUSPARADCB{}}, {LOCUSPARADCB{}}};
    flash.IconPages = {zeros(3)};
    flash.BorderPages = {zeros(1), zeros(1), zeros(1), zeros(1)};
    EXPECT_EQ(flash.computeDataSize(), 6 + 24 + 8 + 24 + 8 + 34);
    // The same data has two sizes. Both start with the same 62 bytes, but the background form ends
    // with 18 instead of 8 + 34, giving 80 rather than 104.
    EXPECT_EQ(flash.computeBackgroundDataSize(), 6 + 24 + 8 + 24 + 18);
}
