#pragma once

#include "EasySpinBase.h"

#include <QDoubleSpinBox>

// A decimal field with one digit after the point and arrows that step by 0.1,
// for the dialogs and frames. Value, Min, Max, Increment, ReadOnly and Enabled
// are QDoubleSpinBox's value, minimum, maximum, singleStep, readOnly and
// enabled; a value set from code is rounded to one decimal and limited.
// Starts at 0.0 within 0.0 … 100.0.
//
// Typing: digits, one "." (not in front of a leading "-") and a "-" at the
// start are accepted where the caret is, judged on the text without its
// selection, which they replace; a second digit after the point is refused.
// A number typed beyond a limit becomes that limit at once (5 with a limit of
// 4.0 shows 4.0). While the field is empty or holds only "-" or ".", the value
// stays what it was, and the field shows it again when it is left.
//
// Filling from the model versus user edits: valueChanged fires for every
// change, also those that code makes with setValue or setRange. valueEdited
// fires only for the user's own changes, so a frame connects valueEdited to
// its model and sets the controls freely while it binds.
class TEasySpinFloatEdit : public TEasySpinBase<QDoubleSpinBox>
{
    Q_OBJECT

public:
    explicit TEasySpinFloatEdit(QWidget *parent = nullptr);

    QValidator::State validate(QString &text, int &position) const override;
    double valueFromText(const QString &text) const override;

signals:
    void valueEdited(double value);

protected:
    bool AcceptsTyped(QChar key) const override;
};
