#pragma once

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QObject>
#include <QScopedValueRollback>
#include <QString>

// What the integer and the decimal spin edit share: a filter of the typed
// keys, and telling the user's own value changes from those that code makes.

// Tells the value changes a user makes in a spin box (typing, pasting, the
// arrows, the wheel, a text corrected when the field is left) from the values
// that code sets: Qt reports both through valueChanged, and a frame that fills
// its controls from the model must write back only the first.
class SpinBoxUserEdits : public QObject
{
    Q_OBJECT

public:
    // Made by the spin box after its base class has connected `field`, so the
    // spin box reads a text edit before this object sees the edit end.
    SpinBoxUserEdits(QLineEdit *field, QObject *spinBox);

    // Runs one of the spin box's user-event handlers.
    template <class Handler> void AsUser(Handler &&handler)
    {
        const QScopedValueRollback<bool> inUserEvent(m_inUserEvent, true);
        handler();
    }

    // Runs `emitEdited` when the user made the change; values that its
    // receivers set count as code's.
    template <class Emit> void ValueChanged(Emit &&emitEdited)
    {
        if (!m_inUserEvent && !m_inTextEdit)
            return;
        const QScopedValueRollback<bool> notInUserEvent(m_inUserEvent, false);
        const QScopedValueRollback<bool> notInTextEdit(m_inTextEdit, false);
        emitEdited();
    }

private:
    bool m_inUserEvent = false;
    bool m_inTextEdit = false;
};

// Where a typed character lands: the field's text without its selection,
// which the character replaces, and the position it goes to.
struct TypingPoint
{
    QString text;
    int position;
    bool replacesSelection;
};
TypingPoint TypingPointOf(const QLineEdit &field);

// A QSpinBox or QDoubleSpinBox whose printable keys pass AcceptsTyped and
// whose user changes reach ReportUserChange; numbers are written with "." and
// no group separators whatever the system's locale.
template <class SpinBox> class TEasySpinBase : public SpinBox
{
protected:
    explicit TEasySpinBase(QWidget *parent)
        : SpinBox(parent), m_userEdits(new SpinBoxUserEdits(this->lineEdit(), this))
    {
        this->setLocale(QLocale::c());
    }

    // Whether the printable character `key` may be typed where the caret is.
    virtual bool AcceptsTyped(QChar key) const = 0;

    TypingPoint typingPoint() const { return TypingPointOf(*this->lineEdit()); }

    template <class Emit> void ReportUserChange(Emit &&emitEdited) { m_userEdits->ValueChanged(emitEdited); }

    void keyPressEvent(QKeyEvent *event) override
    {
        const QString typed = event->text();
        if (typed.size() == 1 && typed.at(0).isPrint() && !AcceptsTyped(typed.at(0))) {
            event->accept();
            return;
        }
        m_userEdits->AsUser([&] { SpinBox::keyPressEvent(event); });
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        m_userEdits->AsUser([&] { SpinBox::focusOutEvent(event); });
    }

    void stepBy(int steps) override
    {
        m_userEdits->AsUser([&] { SpinBox::stepBy(steps); });
    }

private:
    SpinBoxUserEdits *m_userEdits;
};
