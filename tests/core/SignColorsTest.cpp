/*
 * Draws pixels into small LED images, passes them through TSignColors and compares the colours
 * that come back. A TMonitorInfo holds the colour mode, grey level and threshold, and a
 * TSignColors built from it shows pixels as that sign would. One built without a sign uses the
 * filter shared by the process, which follows the sign configured last. The order in which signs
 * are set up therefore matters to the tests that read the shared filter.
 */
#include "uSignColors.h"

#include "uMonitorInfo.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

constexpr QRgb Off = 0xFF444444;
constexpr QRgb Red = 0xFFFF0000, Yellow = 0xFFFFFF00, Green = 0xFF00FF00, Blue = 0xFF0000FF;

// Show works on whole images, so a one-pixel image carries the colour in and out. Argb32 keeps the
// alpha value that the transparent case depends on.
QRgb shownPixel(const TSignColors &colors, QRgb pixel)
{
    TLedBitmap image(1, 1, TLedBitmap::Format::Argb32);
    image.image().setPixel(0, 0, pixel);
    return colors.Show(image).pixelArgb(0, 0);
}

struct ShownCase
{
    const char *name;
    int colorMode;
    int greyLevel;
    QRgb in;
    QRgb out;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const ShownCase &c, std::ostream *out)
{
    *out << c.name;
}

class SignColorsShown : public ::testing::TestWithParam<ShownCase>
{
};

} // namespace

// A pixel shows in the colour of the LEDs the card lights for it.
TEST_P(SignColorsShown, APixelShowsAsTheCardLightsIt)
{
    const ShownCase &c = GetParam();
    TMonitorInfo sign;
    sign.SetColorMode(std::uint8_t(c.colorMode));
    sign.SetGreyLevel(std::uint8_t(c.greyLevel));
    EXPECT_EQ(shownPixel(TSignColors(sign), c.in), c.out) << std::hex << shownPixel(TSignColors(sign), c.in);
}

// Grey level 0 tests palette matching; levels above 0 test the colour planes. The two gamma cases
// sit on either side of one step of 32 (0.031): 80/255 cubed is about 0.0309 and 100/255 cubed
// about 0.0603.
INSTANTIATE_TEST_SUITE_P(
    Cases, SignColorsShown,
    ::testing::Values(ShownCase{"one colour: red", 0, 0, Red, Red}, ShownCase{"one colour: yellow", 0, 0, Yellow, Red},
                      ShownCase{"one colour: green", 0, 0, Green, Red},
                      ShownCase{"one colour: any colour lights", 0, 0, qRgb(12, 34, 56), Red},
                      ShownCase{"one colour: unlit", 0, 0, Off, Off},
                      ShownCase{"transparent shows the unlit LEDs", 0, 0, qRgba(255, 255, 0, 0), Off},
                      ShownCase{"two colours: yellow", 1, 0, Yellow, Yellow},
                      ShownCase{"two colours: green", 1, 0, Green, Green},
                      ShownCase{"two colours: no palette colour", 1, 0, qRgb(255, 24, 0), Off},
                      ShownCase{"two colours: blue", 1, 0, Blue, Off},
                      ShownCase{"full colour: blue", 2, 0, Blue, Blue},
                      ShownCase{"full colour: white", 2, 0, qRgb(255, 255, 255), qRgb(255, 255, 255)},
                      ShownCase{"full colour: no palette colour", 2, 0, qRgb(200, 0, 0), Off},
                      ShownCase{"grey, one colour: the red plane", 0, 1, Yellow, Red},
                      ShownCase{"grey, one colour: no red", 0, 1, Green, Off},
                      // At gamma 3, 80 of 255 is level 0 of 32, 100 is level 1.
                      ShownCase{"grey, one colour: level 0", 0, 1, qRgb(80, 0, 0), Off},
                      ShownCase{"grey, one colour: level 1", 0, 1, qRgb(100, 0, 0), qRgb(100, 0, 0)},
                      ShownCase{"grey, two colours: no blue plane", 1, 2, qRgb(200, 150, 250), qRgb(200, 150, 0)},
                      ShownCase{"grey, full colour", 2, 2, qRgb(200, 150, 250), qRgb(200, 150, 250)},
                      ShownCase{"a colour mode no card has lights nothing", 5, 0, Red, Off}),
    [](const auto &info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, and the
        // names must differ within the suite, so two case names must not differ in punctuation
        // alone.
        std::string name = info.param.name;
        for (char &c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(SignColors, WithoutASignTheSharedFilterServesAndColoursShowAsDrawn)
{
    // No sign is handed to TSignColors here; setting the mode still steers the shared filter. Blue
    // is unlit on a two-colour sign but comes back unchanged.
    TMonitorInfo sign;
    sign.SetColorMode(1);
    const TSignColors colors;
    EXPECT_EQ(colors.Filter(), GetColorFilter());
    EXPECT_EQ(shownPixel(colors, Blue), Blue);
}

// The filter is the one every card build of the sign uses.
TEST(SignColors, TheFilterIsTheSignsWhicheverDisplayTheSharedOneFollows)
{
    TMonitorInfo sign;
    sign.SetColorMode(1);
    sign.SetThreshold(40);
    // Configured after the first sign so that the shared filter follows this one. Swapping the two
    // blocks would make the last expectation fail.
    TMonitorInfo other;
    other.SetColorMode(2);
    other.SetThreshold(10);
    const TSignColors colors(sign);
    const TColorFilter &filter = colors.Filter();
    EXPECT_EQ(filter.Threshold(), 40);
    EXPECT_TRUE(filter.LimitedPalette());
    EXPECT_EQ(filter, TColorFilter(sign.ColorFilterSettings()));
    EXPECT_NE(filter, GetColorFilter()) << "the shared filter follows the sign set last";
}

// A border strip goes through the filter at the high threshold first, as
// the card's border pages do: orange snaps to red there, black is unlit.
TEST(SignColors, ABorderStripSnapsToThePaletteAtTheHighThreshold)
{
    TMonitorInfo sign;
    sign.SetColorMode(0);
    TLedBitmap strip(3, 1);
    strip.image().setPixel(0, 0, qRgb(255, 50, 0));
    strip.image().setPixel(1, 0, qRgb(0, 0, 0));
    strip.image().setPixel(2, 0, Green);
    const TLedBitmap shown = TSignColors(sign).ShowBorderStrip(strip);
    EXPECT_EQ(shown.pixelArgb(0, 0), Red);
    EXPECT_EQ(shown.pixelArgb(1, 0), Off);
    EXPECT_EQ(shown.pixelArgb(2, 0), Red) << "a one-colour sign lights green in red";
}
