/*
 * Checks the small value types used for drawing: rectangles, colours, bitmaps, bit lists and the
 * fixed-size font record. Colours and rectangles are converted between their two forms, and pixel
 * tests read a TLedBitmap back as ARGB. Font tests go from QFont to TLedFontRecord to bytes and
 * back, comparing with bytes that fontRecordBytes places by hand, so writer and reader cannot
 * agree on a wrong layout unnoticed.
 */
#include "uDataDefines.h"

#include "ByteStream.h"
#include "QvError.h"

#include <gtest/gtest.h>

#include <string>

// One overlap case, filled by position. The rectangles are given as left, top, width and height.
struct OverlapCase
{
    const char *name;
    TLedRect a;
    TLedRect b;
    bool overlap;
};

// Empty fixture that only hands the cases to the test below.
class RectOverlap : public ::testing::TestWithParam<OverlapCase>
{
};

// Runs each pair in both orders, since a test that looks at only one rectangle's corners can pass
// one way and fail the other, as with the cross. The name tells which case failed.
TEST_P(RectOverlap, IsATrueOverlapTestInBothDirections)
{
    const OverlapCase &c = GetParam();
    EXPECT_EQ(c.a.IntersectsWith(c.b), c.overlap) << c.name;
    EXPECT_EQ(c.b.IntersectsWith(c.a), c.overlap) << c.name;
}

// Right and bottom edges are exclusive: a rectangle at 0 with width 10 covers columns 0 to 9, so a
// neighbour at 10 only touches it and one at 9 shares a column. Zero width overlaps nothing, even
// at the same corner.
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
    // The two directions differ on purpose here: FromRect counts the last pixel, so 10 to 19 is a
    // width of 19 - 10 + 1 = 10, while ToRect returns 10 + 10 = 20 as the right edge. Converting
    // there and back therefore does not restore the input.
    const TLedRect r = TLedRect::FromRect({10, 20, 19, 29});
    EXPECT_EQ(r, (TLedRect{10, 20, 10, 10}));
    EXPECT_EQ(r.ToRect(), (TWinRect{10, 20, 20, 30}));
}

TEST(LedColor, KeepsBothForms)
{
    const TLedColor fromArgb = TLedColor::FromArgb(0x7FFF0000u);
    EXPECT_EQ(fromArgb.Argb, 0x7FFF0000u);
    // Color holds the bytes as blue, green, red and has no alpha, so opaque and half-transparent
    // red share the value 0x0000FF.
    EXPECT_EQ(fromArgb.Color, 0x0000FF);
    const TLedColor rgb = TLedColor::FromRgb(1, 2, 3);
    EXPECT_EQ(rgb.Color, 0x030201);
    EXPECT_EQ(rgb.Argb, 0xFF010203u);
    // Create takes the blue-green-red form and makes the colour opaque; otherwise it would not
    // equal the FromRgb result.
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

TEST(BitArray, SetBitIgnoresIndexesOutsideTheList)
{
    TBitArray bits(3, 0);
    bits.SetBit(1, true);
    bits.SetBit(-1, true);
    // Index 3 is the first one past a list of three, and the list must not grow to hold it.
    bits.SetBit(3, true);
    EXPECT_EQ(bits, (TBitArray{0, 1, 0}));
    bits.SetBit(1, false);
    EXPECT_EQ(bits, (TBitArray{0, 0, 0}));
}

// The expected bytes are laid out by hand at the documented offsets.
static QByteArray fontRecordBytes(const std::u16string &name, std::int32_t size, std::int32_t color, char bold,
                                  char italic, char underline)
{
    // Starts from zeros, so the unused part of the name needs no padding step. The record is 160
    // bytes of name, two 4-byte numbers and three style bytes, 171 in all.
    QByteArray bytes(TLedFontRecord::ByteSize, '\0');
    for (std::size_t i = 0; i < name.size() && i < 80; ++i) {
        // Each UTF-16 unit is stored low byte first.
        bytes[int(2 * i)] = char(name[i] & 0xFF);
        bytes[int(2 * i + 1)] = char(name[i] >> 8);
    }
    for (int i = 0; i < 4; ++i) {
        // Both numbers are little-endian. The unsigned cast keeps the shift well defined for a
        // negative value: a colour of -1 becomes four 0xFF bytes.
        bytes[160 + i] = char((std::uint32_t(size) >> (8 * i)) & 0xFF);
        bytes[164 + i] = char((std::uint32_t(color) >> (8 * i)) & 0xFF);
    }
    bytes[168] = bold;
    bytes[169] = italic;
    bytes[170] = underline;
    return bytes;
}

static QByteArray writeRecord(const TLedFontRecord &record)
{
    ByteWriter writer;
    record.write(writer);
    return writer.data();
}

TEST(LedFontRecord, WritesTheDocumentedLayout)
{
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(12);
    font.setItalic(true);
    font.setUnderline(true);
    const TLedFontRecord record = TLedFontRecord::FromFont(font, 0x00FF00);
    const QByteArray bytes = writeRecord(record);
    EXPECT_EQ(bytes, fontRecordBytes(u"宋体", 12, 0x00FF00, 0, 1, 1));

    ByteReader reader(bytes, QStringLiteral("bad record"));
    EXPECT_EQ(TLedFontRecord::read(reader), record);
    // The reader must have consumed all 171 bytes, or whatever follows a font in a larger record
    // would be read from the wrong place.
    EXPECT_TRUE(reader.atEnd());
}

TEST(LedFontRecord, CutsALongNameAt80Units)
{
    const QString longName = QString(80, QLatin1Char('A')) + QLatin1Char('Z');
    QFont font(longName);
    font.setPointSize(9);
    font.setBold(true);
    const TLedFontRecord record = TLedFontRecord::FromFont(font, -1);
    // The cut is made in FromFont, before writing. The 80 units fill the 160 bytes, so a full name
    // has no terminator.
    EXPECT_EQ(record.Name, QString(80, QLatin1Char('A')));
    EXPECT_EQ(writeRecord(record), fontRecordBytes(std::u16string(80, u'A'), 9, -1, 1, 0, 0));
}

TEST(LedFontRecord, EmptyNameIsAllZeroAndReadsBackEmpty)
{
    QFont font;
    font.setFamily(QString());
    font.setPointSize(10);
    const QByteArray bytes = writeRecord(TLedFontRecord::FromFont(font, 0));
    EXPECT_EQ(bytes.left(160), QByteArray(160, '\0'));

    ByteReader reader(bytes, QStringLiteral("bad record"));
    // Starts with another family and colour, so the empty name and zero are seen to replace them.
    QFont target(QStringLiteral("Arial"));
    std::int32_t color = 7;
    TLedFontRecord::read(reader).ToFont(target, color);
    EXPECT_EQ(target.family(), QString());
    EXPECT_EQ(color, 0);
}

TEST(LedFontRecord, ToFontSetsTheKeptStylesAndLeavesTheOthers)
{
    TLedFontRecord record;
    record.Name = QStringLiteral("黑体");
    record.Size = 14;
    record.Color = 255;
    record.Bold = 1;
    record.Italic = 0;
    record.Underline = 2; // any non-zero byte sets the style

    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    // Italic must be cleared by the record's zero, while strike-out has no field in the record and
    // must survive.
    font.setItalic(true);
    font.setStrikeOut(true);
    std::int32_t color = 0;
    record.ToFont(font, color);
    EXPECT_EQ(font.family(), QStringLiteral("黑体"));
    EXPECT_EQ(font.pointSize(), 14);
    EXPECT_TRUE(font.bold());
    EXPECT_FALSE(font.italic());
    EXPECT_TRUE(font.underline());
    EXPECT_TRUE(font.strikeOut());
    EXPECT_EQ(color, 255);
}

TEST(LedFontRecord, ShortRecordRaisesTheReadersError)
{
    // One byte less than a record, so only the underline byte is missing. The error text is the
    // one handed to the reader.
    const QByteArray shortRecord(170, '\0');
    ByteReader reader(shortRecord, QStringLiteral("区域数据错误"));
    try {
        TLedFontRecord::read(reader);
        FAIL() << "a record of 170 bytes was read";
    } catch (const QvError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("区域数据错误"));
    }
}

TEST(MakeColorTransparent, ClearsExactlyTheKeyColour)
{
    TLedBitmap bitmap(3, 1);
    bitmap.image().setPixel(0, 0, qRgb(255, 0, 0));
    bitmap.image().setPixel(1, 0, qRgb(254, 0, 0));
    bitmap.image().setPixel(2, 0, qRgb(0, 0, 255));
    // The key is in blue-green-red form, so 0x0000FF means red. The blue pixel would be cleared
    // instead if the order were mixed up, and red 254 shows that near matches stay.
    MakeColorTransparent(bitmap, TLedColor::Create(0x0000FF));

    ASSERT_TRUE(bitmap.hasAlpha());
    // A cleared pixel becomes transparent white; its old colour is not kept under the zero alpha.
    EXPECT_EQ(bitmap.pixelArgb(0, 0), 0x00FFFFFFu);
    EXPECT_EQ(bitmap.pixelArgb(1, 0), 0xFFFE0000u);
    EXPECT_EQ(bitmap.pixelArgb(2, 0), 0xFF0000FFu);
    EXPECT_EQ(bitmap.image().logicalDpiX(), 96);
}
