#pragma once

#include "EasySpinBase.h"

#include <QSpinBox>

// An integer field with up/down arrows for the dialogs and frames. Value,
// Min, Max, Increment, ReadOnly and Enabled are QSpinBox's value, minimum,
// maximum, singleStep, readOnly and enabled; a value set outside the limits is
// limited to them. Starts at 0 within 0 … 100, stepping by 1.
//
// Only digits can be typed (negative values are reached with the arrows). A
// digit is kept when the text it makes where it is typed (replacing the
// selection, if any) is a 32-bit number not above Max and, without a
// selection, not below Min: with 12 in the field and Max 200, a 5 typed in
// front makes 512 and is refused, a 5 typed behind makes 125 and is kept.
// Deleting digits, or replacing a selection, may leave a text below Min; the
// field is corrected to the nearest limit when it is left.
//
// Filling from the model versus user edits: valueChanged fires for every
// change, also those that code makes with setValue or setRange. valueEdited
// fires only for the user's own changes, so a frame connects valueEdited to
// its model and sets the controls freely while it binds.
class TEasySpinEdit : public TEasySpinBase<QSpinBox>
{
    Q_OBJECT

public:
    explicit TEasySpinEdit(QWidget *parent = nullptr);

signals:
    void valueEdited(int value);

protected:
    bool AcceptsTyped(QChar key) const override;
};
