/*
 * Checks the 61 border strips of each of two families, found both by name through BorderStrips and
 * by height, index and family through ResourceHelper. The expected height comes from a table kept
 * here, apart from the code under test, and the helpers build names and collect colours from it
 * for the loops over both families. Later tests turn a strip into the four sides of a frame and
 * compare pixel by pixel, first with the loaded strips and then with a hand-marked one.
 */
#include "BorderStrips.h"
#include "uResourceHelper.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// The thickness of each strip index, written out from the documented table.
int documentedHeight(int index)
{
    // Both ends of a range are inclusive, so 17 is still 2 high and 18 is already 3.
    struct Range
    {
        int first, last, height;
    };
    static const Range ranges[] = {{0, 7, 1},   {8, 17, 2},  {18, 29, 3}, {30, 40, 4},
                                   {41, 45, 5}, {46, 50, 6}, {51, 55, 7}, {56, 60, 8}};
    for (const Range &r : ranges) {
        if (index >= r.first && index <= r.last)
            return r.height;
    }
    // An index outside 0 to 60 has no strip. The lookup test relies on this 0 to tell such an
    // index from a real one.
    return 0;
}

QString stripName(bool oneColor, int index)
{
    // The height is derived from the index, so the name is consistent in itself: one colour and
    // index 25 give "wb1_3_25", since 25 lies in 18 to 29.
    return QStringLiteral("wb%1_%2_%3").arg(oneColor ? 1 : 2).arg(documentedHeight(index)).arg(index);
}

QSet<QRgb> coloursOf(const TLedBitmap &strip)
{
    QSet<QRgb> colours;
    for (int y = 0; y < strip.height(); ++y)
        for (int x = 0; x < strip.width(); ++x)
            colours.insert(strip.pixelArgb(x, y));
    return colours;
}

// Opaque ARGB values, so they compare directly with what pixelArgb returns.
constexpr QRgb Black = 0xFF000000, Red = 0xFFFF0000, Yellow = 0xFFFFFF00, Green = 0xFF00FF00;

} // namespace

TEST(BorderStrips, EveryStripOfBothFamiliesIs64PixelsWideAndAsHighAsItsIndexSays)
{
    for (bool oneColor : {true, false}) {
        for (int index = 0; index <= 60; ++index) {
            const int height = documentedHeight(index);
            const TLedBitmap strip = ResourceHelper::LoadBorderBitmap(height, index, oneColor);
            // Asserted rather than expected: the checks below are pointless on a null bitmap.
            ASSERT_FALSE(strip.isNull()) << stripName(oneColor, index).toStdString();
            EXPECT_EQ(strip.size(), QSize(64, height)) << stripName(oneColor, index).toStdString();
            EXPECT_FALSE(strip.hasAlpha());
            EXPECT_EQ(BorderStrips::load(stripName(oneColor, index)).image(), strip.image());
        }
    }
    EXPECT_EQ(ResourceHelper::LoadBorderBitmap(3, 25, true).size(), QSize(64, 3));
}

TEST(BorderStrips, ANameWithAnotherHeightOrIndexIsNotFound)
{
    for (bool oneColor : {true, false}) {
        for (int index = -1; index <= 61; ++index) {
            for (int height = -1; height <= 9; ++height) {
                // Skips the one height that exists for this index, so index 25 is asked for at the
                // ten other heights. Indexes -1 and 61 have documented height 0, and the second
                // condition keeps height 0 among their cases.
                if (height == documentedHeight(index) && height != 0)
                    continue;
                EXPECT_TRUE(ResourceHelper::LoadBorderBitmap(height, index, oneColor).isNull())
                    << oneColor << " " << height << " " << index;
            }
        }
    }
}

TEST(BorderStrips, NamesAreLookedUpWithoutRegardToCaseButOtherwiseExactly)
{
    const QImage strip = BorderStrips::load(QStringLiteral("wb1_3_25")).image();
    EXPECT_EQ(BorderStrips::load(QStringLiteral("WB1_3_25")).image(), strip);
    EXPECT_EQ(BorderStrips::load(QStringLiteral("Wb1_3_25")).image(), strip);
    EXPECT_FALSE(BorderStrips::load(QStringLiteral("Wb2_8_60")).isNull());
    // Several of these would match if the numbers were parsed: "wb1_01_0" and "wb1_1_00" differ
    // from "wb1_1_0" only by a leading zero. The name must match as text, without trimming or
    // padding.
    const char *notFound[] = {"wb1_2_0", "wb3_1_0", "wb0_1_0", "wb1_1_61", "wb1_01_0", "wb1_1_00",
                              "wb1_1_0 ", " wb1_1_0", "wb1_1", "wb1__0", "", "wb1_1_0_0"};
    for (const char *name : notFound)
        EXPECT_TRUE(BorderStrips::load(QString::fromLatin1(name)).isNull()) << name;
}

TEST(BorderStrips, HoldOnlyPaletteColoursAndOneColourStripsKeepToOneColour)
{
    const QSet<QRgb> palette{Black, Red, Yellow, Green};
    for (bool oneColor : {true, false}) {
        for (int index = 0; index <= 60; ++index) {
            const QSet<QRgb> colours = coloursOf(BorderStrips::load(stripName(oneColor, index)));
            // Given a set, contains asks whether all of its members are in the palette.
            EXPECT_TRUE(palette.contains(colours)) << stripName(oneColor, index).toStdString();
            // Black counts as background, so only the remaining colours tell the families apart:
            // exactly one here, at least two there.
            const QSet<QRgb> lit = colours - QSet<QRgb>{Black};
            if (oneColor)
                EXPECT_EQ(lit.size(), 1) << stripName(oneColor, index).toStdString();
            else
                EXPECT_GE(lit.size(), 2) << stripName(oneColor, index).toStdString();
        }
    }
}

TEST(BorderStrips, NoTwoStripsOfAFamilyLookAlike)
{
    for (bool oneColor : {true, false}) {
        // A fresh set for each family: a strip may look like one of the other family.
        QSet<QString> seen;
        for (int index = 0; index <= 60; ++index) {
            const QImage strip = BorderStrips::load(stripName(oneColor, index)).image();
            const QByteArray pixels(reinterpret_cast<const char *>(strip.constBits()), strip.sizeInBytes());
            const QString key = QString::number(strip.height()) + QString::fromLatin1(pixels.toHex());
            EXPECT_FALSE(seen.contains(key)) << stripName(oneColor, index).toStdString();
            seen.insert(key);
        }
    }
}

TEST(BorderStrips, FourSidesAreTheStripTurnedBy0_180_270And90DegreesClockwise)
{
    for (bool oneColor : {true, false}) {
        for (int index = 0; index <= 60; ++index) {
            const int h = documentedHeight(index);
            const TLedBitmapDynArray sides = ResourceHelper::LoadBorderBitmaps(h, index, oneColor);
            // The sizes are asserted before the pixels are read, so the loops below stay inside
            // each side.
            ASSERT_EQ(sides.size(), 4);
            const TLedBitmap &strip = sides[0];
            EXPECT_EQ(strip.image(), ResourceHelper::LoadBorderBitmap(h, index, oneColor).image());
            ASSERT_EQ(sides[1].size(), QSize(64, h));
            ASSERT_EQ(sides[2].size(), QSize(h, 64));
            ASSERT_EQ(sides[3].size(), QSize(h, 64));
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < 64; ++x) {
                    // Strip pixel (0, 0) goes to (63, h - 1) at 180°, to (0, 63) at 270° and to (h
                    // - 1, 0) at 90°.
                    const QRgb p = strip.pixelArgb(x, y);
                    ASSERT_EQ(sides[1].pixelArgb(63 - x, h - 1 - y), p);
                    ASSERT_EQ(sides[2].pixelArgb(y, 63 - x), p); // 270° clockwise
                    ASSERT_EQ(sides[3].pixelArgb(h - 1 - y, x), p); // 90° clockwise
                }
            }
        }
    }
}

TEST(BorderStrips, RotationsCarryTwoMarkerPixelsToTheDocumentedPlaces)
{
    // Two marked pixels at the strip's start tell a turn from a mirror image.
    TLedBitmap strip(64, 8);
    strip.image().fill(Qt::black);
    strip.image().setPixel(0, 0, qRgb(255, 0, 0));
    strip.image().setPixel(1, 0, qRgb(0, 255, 0));
    const TLedBitmapDynArray sides = BorderStrips::fourSides(strip);
    ASSERT_EQ(sides.size(), 4);
    // The first side is the strip itself, unturned.
    EXPECT_EQ(sides[0].image(), strip.image());
    struct Marks
    {
        QSize size;
        QPoint red, green;
    };
    const Marks expected[] = {
        {{64, 8}, {0, 0}, {1, 0}},
        {{64, 8}, {63, 7}, {62, 7}}, // 180°
        {{8, 64}, {0, 63}, {0, 62}}, // 270° clockwise: the start at the bottom left, running up
        {{8, 64}, {7, 0}, {7, 1}},   // 90° clockwise: the start at the top right, running down
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sides[i].size(), expected[i].size) << i;
        EXPECT_EQ(sides[i].pixelArgb(expected[i].red.x(), expected[i].red.y()), qRgb(255, 0, 0)) << i;
        EXPECT_EQ(sides[i].pixelArgb(expected[i].green.x(), expected[i].green.y()), qRgb(0, 255, 0)) << i;
    }
}

TEST(BorderStrips, AMissingStripGivesNoSides)
{
    // Index 99 does not exist, and index 0 exists but is 1 high, not 2. Both give an empty list
    // rather than four null bitmaps, so a caller must check before indexing the sides.
    EXPECT_TRUE(ResourceHelper::LoadBorderBitmaps(0, 99, true).isEmpty());
    EXPECT_TRUE(ResourceHelper::LoadBorderBitmaps(2, 0, false).isEmpty());
}
