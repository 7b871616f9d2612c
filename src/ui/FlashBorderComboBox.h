#pragma once

#include "OwnerDrawnComboBox.h"
#include "uDataDefines.h"

// A drop-down list of the flash-border strips of one border kind. Each item
// shows the strip's thickness and, beside it, the strip itself.
class TFlashBorderComboBox : public TOwnerDrawnComboBox
{
    Q_OBJECT

public:
    static constexpr int ItemHeight = 18;

    // Starts with the one-colour strips (kind 1), the first one selected.
    explicit TFlashBorderComboBox(QWidget *parent = nullptr);

    quint8 BorderKind() const { return m_borderKind; }
    // Refills the list with the strips of `kind` (1: one-colour, any other
    // value: flashing); each item's text is the strip's thickness.
    void SetBorderKind(quint8 kind);

    // "wb1_<h>_<index>" for kind 1, "wb2_<h>_<index>" for any other kind;
    // empty for an index outside 0 … 60.
    static QString GetBorderResourceName(int kind, int index);
    // The strip of that name; a null bitmap when there is none.
    static TLedBitmap GetBorderBitmap(int kind, int index);

protected:
    void PaintChosenItem(QPainter &painter, const QRect &field, bool focused) override;

private:
    quint8 m_borderKind = 1;
};
