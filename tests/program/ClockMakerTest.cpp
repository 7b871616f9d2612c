/*
 * Checks how clock, timing and temperature regions turn values into texts, texts into glyph
 * bitmaps, and bitmaps into places on the region. Glyphs are compared pixel for pixel with a
 * reference painted here directly through Qt. The layout tests pass a running offset from part to
 * part, as each placed part decides where the next one goes, and use blank parts because only
 * sizes matter there. The text tests fix the moment they work from, so their results do not depend
 * on the day they run.
 */
#include "RegionKindsTestSupport.h"

#include "DayCount.h"
#include "LedText.h"
#include "TestSupport.h"
#include "uClockMaker.h"
#include "uCommonFunctions.h"
#include "uTempretureMaker.h"
#include "uTempretureRegionInfo.h"
#include "uTimerRegionInfo.h"
#include "uTimingMaker.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace RegionKindsTest;

namespace {

constexpr std::uint32_t OffArgb = 0xFF444444;
// Red sits in the low byte here, the reverse of the QRgb order used by OffArgb and qRgb.
constexpr std::int32_t WinRed = 0x0000FF;

// Unifont at 12 points is 16 pixels: Latin glyphs in 8 × 16 cells, Chinese in 16 × 16.
TLedFontRecord unifont(std::int32_t color = WinRed)
{
    TLedFontRecord font;
    font.Name = QString::fromLatin1(TestSupport::PinnedFamily);
    font.Size = 12;
    font.Color = color;
    return font;
}

// `text` in the pinned font drawn the way a canvas draws it, its cell's top
// left corner at `at`, on an unlit image of `size`.
QImage reference(QSize size, const QString &text, QPoint at, QRgb color = qRgb(255, 0, 0))
{
    QImage image = LedText::makeImage(size.width(), size.height(), true);
    image.fill(OffArgb);
    QPainter painter(&image);
    LedText::preparePainter(painter);
    // 16 pixels is the size that the 12 points of the record above come to.
    const QFont font = TestSupport::pinnedFont(16);
    painter.setFont(font);
    painter.setPen(QColor(color));
    // drawText takes the baseline, so the ascent is added to make `at` the top left corner of the
    // cell. A negative `at` is allowed; the text is then cut off at the image's edge.
    painter.drawText(at.x(), at.y() + LedText::metrics(font).ascent(), text);
    return image;
}

TLedBitmap partOf(int width, int height)
{
    return ClockMaker::MakeBlank(QSize(width, height));
}

// The widths and pixels expected below hold only for the pinned font, so its presence is checked
// before each test.
class ClockMakerTest : public ::testing::Test
{
protected:
    void SetUp() override { TestSupport::expectPinnedFontAvailable(); }
};

} // namespace

TEST_F(ClockMakerTest, TextMeasuresAsTheSumOfItsAdvancesByTheLineHeight)
{
    const struct
    {
        const char *text;
        // Widths add up per character: "2024年" is 4 × 8 + 16 = 48. An empty text is 0 wide but
        // still one line, 16 pixels, high.
        int width;
    } cases[] = {{"0", 8}, {"12:34", 40}, {"星期", 32}, {"2024年", 48}, {" ", 8}, {"", 0}};
    for (const auto &c : cases) {
        const QSize size = ClockMaker::MeasureText(QString::fromUtf8(c.text), unifont());
        EXPECT_EQ(size, QSize(c.width, 16)) << c.text;
    }
}

TEST_F(ClockMakerTest, AnItalicTextGainsTheOverhangOfItsLastCharacterOnly)
{
    TLedFontRecord italic;
    italic.Name = QStringLiteral("Arial");
    italic.Size = 12;
    italic.Italic = 1;
    const QFont font = ClockMaker::FontOf(italic);
    const QFontMetrics metrics = LedText::metrics(font);
    ASSERT_LT(metrics.rightBearing(QLatin1Char('f')), 0) << "an italic 'f' leans past its advance";

    const QString leaning = QStringLiteral("Af");
    // The right bearing is negative, so subtracting it widens the text by the part of the 'f' that
    // leans out of its cell.
    EXPECT_EQ(ClockMaker::MeasureText(leaning, italic).width(),
              metrics.horizontalAdvance(leaning) - metrics.rightBearing(QLatin1Char('f')));
    // Here the 'f' comes first and its lean falls over the next letter, so only the overhang of
    // the closing 'A' is added.
    const QString upright = QStringLiteral("fA");
    EXPECT_EQ(ClockMaker::MeasureText(upright, italic).width(),
              metrics.horizontalAdvance(upright) + GetItalicOverhang(upright, font));
    // Without italics the same text measures as its plain advance, although it still ends in 'f'.
    italic.Italic = 0;
    EXPECT_EQ(ClockMaker::MeasureText(leaning, italic).width(),
              LedText::metrics(ClockMaker::FontOf(italic)).horizontalAdvance(leaning));
}

TEST_F(ClockMakerTest, AGlyphImageIsExactlyTheTextOnUnlitLeds)
{
    const TLedBitmap glyph = ClockMaker::MakeTextBitmap(unifont(), WinRed, QStringLiteral("7:"));
    ASSERT_EQ(glyph.size(), QSize(16, 16));
    EXPECT_EQ(glyph.image(), reference({16, 16}, QStringLiteral("7:"), {0, 0}));
}

TEST_F(ClockMakerTest, AGlyphImageOfAGivenSizeCentresTheTextRoundingTowardZero)
{
    // The 8 × 16 digit is placed at half the space left over: in 21 × 19 that is 13 / 2 = 6 and 3
    // / 2 = 1. An image smaller than the digit gives a negative place, (4 - 8) / 2 = -2 and (10 -
    // 16) / 2 = -3, and the digit is cropped on all sides.
    const struct
    {
        QSize size;
        QPoint at;
    } cases[] = {{{20, 20}, {6, 2}}, {{21, 19}, {6, 1}}, {{8, 16}, {0, 0}}, {{4, 10}, {-2, -3}}};
    for (const auto &c : cases) {
        const TLedBitmap glyph = ClockMaker::MakeTextBitmapOfSize(c.size, unifont(), WinRed, QStringLiteral("5"));
        EXPECT_EQ(glyph.image(), reference(c.size, QStringLiteral("5"), c.at))
            << c.size.width() << " x " << c.size.height();
    }
}

TEST_F(ClockMakerTest, WhiteSpaceGivesNoSizedGlyphButABlankOfItsOwnSize)
{
    // Callers must expect a null bitmap: white space gives one when a size is asked for, and an
    // empty text gives one even without a size. Only a space drawn at its own size yields a real,
    // unlit bitmap.
    EXPECT_TRUE(ClockMaker::MakeTextBitmapOfSize({16, 16}, unifont(), WinRed, QStringLiteral("  ")).isNull());
    EXPECT_TRUE(ClockMaker::MakeTextBitmap(unifont(), WinRed, QString()).isNull());
    const TLedBitmap blank = ClockMaker::MakeTextBitmap(unifont(), WinRed, QStringLiteral(" "));
    ASSERT_EQ(blank.size(), QSize(8, 16));
    EXPECT_EQ(blank.image(), reference({8, 16}, QString(), {0, 0}));
}

TEST_F(ClockMakerTest, AppendedGlyphsFollowOneAnother)
{
    QImage strip = LedText::makeImage(24, 16, true);
    strip.fill(OffArgb);
    int x = 0;
    {
        // The inner block ends the painter before the strip is compared.
        QPainter painter(&strip);
        // The empty text gives a null bitmap, which must leave x alone: 8 + 0 + 16 = 24.
        for (const char *text : {"1", "", "23"})
            ClockMaker::AppendBitmap(ClockMaker::MakeTextBitmap(unifont(), WinRed, QString::fromLatin1(text)), x, painter);
    }
    EXPECT_EQ(x, 24);
    EXPECT_EQ(strip, reference({24, 16}, QStringLiteral("123"), {0, 0}));
}

// --- Part layout -------------------------------------------------------------

TEST(PartLayout, PartsSideBySideOrStackedWithTheGapBetweenThem)
{
    const QList<QSize> parts{{10, 6}, {12, 7}, {8, 5}};
    const struct
    {
        bool stacked;
        int gap;
        QSize extent;
    } cases[] = {
        {false, 4, {10 + 4 + 12 + 4 + 8, 5}},
        {true, 4, {0, 6 + 4 + 7 + 4 + 5}},
        {false, 5, {10 + 5 + 12 + 5 + 8, 5}},
        {true, 0, {0, 18}},
    };
    for (const auto &c : cases) {
        const PartLayout layout(c.stacked, c.gap, 100);
        int width = 0;
        int height = 0;
        // The last argument marks the final part, after which no gap is added. Side by side, the
        // widths add up and the height ends as that of the last part, 5 and not the tallest 7.
        // Stacked, the heights add up and the width stays 0.
        for (qsizetype i = 0; i < parts.size(); ++i)
            layout.AddExtent(parts[i], width, height, i == parts.size() - 1);
        EXPECT_EQ(QSize(width, height), c.extent) << (c.stacked ? "stacked" : "side by side") << ", gap " << c.gap;
    }
}

TEST(PartLayout, PlacesAdvanceByThePartAndTheGapAlsoAfterTheLast)
{
    // Place returns the position for the current offset and then moves the offset on by the part
    // and the gap. The second part thus lands at 3 + 10 + 5 = 18. Unlike AddExtent, it adds the
    // gap after the last part too.
    const PartLayout sideBySide(false, 5, 100);
    int offset = 0;
    EXPECT_EQ(sideBySide.Place({10, 6}, offset, 3, 4), QPoint(3, 4));
    EXPECT_EQ(sideBySide.Place({12, 7}, offset, 3, 4), QPoint(18, 4));
    EXPECT_EQ(offset, 10 + 5 + 12 + 5);

    // Stacked parts centre on the content width, not on the left edge.
    const PartLayout stacked(true, 5, 41);
    offset = 0;
    // The given x of 3 has no effect when stacked: (41 - 10) / 2 = 15 and (41 - 12) / 2 = 14, both
    // rounded down from a half. The y of the second part is 4 + 6 + 5 = 15.
    EXPECT_EQ(stacked.Place({10, 6}, offset, 3, 4), QPoint(15, 4));
    EXPECT_EQ(stacked.Place({12, 7}, offset, 3, 4), QPoint(14, 15));
    EXPECT_EQ(offset, 6 + 5 + 7 + 5);
    // (41 - 50) / 2 is -4.5 and rounds toward zero, to -4; y is 4 plus the offset of 23.
    EXPECT_EQ(stacked.Place({50, 7}, offset, 3, 4), QPoint(-4, 27)) << "a part wider than the content";
}

TEST(PartLayout, ANullPartIsNeitherMeasuredNorDrawn)
{
    auto region = makeKind<TClockRegionInfo>();
    region->SetMultiLine(0);
    // Starting from values other than 0 shows that a null part leaves the totals alone instead of
    // resetting them.
    int width = 3;
    int height = 4;
    ClockMaker::MeasurePart(TLedBitmap(), width, height, *region, false);
    EXPECT_EQ(QSize(width, height), QSize(3, 4));
    QImage image = LedText::makeImage(8, 8);
    QPainter painter(&image);
    int offset = 0;
    // No position at all is returned for a null part, which keeps it distinct from a part drawn at
    // (0, 0).
    EXPECT_EQ(ClockMaker::DrawPart(TLedBitmap(), offset, *region, painter, 0, 0), std::nullopt);
    EXPECT_EQ(ClockMaker::DrawPart(partOf(4, 4), offset, *region, painter, 0, 0), QPoint(0, 0))
        << "a part drawn at the corner still has its position";
    EXPECT_EQ(offset, 4);
}

TEST(PartLayout, StackedClockPartsCentreOnTheContentInsideTheBorder)
{
    auto region = makeKind<TClockRegionInfo>(); // 32 × 16
    region->SetFieldSpace(2);
    region->FlashBorder().SetColorIndex(8); // thickness 2
    region->FlashBorder().SetEnabled(true);
    ASSERT_EQ(region->FlashBorder().GetBorderWidth(), 2);
    // The border takes 2 pixels on each side, which leaves 28 × 12 of the 32 × 16 region. Parts
    // are centred on that 28, not on the 32.
    QImage image = LedText::makeImage(28, 12);
    QPainter painter(&image);
    int offset = 0;
    EXPECT_EQ(ClockMaker::DrawPart(partOf(10, 3), offset, *region, painter, 0, 1), QPoint((28 - 10) / 2, 1));
    // The part's height of 3 plus the field space of 2.
    EXPECT_EQ(offset, 5);

    auto timing = makeKind<TTimingRegionInfo>();
    timing->SetTwoLine(1);
    timing->FlashBorder().SetColorIndex(8);
    timing->FlashBorder().SetEnabled(true);
    offset = 0;
    EXPECT_EQ(TimingMaker::DrawBitmap(partOf(10, 3), offset, *timing, painter, 0, 1), QPoint((28 - 10) / 2, 1));
    EXPECT_EQ(offset, 3 + 5);
    // PlaceExtent places a bare size by the same rule as a bitmap, going on from the shared
    // offset: x is (28 - 8) / 2 = 10 and y is 1 + 8 = 9.
    EXPECT_EQ(TimingMaker::PlaceExtent({8, 2}, offset, *timing, 0, 1), QPoint(10, 9));
}

TEST(PartLayout, ValueMakersMeasureTheirLineAsTheWidthsAndTheLastHeight)
{
    int width = 1;
    int height = 0;
    // The widths are added to the 1 already there, 1 + 10 + 4 = 15. The null bitmaps are skipped,
    // so the closing one does not set the height back to 0.
    TempretureMaker::MeasureBitmaps(width, height, {partOf(10, 6), TLedBitmap(), partOf(4, 9), TLedBitmap()});
    EXPECT_EQ(QSize(width, height), QSize(15, 9));
}

// --- Texts ---------------------------------------------------------------------

TEST(ClockTexts, EachShownPartOfTheGivenMomentNotShiftedByTheTimeDifference)
{
    auto region = makeKind<TClockRegionInfo>();
    region->SetDeltHour(3);
    region->SetDateFormat(QStringLiteral("YYYY年MM月DD日"));
    region->SetTimeFormat(QStringLiteral("HH时MM分"));
    const QDateTime moment(QDate(2024, 3, 5), QTime(7, 8, 9));
    // The order is date, weekday, time. Had the 3 hours been added, the time would read 10时08分.
    EXPECT_EQ(ClockMaker::GetClockTexts(*region, moment),
              (std::array<QString, 3>{QStringLiteral("2024年03月05日"), QStringLiteral("星期二"),
                                      QStringLiteral("07时08分")}));
    // A hidden part becomes an empty string and keeps its place, so the time is still the third
    // entry.
    region->SetShowWeek(0);
    region->SetShowDate(0);
    EXPECT_EQ(ClockMaker::GetClockTexts(*region, moment),
              (std::array<QString, 3>{QString(), QString(), QStringLiteral("07时08分")}));
}

TEST(ValueTexts, TimingGivesEightEntriesWithTheHiddenUnitsEmpty)
{
    // The countdown is taken from the current time, so that is held fixed while this object lives.
    ScopedNow now(QDateTime(QDate(2024, 3, 5), QTime(10, 0, 0)));
    auto region = makeKind<TTimingRegionInfo>();
    region->SetDestDateTime(DayCount::fromDateTime(QDateTime(QDate(2024, 3, 7), QTime(11, 2, 3))));
    // The time left is 2 days, 1 hour, 2 minutes and 3 seconds. With the days hidden they are
    // carried into the hours, 2 × 24 + 1 = 49, while the hidden seconds are simply dropped. Each
    // value is followed by its unit, and hidden pairs stay as empty entries.
    region->SetShowDay(0);
    region->SetShowSecond(0);
    EXPECT_EQ(TimingMaker::GetTexts(*region),
              (QStringList{"", "", "49", "时", "02", "分", "", ""}));

    auto temperature = makeKind<TTempretureRegionInfo>();
    // Mode 1 selects Fahrenheit; value and unit come as separate texts.
    temperature->SetMode(1);
    EXPECT_EQ(TempretureMaker::GetTexts(*temperature), (QStringList{"68.0", "℉"}));
}
