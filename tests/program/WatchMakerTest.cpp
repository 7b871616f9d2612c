/*
 * Checks the dial geometry, hands, marks and hand images of TWatchMaker, mostly by drawing a watch
 * and looking at which pixels differ from the blank colour. Most tests start from a watch whose
 * pens all have width 0 and widen just the pens under test, so each lit pixel can be traced to one
 * of them. Expected angles run clockwise from 12 o'clock, while image y grows downward, which is
 * why the formulas subtract cosines from the centre's y.
 */
#include "RegionKindsTestSupport.h"

#include "WatchMaker.h"
#include "uClockMaker.h"
#include "uTimerRegionInfo.h"

#include <QtMath>
#include <gtest/gtest.h>

#include <cmath>

using namespace RegionKindsTest;

namespace {

// The colour of a pixel nothing was drawn on. Comparisons first force the pixel's alpha to 0xFF,
// so only red, green and blue decide.
constexpr QRgb Unlit = 0xFF444444;

std::unique_ptr<TWatchRegionInfo> watchOf(int width, int height)
{
    TRegionBaseInfo place;
    place.SetX(0);
    place.SetY(0);
    place.SetWidth(width);
    place.SetHeight(height);
    return std::make_unique<TWatchRegionInfo>(nullptr, &place, nullptr, 256, 256);
}

// A watch with only the pens given a width; every other pen has none.
std::unique_ptr<TWatchRegionInfo> bareWatch(int width, int height)
{
    auto watch = watchOf(width, height);
    // Calls the six setters through member pointers with width 0. A test must widen a pen
    // afterwards, or its hand or marks stay off the image.
    for (void (TWatchRegionInfo::*set)(const TWatchPen &) :
         {&TWatchRegionInfo::SetHourTick, &TWatchRegionInfo::Set369Tick, &TWatchRegionInfo::SetMinuteTick,
          &TWatchRegionInfo::SetHourLine, &TWatchRegionInfo::SetMinuteLine, &TWatchRegionInfo::SetSecondLine})
        (watch.get()->*set)({0, 0x0000FF});
    return watch;
}

// Draws on a blank bitmap of the maker's own size, which is smaller than the region when a border
// is enabled. The result holds the dial marks as well as the hands.
QImage drawn(const TWatchRegionInfo &watch, int hour, int minute, int second)
{
    const TWatchMaker maker(watch);
    TLedBitmap bitmap = ClockMaker::MakeBlank(QSize(maker.Width(), maker.Height()));
    maker.DrawWatch(bitmap, hour, minute, second);
    return bitmap.image();
}

QList<QPoint> litPixels(const QImage &image)
{
    QList<QPoint> lit;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) | 0xFF000000) != Unlit)
                lit.append({x, y});
        }
    }
    return lit;
}

// The direction, in degrees clockwise from 12 o'clock, of the lit pixel
// farthest from the centre.
double farthestDirection(const QImage &image, QPoint centre)
{
    // Starting at the centre means an image with nothing lit gives 0°, because atan2(0, 0) is 0.
    // On equal distances the strict comparison keeps the first pixel in row order.
    QPoint farthest = centre;
    for (const QPoint &p : litPixels(image)) {
        if (QPoint::dotProduct(p - centre, p - centre) > QPoint::dotProduct(farthest - centre, farthest - centre))
            farthest = p;
    }
    // Passing x first and the upward distance second turns the usual angle into a clockwise one
    // from the top: a pixel 32 to the right of the centre gives atan2(32, 0), which is 90°.
    const double degrees = qRadiansToDegrees(std::atan2(farthest.x() - centre.x(), centre.y() - farthest.y()));
    // atan2 is negative for the left half of the dial, so -6° becomes 354°.
    return degrees < 0 ? degrees + 360 : degrees;
}

bool isLit(const QImage &image, int x, int y)
{
    return (image.pixel(x, y) | 0xFF000000) != Unlit;
}

} // namespace

TEST(WatchMaker, GeometryOfA64By32Dial)
{
    auto watch = watchOf(64, 32);
    const TWatchMaker maker(*watch);
    EXPECT_EQ(maker.Radius(), 16);
    EXPECT_EQ(QPoint(maker.CenterX(), maker.CenterY()), QPoint(32, 16));
    // A third of the smaller side divided by 1.25, 0.95 and 0.75.
    EXPECT_NEAR(maker.HourLength(), 8.5333, 1e-4);
    EXPECT_NEAR(maker.MinuteLength(), 11.2281, 1e-4);
    EXPECT_NEAR(maker.SecondLength(), 14.2222, 1e-4);

    // With odd sides the halves are rounded down: 33 / 2 gives 16, and 21 / 2 gives 10 for both
    // the radius and the centre's y.
    TWatchMaker odd(*watch);
    odd.SetSize(33, 21);
    EXPECT_EQ(odd.Radius(), 10);
    EXPECT_EQ(QPoint(odd.CenterX(), odd.CenterY()), QPoint(16, 10));
}

TEST(WatchMaker, TheDialTakesTheContentAreaInsideTheBorder)
{
    auto watch = watchOf(64, 32);
    watch->FlashBorder().SetColorIndex(8); // thickness 2
    watch->FlashBorder().SetEnabled(true);
    // The thickness comes off both sides, so 64 - 2 × 2 = 60 and 32 - 2 × 2 = 28. The radius is
    // then half of 28.
    const TWatchMaker maker(*watch);
    EXPECT_EQ(QSize(maker.Width(), maker.Height()), QSize(60, 28));
    EXPECT_EQ(maker.Radius(), 14);
}

TEST(WatchMaker, HandCornersAtHalfPastThree)
{
    auto watch = watchOf(64, 32);
    const TWatchMaker maker(*watch);
    // The hour hand at 3:30 points at (3 + 30 / 60) × 30 = 105°.
    const double s = std::sin(qDegreesToRadians(105.0)), c = std::cos(qDegreesToRadians(105.0));
    // The corner order is part of what is checked: side, tail, other side, tip. For width 1 the
    // sides lie 2 pixels from the centre and the tail 4.
    const std::array<QPointF, 4> points = maker.GetHandPoints(1, maker.HourLength(), 105);
    const QPointF expected[4] = {
        {32 + 2 * c, 16 + 2 * s},                                      // base side, 90° after the hand
        {32 - 4 * s, 16 + 4 * c},                                      // tail, 4 widths behind the centre
        {32 - 2 * c, 16 - 2 * s},                                      // other base side
        {32 + maker.HourLength() * s, 16 - maker.HourLength() * c},    // tip
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(points[std::size_t(i)].x(), expected[i].x(), 1e-6) << "corner " << i;
        EXPECT_NEAR(points[std::size_t(i)].y(), expected[i].y(), 1e-6) << "corner " << i;
    }
    // Plain numbers check the tip apart from the formula above: 32 + 8.5333 × 0.9659 = 40.2427 and
    // 16 + 8.5333 × 0.2588 = 18.2086, below the centre because 105° is past 3 o'clock.
    EXPECT_NEAR(points[3].x(), 40.2427, 1e-3);
    EXPECT_NEAR(points[3].y(), 18.2086, 1e-3);
}

TEST(WatchMaker, TheHourHandAtHalfPastThreePointsAt105Degrees)
{
    auto watch = bareWatch(128, 128);
    watch->SetHourLine({1, 0x0000FF});
    const QPoint centre(64, 64);
    // The tip is the farthest lit pixel, since the tail reaches only 4 pixels back. The three
    // times cover the share of the minutes, an hour past 12 (15 counts as 3), and the left half:
    // (11 + 48 / 60) × 30 = 354°. Two degrees allow for whole pixels.
    EXPECT_NEAR(farthestDirection(drawn(*watch, 3, 30, 0), centre), 105, 2);
    EXPECT_NEAR(farthestDirection(drawn(*watch, 15, 0, 0), centre), 90, 2);
    EXPECT_NEAR(farthestDirection(drawn(*watch, 11, 48, 0), centre), 354, 2);
}

TEST(WatchMaker, TheSecondHandIsOnePixelWideWhateverItsPen)
{
    auto watch = bareWatch(128, 128);
    watch->SetSecondLine({3, 0xFF0000});
    const QImage second = drawn(*watch, 0, 0, 15);
    watch->SetSecondLine({1, 0xFF0000});
    EXPECT_EQ(second, drawn(*watch, 0, 0, 15));
    // At 15 seconds it points right, about SecondLength long.
    int right = 0;
    for (const QPoint &p : litPixels(second))
        right = std::max(right, p.x());
    // SecondLength is 128 / 3 / 0.75, about 56.9, so the rightmost lit pixel should be near x =
    // 121.
    EXPECT_NEAR(right - 64, TWatchMaker(*watch).SecondLength(), 1.5);
}

TEST(WatchMaker, EqualMarkWidthsPutBothKindsOfMarksAtHalfTheWidthInside)
{
    auto watch = bareWatch(64, 32);
    watch->SetHourTick({2, 0x0000FF});
    watch->Set369Tick({2, 0x0000FF});
    QImage dial = TWatchMaker(*watch).MakeDialImage().image();
    // Inset 1: each mark is a 3 × 3 disc whose outer edge is 15 pixels from the centre.
    EXPECT_TRUE(isLit(dial, 32, 1));
    EXPECT_FALSE(isLit(dial, 32, 0));
    EXPECT_TRUE(isLit(dial, 47, 16));
    EXPECT_FALSE(isLit(dial, 48, 16));

    // A wider 12-3-6-9 mark goes to the rim; the hour marks keep the inset.
    watch->Set369Tick({4, 0x0000FF});
    dial = TWatchMaker(*watch).MakeDialImage().image();
    EXPECT_TRUE(isLit(dial, 32, 0));
    EXPECT_TRUE(isLit(dial, 48, 16));
    EXPECT_FALSE(isLit(dial, 49, 16));
    // Captures `dial` by reference, so it measures the image most recently assigned.
    const auto maxDistance = [&](double angle) {
        // The farthest lit pixel within 20° of `angle`.
        double farthest = 0;
        for (const QPoint &p : litPixels(dial)) {
            const double a = qRadiansToDegrees(std::atan2(p.x() - 32, 16 - p.y()));
            // The window around 60° runs from 40° to 80° and leaves out the neighbouring marks
            // centred at 30° and 90°. There is no wrap at 180°, so this suits angles well away
            // from the bottom of the dial.
            if (std::abs(a - angle) < 20)
                farthest = std::max(farthest, std::hypot(p.x() - 32, p.y() - 16));
        }
        return farthest;
    };
    EXPECT_LT(maxDistance(60), 16 - 2 + 0.5) << "the hour mark at two o'clock keeps the inset of 2";
}

TEST(WatchMaker, SixtyMarksEachAtItsOwnAngleMirrorAboutTheVertical)
{
    // An odd side gives a middle column, x = 32, so the mirror of x is exactly 64 - x. Marks of
    // width 1 light one pixel each, and a count of 60 shows that no two share a pixel.
    auto watch = bareWatch(65, 65);
    watch->SetMinuteTick({1, 0x0000FF});
    watch->SetHourTick({1, 0x0000FF});
    watch->Set369Tick({1, 0x0000FF});
    const QImage dial = TWatchMaker(*watch).MakeDialImage().image();
    EXPECT_EQ(litPixels(dial).size(), 60);
    for (const QPoint &p : litPixels(dial))
        EXPECT_TRUE(isLit(dial, 64 - p.x(), p.y())) << "mirror of " << p.x() << "," << p.y();
    EXPECT_TRUE(isLit(dial, 32, 0));
}

TEST(WatchMaker, AHandWithoutWidthIsLeftOutOfThePreviewButGivesTheCardUnlitImages)
{
    auto watch = bareWatch(64, 32);
    // QImage equality also compares the pixel format, so the dial image is converted to the format
    // of the drawn one first.
    EXPECT_EQ(drawn(*watch, 3, 30, 0), TWatchMaker(*watch).MakeDialImage().image().convertToFormat(QImage::Format_RGB32));

    TLedRectDynArray rects;
    const TLedBitmapDynArray hours = TWatchMaker(*watch).MakeHourLineImages(rects);
    // Images and rectangles are matched by index, so both counts must hold before the loop uses
    // one index for both.
    ASSERT_EQ(hours.size(), 60);
    ASSERT_EQ(rects.size(), 60);
    for (qsizetype i = 0; i < hours.size(); ++i) {
        EXPECT_EQ(hours[i].size(), rects[i].GetSize());
        EXPECT_TRUE(litPixels(hours[i].image()).isEmpty()) << "hour image " << i;
    }
}

TEST(WatchMaker, HandImagesAreTheHandCroppedToItsBounds)
{
    auto watch = bareWatch(64, 32);
    watch->SetMinuteLine({2, 0x00FF00});
    const TWatchMaker maker(*watch);
    TLedRectDynArray rects;
    const TLedBitmapDynArray minutes = maker.MakeMinuteLineImages(rects);
    ASSERT_EQ(minutes.size(), 60);
    // Each minute turns the hand by 6°, so minute 7 is at 42°. The other pens have no width, so
    // the whole drawing shows the minute hand alone and its crop must equal the card's image.
    for (const int minute : {0, 7, 15, 40}) {
        const TLedRect &r = rects[minute];
        EXPECT_EQ(r, maker.GetHandBounds(minute * 6, maker.MinuteLength(), 2));
        const QImage whole = drawn(*watch, 0, minute, 0);
        EXPECT_EQ(minutes[minute].image().convertToFormat(QImage::Format_RGB32), whole.copy(r.X, r.Y, r.Width, r.Height))
            << "minute " << minute;
    }
}

TEST(WatchMaker, HandBoundsRoundTheCornersAndStayInsideASmallDial)
{
    auto watch = watchOf(64, 32);
    const TWatchMaker maker(*watch);
    // At 0°, width 1: corners (34, 16), (32, 20), (30, 16), (32, 7.47).
    EXPECT_EQ(maker.GetHandBounds(0, maker.HourLength(), 1), TLedRect::Create(30, 7, 4, 13));

    auto small = watchOf(8, 8);
    const TWatchMaker tiny(*small);
    // At 0°, width 3: corners (10, 4), (4, 16), (-2, 4), (4, 1.87): the sides
    // and the tail reach past the 8 × 8 image and are cut at its edges.
    EXPECT_EQ(tiny.GetHandBounds(0, tiny.HourLength(), 3), TLedRect::Create(0, 2, 8, 6));
    TLedRectDynArray rects;
    small->SetHourLine({3, 0x0000FF});
    TWatchMaker(*small).MakeHourLineImages(rects);
    for (const TLedRect &r : rects) {
        EXPECT_GE(r.X, 0);
        EXPECT_GE(r.Y, 0);
        EXPECT_LE(r.X + r.Width, 8);
        EXPECT_LE(r.Y + r.Height, 8);
    }
}

TEST(WatchMaker, ThePreviewShowsTheShiftedTimeOfTheModelsClock)
{
    // Fixes the time before the frame is asked for, so the result does not depend on when the test
    // runs.
    ScopedNow now(QDateTime(QDate(2024, 3, 5), QTime(3, 30, 0)));
    auto watch = bareWatch(64, 32);
    watch->SetHourLine({1, 0x0000FF});
    watch->SetMinuteLine({1, 0x00FF00});
    // Type 0 moves the time back: 3:30 less 1:15 is 2:15.
    watch->SetDeltType(0);
    watch->SetDeltHour(1);
    watch->SetDeltMinute(15);
    EXPECT_EQ(watch->GetCurrentFrame().image(), drawn(*watch, 2, 15, 0));
    // Shows that the shifted and unshifted times look different, without which the equality above
    // would prove nothing.
    EXPECT_NE(drawn(*watch, 2, 15, 0), drawn(*watch, 3, 30, 0));
}
