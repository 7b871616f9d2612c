/*
 * Checks, pixel by pixel, where DynamicImageMaker takes each pixel of a rotated or stretched glyph
 * from. The glyphs carry their own coordinates as colours, so an expected colour names the source
 * pixel. Rotation keeps the bitmap's size and puts Unlit where no glyph pixel lands, while
 * stretching takes size changes in pixels and keeps transparency.
 */
#include "TestPictures.h"
#include "uDynamicImageMaker.h"

#include <gtest/gtest.h>

using TestPictures::Unlit;

namespace {

// A glyph whose pixel (x, y) has a colour of its own: red x, green y.
TLedBitmap numberedGlyph(int width, int height)
{
    // An alpha channel is needed here, because some tests punch a transparent hole into the glyph.
    TLedBitmap glyph(width, height, TLedBitmap::Format::Argb32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            glyph.image().setPixel(x, y, qRgb(x, y, 255));
    return glyph;
}

} // namespace

TEST(RotateGlyph, ByNothingGivesTheGlyphOnTheUnlitColour)
{
    TLedBitmap glyph = numberedGlyph(3, 2);
    glyph.image().setPixel(1, 1, qRgba(0, 0, 0, 0));
    const TLedBitmap turned = DynamicImageMaker::RotateGlyph(glyph, 0);
    ASSERT_EQ(turned.size(), QSize(3, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(turned.pixelArgb(x, y), x == 1 && y == 1 ? Unlit : qRgb(x, y, 255)) << x << ", " << y;
}

// About (5, 10), a quarter turn clockwise takes pixel (x, y) to (14 − y, 5 + x):
// only the rows 5 … 14 of the glyph stay inside its frame, as rows 5 … 14.
TEST(RotateGlyph, AQuarterTurnCutsWhatLeavesTheFrame)
{
    const TLedBitmap turned = DynamicImageMaker::RotateGlyph(numberedGlyph(10, 20), 90);
    ASSERT_EQ(turned.size(), QSize(10, 20));
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 10; ++x) {
            const bool covered = y >= 5 && y <= 14;
            // This is the mapping above read backwards: target (0, 5) shows glyph pixel (0, 14),
            // red 0 and green 14.
            const QRgb expected = covered ? qRgb(y - 5, 14 - x, 255) : Unlit;
            ASSERT_EQ(turned.pixelArgb(x, y), expected) << x << ", " << y;
        }
    }
}

TEST(RotateGlyph, HalfATurnMirrorsBothWays)
{
    const TLedBitmap turned = DynamicImageMaker::RotateGlyph(numberedGlyph(4, 2), 180);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(turned.pixelArgb(x, y), qRgb(3 - x, 1 - y, 255)) << x << ", " << y;
}

TEST(StretchGlyph, KeepsTheGlyphOnATransparentImage)
{
    TLedBitmap glyph = numberedGlyph(3, 2);
    glyph.image().setPixel(2, 0, qRgba(0, 0, 0, 0));
    const TLedBitmap same = DynamicImageMaker::StretchGlyph(glyph, 0, 0);
    ASSERT_TRUE(same.hasAlpha());
    EXPECT_EQ(same.image(), glyph.image());
}

TEST(StretchGlyph, TakesEachPixelFromOneGlyphPixel)
{
    const TLedBitmap glyph = numberedGlyph(2, 4);
    // Twice as wide, half as high: columns 0 0 1 1, rows 1 and 3.
    const TLedBitmap stretched = DynamicImageMaker::StretchGlyph(glyph, 2, -2);
    ASSERT_EQ(stretched.size(), QSize(4, 2));
    const int columns[] = {0, 0, 1, 1};
    // These are the rows under the centres of the target pixels: 0.5 × 2 = 1 and 1.5 × 2 = 3.
    const int rows[] = {1, 3};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(stretched.pixelArgb(x, y), qRgb(columns[x], rows[y], 255)) << x << ", " << y;
}

TEST(GlyphTransforms, NothingComesOfNothing)
{
    EXPECT_TRUE(DynamicImageMaker::RotateGlyph(TLedBitmap(), 90).isNull());
    EXPECT_TRUE(DynamicImageMaker::StretchGlyph(TLedBitmap(), 1, 1).isNull());
    // The two numbers are added to the size: 3 − 3 leaves no width, and below 3 − 4 gives height
    // −1.
    EXPECT_TRUE(DynamicImageMaker::StretchGlyph(numberedGlyph(3, 3), -3, 0).isNull());
    EXPECT_TRUE(DynamicImageMaker::StretchGlyph(numberedGlyph(3, 3), 0, -4).isNull());
}
