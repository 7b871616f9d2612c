/*
 * Checks a drop-down of colours whose items are texts such as clRed or RGB(12,34,56). The colour
 * type fills the list, the grey levels decide whether a click opens that list or a palette, and a
 * selected colour the list lacks is appended to it. The tests drive the box from code and with key
 * and mouse events, because only the user's choices may arrive at colorEdited. EditLog collects
 * that signal, so it has to be connected before the steps whose reports are checked. The drawing
 * tests compare single pixels of rendered images.
 */
#include "ColorComboBox.h"
#include "ControlTestSupport.h"
#include "FormColorPicker.h"
#include "MainFormTestSupport.h"
#include "uDataDefines.h"

#include <QLabel>
#include <QAbstractItemView>
#include <QLabel>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <gtest/gtest.h>

using namespace ControlTest;

namespace {

// Every colour the box reports as the user's choice.
struct EditLog
{
    explicit EditLog(TEasyColorComboBox &combo)
    {
        // The connection holds this log's address and is not undone when the log goes. The log
        // must therefore stay where it was built, and the box must not report a choice after it is
        // gone.
        QObject::connect(&combo, &TEasyColorComboBox::colorEdited,
                         [this](std::int32_t color) { colors.append(color); });
    }
    QList<std::int32_t> colors;
};

const QStringList RedOnly{QStringLiteral("clRed")};
// The order counts, as later tests address these rows by number: 0 red, 1 yellow, 2 green. Green
// is clLime because that name stands for the full 0, 255, 0.
const QStringList RedYellowGreen{QStringLiteral("clRed"), QStringLiteral("clYellow"), QStringLiteral("clLime")};

} // namespace

TEST(EasyColorComboBox, ReadsTheColourOfAnItemText)
{
    struct Case
    {
        const char *text;
        std::int32_t color;
    };
    // The name clwhite is found despite its lower-case w. RGB(300,-5,256) is limited value by
    // value, but 2147483648, one above the largest signed 32-bit number, makes the whole text
    // unreadable. Unreadable texts give 0, which is also the value of black, so the result alone
    // cannot tell the two apart.
    const Case cases[] = {
        {"clRed", rgb(255, 0, 0)},
        {"clYellow", rgb(255, 255, 0)},
        {"clLime", rgb(0, 255, 0)},
        {"clNavy", rgb(0, 0, 128)},
        {"clwhite", rgb(255, 255, 255)},
        {"clNoSuchColour", 0},
        {"RGB(255,128,0)", rgb(255, 128, 0)},
        {"RGB( 7 , 8 ,9)", rgb(7, 8, 9)},
        {"RGB(300,-5,256)", rgb(255, 0, 255)}, // each value limited to 0 … 255
        {"RGB(255)", 0},                       // all three values or none
        {"RGB(1,2)", 0},
        {"RGB(a,b,c)", 0},
        {"RGB(2147483648,0,0)", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TEasyColorComboBox::ColorFromText(QString::fromLatin1(c.text)), c.color) << c.text;
}

TEST(EasyColorComboBox, OffersTheColoursOfTheSignsColourTypeAndGreyLevels)
{
    TEasyColorComboBox combo;
    EXPECT_EQ(combo.ColorType(), TEasyColorComboBox::UnrestrictedColorType);
    EXPECT_EQ(combo.Grayed(), COLORG_NONE);
    EXPECT_EQ(itemsOf(combo), RedOnly);
    EXPECT_FALSE(combo.PickerEnabled());

    combo.SetGrayed(COLORG_256);
    EXPECT_EQ(combo.Grayed(), COLORG_NONE) << "no grey levels before the colour type is known";
    EXPECT_FALSE(combo.PickerEnabled());

    combo.SetColorType(1);
    EXPECT_EQ(itemsOf(combo), RedYellowGreen);
    EXPECT_EQ(combo.currentIndex(), 0);
    // The COLORG_256 asked for earlier was dropped, not stored for later: the palette stays off
    // once the colour type arrives.
    EXPECT_FALSE(combo.PickerEnabled());

    combo.SetSelectedColor(rgb(1, 2, 3));
    combo.SetColorType(2);
    EXPECT_EQ(itemsOf(combo), RedOnly) << "a refill drops the colours added before";

    // Grey levels switch the palette on but leave the list as it is.
    combo.SetGrayed(COLORG_32);
    EXPECT_EQ(combo.Grayed(), COLORG_32);
    EXPECT_EQ(itemsOf(combo), RedOnly);
    EXPECT_TRUE(combo.PickerEnabled());

    combo.SetColorType(1);
    // Moving to the last row first gives the check for row 0 after Reset something to prove.
    combo.setCurrentIndex(2);
    combo.Reset();
    EXPECT_EQ(combo.ColorType(), 0);
    EXPECT_EQ(combo.Grayed(), COLORG_NONE);
    EXPECT_EQ(itemsOf(combo), RedOnly);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_FALSE(combo.PickerEnabled());
}

TEST(EasyColorComboBox, GivesTheColourOfAnItemOrNoColour)
{
    TEasyColorComboBox combo;
    combo.SetColorType(1);
    EXPECT_EQ(combo.ColorAt(1), rgb(255, 255, 0));
    EXPECT_EQ(combo.ColorAt(-1), TEasyColorComboBox::NoColor);
    // Three items occupy rows 0 to 2, so 3 is the first row past the end.
    EXPECT_EQ(combo.ColorAt(3), TEasyColorComboBox::NoColor);
    EXPECT_EQ(combo.IndexOfColor(rgb(0, 255, 0)), 2);
    EXPECT_EQ(combo.IndexOfColor(rgb(0, 0, 255)), -1);
}

// A region whose colour the list lacks (a text coloured on a full-colour
// sign, shown for a two-colour one) must not be shown, and later saved, as red.
TEST(EasyColorComboBox, AddsAndSelectsAColourItsListLacks)
{
    TEasyColorComboBox combo;
    combo.SetColorType(1);
    EditLog log(combo);

    combo.SetSelectedColor(rgb(255, 255, 0));
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(combo.count(), 3);

    combo.SetSelectedColor(rgb(12, 34, 56));
    // The new item goes last, so rows 0 to 2 keep their numbers, and its text has the form that
    // ColorFromText reads back.
    EXPECT_EQ(itemsOf(combo), RedYellowGreen + QStringList{QStringLiteral("RGB(12,34,56)")});
    EXPECT_EQ(combo.currentIndex(), 3);
    EXPECT_EQ(combo.SelectedColor(), rgb(12, 34, 56));

    // Green is selected in between so that the second request has to find row 3 again instead of
    // merely staying on it. The count remains 3 + 1 = 4.
    combo.SetSelectedColor(rgb(0, 255, 0));
    combo.SetSelectedColor(rgb(12, 34, 56));
    EXPECT_EQ(combo.count(), 4) << "added once";
    EXPECT_TRUE(log.colors.isEmpty()) << "code filled the box; the user chose nothing";
}

TEST(EasyColorComboBox, ReportsTheUsersChoiceFromTheListOnly)
{
    TEasyColorComboBox combo;
    combo.SetColorType(1);
    combo.show();
    EditLog log(combo);
    combo.setCurrentIndex(2);
    // Besides being a silent change by code, this returns the box to row 0, so the Down key below
    // lands on row 1, yellow. From row 2, the last one, Down would have nowhere to go.
    combo.SetSelectedColor(rgb(255, 0, 0));
    EXPECT_TRUE(log.colors.isEmpty());

    pressKey(&combo, Qt::Key_Down);
    EXPECT_EQ(log.colors, (QList<std::int32_t>{rgb(255, 255, 0)}));
    EXPECT_EQ(combo.SelectedColor(), rgb(255, 255, 0));
}

TEST(EasyColorComboBox, WithoutGreyLevelsAClickOpensTheList)
{
    TEasyColorComboBox combo;
    combo.SetColorType(1);
    combo.SetGrayed(COLORG_NONE);
    combo.show();
    clickLeft(&combo);
    EXPECT_TRUE(combo.view()->isVisible());
    // The click must not even create the palette, as Picker still gives null.
    EXPECT_EQ(combo.Picker(), nullptr);
    combo.hidePopup();
}

TEST(EasyColorComboBox, WithGreyLevelsAClickOpensThePaletteAboveTheBox)
{
    TEasyColorComboBox combo;
    combo.SetColorType(0);
    combo.SetGrayed(COLORG_32);
    // The box sits 300 pixels down, which leaves room for the palette above it.
    combo.setGeometry(200, 300, 120, 24);
    combo.show();
    EditLog log(combo);

    clickLeft(&combo);
    TDialogColorPicker *picker = combo.Picker();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_FALSE(combo.view()->isVisible());
    const QPoint boxTopLeft = combo.mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(picker->geometry().left(), boxTopLeft.x());
    // QRect::bottom is the last row inside the rectangle, so one more is the first row below the
    // palette, which must be the top row of the box.
    EXPECT_EQ(picker->geometry().bottom() + 1, boxTopLeft.y());

    TColorPanel *lightBlue = picker->Panels.at(29);
    // Pins the panel's place in the palette. If the order changes, the test stops here instead of
    // failing on the colours that follow.
    ASSERT_EQ(lightBlue->Color(), rgb(0, 204, 255));
    clickLeft(lightBlue);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(itemsOf(combo), RedOnly + QStringList{QStringLiteral("RGB(0,204,255)")});
    EXPECT_EQ(combo.SelectedColor(), rgb(0, 204, 255));
    EXPECT_EQ(log.colors, (QList<std::int32_t>{rgb(0, 204, 255)}));

    clickLeft(&combo);
    // Choosing a colour that is already listed adds no item but is still the user's choice, so the
    // log grows to two.
    clickLeft(picker->Panels.at(16));
    EXPECT_EQ(combo.count(), 2) << "red was listed already";
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(log.colors.size(), 2);

    // The click on red closed the palette, so the first toggle opens it and the second closes it.
    combo.TogglePicker();
    EXPECT_TRUE(picker->isVisible());
    combo.TogglePicker();
    EXPECT_FALSE(picker->isVisible());
}

TEST(EasyColorComboBox, AColourFromTheColourDialogIsAddedAsTheUsersChoice)
{
    ScopedUiServices dialogs;
    // The colour the replaced dialog answers with. It must be set before the click on
    // PanelMoreColor, which asks for it.
    dialogs->chosenColor = QColor(12, 34, 56);
    TEasyColorComboBox combo;
    combo.SetColorType(2);
    combo.SetGrayed(COLORG_256);
    combo.show();
    EditLog log(combo);

    clickLeft(&combo);
    clickLeft(combo.Picker()->PanelMoreColor);
    EXPECT_EQ(dialogs->colorRequests.size(), 1);
    EXPECT_EQ(combo.SelectedColor(), rgb(12, 34, 56));
    EXPECT_EQ(combo.currentText(), QStringLiteral("RGB(12,34,56)"));
    EXPECT_EQ(log.colors, (QList<std::int32_t>{rgb(12, 34, 56)}));
}

// Draws item `row` the way the open list does, into a 40 × 16 image.
static QImage drawItem(TEasyColorComboBox &combo, int row, QStyle::State state)
{
    QImage image(40, 16, QImage::Format_RGB32);
    // Grey is neither a frame colour nor an item colour in these tests, so a pixel the delegate
    // leaves unpainted fails the comparison.
    image.fill(Qt::gray);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.state = state;
    QPainter painter(&image);
    // The delegate is called directly, so the state passed in decides on the highlight and no list
    // has to be open.
    combo.itemDelegate()->paint(&painter, option, combo.model()->index(row, 0));
    return image;
}

TEST(EasyColorComboBox, DrawsEachItemAsItsColourFramedBlueWhenHighlighted)
{
    TEasyColorComboBox combo;
    combo.SetColorType(1);
    const QImage plain = drawItem(combo, 1, QStyle::State_Enabled);
    EXPECT_EQ(plain.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(plain.pixel(39, 15), qRgb(255, 255, 255));
    // White at (0, 0) and yellow at (1, 1) show that the frame is one pixel wide at this corner.
    EXPECT_EQ(plain.pixel(1, 1), qRgb(255, 255, 0));
    EXPECT_EQ(plain.pixel(20, 8), qRgb(255, 255, 0)) << "no text over the colour";

    const QImage highlighted = drawItem(combo, 2, QStyle::State_Enabled | QStyle::State_Selected);
    EXPECT_EQ(highlighted.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(highlighted.pixel(39, 8), qRgb(0, 0, 255));
    EXPECT_EQ(highlighted.pixel(20, 8), qRgb(0, 255, 0));
}

TEST(EasyColorComboBox, ShowsTheChosenColourWhenClosed)
{
    TEasyColorComboBox combo;
    combo.resize(120, 24);
    combo.SetSelectedColor(rgb(12, 34, 56));
    // RGB32 pixels read back as fully opaque, as qRgb values are, so the two can be compared
    // directly.
    const QImage shown = combo.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.pixel(combo.width() / 3, combo.height() / 2), qRgb(12, 34, 56));
}
