/*
 * Checks a combo box of border strips: the resource name and picture for a kind and index, the
 * list of items, and the painting of an item in the open list and in the closed box. Names, sizes
 * and counts are compared with literal values, while the drawing tests take the picture from
 * GetBorderBitmap as their reference. Items are painted through the delegate into an image with
 * fixed colours and font, so that single pixels can be predicted.
 */
#include "FlashBorderComboBox.h"
#include "TestSupport.h"

#include <QAbstractItemDelegate>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <gtest/gtest.h>

TEST(FlashBorderComboBox, NamesTheStripsOfEachKindByThicknessAndIndex)
{
    struct Case
    {
        int kind, index;
        const char *name;
    };
    // A name holds kind, thickness and index, and the index runs on through the thicknesses: 0 to
    // 7 are 1 pixel thick, 8 to 17 are 2, so 18 is the first of 3. The rows change thickness on
    // both sides of several such borders. Kinds 0 and 3 get the names of kind 2, and an index
    // outside 0 to 60 gets an empty one.
    const Case cases[] = {
        {1, 0, "wb1_1_0"},  {1, 7, "wb1_1_7"},   {1, 8, "wb1_2_8"},   {1, 17, "wb1_2_17"}, {1, 18, "wb1_3_18"},
        {1, 29, "wb1_3_29"}, {1, 30, "wb1_4_30"}, {1, 40, "wb1_4_40"}, {1, 41, "wb1_5_41"}, {1, 46, "wb1_6_46"},
        {1, 51, "wb1_7_51"}, {1, 55, "wb1_7_55"}, {1, 56, "wb1_8_56"}, {1, 60, "wb1_8_60"}, {2, 0, "wb2_1_0"},
        {2, 60, "wb2_8_60"}, {0, 25, "wb2_3_25"}, {3, 41, "wb2_5_41"}, {1, 61, ""},         {1, -1, ""},
        {2, 61, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TFlashBorderComboBox::GetBorderResourceName(c.kind, c.index), QString::fromLatin1(c.name))
            << c.kind << " " << c.index;
    }
}

TEST(FlashBorderComboBox, GivesTheStripOfAKindAndIndexOrNothing)
{
    // The height is the thickness from the name: index 60 belongs to thickness 8, index 25
    // (between 18 and 29) to thickness 3.
    EXPECT_EQ(TFlashBorderComboBox::GetBorderBitmap(1, 60).size(), QSize(64, 8));
    EXPECT_EQ(TFlashBorderComboBox::GetBorderBitmap(2, 25).size(), QSize(64, 3));
    EXPECT_NE(TFlashBorderComboBox::GetBorderBitmap(1, 25).image(), TFlashBorderComboBox::GetBorderBitmap(2, 25).image());
    EXPECT_TRUE(TFlashBorderComboBox::GetBorderBitmap(1, 61).isNull());
    EXPECT_TRUE(TFlashBorderComboBox::GetBorderBitmap(2, -1).isNull());
}

TEST(FlashBorderComboBox, ListsEachStripByItsThickness)
{
    TFlashBorderComboBox combo;
    EXPECT_EQ(combo.BorderKind(), 1);
    EXPECT_EQ(combo.count(), 61);
    EXPECT_EQ(combo.currentIndex(), 0);

    combo.SetBorderKind(2);
    EXPECT_EQ(combo.BorderKind(), 2);
    // Strips per thickness from 1 to 8; 8 + 10 + 12 + 11 + 4 × 5 makes the 61 items. The item text
    // is the thickness alone, so equal texts follow each other.
    const int counts[] = {8, 10, 12, 11, 5, 5, 5, 5};
    QStringList expected;
    for (int h = 1; h <= 8; ++h)
        for (int i = 0; i < counts[h - 1]; ++i)
            expected << QString::number(h);
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    EXPECT_EQ(items, expected);
}

// Draws item `row` the way the open list does, into a 200 × 20 image.
static QImage drawItem(TFlashBorderComboBox &combo, int row, QStyle::State state)
{
    QImage image(200, 20, QImage::Format_RGB32);
    // Gray is neither the base nor the text colour, so a pixel the delegate leaves unpainted fails
    // a comparison with either.
    image.fill(Qt::gray);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 200, 20);
    option.font = TestSupport::pinnedFont();
    option.palette.setColor(QPalette::Base, Qt::black);
    option.palette.setColor(QPalette::Text, Qt::white);
    option.state = state;
    QPainter painter(&image);
    combo.itemDelegate()->paint(&painter, option, combo.model()->index(row, 0));
    return image;
}

TEST(FlashBorderComboBox, DrawsTheThicknessThenTheStripCentredInTheRest)
{
    // The positions below follow from the width of a digit in the pinned font, so they hold only
    // when that font is there.
    TestSupport::expectPinnedFontAvailable();
    TFlashBorderComboBox combo;
    const QImage image = drawItem(combo, 60, QStyle::State_Enabled);
    const QImage strip = TFlashBorderComboBox::GetBorderBitmap(1, 60).image();

    // Unifont's "8" is 8 pixels wide: the strip starts right of 2 + 8 + 8 and is
    // centred in the 182 pixels from there: x = 18 + (182 − 64) / 2, y = (20 − 8) / 2.
    EXPECT_EQ(image.copy(77, 6, 64, 8), strip.convertToFormat(QImage::Format_RGB32));

    // A white outline, the brush inside it, and the text "8" at the left.
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(199, 19), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(1, 1), qRgb(0, 0, 0));
    bool textDrawn = false;
    // One white pixel inside the outline, in the 8 columns of the digit, is enough; the exact
    // shape is not compared.
    for (int y = 1; y < 19; ++y)
        for (int x = 2; x < 10; ++x)
            textDrawn = textDrawn || image.pixel(x, y) == qRgb(255, 255, 255);
    EXPECT_TRUE(textDrawn);
    // Columns 10 to 75, between the digit and the strip at 77, must hold nothing but the
    // background.
    EXPECT_EQ(image.copy(10, 1, 66, 18), [] {
        QImage blank(66, 18, QImage::Format_RGB32);
        blank.fill(Qt::black);
        return blank;
    }());
}

TEST(FlashBorderComboBox, OutlinesTheFocusedItemInBlue)
{
    TFlashBorderComboBox combo;
    const QImage image = drawItem(combo, 0, QStyle::State_Enabled | QStyle::State_HasFocus);
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(199, 10), qRgb(0, 0, 255));
}

TEST(FlashBorderComboBox, ShowsTheChosenStripWhenClosed)
{
    TFlashBorderComboBox combo;
    combo.resize(200, 24);
    combo.setCurrentIndex(60);
    const QImage shown = combo.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage strip = TFlashBorderComboBox::GetBorderBitmap(1, 60).image().convertToFormat(QImage::Format_RGB32);
    bool found = false;
    // The style decides where the closed box puts its content, so each position where a 64 × 8
    // strip fits is tried. Both images were converted to one format, because QImage compares
    // unequal across formats.
    for (int y = 0; y + 8 <= shown.height() && !found; ++y)
        for (int x = 0; x + 64 <= shown.width() && !found; ++x)
            found = shown.copy(x, y, 64, 8) == strip;
    EXPECT_TRUE(found);
}
