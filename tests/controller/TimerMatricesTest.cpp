/*
 * Builds dial, timing, temperature and clock regions, runs each through its matrix maker and
 * compares the resulting card data with images drawn by hand or with sizes worked out in the
 * comments. A test places a region with regionAt, changes its settings and passes it with a maker
 * and the shared sign to describe, which gives back the filled info. Some tests go on to serialise
 * that info with fileOf and check header fields or whole files byte for byte; others draw the
 * region's preview and expect the same picture as on the card. Timers read the current time while
 * they are built, so a test whose result depends on it must install a fixed moment first.
 */
#include "GlyphMatrixTestSupport.h"

#include "ACFBinaryFile.h"
#include "BufferManager.h"
#include "ClockMatrix.h"
#include "DayCount.h"
#include "DialMatrix.h"
#include "TempretureMatrix.h"
#include "TimingMatrix.h"
#include "WatchMaker.h"
#include "uClockMaker.h"
#include "uDialBinaryMatrixInfo.h"
#include "uModelClock.h"
#include "uClockBinaryMatrixInfo.h"
#include "uTempretureBinaryMatrixInfo.h"
#include "uTempretureRegionInfo.h"
#include "uTimerRegionInfo.h"
#include "uTimingBinaryMatrixInfo.h"

#include <QtEndian>
#include <gtest/gtest.h>

#include <thread>

using namespace GlyphMatrixTest;

namespace {

// The order is the order of the glyph table: the figure n is expected as the n-th glyph, and
// temperatures append their two extra signs after these ten.
const QStringList Digits{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

// Serialises an info as one kind of card file. The file object is given only a pointer, so the
// info has to outlive the call; a temporary passed in the same expression does.
template <typename File>
QByteArray fileOf(const BinaryMatrixInfo &info)
{
    File file(&info);
    return BufferManager::BufferToBytes(*file.MakeBuffer());
}

// What the region's preview shows on its content area.
template <typename Region>
QImage previewOf(Region &region)
{
    // Only the size of the content rectangle is used for the bitmap, so positions in the preview
    // count from the content's own corner, not from the region's place on the sign.
    const TLedRect content = region.GetContentRect();
    TLedBitmap bitmap(content.Width, content.Height);
    region.DrawContent(bitmap);
    // Both sides of a preview comparison are brought to this format, because QImage equality needs
    // equal formats; alpha then plays no part and only the colours count.
    return bitmap.image().convertToFormat(QImage::Format_RGB32);
}

// The expected side of a preview comparison, in the same pixel format as previewOf returns.
QImage rgb32(const Sketch &sketch)
{
    return sketch.image().convertToFormat(QImage::Format_RGB32);
}

// Keeps one sign for the makers and the expected images of a test. Many expected positions are
// plain numbers that hold only for the pinned font, in which a digit is 8 wide and a Chinese label
// 16 at a height of 16, so SetUp checks for that font before a test starts.
class TimerMatricesTest : public CardFileTest
{
protected:
    void SetUp() override
    {
        CardFileTest::SetUp();
        TestSupport::expectPinnedFontAvailable();
    }

    // Each text centred in a box of `box`, in red.
    TUInt16DynArrays glyphs(const QStringList &texts, QSize box) const
    {
        // The words of all boxes follow each other in the order of the texts, which is how the
        // glyph table is compared: ten digits of 8 × 16 give ten runs of 16 words, one word a row.
        TUInt16DynArrays words;
        for (const QString &text : texts) {
            // The text is centred by its advance width, not by its inked pixels. An 8 wide digit
            // in an 8 wide box starts at (8 − 8) / 2 = 0.
            const int width = LedText::metrics(TestSupport::pinnedFont(16)).horizontalAdvance(text);
            words.append(Sketch(box).text({(box.width() - width) / 2, 0}, text).words(sign));
        }
        return words;
    }

    // The card's background and the preview of `region` (128 × 32) hold "AB"
    // at `at` and nothing else.
    template <typename Info, typename Region>
    void expectFixedTextOnCardAndPreview(IMatrix &matrix, Region &region, QPoint at)
    {
        // Info has to be named by the caller, since no argument carries it; the region's type is
        // deduced. The card side goes through the maker, the preview side below straight through
        // the region, so the two drawing paths are held to one expected picture.
        const auto info = describe<Info>(matrix, region, sign);
        const Sketch expected = Sketch({128, 32}).text(at, QStringLiteral("AB"));
        EXPECT_EQ(info->Background, expected.words(sign));
        EXPECT_EQ(previewOf(region), rgb32(expected));
    }

    // Left at its defaults. GoogleTest makes a new fixture for each test, so a change to it would
    // not reach the next one.
    TMonitorInfo sign;
};

// Both glyph boxes in one vector, first width and height, then the second pair, so that a single
// comparison prints all four numbers on failure.
std::vector<int> boxOf(const DigitalsInfo &digits)
{
    return {digits.GlyphWidth, digits.GlyphHeight, digits.GlyphWidth2, digits.GlyphHeight2};
}

std::vector<int> originOf(const DigitalsInfo &digits)
{
    return {digits.OriginX, digits.OriginY};
}

// Now, for the object's lifetime.
class ScopedNow
{
public:
    // The lambda holds its own copy of the moment, so it stays valid after the caller's argument
    // is gone. Install hands back the source that was active, which the destructor puts back;
    // nested objects must therefore end in reverse order, as scopes do.
    explicit ScopedNow(const QDateTime &now) : m_previous(ModelClock::Install([now] { return now; })) {}
    ~ScopedNow() { ModelClock::Install(m_previous); }

private:
    ModelClock::Source m_previous;
};

} // namespace

// --- Dial --------------------------------------------------------------------

TEST_F(TimerMatricesTest, TheDialIsItsEmptyFaceAndSixtyImagesOfEachHand)
{
    // The region stands away from the sign's corner, so the Rect checks below can tell its
    // position from a default of 0.
    auto watch = regionAt<TWatchRegionInfo>(8, 4, 64, 32);
    watch->SetDeltType(0);
    watch->SetDeltHour(2);
    watch->SetDeltMinute(30);
    DialMatrix matrix;
    const auto info = describe<DialBinaryMatrixInfo>(matrix, *watch, sign);
    // The bytes are the type, the hours and the minutes as set above, then a zero.
    EXPECT_EQ(info->Delta, (std::array<std::uint8_t, 4>{0, 2, 30, 0}));
    EXPECT_EQ(info->Rect.X, 8);
    EXPECT_EQ(info->Rect.Width, 64);

    // The expected pictures come from the watch maker itself, packed with the card's word layout.
    // The test thus covers how the faces and hands are collected, ordered and packed, not how they
    // are drawn.
    const TWatchMaker maker(*watch);
    const MatrixWordLayout layout = BuildContext(sign, BuildContext::CardWordOrder).WordLayout(1);
    EXPECT_EQ(info->Background, PackMatrixWords(maker.MakeDialImage(), OffArgb, layout));
    TLedRectDynArray rects;
    // Fills rects as well as returning the images, index for index, so it has to run before rects
    // is read.
    const TLedBitmapDynArray minutes = maker.MakeMinuteLineImages(rects);
    // Fatal checks, because the loop below indexes up to 59 and would read past the end of a
    // shorter list.
    ASSERT_EQ(info->MinuteRects.size(), 60);
    ASSERT_EQ(info->MinutePages.size(), 60);
    // The first, the last and one between are enough to show a shifted or reversed order.
    for (const int i : {0, 17, 59}) {
        EXPECT_EQ(info->MinuteRects[i].X, rects[i].X);
        EXPECT_EQ(info->MinuteRects[i].Y, rects[i].Y);
        EXPECT_EQ(info->MinuteRects[i].Width, rects[i].Width);
        EXPECT_EQ(info->MinuteRects[i].Height, rects[i].Height);
        EXPECT_EQ(info->MinutePages[i], PackMatrixWords(minutes[i], OffArgb, layout));
    }
    EXPECT_EQ(info->DataSize, info->computeDataSize());
}

TEST_F(TimerMatricesTest, ADialAlwaysHas180HandEntriesAlsoForAHandWithoutWidth)
{
    // The hour and minute hands get no width while the second hand keeps its default. The tables
    // must still hold 3 × 60 = 180 entries, because the card file gives them a fixed size.
    auto watch = regionAt<TWatchRegionInfo>(0, 0, 64, 32);
    watch->SetHourLine({0, WinRed});
    watch->SetMinuteLine({0, WinRed});
    DialMatrix matrix;
    const auto info = describe<DialBinaryMatrixInfo>(matrix, *watch, sign);
    EXPECT_EQ(info->HourRects.size() + info->MinuteRects.size() + info->SecondRects.size(), 180);
    // Only the words present are compared with zero, so the size of a page is left open and an
    // empty page passes too.
    for (const TUInt16DynArray &page : info->HourPages)
        EXPECT_EQ(page, TUInt16DynArray(page.size(), 0)) << "an hour hand without width lights nothing";

    // The stored offsets count from the start of the file, including its 10 leading bytes: the
    // tables at 40, the background at 40 + 2160 + 2 = 2202. The field at byte 4 holds the length
    // of the whole file.
    const QByteArray file = fileOf<DialACFBinaryFile>(*info);
    // The tables start after Delta, 10 + 30 into the file, and take 180 × 12
    // = 2,160 bytes; a zero word follows, then the background.
    EXPECT_EQ(qFromLittleEndian<std::int32_t>(file.constData() + 10 + 22), 40);
    EXPECT_EQ(qFromLittleEndian<std::int32_t>(file.constData() + 10 + 10), 40 + 2160 + 2);
    EXPECT_EQ(qFromLittleEndian<std::uint32_t>(file.constData() + 4), std::uint32_t(file.size()));
}

TEST_F(TimerMatricesTest, HandsOfASmallDialStayInsideIt)
{
    // Hands 3 thick on a face only 8 wide would reach over its edge at some of the sixty positions
    // if they were not cut. A rectangle may end exactly at 8, as X + Width is the first column
    // after it.
    auto watch = regionAt<TWatchRegionInfo>(0, 0, 8, 8);
    watch->SetHourLine({3, WinRed});
    watch->SetMinuteLine({3, WinRed});
    DialMatrix matrix;
    const auto info = describe<DialBinaryMatrixInfo>(matrix, *watch, sign);
    for (const QList<RECTANGULARPARADCB> *rects : {&info->HourRects, &info->MinuteRects, &info->SecondRects}) {
        for (const RECTANGULARPARADCB &r : *rects) {
            EXPECT_LE(r.X + r.Width, 8);
            EXPECT_LE(r.Y + r.Height, 8);
        }
    }
}

// --- Timing ------------------------------------------------------------------

TEST_F(TimerMatricesTest, ATimerOfMinutesAndSeconds)
{
    // Has to stand before describe, which reads the time. From here to the target it is 3 days, 19
    // hours, 8 minutes and 9 seconds; with days and hours hidden that is 3 × 1440 + 19 × 60 + 8 =
    // 5468 minutes and 9 seconds.
    ScopedNow now(QDateTime(QDate(2024, 3, 1), QTime(12, 0, 0)));
    auto timing = regionAt<TTimingRegionInfo>(8, 4, 128, 32);
    timing->SetDestDateTime(DayCount::fromDateTime(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9))));
    timing->SetShowDay(0);
    timing->SetShowHour(0);
    TimingMatrix matrix;
    const auto info = describe<TimingBinaryMatrixInfo>(matrix, *timing, sign);

    // 8192 + 4096, the two flags that remain when the day and the hour are hidden; with all four
    // units shown 32768 and 16384 join them.
    EXPECT_EQ(info->Flags, 12288);
    EXPECT_EQ(info->TargetYear, 2024);
    // The third number is the weekday: 5 March 2024 is a Tuesday, 2 when Monday counts as 1.
    EXPECT_EQ((std::vector<int>{info->TargetMonth, info->TargetDay, info->TargetWeekDay, info->TargetHour,
                                info->TargetMinute, info->TargetSecond}),
              (std::vector<int>{3, 5, 2, 7, 8, 9}));
    // Labels "分" and "秒", 16 wide; the hidden units have none.
    EXPECT_EQ(info->LabelWidths, (std::array<std::uint8_t, 4>{0, 0, 16, 16}));

    // The strip: the minute label, a blank place of two digit boxes for the
    // seconds, the seconds label.
    EXPECT_EQ(info->StripWidth, 16 + 16 + 16);
    EXPECT_EQ(info->StripHeight, 16);
    // The gap from 16 to 32 stays dark, since the card writes the running seconds there. The
    // minutes have no place in the strip because they are the first number and stand before it.
    EXPECT_EQ(info->Strip, Sketch({48, 16}).text({0, 0}, QStringLiteral("分")).text({32, 0}, QStringLiteral("秒")).words(sign));

    // 5468 minutes (the hidden days and hours carried into them) and 09
    // seconds: the first number has four digits, so the line is 32 + 16 +
    // 16 + 16 = 80 wide, centred: (128 − 80) / 2, (32 − 16) / 2.
    EXPECT_EQ(originOf(info->Digits), (std::vector<int>{24, 8}));
    // No fixed text is enabled, so the background is blank; digits and labels travel in the glyph
    // table and the strip instead.
    EXPECT_EQ(info->Background, Sketch({128, 32}).words(sign));
    EXPECT_EQ(boxOf(info->Digits), (std::vector<int>{8, 16, 8, 16}));
    EXPECT_EQ(info->Digits.Glyphs, glyphs(Digits, {8, 16}));
    // 58 + 128 × 32 / 8 + 3 words × 16 rows × 2 + 10 × 32.
    EXPECT_EQ(info->DataSize, 58 + 512 + 96 + 320);
}

TEST_F(TimerMatricesTest, AStackedTimerPutsTheFixedTextAboveTheLine)
{
    auto timing = regionAt<TTimingRegionInfo>(0, 0, 128, 48);
    timing->SetText(QStringLiteral("AB"));
    timing->SetEnabledText(1);
    timing->SetTwoLine(1);
    TimingMatrix matrix;
    const auto info = describe<TimingBinaryMatrixInfo>(matrix, *timing, sign);
    // One flag for each unit shown. The fixed text and the stacked layout add none of their own.
    EXPECT_EQ(info->Flags, 32768 + 16384 + 8192 + 4096);
    // The strip starts with the day label; the day number goes before it.
    EXPECT_EQ(info->StripWidth, 16 + 3 * (16 + 16));
    // "AB" 16 high, 5 pixels, the line 16 high: (48 − 37) / 2 = 5 from the top.
    EXPECT_EQ(info->Background, Sketch({128, 48}).text({56, 5}, QStringLiteral("AB")).words(sign));
    // The line, 4 × (16 + 16) = 128 wide, centred on the content: x 0, y 5 + 16 + 5.
    EXPECT_EQ(originOf(info->Digits), (std::vector<int>{0, 26}));
}

TEST_F(TimerMatricesTest, ATimerShowingNoUnitHasNoStrip)
{
    auto timing = regionAt<TTimingRegionInfo>(0, 0, 128, 32);
    // Runs through the four setters as member pointers. A unique_ptr has no ->* operator, hence
    // the get().
    for (void (TTimingRegionInfo::*hide)(std::uint8_t) : {&TTimingRegionInfo::SetShowDay, &TTimingRegionInfo::SetShowHour,
                                                          &TTimingRegionInfo::SetShowMinute, &TTimingRegionInfo::SetShowSecond})
        (timing.get()->*hide)(0);
    TimingMatrix matrix;
    const auto info = describe<TimingBinaryMatrixInfo>(matrix, *timing, sign);
    EXPECT_EQ(info->Flags, 0);
    EXPECT_EQ(info->StripWidth, 0);
    EXPECT_TRUE(info->Strip.isEmpty());
    // With neither digits nor labels the line is 0 × 0, so centring it gives the middle of the
    // content: 128 / 2 and 32 / 2.
    EXPECT_EQ(originOf(info->Digits), (std::vector<int>{64, 16}));
}

// The moment of the build counts only through the digits of the first
// number, which the card writes with all its digits before the strip.
TEST_F(TimerMatricesTest, ATimersDataDependsOnTheMomentOnlyThroughTheDigitsOfItsFirstNumber)
{
    const QDateTime target(QDate(2024, 12, 31), QTime(0, 0, 0));
    // Builds the same timer from scratch as if it were the given moment and returns the whole
    // file, so that a dependence on the time anywhere in it would show. The installed moment ends
    // with the call, and the next build sets its own.
    const auto buildAt = [&](const QDateTime &now) {
        ScopedNow scoped(now);
        auto timing = regionAt<TTimingRegionInfo>(8, 4, 160, 32);
        // These builds are compared only with each other, so no pixel position is expected here
        // and the font need not be the pinned one.
        TLedFontRecord proportional = unifont();
        proportional.Name = QStringLiteral("Arial");
        timing->SetFont(proportional);
        timing->SetDestDateTime(DayCount::fromDateTime(target));
        TimingMatrix matrix;
        return fileOf<TimingACFBinaryFile>(*describe<TimingBinaryMatrixInfo>(matrix, *timing, sign));
    };
    // The moment that lies the given days and seconds before the target. 86399 seconds are
    // 23:59:59 and 40271 are 11 × 3600 + 11 × 60 + 11, that is 11:11:11.
    const auto before = [&](int days, int seconds) { return target.addDays(-days).addSecs(-seconds); };
    // 99 days and 23:59:59 left, then 1 day and no time: two digits each.
    EXPECT_EQ(buildAt(before(99, 86399)), buildAt(before(1, 0)));
    // 299 days and 11:11:11 left, then 100 days: three digits each.
    EXPECT_EQ(buildAt(before(299, 40271)), buildAt(before(100, 0)));
    // These two moments are one second apart, but the day count goes from three digits to two; the
    // line becomes narrower and its origin moves.
    EXPECT_NE(buildAt(before(100, 0)), buildAt(before(99, 86399)));
}

// A count of 100 days or more is three digits wide on the sign: the line is
// centred with them, and the preview shows it where the card writes it.
TEST_F(TimerMatricesTest, AThreeDigitDayCountIsCentredWithItsThirdDigit)
{
    // January to April 2024 have 31 + 29 + 31 + 30 = 121 days, so from 1 January noon to 3 May
    // 16:05:06 it is 123 days, 4 hours, 5 minutes and 6 seconds.
    ScopedNow now(QDateTime(QDate(2024, 1, 1), QTime(12, 0, 0)));
    auto timing = regionAt<TTimingRegionInfo>(8, 4, 160, 32);
    timing->SetDestDateTime(DayCount::fromDateTime(QDateTime(QDate(2024, 5, 3), QTime(16, 5, 6))));
    TimingMatrix matrix;
    const auto info = describe<TimingBinaryMatrixInfo>(matrix, *timing, sign);

    // 123 days: three digits and "天", then 04 时 05 分 06 秒: 24 + 16 + 3 × 32 = 136 wide.
    EXPECT_EQ(originOf(info->Digits), (std::vector<int>{(160 - 136) / 2, 8}));
    EXPECT_EQ(info->StripWidth, 16 + 3 * (16 + 16)) << "the strip's number places stay two digits wide";
    // The text starts at the card's digit origin, (12, 8), so the preview agrees with the sign
    // down to the pixel.
    EXPECT_EQ(previewOf(*timing), rgb32(Sketch({160, 32}).text({12, 8}, QStringLiteral("123天04时05分06秒"))));
}

// A timer or a clock that shows only its fixed text keeps the gap after it,
// as when something follows: the text stands half a gap off the centre, in
// the preview as on the card.
TEST_F(TimerMatricesTest, AFixedTextAloneKeepsTheGapAfterItOnTheCardAndInThePreview)
{
    struct Case
    {
        const char *name;
        bool stacked;
        // Where the top left corner of the text is expected, counted from the content's corner.
        QPoint at;
    };
    // "AB" is 16 × 16 on 128 × 32.
    const Case timers[] = {
        {"side by side: (128 - 16 - 5) / 2", false, {53, 8}},
        {"stacked: (32 - 16 - 5) / 2", true, {56, 5}},
    };
    for (const Case &c : timers) {
        // The comparisons sit in a shared helper, so without this trace a failure would not tell
        // which layout it belongs to.
        SCOPED_TRACE(c.name);
        auto timing = regionAt<TTimingRegionInfo>(0, 0, 128, 32);
        timing->SetText(QStringLiteral("AB"));
        timing->SetEnabledText(1);
        timing->SetTwoLine(c.stacked ? 1 : 0);
        for (void (TTimingRegionInfo::*hide)(std::uint8_t) :
             {&TTimingRegionInfo::SetShowDay, &TTimingRegionInfo::SetShowHour, &TTimingRegionInfo::SetShowMinute,
              &TTimingRegionInfo::SetShowSecond})
            (timing.get()->*hide)(0);
        TimingMatrix matrix;
        expectFixedTextOnCardAndPreview<TimingBinaryMatrixInfo>(matrix, *timing, c.at);
    }

    // The clock's gap is its field space, 4.
    const Case clocks[] = {
        {"one line: (128 - 16 - 4) / 2", false, {54, 8}},
        {"stacked: (32 - 16 - 4) / 2", true, {56, 6}},
    };
    for (const Case &c : clocks) {
        SCOPED_TRACE(c.name);
        auto clock = regionAt<TClockRegionInfo>(0, 0, 128, 32);
        clock->SetText(QStringLiteral("AB"));
        clock->SetEnabledText(1);
        clock->SetFieldSpace(4);
        clock->SetMultiLine(c.stacked ? 1 : 0);
        // Date, week and time are all hidden, which leaves the fixed text as the only part of the
        // clock.
        clock->SetShowDate(0);
        clock->SetShowWeek(0);
        clock->SetShowTime(0);
        ClockMatrix matrix;
        expectFixedTextOnCardAndPreview<ClockBinaryMatrixInfo>(matrix, *clock, c.at);
    }
}

TEST_F(TimerMatricesTest, ALabelTooWideForTheCardFailsNamingTheRegionAndTheField)
{
    auto timing = regionAt<TTimingRegionInfo>(0, 0, 128, 32);
    // The lambda is called on the spot; it turns the standard font record into a larger one
    // without leaving a variable behind.
    timing->SetFont([] {
        TLedFontRecord font = unifont();
        font.Size = 150; // 200 pixels: a Chinese label is 200 wide, two digits 200
        return font;
    }());
    // Only the seconds stay visible, so theirs is the one label that can be too wide and the field
    // named in the error is certain.
    timing->SetShowDay(0);
    timing->SetShowHour(0);
    timing->SetShowMinute(0);
    TimingMatrix matrix;
    // Label widths are stored in one byte. 200 fits, which shows that a merely large font is
    // accepted; 267 is above 255 and has to be refused rather than cut to 11.
    EXPECT_NO_THROW(describe<TimingBinaryMatrixInfo>(matrix, *timing, sign));
    TLedFontRecord wider = timing->Font();
    wider.Size = 200; // 267 pixels
    timing->SetFont(wider);
    // The message must name both the region and the field, so that a user can find the setting to
    // change.
    const QString error = TestSupport::errorOf([&] { describe<TimingBinaryMatrixInfo>(matrix, *timing, sign); });
    EXPECT_TRUE(error.contains(QLatin1String("R1")) && error.contains(QLatin1String("SecondLabelWidth")))
        << error.toStdString();
}

// --- Temperature -------------------------------------------------------------

TEST_F(TimerMatricesTest, AFahrenheitTemperature)
{
    auto temperature = regionAt<TTempretureRegionInfo>(8, 4, 128, 32);
    temperature->SetMode(1);
    temperature->SetUnitColor(WinGreen);
    TempretureMatrix matrix;
    const auto info = describe<TempretureBinaryMatrixInfo>(matrix, *temperature, sign);

    // The flag set by mode 1; the Celsius test below, which leaves the mode alone, gets 0.
    EXPECT_EQ(info->Flags, 32768);
    EXPECT_EQ(boxOf(info->Digits), (std::vector<int>{8, 16, 8, 16}));
    // Twelve glyphs: the digits at 0 to 9, the point at 10 and the minus sign at 11.
    EXPECT_EQ(info->Digits.Glyphs, glyphs(Digits + QStringList{".", "-"}, {8, 16}));

    // Measured instead of written as a number, so the expected positions follow the width that the
    // pinned font gives this sign.
    const int unit = LedText::metrics(TestSupport::pinnedFont(16)).horizontalAdvance(QStringLiteral("℉"));
    EXPECT_EQ(info->UnitWidth, unit);
    EXPECT_EQ(info->UnitHeight, 16);
    EXPECT_EQ(info->UnitImage,
              Sketch({unit, 16}).text({0, 0}, QStringLiteral("℉"), qRgb(0, 255, 0)).words(sign));
    // The line holds the unit: centred at ((128 − unit) / 2, (32 − 16) / 2).
    EXPECT_EQ(originOf(info->Digits), (std::vector<int>{(128 - unit) / 2, 8}));
    EXPECT_EQ(info->Background, Sketch({128, 32}).words(sign));

    const QByteArray file = fileOf<TempretureACFBinaryFile>(*info);
    EXPECT_EQ(qFromLittleEndian<std::uint32_t>(file.constData() + 4), std::uint32_t(file.size()))
        << "the header counts exactly the bytes written";
    // DataSize leaves out the 10 bytes before the data, while the length field at byte 4 includes
    // them.
    EXPECT_EQ(info->DataSize + 10, file.size());
}

TEST_F(TimerMatricesTest, ACelsiusTemperatureWithItsFixedTextBeside)
{
    auto temperature = regionAt<TTempretureRegionInfo>(0, 0, 128, 32);
    temperature->SetText(QStringLiteral("T"));
    temperature->SetEnabledText(1);
    TempretureMatrix matrix;
    const auto info = describe<TempretureBinaryMatrixInfo>(matrix, *temperature, sign);
    EXPECT_EQ(info->Flags, 0);
    const int unit = LedText::metrics(TestSupport::pinnedFont(16)).horizontalAdvance(QStringLiteral("℃"));
    // "T", 5 pixels, the unit: 8 + 5 + unit wide.
    const int left = (128 - (8 + 5 + unit)) / 2;
    EXPECT_EQ(info->Background, Sketch({128, 32}).text({left, 8}, QStringLiteral("T")).words(sign));
    EXPECT_EQ(originOf(info->Digits), (std::vector<int>{left + 8 + 5, 8}));
}

// The makers take a region through a common base type, so a wrong kind is noticed only at run
// time. It has to end in an error and not in data read from the wrong class.
TEST_F(TimerMatricesTest, EachMakerRefusesAnotherRegionKind)
{
    auto clock = regionAt<TClockRegionInfo>(0, 0, 64, 32);
    DialMatrix dial;
    TimingMatrix timing;
    TempretureMatrix temperature;
    const BuildContext build(sign, BuildContext::CardWordOrder);
    for (IMatrix *matrix : std::initializer_list<IMatrix *>{&dial, &timing, &temperature}) {
        // A context is set as for a normal build, so the kind of the region is the only thing
        // wrong with the call.
        matrix->SetBuildContext(&build);
        EXPECT_EQ(TestSupport::errorOf([&] { matrix->MakeMatrixInfo(*clock, 1, sign.GetScreenRect()); }),
                  QStringLiteral("Invalid class typecast"));
    }
}

// --- Makers shared by threads ------------------------------------------------

TEST_F(TimerMatricesTest, OneMakerBuildsRegionsOnSeveralThreadsAsItDoesOneAfterAnother)
{
    // The four clocks differ in width (96, 104, 112, 120), week format (0, 1, 2, 0) and line mode,
    // so that settings mixed up between threads would change the bytes.
    std::vector<std::unique_ptr<TClockRegionInfo>> clocks;
    for (int i = 0; i < 4; ++i) {
        clocks.push_back(regionAt<TClockRegionInfo>(0, 0, 96 + 8 * i, 48));
        clocks.back()->SetWeekFormat(std::uint8_t(i % 3));
        clocks.back()->SetMultiLine(std::uint8_t(i % 2));
    }
    // One maker and one context serve all the builds, so anything a build kept in the maker would
    // be shared between the threads.
    ClockMatrix matrix;
    const BuildContext context(sign, BuildContext::CardWordOrder);
    matrix.SetBuildContext(&context);
    const auto build = [&](TClockRegionInfo &clock) {
        return fileOf<ClockACFBinaryFile>(*matrix.MakeMatrixInfo(clock, 1, sign.GetScreenRect()));
    };
    // The builds made one after another come first and are the measure for the threaded ones.
    std::vector<QByteArray> sequential;
    for (const auto &clock : clocks)
        sequential.push_back(build(*clock));

    // Sized before the threads start: each thread writes only its own element and the vector never
    // moves, so no lock is needed.
    std::vector<QByteArray> concurrent(clocks.size());
    std::vector<std::thread> threads;
    // The index is captured by value, because the loop goes on changing it while the threads run;
    // everything else is shared by reference.
    for (std::size_t i = 0; i < clocks.size(); ++i)
        threads.emplace_back([&, i] { concurrent[i] = build(*clocks[i]); });
    // The results may be compared only after every join. The threads also use locals of this test,
    // which must not go before them.
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(concurrent, sequential);
}
