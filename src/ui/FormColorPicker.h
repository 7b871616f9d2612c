#pragma once

#include <QList>
#include <QWidget>

#include <array>
#include <cstdint>

class QLabel;

// Colours here are Windows colour values (red + green·256 + blue·65536), the
// form in which the model stores them.

// One 18 × 18 swatch of the colour picker, under a hand cursor.
class TColorPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int SwatchSize = 18;

    TColorPanel(std::int32_t color, QWidget *parent);

    std::int32_t Color() const { return m_color; }
    bool Selected() const { return m_selected; }
    void SetSelected(bool selected);
    // True while the mouse is over the swatch.
    bool Hover() const { return m_hover; }

signals:
    void clicked(TColorPanel *swatch);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setHover(bool hover);

    std::int32_t m_color;
    bool m_selected = false;
    bool m_hover = false;
};

// The popup palette of a colour combo box: 40 swatches in five rows of eight
// and, below them, "更多" for the full colour dialog (through UiServices). A
// borderless white popup that closes when the user clicks elsewhere.
class TDialogColorPicker : public QWidget
{
    Q_OBJECT

public:
    static constexpr int PickerWidth = 144;
    static constexpr int PickerHeight = 115;
    static constexpr int MoreColorHeight = 25;
    static constexpr int SwatchesPerRow = 8;
    // The swatches' colours as (red, green, blue), row by row. The first is
    // (1,1,1) rather than black, which a sign shows as a dark LED; pure green
    // is there twice.
    static const std::array<std::array<std::uint8_t, 3>, 40> SwatchColors;

    explicit TDialogColorPicker(QWidget *parent);

    QWidget *PanelColors;
    QLabel *PanelMoreColor;
    QList<TColorPanel *> Panels;

    // The colour of the marked swatch.
    std::int32_t CurrentColor() const { return m_currentColor; }
    // Marks the first swatch of exactly that colour, if any; the old mark goes.
    void SelectColor(std::int32_t color);

    // "RGB(255,128,0)" for orange: the text a colour list keeps for it.
    static QString ColorToRgbText(std::int32_t color);

signals:
    // The user chose `color` (with its ColorToRgbText) on a swatch or in the colour dialog.
    void colorSelected(std::int32_t color, const QString &text);

public slots:
    // Reports the swatch's colour, marks it and closes the palette.
    void SwatchClick(TColorPanel *swatch);
    // Asks the colour dialog; a confirmed colour is reported and the palette stays open.
    void PanelMoreColorClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void markSwatch(TColorPanel *swatch);
    void setMoreColorHovered(bool hovered);

    TColorPanel *m_marked = nullptr;
    std::int32_t m_currentColor = 0;
};
