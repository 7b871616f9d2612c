/*
 * Checks a colour palette: its layout, the mark on the current colour, the report of a chosen one,
 * and its painting. A colour goes in through SelectColor, which marks a matching swatch, and comes
 * out through colorSelected, which SelectionLog records with its text. A click on a swatch reports
 * and closes the palette; the more button asks the colour dialog first, replaced here by
 * ScopedUiServices, and leaves it open. Enter and leave events are sent by hand, so hovering does
 * not depend on the real mouse.
 */
#include "ControlTestSupport.h"
#include "FormColorPicker.h"
#include "MainFormTestSupport.h"
#include "ShippedLanguage.h"
#include "uDataDefines.h"

#include <QEnterEvent>
#include <QLabel>
#include <gtest/gtest.h>

using namespace ControlTest;

namespace {

// sendEvent delivers before it returns and does not take ownership, so the event can live on the
// stack and the hover state can be read right after the call.
void sendEnter(QWidget *widget)
{
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), widget->mapToGlobal(QPointF(1, 1)));
    QApplication::sendEvent(widget, &enter);
}

void sendLeave(QWidget *widget)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget, &leave);
}

// The swatches that carry the selection mark.
QList<int> markedSwatches(const TDialogColorPicker &picker)
{
    // Collects every marked index and not just the first, so a mark left behind on an old swatch
    // is noticed too.
    QList<int> marked;
    for (int i = 0; i < picker.Panels.size(); ++i) {
        if (picker.Panels.at(i)->Selected())
            marked << i;
    }
    return marked;
}

// Colours reported by the palette, with their texts.
struct SelectionLog
{
    explicit SelectionLog(TDialogColorPicker &picker)
    {
        // The lambda holds this, so a log must stay where it was built, and the palette must not
        // report after the log is gone. The tests declare the log after the palette and only cause
        // reports while both exist.
        QObject::connect(&picker, &TDialogColorPicker::colorSelected,
                         [this](std::int32_t color, const QString &text) { selections.append({color, text}); });
    }
    QList<std::pair<std::int32_t, QString>> selections;
};

} // namespace

TEST(DialogColorPicker, LaysOutFortySwatchesInRowsOfEightAboveTheMoreButton)
{
    TDialogColorPicker picker(nullptr);
    picker.show();
    // Eight columns of 18 pixels make 144; five rows of 18 make 90, and the button below adds 25,
    // which gives 115.
    EXPECT_EQ(picker.size(), QSize(144, 115));
    ASSERT_EQ(picker.Panels.size(), 40);
    for (int i = 0; i < 40; ++i) {
        const auto &[red, green, blue] = TDialogColorPicker::SwatchColors.at(i);
        EXPECT_EQ(picker.Panels.at(i)->Color(), rgb(red, green, blue)) << i;
        // Swatch 11, for example, is in column 11 % 8 = 3 and row 11 / 8 = 1, so it starts at (54,
        // 18).
        EXPECT_EQ(picker.Panels.at(i)->geometry(), QRect(i % 8 * 18, i / 8 * 18, 18, 18)) << i;
    }
    EXPECT_EQ(picker.Panels.at(0)->Color(), rgb(1, 1, 1));
    EXPECT_EQ(picker.Panels.at(39)->Color(), rgb(255, 255, 255));
    EXPECT_EQ(picker.PanelMoreColor->geometry(), QRect(0, 90, 144, 25));
    EXPECT_EQ(picker.PanelMoreColor->text(), QStringLiteral("更多"));
    EXPECT_TRUE(markedSwatches(picker).isEmpty());
}

TEST(DialogColorPicker, MarksTheFirstSwatchOfAColour)
{
    TDialogColorPicker picker(nullptr);
    picker.SelectColor(rgb(0, 255, 0));
    EXPECT_EQ(markedSwatches(picker), QList<int>{11}) << "pure green is in rows 2 and 4";
    EXPECT_EQ(picker.CurrentColor(), rgb(0, 255, 0));

    // A colour without a swatch must also take away the mark that green left.
    picker.SelectColor(rgb(0, 0, 0));
    EXPECT_TRUE(markedSwatches(picker).isEmpty()) << "black is no swatch; (1,1,1) is";
}

TEST(DialogColorPicker, WritesAColourAsItsRgbText)
{
    // Three different channel values, so that a swapped order would show in the text.
    EXPECT_EQ(TDialogColorPicker::ColorToRgbText(rgb(255, 128, 0)), QStringLiteral("RGB(255,128,0)"));
    EXPECT_EQ(TDialogColorPicker::ColorToRgbText(rgb(0, 0, 0)), QStringLiteral("RGB(0,0,0)"));
}

TEST(DialogColorPicker, AClickedSwatchIsReportedMarkedAndClosesThePalette)
{
    TDialogColorPicker picker(nullptr);
    SelectionLog log(picker);
    // Red is marked beforehand, so the click has to move the mark: afterwards 37 must be the only
    // marked swatch.
    picker.SelectColor(rgb(255, 0, 0));
    picker.show();
    clickLeft(picker.Panels.at(37));
    EXPECT_EQ(log.selections, (QList<std::pair<std::int32_t, QString>>{{rgb(153, 204, 255), "RGB(153,204,255)"}}));
    EXPECT_EQ(markedSwatches(picker), QList<int>{37});
    EXPECT_EQ(picker.CurrentColor(), rgb(153, 204, 255));
    EXPECT_FALSE(picker.isVisible());
}

TEST(DialogColorPicker, TheMoreButtonAsksTheColourDialogAndStaysOpen)
{
    ScopedUiServices dialogs;
    TDialogColorPicker picker(nullptr);
    SelectionLog log(picker);
    picker.SelectColor(rgb(51, 102, 255));
    picker.show();

    clickLeft(picker.PanelMoreColor);
    EXPECT_EQ(dialogs->colorRequests, QList<QColor>{QColor(51, 102, 255)}) << "starts from the marked colour";
    EXPECT_TRUE(log.selections.isEmpty()) << "cancelled";

    // With no colour set, the replaced dialog acted as cancelled and nothing was reported; from
    // here on it returns this one.
    dialogs->chosenColor = QColor(255, 128, 0);
    clickLeft(picker.PanelMoreColor);
    EXPECT_EQ(log.selections, (QList<std::pair<std::int32_t, QString>>{{rgb(255, 128, 0), "RGB(255,128,0)"}}));
    EXPECT_TRUE(picker.isVisible());
}

TEST(DialogColorPicker, TheMoreButtonLightsUpUnderTheMouse)
{
    TDialogColorPicker picker(nullptr);
    picker.show();
    sendEnter(picker.PanelMoreColor);
    QImage shown = picker.grab().toImage();
    // The button starts at y = 90, so this pixel lies 2 pixels in from its left and top edges,
    // clear of the text.
    EXPECT_EQ(shown.pixel(2, 92), qRgb(255, 240, 207));
    sendLeave(picker.PanelMoreColor);
    shown = picker.grab().toImage();
    EXPECT_EQ(shown.pixel(2, 92), qRgb(255, 255, 255));
}

// Pixels of a swatch of colour (10,20,30) from its edge inwards.
TEST(DialogColorPicker, DrawsASwatchByItsMarkAndTheMouse)
{
    struct Case
    {
        bool selected, hover;
        QRgb edge, band;
    };
    const QRgb White = qRgb(255, 255, 255), Navy = qRgb(0, 0, 128);
    // The colours expected from outside inwards: edge is the outermost line (0 and 17), band the
    // two pixels inside it. The gray line at 3 and 14 and the colour from 4 to 13 stay the same in
    // all four states.
    const Case cases[] = {
        {false, false, White, White},
        {false, true, Navy, qRgb(255, 240, 207)},
        {true, false, Navy, qRgb(249, 179, 48)},
        {true, true, Navy, qRgb(254, 128, 62)},
    };
    for (const Case &c : cases) {
        QWidget holder;
        holder.setAutoFillBackground(true);
        QPalette white = holder.palette();
        // Gives the swatch a known white surrounding, whatever the desktop's palette is.
        white.setColor(QPalette::Window, Qt::white);
        holder.setPalette(white);
        TColorPanel swatch(rgb(10, 20, 30), &holder);
        holder.show();
        swatch.SetSelected(c.selected);
        if (c.hover)
            sendEnter(&swatch);
        EXPECT_EQ(swatch.Hover(), c.hover);
        // Grabbed through the holder, so the image includes the background behind the swatch.
        const QImage image = holder.grab(swatch.geometry()).toImage();
        const std::string state = std::to_string(c.selected) + "/" + std::to_string(c.hover);
        EXPECT_EQ(image.pixel(0, 0), c.edge) << state;
        EXPECT_EQ(image.pixel(17, 17), c.edge) << state;
        EXPECT_EQ(image.pixel(1, 1), c.band) << state;
        EXPECT_EQ(image.pixel(2, 15), c.band) << state;
        EXPECT_EQ(image.pixel(3, 3), qRgb(169, 169, 169)) << state;
        EXPECT_EQ(image.pixel(4, 4), qRgb(10, 20, 30)) << state;
        EXPECT_EQ(image.pixel(13, 13), qRgb(10, 20, 30)) << state;
        EXPECT_EQ(image.pixel(14, 14), qRgb(169, 169, 169)) << state;
        // Sent only after the picture is taken, since leaving ends the hover look; then no case
        // may still report hovering.
        if (c.hover)
            sendLeave(&swatch);
        EXPECT_FALSE(swatch.Hover());
    }
}

TEST(DialogColorPicker, SpeaksTheLanguageChosenWhenItOpens)
{
    // One palette serves both languages and is built before either is loaded, so the button text
    // has to be set on each show() and not just at construction.
    TDialogColorPicker picker(nullptr);
    {
        const TestSupport::ScopedShippedLanguage english(1033);
        ASSERT_TRUE(english.loaded());
        picker.show();
        EXPECT_EQ(picker.PanelMoreColor->text(), QStringLiteral("More colours..."));
        // Hidden while English is still loaded, so that the later show() is a fresh opening under
        // Chinese.
        picker.hide();
    }
    const TestSupport::ScopedShippedLanguage chinese(2052);
    ASSERT_TRUE(chinese.loaded());
    picker.show();
    EXPECT_EQ(picker.PanelMoreColor->text(), QStringLiteral("更多"));
}
