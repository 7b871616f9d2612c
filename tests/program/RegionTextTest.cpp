#include "RegionKindSupport.h"
#include "TestSupport.h"

#include "LedText.h"

#include <QMap>
#include <QPainter>
#include <gtest/gtest.h>

#include <tuple>

namespace {

const QRgb Background = qRgb(68, 68, 68);
const QRgb Red = qRgb(255, 0, 0);
const QRgb Green = qRgb(0, 255, 0);
const QRgb Blue = qRgb(0, 0, 255);
const QRgb Yellow = qRgb(255, 255, 0);

// Windows colour values: red in the low byte.
constexpr std::int32_t WinRed = 0x0000FF;
constexpr std::int32_t WinGreen = 0x00FF00;
constexpr std::int32_t WinBlue = 0xFF0000;
constexpr std::int32_t WinYellow = 0x00FFFF;

// Unifont at 16 pixels: every Latin glyph in an 8 × 16 cell.
constexpr int Cell = 8;
constexpr int LineHeight = 16;

TLedFontRecord unifont(std::int32_t color)
{
    TLedFontRecord font;
    font.Name = QString::fromLatin1(TestSupport::PinnedFamily);
    font.Size = 12; // 16 pixels at 96 dpi
    font.Color = color;
    return font;
}

TLedColorLists colorLists(std::initializer_list<std::initializer_list<std::int32_t>> lines)
{
    TLedColorLists lists;
    for (const auto &line : lines) {
        TLedColorList list;
        for (std::int32_t color : line)
            list << TLedColor::Create(color);
        lists << list;
    }
    return lists;
}

// Where each colour was drawn: the bounding box of its pixels.
QMap<QRgb, QRect> inkByColour(const TLedBitmap &bitmap)
{
    QMap<QRgb, QRect> boxes;
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            const QRgb pixel = bitmap.pixelArgb(x, y);
            if (pixel != Background)
                boxes[pixel] |= QRect(x, y, 1, 1);
        }
    }
    return boxes;
}

TLedBitmap draw(QSize size, const QString &text, const TLedColorLists &colors, bool multiLine, int spacing,
                std::int32_t fontColor = WinYellow)
{
    TLedBitmap bitmap(size.width(), size.height());
    bitmap.image().fill(Background);
    RegionKind::DrawRegionText(bitmap, text, colors, multiLine, spacing, unifont(fontColor));
    return bitmap;
}

// The ink of one colour lies in the given character cells and is not empty.
void expectInkIn(const QMap<QRgb, QRect> &ink, QRgb colour, const QRect &cells, const char *what)
{
    ASSERT_TRUE(ink.contains(colour)) << what;
    EXPECT_TRUE(cells.contains(ink[colour])) << what << ": ink " << ink[colour].x() << "," << ink[colour].y() << " "
                                             << ink[colour].width() << "x" << ink[colour].height();
}

// Texts in the pinned font at their cells' top left corners, on unlit LEDs.
QImage reference(QSize size, const QList<std::tuple<QString, QPoint, QRgb>> &texts)
{
    QImage image = LedText::makeImage(size.width(), size.height());
    image.fill(Background);
    QPainter painter(&image);
    LedText::preparePainter(painter);
    const QFont font = TestSupport::pinnedFont(LineHeight);
    painter.setFont(font);
    for (const auto &[text, at, colour] : texts) {
        painter.setPen(QColor(colour));
        painter.drawText(at.x(), at.y() + LedText::metrics(font).ascent(), text);
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

class RegionTextTest : public ::testing::Test
{
protected:
    void SetUp() override { TestSupport::expectPinnedFontAvailable(); }
};

} // namespace

TEST_F(RegionTextTest, OneLineIsCentredInTheFontsColourWhateverTheLists)
{
    const TLedBitmap bitmap = draw({40, 20}, QStringLiteral("AB"), colorLists({{WinRed}}), false, 0);
    const auto ink = inkByColour(bitmap);
    EXPECT_EQ(ink.size(), 1);
    // (40 − 16) / 2 = 12 across, (20 − 16) / 2 = 2 down.
    expectInkIn(ink, Yellow, QRect(12, 2, 2 * Cell, LineHeight), "AB");
}

TEST_F(RegionTextTest, ALineIsCutAtItsCarriageReturn)
{
    const TLedBitmap cut = draw({40, 20}, QStringLiteral("AB\rCD"), {}, false, 0);
    const TLedBitmap plain = draw({40, 20}, QStringLiteral("AB"), {}, false, 0);
    EXPECT_EQ(cut.image(), plain.image());
}

TEST_F(RegionTextTest, StackedLinesSkipAnEmptyLineButCountItForTheColours)
{
    const int spacing = 2;
    const TLedBitmap bitmap = draw({40, 50}, QStringLiteral("A\n\nB"), colorLists({{WinRed}, {WinGreen}, {WinBlue}}),
                                   true, spacing);
    const auto ink = inkByColour(bitmap);
    EXPECT_FALSE(ink.contains(Green));
    // Two lines and one spacing: (50 − 34) / 2 = 8 from the top.
    expectInkIn(ink, Red, QRect(16, 8, Cell, LineHeight), "first line");
    expectInkIn(ink, Blue, QRect(16, 8 + LineHeight + spacing, Cell, LineHeight), "third line");
}

TEST_F(RegionTextTest, StackedPiecesAtTabsFollowEachOtherInTheirColours)
{
    const TLedBitmap bitmap = draw({41, 20}, QStringLiteral("A\t\tBC"), colorLists({{WinRed, WinGreen}}), true, 0);
    const auto ink = inkByColour(bitmap);
    // Three cells centred as the card centres them: (41 − 24) / 2 = 8.
    expectInkIn(ink, Red, QRect(8, 2, Cell, LineHeight), "A");
    expectInkIn(ink, Green, QRect(8 + Cell, 2, 2 * Cell, LineHeight), "BC");
}

TEST_F(RegionTextTest, AColourMissingFromTheListsKeepsTheOneBefore)
{
    const TLedBitmap bitmap =
        draw({40, 40}, QStringLiteral("A\tB\nC"), colorLists({{WinRed}}), true, 0, WinYellow);
    const auto ink = inkByColour(bitmap);
    EXPECT_FALSE(ink.contains(Yellow));
    expectInkIn(ink, Red, QRect(0, 4, 40, 2 * LineHeight), "all three pieces");
}

TEST_F(RegionTextTest, SideBySideLinesAreSpacedAndCentredAsOneRow)
{
    const int spacing = 4;
    const TLedBitmap bitmap =
        draw({60, 24}, QStringLiteral("AB\nC"), colorLists({{WinRed}, {WinBlue}}), false, spacing);
    const auto ink = inkByColour(bitmap);
    // Row: 24 + 4 = 28 wide, (60 − 28) / 2 = 16 from the left; (24 − 16) / 2 = 4 down.
    expectInkIn(ink, Red, QRect(16, 4, 2 * Cell, LineHeight), "AB");
    expectInkIn(ink, Blue, QRect(16 + 2 * Cell + spacing, 4, Cell, LineHeight), "C");
}

TEST_F(RegionTextTest, SideBySidePiecesTakeTheirLinesColours)
{
    const TLedBitmap bitmap =
        draw({60, 24}, QStringLiteral("A\tB\nC"), colorLists({{WinRed, WinGreen}, {WinBlue}}), false, 2);
    const auto ink = inkByColour(bitmap);
    // Row: 24 + 2 = 26 wide, (60 − 26) / 2 = 17.
    expectInkIn(ink, Red, QRect(17, 4, Cell, LineHeight), "A");
    expectInkIn(ink, Green, QRect(17 + Cell, 4, Cell, LineHeight), "B");
    expectInkIn(ink, Blue, QRect(17 + 2 * Cell + 2, 4, Cell, LineHeight), "C");
}

TEST_F(RegionTextTest, AnEmptyLineSideBySideTakesNoRoomButKeepsItsColours)
{
    // A timing or temperature value without its fixed text: line 0 is empty.
    const TLedBitmap bitmap =
        draw({40, 20}, QStringLiteral("\nA\tB"), colorLists({{WinBlue}, {WinRed, WinGreen}}), false, 5);
    const auto ink = inkByColour(bitmap);
    EXPECT_FALSE(ink.contains(Blue));
    // Row: 16 wide, (40 − 16) / 2 = 12.
    expectInkIn(ink, Red, QRect(12, 2, Cell, LineHeight), "A");
    expectInkIn(ink, Green, QRect(12 + Cell, 2, Cell, LineHeight), "B");
}

// The card's layout leaves half the room on the left rounded down; with an
// odd room the preview must not stand a pixel to the right of the sign.
TEST_F(RegionTextTest, RowsAndPiecesStartWhereTheCardStartsThemWhenTheRoomIsOdd)
{
    // Row "AB", 4, "C": 28 wide on 61, (61 − 28) / 2 = 16.
    const TLedBitmap row = draw({61, 24}, QStringLiteral("AB\nC"), colorLists({{WinRed}, {WinBlue}}), false, 4);
    EXPECT_EQ(row.image().convertToFormat(QImage::Format_RGB32),
              reference({61, 24}, {{QStringLiteral("AB"), {16, 4}, Red}, {QStringLiteral("C"), {36, 4}, Blue}}));
    // Stacked pieces "A", "BC": 24 wide on 41, (41 − 24) / 2 = 8.
    const TLedBitmap pieces = draw({41, 20}, QStringLiteral("A\tBC"), colorLists({{WinRed, WinGreen}}), true, 0);
    EXPECT_EQ(pieces.image().convertToFormat(QImage::Format_RGB32),
              reference({41, 20}, {{QStringLiteral("A"), {8, 2}, Red}, {QStringLiteral("BC"), {16, 2}, Green}}));
}
