#include "EasySpinEdit.h"

TEasySpinEdit::TEasySpinEdit(QWidget *parent) : TEasySpinBase<QSpinBox>(parent)
{
    setRange(0, 100);
    setCorrectionMode(CorrectToNearestValue);
    connect(this, &QSpinBox::valueChanged, this,
            [this](int value) { ReportUserChange([&] { emit valueEdited(value); }); });
}

// A digit is judged by the text it makes where the caret is, not at the end
// of the field.
bool TEasySpinEdit::AcceptsTyped(QChar key) const
{
    if (key < QLatin1Char('0') || key > QLatin1Char('9'))
        return false;
    TypingPoint typing = typingPoint();
    bool isNumber = false;
    const int number = typing.text.insert(typing.position, key).toInt(&isNumber);
    return isNumber && number <= maximum() && (typing.replacesSelection || number >= minimum());
}
