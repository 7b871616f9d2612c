/*
 * Filters each printable key of a one-decimal number field, lets validate judge and if need be
 * rewrite the text, converts it with valueFromText, and passes on only the user's own changes as
 * valueEdited.
 */
#include "EasySpinFloatEdit.h"

#include "uCommonFunctions.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// A number being typed: an optional "-", digits, and at most one digit after
// the point, with blanks around it.
const QRegularExpression NumberBeingTyped(QStringLiteral("^\\s*-?\\d*(\\.\\d?)?\\s*$"));

} // namespace

TEasySpinFloatEdit::TEasySpinFloatEdit(QWidget *parent) : TEasySpinBase<QDoubleSpinBox>(parent)
{
    setDecimals(1);
    setSingleStep(0.1);
    setRange(0.0, 100.0);
    connect(this, &QDoubleSpinBox::valueChanged, this,
            [this](double value) { ReportUserChange([&] { emit valueEdited(value); }); });
}

QValidator::State TEasySpinFloatEdit::validate(QString &text, int &position) const
{
    if (!NumberBeingTyped.match(text).hasMatch())
        return QValidator::Invalid;
    bool isNumber = false;
    const double number = text.trimmed().toDouble(&isNumber);
    // Blank text, "-" and "." match the pattern but are not numbers yet, so they stay editable.
    if (!isNumber)
        return QValidator::Intermediate;
    // Limiting happens while typing: with a minimum of 10.0, a typed 1 becomes 10.0 at once and
    // the caret moves to its end.
    if (number < minimum() || number > maximum()) {
        text = textFromValue(std::clamp(number, minimum(), maximum()));
        position = int(text.size());
    }
    return QValidator::Acceptable;
}

double TEasySpinFloatEdit::valueFromText(const QString &text) const
{
    return text.trimmed().toDouble();
}

bool TEasySpinFloatEdit::AcceptsTyped(QChar key) const
{
    const TypingPoint typing = typingPoint();
    return FilterNumericKey(typing.text, typing.position, key);
}
