#pragma once

#include "OwnerDrawnComboBox.h"

#include <cstdint>

class TDialogColorPicker;

// The grey levels of the selected sign: none, 32 or 256.
enum TEasyColorGrayed { COLORG_NONE, COLORG_32, COLORG_256 };

// A drop-down list of the colours the selected sign can show, each item drawn
// as its colour. Colours are Windows colour values (red + green·256 +
// blue·65536), as the model stores them. Each item's text names its colour: a
// colour constant ("clRed", "clYellow", "clLime") or "RGB(r,g,b)".
//
// A two-colour sign offers red, yellow and green, any other sign red; on a
// sign with grey levels a left click opens a palette of 40 colours, with the
// full colour dialog behind it, instead of the list.
//
// Filling from the model versus user edits: the inherited QComboBox signals
// (currentIndexChanged, …) fire for every change, also those that code makes.
// colorEdited fires only when the user chooses a colour, so a frame connects
// colorEdited to its model and sets SetSelectedColor, SetColorType and
// SetGrayed freely while it binds.
class TEasyColorComboBox : public TOwnerDrawnComboBox
{
    Q_OBJECT

public:
    // The colour type before the frames give the sign's: any colour mode.
    static constexpr std::uint8_t UnrestrictedColorType = 0xFF;
    // ColorAt's answer for an index without an item.
    static constexpr std::int32_t NoColor = 536870911;

    // Unrestricted colour type, no grey levels: one item "clRed", selected.
    explicit TEasyColorComboBox(QWidget *parent = nullptr);

    // Whether a left click opens the palette instead of the list.
    bool PickerEnabled() const { return m_pickerEnabled; }
    // The sign's colour mode: 0 single colour, 1 two colours, 2 full colour,
    // UnrestrictedColorType before one is given.
    std::uint8_t ColorType() const { return m_colorType; }
    TEasyColorGrayed Grayed() const { return m_grayed; }
    // The palette; made when it first opens, owned by the combo box.
    TDialogColorPicker *Picker() const { return m_picker; }

    // Each of these refills the list with the default colours when the value
    // changes: colours added earlier are gone, so the caller selects its
    // colour again afterwards. Grey levels stay COLORG_NONE while the colour
    // type is unrestricted.
    void SetColorType(std::uint8_t value);
    void SetGrayed(TEasyColorGrayed value);
    // Single colour, no grey levels, red selected.
    void Reset();

    // The colour of the selected item; NoColor when none is selected.
    std::int32_t SelectedColor() const;
    // Selects the first item of that colour. A colour the list does not hold
    // is added as "RGB(r,g,b)" and selected, so the box shows the model's
    // real colour. Not a user edit: colorEdited does not fire.
    void SetSelectedColor(std::int32_t color);

    // The colour an item text names: a colour constant name (any case; an
    // unknown name gives black) or "RGB(r,g,b)", whose three values must all be
    // there and are each limited to 0 … 255; an incomplete one gives black.
    static std::int32_t ColorFromText(const QString &text);
    // The first item of that colour; -1 when none.
    int IndexOfColor(std::int32_t color) const;
    // The colour of item `index`; NoColor without such an item.
    std::int32_t ColorAt(int index) const;

    // Opens the palette above the box, or closes it when it is open.
    void TogglePicker();

signals:
    // The user chose `color` from the list or the palette.
    void colorEdited(std::int32_t color);

public slots:
    // A colour chosen on the palette: selects its item, adding `text` as a new
    // item when the list lacks that colour, and reports the user's edit.
    void ColorSelected(std::int32_t color, const QString &text);

protected:
    void PaintChosenItem(QPainter &painter, const QRect &field, bool focused) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void FillDefaultItems();
    void UpdatePickerEnabled();
    void refill();
    void selectOrAdd(std::int32_t color, const QString &text);
    bool opensPicker(const QMouseEvent *event) const;

    bool m_pickerEnabled = false;
    std::uint8_t m_colorType = UnrestrictedColorType;
    TEasyColorGrayed m_grayed = COLORG_NONE;
    TDialogColorPicker *m_picker = nullptr;
};
