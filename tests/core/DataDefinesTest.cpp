#include "uDataDefines.h"

#include <gtest/gtest.h>

struct OverlapCase
{
    const char *name;
    TLedRect a;
    TLedRect b;
    bool overlap;
};

class RectOverlap : public ::testing::TestWithParam<OverlapCase>
{
};

TEST_P(RectOverlap, IsATrueOverlapTestInBothDirections)
{
    const OverlapCase &c = GetParam();
    EXPECT_EQ(c.a.IntersectsWith(c.b), c.overlap) << c.name;
    EXPECT_EQ(c.b.IntersectsWith(c.a), c.overlap) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RectOverlap,
    ::testing::Values(OverlapCase{"share an edge", {0, 0, 10, 10}, {10, 0, 10, 10}, false},
                      OverlapCase{"share a bottom edge", {0, 0, 10, 10}, {0, 10, 10, 10}, false},
                      OverlapCase{"one pixel apart", {0, 0, 10, 10}, {11, 0, 10, 10}, false},
                      OverlapCase{"one pixel column shared", {0, 0, 10, 10}, {9, 0, 10, 10}, true},
                      OverlapCase{"cross", {0, 10, 100, 10}, {40, 0, 10, 100}, true},
                      OverlapCase{"containment", {0, 0, 100, 100}, {10, 10, 5, 5}, true},
                      OverlapCase{"identical", {3, 4, 5, 6}, {3, 4, 5, 6}, true},
                      OverlapCase{"empty rectangle", {0, 0, 0, 10}, {0, 0, 10, 10}, false}));

TEST(LedRect, WindowsRectangleConversionsAreAsStored)
{
    const TLedRect r = TLedRect::FromRect({10, 20, 19, 29});
    EXPECT_EQ(r, (TLedRect{10, 20, 10, 10}));
    EXPECT_EQ(r.ToRect(), (TWinRect{10, 20, 20, 30}));
}

TEST(LedColor, KeepsBothForms)
{
    const TLedColor fromArgb = TLedColor::FromArgb(0x7FFF0000u);
    EXPECT_EQ(fromArgb.Argb, 0x7FFF0000u);
    EXPECT_EQ(fromArgb.Color, 0x0000FF);
    const TLedColor rgb = TLedColor::FromRgb(1, 2, 3);
    EXPECT_EQ(rgb.Color, 0x030201);
    EXPECT_EQ(rgb.Argb, 0xFF010203u);
    EXPECT_EQ(TLedColor::Create(0x030201), rgb);
    EXPECT_EQ(rgb.GetRed(), 1);
    EXPECT_EQ(rgb.GetGreen(), 2);
    EXPECT_EQ(rgb.GetBlue(), 3);
}

TEST(LedBitmap, ReadsPixelsAsArgb)
{
    TLedBitmap bitmap(2, 1);
    bitmap.image().setPixel(0, 0, qRgb(10, 20, 30));
    EXPECT_EQ(TLedColor::FromImagePixel(bitmap, 0, 0), TLedColor::FromRgb(10, 20, 30));
    EXPECT_EQ(bitmap.image().logicalDpiX(), 96);
}
