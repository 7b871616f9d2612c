#pragma once

#include "TestSupport.h"
#include "uDataDefines.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>

#include <memory>

// User input for the tests of the editor's own controls, delivered the way
// the window system delivers it: to the widget, as its own events.
namespace ControlTest {

// A Windows colour value, as the colour lists and the model hold colours.
inline std::int32_t rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return TLedColor::FromRgb(red, green, blue).Color;
}

inline QStringList itemsOf(const QComboBox &combo)
{
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    return items;
}

// Presses and releases `key`, typing `text` (what the key types, if anything).
inline void pressKey(QWidget *widget, Qt::Key key, const QString &text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

// Types one character on the keyboard ("5", "-", ".", "a", a blank).
inline void typeChar(QWidget *widget, QChar c)
{
    pressKey(widget, Qt::Key(c.toUpper().unicode()), QString(c));
}

// A left click at `position` (the widget's centre when none is given).
inline void clickLeft(QWidget *widget, QPoint position = {-1, -1})
{
    if (position == QPoint(-1, -1))
        position = widget->rect().center();
    const QPointF global = widget->mapToGlobal(QPointF(position));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(position), global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(position), global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// The user picks item `index` of a drop-down list: the list selects it and
// reports the choice, as it does for a click in its popup.
inline void chooseItem(QComboBox *combo, int index)
{
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// The user leaves the field for another control.
inline void leaveField(QWidget *widget)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(widget, &out);
}

// The edit field of a spin box.
inline QLineEdit *fieldOf(QAbstractSpinBox &spin)
{
    return spin.findChild<QLineEdit *>();
}

// A shown spin box within min … max whose field holds `text`.
template <class SpinBox, class Number>
std::unique_ptr<SpinBox> spinWith(const QString &text, Number min, Number max)
{
    auto spin = std::make_unique<SpinBox>();
    spin->setRange(min, max);
    spin->show();
    fieldOf(*spin)->setText(text);
    return spin;
}

// Where a key is typed into a field: over the selection when it has a
// length, at the caret otherwise.
struct TypingPlace
{
    int selectionStart, selectionLength, caret;
};

constexpr TypingPlace caretAt(int caret)
{
    return {0, 0, caret};
}

constexpr TypingPlace selecting(int start, int length)
{
    return {start, length, start + length};
}

// Types `key` at `place` and gives the field's text afterwards.
inline QString typeAt(QAbstractSpinBox &spin, const TypingPlace &place, QChar key)
{
    QLineEdit *field = fieldOf(spin);
    if (place.selectionLength > 0)
        field->setSelection(place.selectionStart, place.selectionLength);
    else
        field->setCursorPosition(place.caret);
    typeChar(&spin, key);
    return field->text();
}

} // namespace ControlTest
