/*
 * Checks FindFreePlace against a table of areas and the rectangles already taken in them. Each row
 * becomes one run of the single TEST_P, which compares the returned corner with the expected one.
 * An area names its first and last pixel, while a taken rectangle has a corner, a width and a
 * height, so {0, 0, 63, 63} and rect(0, 0, 64, 64) cover the same pixels.
 */
#include "FreePlace.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct FreePlaceCase
{
    const char *name;
    TWinRect area; // edges included
    QList<TLedRect> taken;
    int side;
    // Top-left corner of the square, or nullopt when none fits.
    std::optional<QPoint> expected;
};

void PrintTo(const FreePlaceCase &c, std::ostream *os)
{
    *os << c.name;
}

class FreePlace : public testing::TestWithParam<FreePlaceCase>
{
};

TLedRect rect(int x, int y, int width, int height)
{
    return TLedRect::Create(x, y, width, height);
}

} // namespace

TEST_P(FreePlace, IsTheFirstPlaceRowByRowThatCoversNoRegion)
{
    const FreePlaceCase &c = GetParam();
    EXPECT_EQ(FindFreePlace(c.area, c.taken, c.side, c.side), c.expected);
}

// In BelowARegionThatReachesPastTheRow the second region blocks x = 30 to 99 down to y = 19 and
// the first blocks x = 0 to 29 down to y = 49, so the scan first succeeds at (30, 20).
INSTANTIATE_TEST_SUITE_P(
    Table, FreePlace,
    testing::Values(
        // A 4-pixel border: the inner area's corner.
        FreePlaceCase{"EmptyAreaGivesItsCorner", {4, 4, 203, 63}, {}, 60, QPoint(4, 4)},
        // Touching along an edge shares no pixel.
        FreePlaceCase{"BesideTheFirstRegion", {0, 0, 255, 63}, {rect(0, 0, 64, 64)}, 64, QPoint(64, 0)},
        FreePlaceCase{"NextRowWhenTheFirstIsFull",
                      {0, 0, 127, 127},
                      {rect(0, 0, 64, 64), rect(64, 0, 64, 64)},
                      64,
                      QPoint(0, 64)},
        // A gap off any grid of the region's size is found all the same.
        FreePlaceCase{"GapBetweenRegions",
                      {0, 0, 127, 63},
                      {rect(0, 0, 10, 64), rect(74, 0, 54, 64)},
                      64,
                      QPoint(10, 0)},
        FreePlaceCase{"BelowARegionThatReachesPastTheRow",
                      {0, 0, 99, 99},
                      {rect(0, 0, 30, 50), rect(30, 0, 70, 20)},
                      50,
                      QPoint(30, 20)},
        FreePlaceCase{"FullAreaHasNone", {0, 0, 63, 63}, {rect(0, 0, 64, 64)}, 64, std::nullopt},
        FreePlaceCase{"OnePixelTooFewHasNone",
                      {0, 0, 126, 63},
                      {rect(0, 0, 64, 64)},
                      64,
                      std::nullopt},
        FreePlaceCase{"LargerThanTheAreaHasNone", {0, 0, 31, 31}, {}, 32 + 1, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });
