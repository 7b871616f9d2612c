/*
 * Converts small images with TColorFilter and compares the pixels with colours written out here or
 * with a second conversion. A test builds its own filter, usually calls SetColorMode to pick the
 * palette, then calls ConvertImage and reads the result back. A pixel too far from the palette
 * colours becomes Off; a filter that is not enabled keeps colours but still turns black into Off.
 * The scoped guards change the state of the filter they are given, so their tests look at it both
 * inside the scope and after it. The later tests build one image twice, to compare the copying
 * conversion with the one that takes over its argument.
 */
#include "uColorFilter.h"

#include "uQuorvelHelper.h"

#include <gtest/gtest.h>

namespace {

constexpr QRgb Off = 0xFF444444;
constexpr QRgb Red = 0xFFFF0000, Yellow = 0xFFFFFF00, Green = 0xFF00FF00, Blue = 0xFF0000FF;

// Sends a single pixel through the whole image conversion, so the pixel tests exercise
// ConvertImage itself. The image is passed as a named object, not moved, so this never takes the
// in-place path.
QRgb convertPixel(const TColorFilter &filter, QRgb pixel, bool replaceYellow = false, bool onlyBlack = false)
{
    TLedBitmap image(1, 1);
    image.image().setPixel(0, 0, pixel);
    return filter.ConvertImage(image, replaceYellow, onlyBlack).pixelArgb(0, 0);
}

struct FilterCase
{
    // Shown in failure messages and nowhere else, so it may hold spaces and punctuation that a
    // gtest test name could not.
    const char *name;
    int colorCount; // -1: a new filter, no colour mode set
    int greyLevel;
    QRgb in;
    QRgb out;
};

class ColorFilterMapping : public ::testing::TestWithParam<FilterCase>
{
};

} // namespace

TEST_P(ColorFilterMapping, MapsToThePaletteOrTheOffColour)
{
    const FilterCase &c = GetParam();
    TColorFilter filter;
    // A count of -1 skips the call, which leaves the filter as constructed and lets the "new
    // filter" rows test the default state.
    if (c.colorCount >= 0)
        filter.SetColorMode(c.colorCount, c.greyLevel);
    // The second conversion runs only when the comparison fails, because gtest evaluates the
    // streamed message just then.
    EXPECT_EQ(convertPixel(filter, c.in), c.out) << c.name << std::hex << " got " << convertPixel(filter, c.in);
}

// These rows run with the default threshold of 28. With the double palette, (255, 20, 0) has a
// distance of at most 25 and becomes Red, while (255, 50, 0) lies above 68 and becomes Off. With a
// grey level above 0, a colour such as (12, 34, 56) passes unchanged and black still becomes Off.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColorFilterMapping,
    ::testing::Values(FilterCase{"double: red", 2, 0, Red, Red}, FilterCase{"double: yellow", 2, 0, Yellow, Yellow},
                      FilterCase{"double: green", 2, 0, Green, Green}, FilterCase{"double: blue", 2, 0, Blue, Off},
                      FilterCase{"double: black", 2, 0, 0xFF000000, Off},
                      FilterCase{"single maps like double", 1, 0, Yellow, Yellow},
                      FilterCase{"double: near red", 2, 0, qRgb(255, 20, 0), Red},
                      FilterCase{"double: orange", 2, 0, qRgb(255, 50, 0), Off},
                      FilterCase{"dark red 158", 2, 0, qRgb(158, 0, 0), Red},
                      FilterCase{"dark red 159 (cosine rounds past 1)", 2, 0, qRgb(159, 0, 0), Red},
                      FilterCase{"dark red 160", 2, 0, qRgb(160, 0, 0), Red},
                      FilterCase{"double: grey", 2, 0, qRgb(128, 128, 128), Off},
                      FilterCase{"double: white", 2, 0, qRgb(255, 255, 255), Off},
                      FilterCase{"full: blue", 3, 0, Blue, Blue},
                      FilterCase{"full: magenta", 3, 0, qRgb(255, 0, 255), qRgb(255, 0, 255)},
                      FilterCase{"full: cyan", 3, 0, qRgb(0, 255, 255), qRgb(0, 255, 255)},
                      FilterCase{"full: white", 3, 0, qRgb(255, 255, 255), qRgb(255, 255, 255)},
                      FilterCase{"full: grey", 3, 0, qRgb(128, 128, 128), Off},
                      FilterCase{"full: 200,0,0", 3, 0, qRgb(200, 0, 0), Red},
                      FilterCase{"grey levels keep colours", 2, 1, qRgb(12, 34, 56), qRgb(12, 34, 56)},
                      FilterCase{"grey levels: black", 2, 1, 0xFF000000, Off},
                      FilterCase{"new filter keeps colours", -1, 0, qRgb(12, 34, 56), qRgb(12, 34, 56)},
                      FilterCase{"new filter: black", -1, 0, 0xFF000000, Off},
                      FilterCase{"odd colour count keeps palettes", 7, 0, Red, Red}));

// The threshold at which a colour starts to match pins its distance.
TEST(ColorFilter, DistancesAreAsDocumented)
{
    const struct
    {
        int colorCount;
        QRgb pixel;
        int firstMatchingThreshold; // distance rounded up
    } cases[] = {{2, qRgb(255, 50, 0), 69}, {2, qRgb(255, 20, 0), 25}, {2, qRgb(255, 100, 0), 170}, {3, qRgb(200, 0, 0), 3}};
    for (const auto &c : cases) {
        TColorFilter filter;
        filter.SetColorMode(c.colorCount, 0);
        // Two neighbouring thresholds enclose the distance. For (255, 50, 0), 69 gives Red and 68
        // gives Off, so the distance lies between 68 and 69. A change to the distance formula that
        // moves a colour across a whole number fails here, even if the mapping table still passes.
        filter.SetThreshold(c.firstMatchingThreshold);
        EXPECT_EQ(convertPixel(filter, c.pixel), Red) << std::hex << c.pixel;
        filter.SetThreshold(c.firstMatchingThreshold - 1);
        EXPECT_EQ(convertPixel(filter, c.pixel), Off) << std::hex << c.pixel;
    }
}

TEST(ColorFilter, HighThresholdGuardWidensMatchingAndRestores)
{
    TColorFilter filter;
    filter.SetColorMode(2, 0);
    {
        // At 150 the distances of about 69 and 25 match, but (255, 100, 0), which first matches at
        // 170, must still be Off. The guard widens the match without accepting every orange.
        TColorFilter::HighThresholdGuard high(filter);
        EXPECT_EQ(filter.Threshold(), 150);
        EXPECT_EQ(convertPixel(filter, qRgb(255, 50, 0)), Red);
        EXPECT_EQ(convertPixel(filter, qRgb(255, 20, 0)), Red);
        EXPECT_EQ(convertPixel(filter, qRgb(255, 100, 0)), Off);
        {
            // The inner guard finds the high threshold already set. When it ends it must leave 150
            // in place, because the outer guard is still alive; falling back to 28 here would cut
            // the outer scope short.
            TColorFilter::HighThresholdGuard nested(filter);
        }
        EXPECT_EQ(filter.Threshold(), 150);
    }
    EXPECT_EQ(filter.Threshold(), 28);
    EXPECT_EQ(convertPixel(filter, qRgb(255, 50, 0)), Off);
}

TEST(ColorFilter, SwitchesDoNothingWhileDisabled)
{
    TColorFilter filter;
    // No colour mode has been set yet, so the filter is not enabled and the request must leave the
    // threshold at 28 instead of raising it to 150.
    filter.SetHighThreshold(true);
    EXPECT_EQ(filter.Threshold(), 28);
    filter.SetColorMode(3, 0);
    filter.SetYellowAsBlue(true);
    EXPECT_EQ(filter.SourcePalette(), QuorvelHelper::GetFullColors()) << "full colour is not a limited palette";
}

TEST(ColorFilter, YellowAsBlueTurnsYellowAndBlueIntoYellow)
{
    TColorFilter filter;
    filter.SetColorMode(2, 0);
    {
        TColorFilter::YellowAsBlueGuard yellowAsBlue(filter);
        {
            // As with the threshold guard, the end of the nested scope must not switch the mode
            // off for the outer one; the checks below would then see Blue become Off.
            TColorFilter::YellowAsBlueGuard nested(filter);
        }
        EXPECT_EQ(convertPixel(filter, Yellow, true), Yellow);
        EXPECT_EQ(convertPixel(filter, Blue, true), Yellow);
        // Blue becomes Yellow even without replaceYellow, so the guard's state alone is enough for
        // blue pixels.
        EXPECT_EQ(convertPixel(filter, Blue, false), Yellow);
        // The switch alters the palette that pixels are matched against, not the one they are
        // written in, so the output stays within the double colours.
        EXPECT_EQ(filter.OutputPalette(), QuorvelHelper::GetDoubleColors());
    }
    EXPECT_EQ(filter.SourcePalette(), QuorvelHelper::GetDoubleColors());
    // The counterpart to the checks above: replaceYellow without the guard does not make blue
    // match, so Blue falls to Off again.
    EXPECT_EQ(convertPixel(filter, Blue, true), Off);

    // The plain setter has to undo itself as the guard does. Entry 1 of the source palette shows
    // the change, and the comparison with the double colours shows that nothing of it remains.
    filter.SetYellowAsBlue(true);
    EXPECT_EQ(filter.SourcePalette()[1], TLedColor::Create(0xFF0000));
    filter.SetYellowAsBlue(false);
    EXPECT_EQ(filter.SourcePalette(), QuorvelHelper::GetDoubleColors());
}

TEST(ColorFilter, OnlyBlackChangesNothingButBlack)
{
    TColorFilter filter;
    filter.SetColorMode(2, 0);
    EXPECT_EQ(convertPixel(filter, 0xFF000000, false, true), Off);
    EXPECT_EQ(convertPixel(filter, Blue, false, true), Blue);
    // One step away from black is enough to be left alone: onlyBlack tests for exact black, not
    // for dark colours near it.
    EXPECT_EQ(convertPixel(filter, qRgb(1, 0, 0), false, true), qRgb(1, 0, 0));
}

TEST(ColorFilter, SettingsGuardAppliesTheDisplayAndRestores)
{
    TColorFilter filter;
    filter.SetColorMode(2, 0);
    {
        // The braces hold colour count, grey level and threshold, in that order. The values differ
        // from the outer 2, 0 and 28 where it matters, so the checks below can tell applied
        // settings from leftover ones.
        TColorFilter::SettingsGuard build(filter, {3, 0, 40});
        EXPECT_EQ(filter.SourcePalette(), QuorvelHelper::GetFullColors());
        EXPECT_EQ(filter.Threshold(), 40);
        EXPECT_EQ(convertPixel(filter, Blue), Blue);
    }
    EXPECT_EQ(filter.SourcePalette(), QuorvelHelper::GetDoubleColors());
    EXPECT_EQ(filter.Threshold(), 28);
    EXPECT_EQ(convertPixel(filter, Blue), Off);
    {
        // Grey level 2 leaves the filter disabled inside this scope. The guard must restore the
        // enabled state as well as the palette and threshold, which the two checks after the scope
        // confirm.
        TColorFilter::SettingsGuard build(filter, {1, 2, 28});
        EXPECT_FALSE(filter.Enabled());
    }
    EXPECT_TRUE(filter.Enabled());
    EXPECT_TRUE(filter.LimitedPalette());
}

TEST(ColorFilter, ConvertImageMapsEveryPixelIntoANewRgbImage)
{
    TColorFilter filter;
    filter.SetColorMode(2, 0);
    QImage source(5, 3, QImage::Format_ARGB32);
    source.fill(qRgba(255, 0, 0, 0x40)); // alpha is dropped, not blended
    // Blue and black both map to Off in double mode. The two spots are not mirror images of each
    // other, so a conversion that mixes up rows and columns, or skips a row's end, gives a wrong
    // pixel.
    source.setPixel(4, 2, qRgb(0, 0, 255));
    source.setPixel(0, 1, qRgb(0, 0, 0));
    const TLedBitmap image(source);
    const TLedBitmap result = filter.ConvertImage(image, false, false);

    ASSERT_EQ(result.size(), QSize(5, 3));
    EXPECT_FALSE(result.hasAlpha());
    EXPECT_EQ(result.image().logicalDpiX(), 96);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const QRgb expected = (x == 4 && y == 2) || (x == 0 && y == 1) ? Off : Red;
            EXPECT_EQ(result.pixelArgb(x, y), expected) << x << "," << y;
        }
    EXPECT_EQ(image.pixelArgb(4, 2), Blue) << "the source is left as it was";
    // A null bitmap is valid input and comes back null, so callers need not test for it first.
    EXPECT_TRUE(filter.ConvertImage(TLedBitmap(), false, false).isNull());
}

TEST(ColorFilter, FindNearestColorPassesEverythingWhileDisabled)
{
    TColorFilter filter;
    // Unlike ConvertImage, which turns black into Off even on a new filter, this lookup returns
    // black unchanged until a colour mode enables the filter.
    EXPECT_EQ(filter.FindNearestColor(TLedColor::Create(0)), TLedColor::Create(0));
    filter.SetColorMode(2, 0);
    EXPECT_EQ(filter.FindNearestColor(TLedColor::Create(0)), filter.OffColor());
    EXPECT_EQ(filter.OffColor(), TLedColor::Create(0x444444));
}

TEST(ColorFilter, ThereIsOneFilter)
{
    // Comparing addresses shows that both calls return the same object, so a setting made through
    // one call is seen through the next.
    EXPECT_EQ(&GetColorFilter(), &GetColorFilter());
}

namespace {

struct InPlaceCase
{
    const char *name;
    int colorCount;
    int greyLevel;
    bool replaceYellow;
    bool onlyBlack;
    QImage::Format format;
};

class ColorFilterInPlace : public ::testing::TestWithParam<InPlaceCase>
{
};

// Far more colours than a page usually holds, in an order that revisits them,
// with the colours the filter treats specially among them.
TLedBitmap manyColours(QImage::Format format)
{
    QList<QRgb> colours = {0xFF000000, 0xFFFFFF00, 0x80FFFF00, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF444444,
                           0xFFFFFFFF, 0x00000000, 0xFF808080};
    // The fixed seed makes each call return the same pixels. The in-place test relies on this,
    // since it builds its source and its own image in separate calls.
    std::uint32_t seed = 12345;
    while (colours.size() < 300) {
        // Unsigned 32-bit arithmetic wraps on overflow, which is what the generator needs. The OR
        // makes these colours opaque, so the translucent ones come from the fixed list above.
        seed = seed * 1664525u + 1013904223u;
        colours.append(seed | 0xFF000000u);
    }
    QImage image(37, 23, format);
    // The index mixes x and y and wraps at 300. At (36, 22) it is 252 + 286 + 264 = 802, which
    // gives colour 202.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, colours[(x * 7 + y * 13 + (x / 3) * y) % colours.size()]);
    return TLedBitmap(std::move(image));
}

} // namespace

TEST_P(ColorFilterInPlace, GivesTheSameImageAsTheCopy)
{
    const InPlaceCase &c = GetParam();
    TColorFilter filter;
    filter.SetColorMode(c.colorCount, c.greyLevel);
    const TLedBitmap source = manyColours(c.format);
    const TLedBitmap copied = filter.ConvertImage(source, c.replaceYellow, c.onlyBlack);

    // Built afresh instead of copied from source: a copy could share its pixels, and the
    // conversion would then have to detach before writing, which defeats the address check below.
    TLedBitmap own = manyColours(c.format);
    // constBits reads the address without detaching, whereas bits could itself move the pixels.
    // The address must be taken before the move, as own is not to be read afterwards.
    const uchar *ownPixels = own.image().constBits();
    const TLedBitmap converted = filter.ConvertImage(std::move(own), c.replaceYellow, c.onlyBlack);

    EXPECT_EQ(converted.image(), copied.image());
    EXPECT_EQ(converted.image().format(), copied.image().format());
    // Resolution is not part of QImage's equality, so it needs its own comparison.
    EXPECT_EQ(converted.image().dotsPerMeterX(), copied.image().dotsPerMeterX());
    EXPECT_EQ(converted.image().dotsPerMeterY(), copied.image().dotsPerMeterY());
    // The premultiplied format is left out because its row expects a copy; the pixel comparison
    // above still covers it.
    if (c.format != QImage::Format_ARGB32_Premultiplied)
        EXPECT_EQ(converted.image().constBits(), ownPixels) << "an unshared 32-bit image is converted where it lies";
}

// The lambda turns the name field into the gtest test name, so names here must be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    ColourModes, ColorFilterInPlace,
    ::testing::Values(InPlaceCase{"single", 0, 0, false, false, QImage::Format_RGB32},
                      InPlaceCase{"doubleYellowAsBlue", 2, 0, true, false, QImage::Format_ARGB32},
                      InPlaceCase{"doubleOnlyBlack", 2, 0, true, true, QImage::Format_RGB32},
                      InPlaceCase{"full", 3, 0, false, false, QImage::Format_ARGB32},
                      InPlaceCase{"fullYellowAsBlue", 3, 0, true, false, QImage::Format_RGB32},
                      InPlaceCase{"full32Grey", 3, 1, false, false, QImage::Format_RGB32},
                      InPlaceCase{"full256GreyOnlyBlack", 3, 2, false, true, QImage::Format_ARGB32},
                      InPlaceCase{"double256Grey", 2, 2, true, false, QImage::Format_ARGB32},
                      InPlaceCase{"premultipliedCopied", 3, 0, false, false, QImage::Format_ARGB32_Premultiplied}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ColorFilter, ConvertingAnImageHeldElsewhereLeavesTheOtherHolderAlone)
{
    TColorFilter filter;
    filter.SetColorMode(2, 0);
    const TLedBitmap kept = manyColours(QImage::Format_RGB32);
    // copy makes a deep copy. A plain assignment would share pixels with kept, and a stray write
    // could then change both sides of the comparison and go unnoticed.
    const QImage before = kept.image().copy();
    TLedBitmap shared = kept;
    // Moving shared gives up one holder only, since kept still refers to the image. The conversion
    // has to notice this and write to fresh pixels.
    const TLedBitmap converted = filter.ConvertImage(std::move(shared), false, false);

    EXPECT_EQ(kept.image(), before);
    EXPECT_EQ(converted.image(), filter.ConvertImage(kept, false, false).image());
}
