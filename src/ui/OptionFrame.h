#pragma once

#include "ColorComboBox.h"
#include "DialogControls.h"
#include "TFrame.h"

#include <QList>
#include <QScopedValueRollback>

#include <cstdint>

class QComboBox;
class QDateEdit;

// A drop-down list of language texts. It keeps the width of its longest item
// in the language shown, so that the chosen item shows whole.
QComboBox *TextList(const char *name, QWidget *parent);

// Selects item `index` of a list, or none when it has no such item (a value
// from a file outside the list's range).
void ShowItem(QComboBox *combo, int index);

// The base of the option frames of the property panel. A frame is bound to
// the model object of the selected node and writes the user's edits straight
// into it through the object's setters.
//
// Filling the controls from the model never writes back: binding runs with
// change handling off (Qt signals changes that code makes, too), and every
// handler that writes acts only while it is on and something is bound.
class TOptionFrame : public TFrame
{
    Q_OBJECT

public:
    // The sign's colour mode (0 single, 1 two colours, 2 full colour) and grey
    // levels. A change refills every colour list of the frame with the colours
    // the sign can show and shows the bound object's colours again.
    void SetColorMode(std::uint8_t mode);
    void SetColorGrayed(TEasyColorGrayed grey);
    std::uint8_t ColorMode() const { return m_colorMode; }
    TEasyColorGrayed ColorGrayed() const { return m_colorGrayed; }

    bool ChangeHandlingOn() const { return m_changeHandlingOn; }

    // A colour list of the frame, following the sign's colours.
    TEasyColorComboBox *makeColorList(const char *name, QWidget *parent);
    // A date picker of the frame, showing the long date of the language
    // chosen (the widgets' locale, which follows the language).
    QDateEdit *makeDatePicker(const char *name, QWidget *parent);

protected:
    explicit TOptionFrame(QWidget *parent);
    void changeEvent(QEvent *event) override;

    // Runs `fill` with change handling off; it is on again afterwards, also
    // when `fill` throws.
    template <class Fill>
    void loading(Fill &&fill)
    {
        const QScopedValueRollback<bool> off(m_changeHandlingOn, false);
        fill();
    }

    // Fills the controls from the bound object again; nothing when none is bound.
    virtual void showBound() = 0;

private:
    void colorsChanged();

    void showLongDates();
    void showLongDate(QDateEdit *picker);

    QList<TEasyColorComboBox *> m_colorLists;
    QList<QDateEdit *> m_datePickers;
    std::uint8_t m_colorMode = 0;
    TEasyColorGrayed m_colorGrayed = COLORG_NONE;
    bool m_changeHandlingOn = true;
};
