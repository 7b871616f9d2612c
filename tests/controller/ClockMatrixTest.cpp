/*
 * Checks how ClockMatrix turns a clock region into what the card needs to draw a running clock: a
 * fixed background, the position of each changing cell and a table of glyphs per part. Most tests
 * change the region first, then describe it through make(), and compare positions with arithmetic
 * done by hand and pictures with a Sketch drawn in the same font. Positions count from the
 * region's own corner, so its place at (8, 4) appears only in Rect. The last tests cover
 * independence from the current time and the errors of a clock that cannot be built.
 */
#include "GlyphMatrixTestSupport.h"

#include "ACFBinaryFile.h"
#include "BufferManager.h"
#include "ClockMatrix.h"
#include "uClockBinaryMatrixInfo.h"
#include "uClockMaker.h"
#include "uModelClock.h"
#include "uTimerRegionInfo.h"

#include <gtest/gtest.h>

using namespace GlyphMatrixTest;

namespace {

// The order is the order of the glyph table: entry 7 is the picture of "7".
const QStringList Digits{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

// A clock of 128 × 64 at (8, 4) in the pinned font, every other setting the
// default: date "YYYY/MM/DD", the Chinese week day, time "HH:MM:SS", one part
// per line, no space between them.
class ClockMatrixTest : public CardFileTest
{
protected:
    void SetUp() override
    {
        CardFileTest::SetUp();
        TestSupport::expectPinnedFontAvailable();
        clock = regionAt<TClockRegionInfo>(8, 4, 128, 64);
    }

    // Reads the region and the sign as they are at the call, so a test must change its settings
    // before calling this.
    std::unique_ptr<ClockBinaryMatrixInfo> make() { return describe<ClockBinaryMatrixInfo>(matrix, *clock, sign); }

    // Each text in the colour drawn centred in a box of `box`.
    TUInt16DynArrays glyphs(const QStringList &texts, QSize box, QRgb color = qRgb(255, 0, 0)) const
    {
        TUInt16DynArrays words;
        for (const QString &text : texts) {
            // The width comes from the font, not from the box. "Sunday" is 6 × 8 = 48 wide, so in
            // a box of 72 it starts at x 12; a digit fills its box of 8 and starts at 0.
            const int width = LedText::metrics(TestSupport::pinnedFont(16)).horizontalAdvance(text);
            words.append(Sketch(box).text({(box.width() - width) / 2, 0}, text, color).words(sign));
        }
        return words;
    }

    TMonitorInfo sign;
    ClockMatrix matrix;
    std::unique_ptr<TClockRegionInfo> clock;
};

} // namespace

TEST_F(ClockMatrixTest, TheDefaultClock)
{
    const auto info = make();
    EXPECT_EQ(info->Rect.X, 8);
    EXPECT_EQ(info->Rect.Y, 4);
    EXPECT_EQ(info->Rect.Width, 128);
    EXPECT_EQ(info->Rect.Height, 64);
    EXPECT_EQ(info->Flags, 61440 + 2048 + 1536 + 256 + 64);
    // The same sum as one number. The tests below take away from it: 256 is missing when the time
    // has no seconds.
    EXPECT_EQ(info->Flags, 65344);
    EXPECT_EQ(info->Delta, (std::array<std::uint8_t, 4>{1, 0, 0, 0}));

    // Three lines of 16 pixels, (64 − 48) / 2 = 8 from the top:
    // "YYYY/MM/DD": 8 digit cells of 8 and two "/" = 80 wide, x (128 − 80) / 2 = 24;
    // "星期" and the week-day cell, 3 × 16 = 48 wide, x 40;
    // "HH:MM:SS": 6 digit cells and two ":" = 64 wide, x 32.
    EXPECT_EQ(asInts(info->DatePositions), (std::vector<int>{24, 8, 24 + 16, 8, 24 + 40, 8, 24 + 64, 8}));
    // The cell follows the two fixed characters, 2 × 16 = 32 pixels into the line; the line is the
    // second one, at 8 + 16 = 24.
    EXPECT_EQ(asInts(info->WeekPosition), (std::vector<int>{40 + 32, 24}));
    // Hour, minute and second pairs, each 24 after the last: two digits of 8 and a separator of 8.
    EXPECT_EQ(asInts(info->TimePositions), (std::vector<int>{32, 40, 32 + 24, 40, 32 + 48, 40}));

    // The background shows only the separators.
    const Sketch background = Sketch({128, 64})
                                  .text({24 + 32, 8}, QStringLiteral("/"))
                                  .text({24 + 56, 8}, QStringLiteral("/"))
                                  .text({40, 24}, QStringLiteral("星"))
                                  .text({40 + 16, 24}, QStringLiteral("期"))
                                  .text({32 + 16, 40}, QStringLiteral(":"))
                                  .text({32 + 40, 40}, QStringLiteral(":"));
    // A digit or a week-day name left in the background would stay on the sign behind the running
    // glyphs.
    EXPECT_EQ(info->Background, background.words(sign));

    const auto box = [](const DateTimeCharactersInfo &table) {
        return std::vector<int>{table.GlyphWidth, table.GlyphHeight, table.GlyphWidth2, table.GlyphHeight2};
    };
    EXPECT_EQ(box(info->DateGlyphs), (std::vector<int>{8, 16, 8, 16}));
    EXPECT_EQ(box(info->WeekGlyphs), (std::vector<int>{16, 16, 16, 16}));
    EXPECT_EQ(box(info->TimeGlyphs), (std::vector<int>{8, 16, 8, 16}));
    // A row of 8 pixels still takes a whole 16-bit word, so each digit needs 16 × 2 = 32 bytes, as
    // many as a week-day glyph of 16 × 16.
    EXPECT_EQ(info->DateGlyphs.Glyphs, glyphs(Digits, {8, 16}));
    EXPECT_EQ(info->TimeGlyphs.Glyphs, glyphs(Digits, {8, 16}));
    // The table starts with Sunday, in line with SplitDateTime, which counts Sunday as 0.
    EXPECT_EQ(info->WeekGlyphs.Glyphs, glyphs({"日", "一", "二", "三", "四", "五", "六"}, {16, 16}));

    // 90 + 128 × 64 / 8 + 10 × 32 + 7 × 32 + 10 × 32 bytes.
    EXPECT_EQ(info->DataSize, 90 + 1024 + 320 + 224 + 320);
}

TEST_F(ClockMatrixTest, GlyphTablesTakeTheirOwnColours)
{
    sign.SetColorMode(2);
    clock->SetDateColor(WinGreen);
    // Red is in the lowest byte, so 0x00FFFF is red and green together: the yellow expected below
    // as qRgb(255, 255, 0).
    clock->SetTimeColor(0x00FFFF);
    const BuildContext build(sign, BuildContext::CardWordOrder);
    // The matrix is given a pointer, so the build context has to live until MakeMatrixInfo has
    // run.
    matrix.SetBuildContext(&build);
    const std::unique_ptr<BinaryMatrixInfo> made = matrix.MakeMatrixInfo(*clock, 3, sign.GetScreenRect());
    // A reference into the object that `made` owns. The cast throws if the matrix made another
    // kind of info.
    const auto &info = dynamic_cast<const ClockBinaryMatrixInfo &>(*made);
    const MatrixWordLayout full = build.WordLayout(3);
    const auto glyph = [&](QRgb color) {
        // The digit is drawn at x 0 because it is exactly as wide as its box, so no centring is
        // needed.
        return PackMatrixWords(TLedBitmap(Sketch({8, 16}).text({0, 0}, QStringLiteral("7"), color).image()), OffArgb,
                               full);
    };
    EXPECT_EQ(info.DateGlyphs.Glyphs.at(7), glyph(qRgb(0, 255, 0)));
    EXPECT_EQ(info.TimeGlyphs.Glyphs.at(7), glyph(qRgb(255, 255, 0)));
}

TEST_F(ClockMatrixTest, ATimeWithoutSecondsLeavesTheSecondPositionAndFlagOut)
{
    clock->SetTimeFormat(QStringLiteral("HH时MM分"));
    // The index tells which cell belongs to which part of the time, so it has to change together
    // with the format text.
    clock->TimeFormatIndex = 3;
    const auto info = make();
    EXPECT_EQ(info->Flags, 65344 - 256);
    // "HH时MM分": cells at 0, 8, 32 and 40 of a part 64 wide at x 32.
    EXPECT_EQ(asInts(info->TimePositions), (std::vector<int>{32, 40, 32 + 32, 40, 0, 0}));
}

TEST_F(ClockMatrixTest, ExchangedPartsPutTheWeekDayAboveTheDate)
{
    clock->SetDateWeekExchange(1);
    const auto info = make();
    // The week day moves up to the first line at y 8 and the date down to the second at y 24; the
    // x values stay, as each line is centred by itself.
    EXPECT_EQ(asInts(info->WeekPosition), (std::vector<int>{40 + 32, 8}));
    // The four pairs are the two halves of the year, the month and the day.
    EXPECT_EQ(asInts(info->DatePositions), (std::vector<int>{24, 24, 40, 24, 64, 24, 88, 24}));
}

TEST_F(ClockMatrixTest, PartsSideBySideAreCentredAsOneRow)
{
    clock->SetMultiLine(0);
    clock->SetFieldSpace(4);
    clock->SetShowWeek(0);
    clock->SetTimeFormat(QStringLiteral("HH:MM"));
    clock->TimeFormatIndex = 1;
    const auto info = make();
    // "YYYY/MM/DD" 80 + 4 + "HH:MM" 40 = 124 wide: x (128 − 124) / 2 = 2; y (64 − 16) / 2 = 24.
    EXPECT_EQ(asInts(info->DatePositions), (std::vector<int>{2, 24, 18, 24, 42, 24, 66, 24}));
    // The time starts after the date and the space, 2 + 80 + 4 = 86, and its minutes 24 further on
    // at 110. The pair for the seconds stays zero.
    EXPECT_EQ(asInts(info->TimePositions), (std::vector<int>{86, 24, 110, 24, 0, 0}));
    EXPECT_EQ(asInts(info->WeekPosition), (std::vector<int>{0, 0}));
    // Compared with the default clock, 2048 and 256 are missing.
    EXPECT_EQ(info->Flags, 61440 + 1536 + 64);
    EXPECT_EQ(info->Background, Sketch({128, 64})
                                    .text({2 + 32, 24}, QStringLiteral("/"))
                                    .text({2 + 56, 24}, QStringLiteral("/"))
                                    .text({86 + 16, 24}, QStringLiteral(":"))
                                    .words(sign));
}

TEST_F(ClockMatrixTest, TheLongEnglishWeekDayHasOneCellAsWideAsTheWidestName)
{
    clock->SetWeekFormat(2);
    clock->SetShowDate(0);
    clock->SetShowTime(0);
    const auto info = make();
    // "Wednesday", 9 × 8 pixels, is the widest name: the cell and the box.
    EXPECT_EQ(info->WeekGlyphs.GlyphWidth, 72);
    EXPECT_EQ(info->WeekGlyphs.GlyphHeight, 16);
    // With one part left, the box of 72 × 16 is centred both ways: x 28 and y (64 − 16) / 2 = 24.
    EXPECT_EQ(asInts(info->WeekPosition), (std::vector<int>{(128 - 72) / 2, 24}));
    // The whole name changes with the day, unlike the default format, whose first two characters
    // are fixed and belong to the background.
    EXPECT_EQ(info->Background, Sketch({128, 64}).words(sign)) << "no part of a name is in the background";
    EXPECT_EQ(info->WeekGlyphs.Glyphs.at(3), glyphs({"Wednesday"}, {72, 16}).at(0));
    EXPECT_EQ(info->WeekGlyphs.Glyphs.at(0), glyphs({"Sunday"}, {72, 16}).at(0));
}

TEST_F(ClockMatrixTest, FormatIndexesOutsideTheirListsCountAsTheFirst)
{
    // Taken from the untouched default region before any case changes it.
    const auto reference = make();
    const struct
    {
        const char *name;
        std::function<void(TClockRegionInfo &)> spoil;
    } cases[] = {
        {"date index -1", [](TClockRegionInfo &c) { c.DateFormatIndex = -1; }},
        {"date index 4", [](TClockRegionInfo &c) { c.DateFormatIndex = 4; }},
        {"date index 300", [](TClockRegionInfo &c) { c.DateFormatIndex = 300; }},
        {"time index -2", [](TClockRegionInfo &c) { c.TimeFormatIndex = -2; }},
        {"time index 6", [](TClockRegionInfo &c) { c.TimeFormatIndex = 6; }},
        {"week format 3", [](TClockRegionInfo &c) { c.SetWeekFormat(3); }},
        {"week format 255", [](TClockRegionInfo &c) { c.SetWeekFormat(255); }},
    };
    for (const auto &c : cases) {
        // Each case starts from a new region, so a bad index does not carry over into the next
        // case.
        clock = regionAt<TClockRegionInfo>(8, 4, 128, 64);
        c.spoil(*clock);
        const auto info = make();
        EXPECT_EQ(info->Flags, reference->Flags) << c.name;
        EXPECT_EQ(info->DatePositions, reference->DatePositions) << c.name;
        EXPECT_EQ(info->TimePositions, reference->TimePositions) << c.name;
        EXPECT_EQ(info->WeekGlyphs.Glyphs, reference->WeekGlyphs.Glyphs) << c.name;
        EXPECT_EQ(info->Background, reference->Background) << c.name;
    }
}

TEST_F(ClockMatrixTest, ADateFormatWithFewerCellsThanItsIndexExpectsSetsOnlyTheCellsItHas)
{
    clock->SetDateFormat(QStringLiteral("MM/DD"));
    clock->DateFormatIndex = 1; // "MM/DD/YYYY": year at cell 4, month at 0, day at 2
    // The format has only the cells 0 to 3, two for the month and two for the day. The year's cell
    // 4 does not exist, so both year pairs stay zero.
    const auto info = make();
    // "MM/DD" is 40 wide at x (128 − 40) / 2 = 44.
    EXPECT_EQ(asInts(info->DatePositions), (std::vector<int>{0, 0, 0, 0, 44, 8, 44 + 24, 8}));
}

TEST_F(ClockMatrixTest, TheFixedTextStandsAboveTheParts)
{
    clock->SetText(QStringLiteral("AB"));
    clock->SetEnabledText(1);
    clock->SetShowDate(0);
    clock->SetShowWeek(0);
    // With one part per line the space lies between the lines: the time starts at 15 + 16 + 2 =
    // 33.
    clock->SetFieldSpace(2);
    const auto info = make();
    // "AB" and the time, 16 + 2 + 16 high: (64 − 34) / 2 = 15 from the top.
    EXPECT_EQ(asInts(info->TimePositions), (std::vector<int>{32, 33, 56, 33, 80, 33}));
    // "AB" is 16 wide and so starts at x (128 − 16) / 2 = 56.
    EXPECT_EQ(info->Background, Sketch({128, 64})
                                    .text({56, 15}, QStringLiteral("AB"))
                                    .text({48, 33}, QStringLiteral(":"))
                                    .text({72, 33}, QStringLiteral(":"))
                                    .words(sign));
}

TEST_F(ClockMatrixTest, ThePositionsAreInsideTheContentWhenAPartIsTooWide)
{
    clock = regionAt<TClockRegionInfo>(0, 0, 40, 64);
    // The other cells follow from the start at −20: the second year pair at −4 is clipped to 0,
    // the month lies at 20, and the day at 44 is clipped to 39, the last column of 40.
    const auto info = make();
    // The date, 80 wide, would start at (40 − 80) / 2 = −20: its year cell is clipped to 0.
    EXPECT_EQ(asInts(info->DatePositions), (std::vector<int>{0, 8, 0, 8, 20, 8, 39, 8}));
}

TEST_F(ClockMatrixTest, TheBuildsOfTwoMomentsAreIdentical)
{
    // A proportional font: the short English week-day names differ in width.
    TLedFontRecord font = unifont();
    font.Name = QStringLiteral("Arial");
    font.Size = 11;
    const QSize sun = ClockMaker::MeasureText(QStringLiteral("Sun"), font);
    const QSize wed = ClockMaker::MeasureText(QStringLiteral("Wed."), font);
    // If both names had the same width, a layout that measured the current day's name would pass
    // unnoticed.
    ASSERT_NE(sun.width(), wed.width());

    // The clock is installed before the region is made and put back before returning, so
    // everything in between sees the same moment.
    const auto buildAt = [&](const QDateTime &now) {
        const auto previous = ModelClock::Install([now] { return now; });
        auto region = regionAt<TClockRegionInfo>(8, 4, 128, 64);
        region->SetFont(font);
        region->SetWeekFormat(1);
        // In a single row a change in the width of one part would shift its neighbours, so a
        // layout that depended on the moment would show in the positions.
        region->SetMultiLine(0);
        region->SetFieldSpace(3);
        // An hour without a leading zero has one digit at midnight and two at 11, so its width
        // must not come from the current time either.
        region->SetTimeFormat(QStringLiteral("H:MM:SS"));
        const auto info = describe<ClockBinaryMatrixInfo>(matrix, *region, sign);
        const QByteArray file = BufferManager::BufferToBytes(*ClockACFBinaryFile(info.get()).MakeBuffer());
        ModelClock::Install(previous);
        return file;
    };
    // A Sunday at midnight and a Wednesday at 11:11:11.
    EXPECT_EQ(buildAt(QDateTime(QDate(2024, 3, 3), QTime(0, 0, 0))),
              buildAt(QDateTime(QDate(2024, 3, 6), QTime(11, 11, 11))));
}

TEST_F(ClockMatrixTest, AGlyphBoxTooWideForTheCardFailsNamingTheRegionAndTheField)
{
    TLedFontRecord font = unifont();
    font.Size = 48; // 64 pixels: "Wednesday" is 9 × 32 = 288 wide
    clock->SetFont(font);
    clock->SetWeekFormat(2);
    const QString error = TestSupport::errorOf([&] { make(); });
    // Looks only for the region's name and the field, leaving the rest of the wording free.
    EXPECT_TRUE(error.contains(QLatin1String("R1")) && error.contains(QLatin1String("GlyphWidth")))
        << error.toStdString();
}

TEST_F(ClockMatrixTest, NoContentInsideTheBorderFailsTheBuild)
{
    clock = regionAt<TClockRegionInfo>(0, 0, 8, 8);
    // A border as thick as the region is wide leaves 8 − 2 × 8 = −8 pixels, so there is no content
    // area at all.
    clock->FlashBorder().SetColorIndex(60); // 8 pixels thick
    clock->FlashBorder().SetEnabled(true);
    // Confirms the thickness that the colour index stands for; with a thinner border the build
    // could succeed and the test would check nothing.
    ASSERT_EQ(clock->FlashBorder().GetBorderWidth(), 8);
    const QString error = TestSupport::errorOf([&] { make(); });
    EXPECT_EQ(error, QStringLiteral("区域“R1”的边框内没有显示内容的空间。"));
}
