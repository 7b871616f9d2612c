/*
 * Checks how PackMatrixWords turns a bitmap into the 16-bit words a card takes, and how MatrixPage
 * stores those words as bytes. Randomly drawn images are packed twice, once by PackMatrixWords and
 * once by a slow model that sets one bit at a time, and the two results must be equal. Small
 * images with words worked out by hand pin down the row padding, the plane order, the grey-level
 * blocks and the byte pairing. Both packings take the same layout and off colour, or the
 * comparison means nothing.
 */
#include "BitConverter.h"
#include "MatrixWords.h"
#include "uQuorvelHelper.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

namespace {

// Pixels of exactly this value count as unlit. It is not black, so black is a lit colour on a
// one-colour sign.
constexpr std::uint32_t OffArgb = 0xFF444444;
constexpr std::uint32_t RedArgb = 0xFFFF0000, YellowArgb = 0xFFFFFF00, GreenArgb = 0xFF00FF00, BlueArgb = 0xFF0000FF,
                        MagentaArgb = 0xFFFF00FF, CyanArgb = 0xFF00FFFF, WhiteArgb = 0xFFFFFFFF;

TLedBitmap filledImage(int width, int height, std::uint32_t argb, TLedBitmap::Format format = TLedBitmap::Format::Rgb24)
{
    TLedBitmap image(width, height, format);
    image.image().fill(argb);
    return image;
}

// The defaults describe a sign without grey levels, where gamma has no effect and byteSamples
// changes only which byte of a pair becomes the high one.
MatrixWordLayout layoutOf(int colorCount, int greyLevels = 0, bool byteSamples = false, float gamma = 1.0f)
{
    MatrixWordLayout layout;
    layout.ColorCount = colorCount;
    layout.GreyLevels = greyLevels;
    layout.ByteSamples = byteSamples;
    layout.Gamma = gamma;
    return layout;
}

// The packing as the card documents it, one list entry per bit: bit numbers
// c × P + y × D + x per plane, grey bits in blocks (or eight bit numbers per
// sample for byte-sample models, most significant first), BitsToBytes, then
// byte pairs into words.
TUInt16DynArray referenceWords(const TLedBitmap &image, std::uint32_t offArgb, const MatrixWordLayout &layout)
{
    const int width = image.width(), height = image.height();
    const int C = layout.ColorCount, G = layout.GreyLevels;
    // Each row is padded to a multiple of 16 bits. For 20 × 2 pixels in three colours, D is 32, a
    // plane P takes 64 bits and all planes F take 192.
    const qsizetype D = QuorvelHelper::RoundUpTo16(width), P = height * D, F = P * C;
    // Bits per sample: 32 levels need five and 256 need eight. Other level counts give 0, which
    // selects plain lit or unlit pixels.
    const int n = G == 32 ? 5 : G == 256 ? 8 : 0;
    const qsizetype bitCount = n == 0 ? F : layout.ByteSamples ? 8 * F : n * F;
    if (bitCount <= 0)
        return {};
    TBitArray bits(std::size_t(bitCount), 0);

    const TLedColorList &doubles = QuorvelHelper::GetDoubleColors();
    const TLedColorList &fulls = QuorvelHelper::GetFullColors();
    // Entry i names the planes lit by palette colour i, so these lists follow the palettes' order
    // and need one entry for each palette colour; the lookup below has no range check.
    const std::vector<std::vector<int>> doublePlanes{{0}, {0, 1}, {1}};
    const std::vector<std::vector<int>> fullPlanes{{0}, {0, 1}, {1}, {2}, {0, 2}, {1, 2}, {0, 1, 2}};
    // Compares the whole value, alpha included. A colour outside the palette matches nothing and
    // leaves its planes dark rather than taking the nearest colour.
    auto setPlanes = [&](qsizetype pixelBit, const TLedColorList &palette, const std::vector<std::vector<int>> &planes,
                         std::uint32_t argb) {
        for (qsizetype i = 0; i < palette.size(); ++i) {
            if (palette[i].Argb == argb) {
                for (int c : planes[std::size_t(i)])
                    bits.SetBit(c * P + pixelBit, true);
            }
        }
    };

    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t argb = image.pixelArgb(x, y);
            // Grey levels need this skip too: the off colour's channels are 0x44 and at gamma 1
            // would light some level bits.
            if (argb == offArgb)
                continue;
            const qsizetype pixelBit = y * D + x;
            if (n > 0) {
                const int channels[3] = {int(argb >> 16 & 0xFF), int(argb >> 8 & 0xFF), int(argb & 0xFF)};
                // Red, green and blue feed planes 0, 1 and 2. A pixel has no fourth channel, so
                // further planes stay zero.
                for (int c = 0; c < std::min(C, 3); ++c) {
                    const int L = QuorvelHelper::GammaRevise(channels[c], G - 1, layout.Gamma);
                    const qsizetype index = c * P + pixelBit;
                    for (int k = 0; k < n; ++k) {
                        // With five bits, level 31 as a byte sample sets the upper five bits of
                        // its byte, giving F8, and the lower three stay zero. In block form, bit k
                        // of the same level lands k × F bits further on, so one sample is spread
                        // over five blocks.
                        if (layout.ByteSamples)
                            bits.SetBit(index * 8 + k, (L >> (n - 1 - k)) & 1);
                        else
                            bits.SetBit(index + k * F, (L >> k) & 1);
                    }
                }
            } else if (C == 1) {
                bits.SetBit(pixelBit, true);
            } else if (C == 2) {
                setPlanes(pixelBit, doubles, doublePlanes, argb);
            } else if (C == 3) {
                setPlanes(pixelBit, fulls, fullPlanes, argb);
            }
        }
    }

    const QByteArray bytes = QuorvelHelper::BitsToBytes(bits);
    TUInt16DynArray words;
    // D is a multiple of 16, so the byte count is even and the loop leaves no byte over.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        // The bytes 80 00 become 0x8000 in the first form and 0x0080 in the second.
        if (layout.ByteSamples)
            words.append(std::uint16_t(std::uint8_t(bytes[i]) * 256 + std::uint8_t(bytes[i + 1])));
        else
            words.append(BitConverter::ToUInt16(bytes, int(i)));
    }
    return words;
}

// Colours a page may hold: the off colour, every palette colour, black, greys,
// colours near the palette, translucent palette colours and random ones.
std::uint32_t randomColor(std::mt19937 &random)
{
    static const std::uint32_t listed[] = {OffArgb,     RedArgb,   YellowArgb, GreenArgb,  BlueArgb,
                                           MagentaArgb, CyanArgb,  WhiteArgb,  0xFF000000, 0xFF808080,
                                           0xFFFE0000,  0x80FF0000, 0x00FFFF00, 0xFF010203};
    // The range ends three past the table's size, so 14 of the 18 outcomes pick a listed colour
    // and the other four draw a random opaque one.
    std::uniform_int_distribution<int> pick(0, int(std::size(listed)) + 3);
    const int index = pick(random);
    if (index < int(std::size(listed)))
        return listed[index];
    return 0xFF000000u | std::uniform_int_distribution<std::uint32_t>(0, 0xFFFFFF)(random);
}

TLedBitmap randomImage(std::mt19937 &random, TLedBitmap::Format format)
{
    const int width = std::uniform_int_distribution<int>(1, 80)(random);
    const int height = std::uniform_int_distribution<int>(1, 5)(random);
    TLedBitmap image(width, height, format);
    // Runs of one colour, as rendered pages have, and single pixels; long
    // runs fill whole groups of 16 pixels with one colour.
    const unsigned runLength = random() % 2 ? 3 : 40;
    std::uint32_t color = randomColor(random);
    // The colour is not reset at a row's end, so a run can continue into the next row.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (random() % runLength == 0)
                color = randomColor(random);
            image.image().setPixel(x, y, color);
        }
    }
    return image;
}

} // namespace

// Covers 54 layouts with 12 images each. The seed is fixed, so a failing image comes back on the
// next run with the same standard library; the message gives the layout and size to find it by.
TEST(MatrixWords, PacksLikeTheBitListReferenceOverRandomImages)
{
    std::mt19937 random(20240611);
    for (int colorCount : {1, 2, 3}) {
        for (int greyLevels : {0, 32, 256}) {
            for (bool byteSamples : {false, true}) {
                for (float gamma : {1.0f, 2.2f, 3.0f}) {
                    const MatrixWordLayout layout = layoutOf(colorCount, greyLevels, byteSamples, gamma);
                    for (int round = 0; round < 12; ++round) {
                        const auto format = round % 2 ? TLedBitmap::Format::Argb32 : TLedBitmap::Format::Rgb24;
                        const TLedBitmap image = randomImage(random, format);
                        ASSERT_EQ(PackMatrixWords(image, OffArgb, layout), referenceWords(image, OffArgb, layout))
                            << "colours " << colorCount << ", levels " << greyLevels << ", byte samples "
                            << byteSamples << ", gamma " << gamma << ", image " << image.width() << " x "
                            << image.height();
                    }
                }
            }
        }
    }
}

TEST(MatrixWords, OnePixelOfATwentyByTwoImageIsTheFirstBit)
{
    TLedBitmap image = filledImage(20, 2, OffArgb);
    image.image().setPixel(0, 0, RedArgb);
    // 32-bit rows, 64 bits: the bytes 80 00 … paired low byte first, or high byte first for "M7".
    EXPECT_EQ(PackMatrixWords(image, OffArgb, layoutOf(1)), TUInt16DynArray({128, 0, 0, 0}));
    // Without grey levels the flag leaves the bits alone and only makes 80 the high byte: 0x8000
    // is 32768, while low byte first gives 128.
    EXPECT_EQ(PackMatrixWords(image, OffArgb, layoutOf(1, 0, true)), TUInt16DynArray({32768, 0, 0, 0}));
}

// Twenty lit pixels in a 32-bit row leave 12 padding bits, giving the bytes FF FF F0 00. Padding
// that took the fill colour would turn the last two into FF FF.
TEST(MatrixWords, PaddingColumnsStayZero)
{
    const TLedBitmap image = filledImage(20, 1, RedArgb);
    // Columns 16 … 19 are the first four bits of byte 2, the low byte of word 1.
    EXPECT_EQ(PackMatrixWords(image, OffArgb, layoutOf(1)), TUInt16DynArray({0xFFFF, 0x00F0}));
    EXPECT_EQ(PackMatrixWords(image, OffArgb, layoutOf(1, 0, true)), TUInt16DynArray({0xFFFF, 0xF000}));
}

// The image is one row of 16 pixels, so a plane is exactly one word and each case shows directly
// which planes a colour lights. With two or three planes only exact palette colours light
// anything; with one plane black and unlisted colours do as well.
TEST(MatrixWords, EachColourLightsItsPlanes)
{
    struct Case
    {
        const char *name;
        int colorCount;
        std::uint32_t argb;
        TUInt16DynArray words; // one word per plane: pixel 0 is bit 7
    };
    const Case cases[] = {
        {"yellow, two colours", 2, YellowArgb, {128, 128}},
        {"red, two colours", 2, RedArgb, {128, 0}},
        {"green, two colours", 2, GreenArgb, {0, 128}},
        {"blue, two colours (not listed)", 2, BlueArgb, {0, 0}},
        {"orange, two colours (not listed)", 2, 0xFFFF8000, {0, 0}},
        {"translucent red, two colours", 2, 0x80FF0000, {0, 0}},
        {"the off colour", 2, OffArgb, {0, 0}},
        {"red, full colour", 3, RedArgb, {128, 0, 0}},
        {"yellow, full colour", 3, YellowArgb, {128, 128, 0}},
        {"green, full colour", 3, GreenArgb, {0, 128, 0}},
        {"blue, full colour", 3, BlueArgb, {0, 0, 128}},
        {"magenta, full colour", 3, MagentaArgb, {128, 0, 128}},
        {"cyan, full colour", 3, CyanArgb, {0, 128, 128}},
        {"white, full colour", 3, WhiteArgb, {128, 128, 128}},
        {"orange, full colour (not listed)", 3, 0xFFFF8000, {0, 0, 0}},
        {"any colour, one colour", 1, 0xFF123456, {128}},
        {"black, one colour", 1, 0xFF000000, {128}},
        {"the off colour, one colour", 1, OffArgb, {0}},
    };
    for (const Case &c : cases) {
        // The format with alpha lets translucent red reach the packer as 0x80FF0000, which must
        // not match opaque red.
        TLedBitmap image = filledImage(16, 1, OffArgb, TLedBitmap::Format::Argb32);
        image.image().setPixel(0, 0, c.argb);
        EXPECT_EQ(PackMatrixWords(image, OffArgb, layoutOf(c.colorCount)), c.words) << c.name;
    }
}

TEST(MatrixWords, ThirtyTwoLevelsFillFiveBlocksLeastSignificantFirst)
{
    // One plane of 16 bits is one word; block k holds bit k of the level.
    TLedBitmap image = filledImage(16, 1, OffArgb);
    image.image().setPixel(0, 0, RedArgb);
    EXPECT_EQ(PackMatrixWords(image, OffArgb, layoutOf(1, 32)), TUInt16DynArray({128, 128, 128, 128, 128}));

    // Level trunc((128 / 255) × 31) = 15: bits 0 … 3 set, bit 4 clear.
    image.image().setPixel(0, 0, 0xFF800000);
    EXPECT_EQ(PackMatrixWords(image, OffArgb, layoutOf(1, 32)), TUInt16DynArray({128, 128, 128, 128, 0}));

    // Red value 0 lights nothing, though it is not the off colour.
    image.image().setPixel(0, 0, 0xFF00FFFF);
    EXPECT_EQ(PackMatrixWords(image, OffArgb, layoutOf(1, 32)), TUInt16DynArray(5, 0));

    // Two colours: each block holds plane 0 then plane 1.
    image.image().setPixel(0, 0, GreenArgb);
    // Plane 0 takes the red channel, which is 0, and plane 1 the green channel at level 31. Grey
    // levels use the channels directly, not the palette.
    EXPECT_EQ(PackMatrixWords(image, OffArgb, layoutOf(2, 32)),
              TUInt16DynArray({0, 128, 0, 128, 0, 128, 0, 128, 0, 128}));
}

TEST(MatrixWords, ByteSampleModelTakesOneBytePerSample)
{
    // Samples in pixel order, two to a word, the first in the high byte.
    TLedBitmap image = filledImage(16, 1, OffArgb);
    image.image().setPixel(0, 0, 0xFFFF0000);
    image.image().setPixel(1, 0, 0xFF7F0000);
    image.image().setPixel(15, 0, 0xFF010000);
    // Levels for 127 and 1 come from the helper, since its rounding decides them; 255 is the top
    // of the range and stays 255.
    const int level127 = QuorvelHelper::GammaRevise(127, 255, 1.0f);
    const int level1 = QuorvelHelper::GammaRevise(1, 255, 1.0f);
    TUInt16DynArray expected(8, 0);
    expected[0] = std::uint16_t(255 << 8 | level127);
    // Pixel 15 is the second sample of word 7, hence the low byte; the off pixels between leave
    // zeros.
    expected[7] = std::uint16_t(level1);
    EXPECT_EQ(PackMatrixWords(image, OffArgb, layoutOf(1, 256, true)), expected);
}

TEST(MatrixWords, ByteSampleModelKeepsEverySampleWithThirtyTwoLevels)
{
    // Every sample has its byte, the level in its top five bits, up to the
    // last sample of the last plane.
    const TLedBitmap image = filledImage(32, 4, WhiteArgb);
    const TUInt16DynArray words = PackMatrixWords(image, OffArgb, layoutOf(3, 32, true));
    // 384 samples of one byte give 192 words. A result that lost samples at the end could still
    // pass the loop, so the length is checked first.
    ASSERT_EQ(words.size(), 32 * 4 * 3 / 2);
    for (qsizetype i = 0; i < words.size(); ++i)
        ASSERT_EQ(words[i], 0xF8F8) << "word " << i;
}

TEST(MatrixWords, EmptyImagesAndColourCountsWithoutPlanesGiveNoWords)
{
    EXPECT_TRUE(PackMatrixWords(TLedBitmap(), OffArgb, layoutOf(3)).isEmpty());
    EXPECT_TRUE(PackMatrixWords(filledImage(16, 2, RedArgb), OffArgb, layoutOf(0)).isEmpty());
    // A fourth plane is counted but never lit.
    EXPECT_EQ(PackMatrixWords(filledImage(16, 1, RedArgb), OffArgb, layoutOf(4)), TUInt16DynArray({0, 0, 0, 0}));
}

TEST(MatrixWords, RowsOfManyColourRunsPackLikeTheReference)
{
    // Rows of hundreds of pixels with colour runs of a few groups, as text
    // in several colours makes them, and some groups of three colours.
    std::mt19937 random(20251213);
    for (int colorCount : {1, 2, 3}) {
        for (int greyLevels : {0, 32, 256}) {
            const MatrixWordLayout layout = layoutOf(colorCount, greyLevels);
            for (int round = 0; round < 4; ++round) {
                const int width = std::uniform_int_distribution<int>(100, 400)(random);
                TLedBitmap image(width, 3, TLedBitmap::Format::Rgb24);
                image.image().fill(OffArgb);
                for (int x = 0; x < width; ++x) {
                    // Each stroke colour spans 48 pixels, which is three groups of 16: columns 0
                    // to 47 are red, 48 to 95 green, 96 to 143 yellow, 144 to 191 white, then red
                    // again.
                    const std::uint32_t stroke = std::array{RedArgb, GreenArgb, YellowArgb, WhiteArgb}[x / 48 % 4];
                    // About one pixel in three falls back to the off colour, so groups mix lit and
                    // unlit bits; row 0 stays wholly unlit.
                    image.image().setPixel(x, 1, random() % 3 ? stroke : OffArgb);
                    if (random() % 50 == 0)
                        image.image().setPixel(x, 2, randomColor(random));
                }
                ASSERT_EQ(PackMatrixWords(image, OffArgb, layout), referenceWords(image, OffArgb, layout))
                    << "colours " << colorCount << ", levels " << greyLevels << ", width " << width;
            }
        }
    }
}

TEST(MatrixWords, APageStoresItsWordsInEitherByteOrderAtAnyByte)
{
    std::mt19937 random(20251214);
    for (int greyLevels : {0, 256}) {
        for (bool byteSamples : {false, true}) {
            const MatrixWordLayout layout = layoutOf(3, greyLevels, byteSamples);
            const TLedBitmap image = randomImage(random, TLedBitmap::Format::Rgb24);
            const TUInt16DynArray words = PackMatrixWords(image, OffArgb, layout);
            // The same words must come out whether the page is made from the image or from
            // finished words.
            for (const MatrixPage &page : {MatrixPage(image, OffArgb, layout), MatrixPage(words)}) {
                ASSERT_EQ(page.size(), words.size());
                EXPECT_EQ(page.Words(), words);
                for (bool bigEndian : {false, true}) {
                    // One byte before and after the words, which stay as they were.
                    QByteArray stored(2 * words.size() + 3, '\x5A');
                    // The odd offset means Store has to work at an address that need not suit a
                    // 16-bit word.
                    page.Store(stored.data() + 1, bigEndian);
                    QByteArray expected(1, '\x5A');
                    for (const std::uint16_t word : words) {
                        const char high = char(word >> 8), low = char(word & 0xFF);
                        // The explicit length is needed: a bare pointer would be read as a
                        // zero-terminated string.
                        expected += bigEndian ? QByteArray{&high, 1} + QByteArray{&low, 1}
                                              : QByteArray{&low, 1} + QByteArray{&high, 1};
                    }
                    expected += QByteArray(2, '\x5A');
                    EXPECT_EQ(stored, expected) << "levels " << greyLevels << ", byte samples " << byteSamples
                                                << ", big-endian " << bigEndian;
                }
            }
        }
    }
}
