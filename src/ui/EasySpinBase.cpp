#include "EasySpinBase.h"

SpinBoxUserEdits::SpinBoxUserEdits(QLineEdit *field, QObject *spinBox) : QObject(spinBox)
{
    // textEdited comes just before textChanged, on which the spin box reads
    // the new value; after that the edit is over.
    connect(field, &QLineEdit::textEdited, this, [this] { m_inTextEdit = true; });
    connect(field, &QLineEdit::textChanged, this, [this] { m_inTextEdit = false; });
}

TypingPoint TypingPointOf(const QLineEdit &field)
{
    if (!field.hasSelectedText())
        return {field.text(), field.cursorPosition(), false};
    QString text = field.text();
    text.remove(field.selectionStart(), field.selectedText().size());
    return {text, field.selectionStart(), true};
}
