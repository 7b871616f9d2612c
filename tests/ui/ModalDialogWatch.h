#pragma once

#include <QObject>
#include <QWidget>

#include <functional>

// Answers the modal windows a test opens, on the event of their showing,
// however long the work before them takes on a busy machine.
namespace ModalDialogWatch {

// Runs `action` on the next modal window of class `kind` (or derived) that
// is shown, from the event loop that window runs. The wait ends with
// `owner`. While a test waits, a modal window of another class fails the
// test with a message naming both and is closed, so that the test ends
// instead of hanging in that window's event loop.
void Expect(QObject *owner, const QMetaObject &kind, std::function<void(QWidget &)> action);

} // namespace ModalDialogWatch

// Runs `action` on the modal dialog of that class as soon as it is shown
// (ModalDialogWatch::Expect).
template <class Dialog>
void whenModalShown(QObject *owner, std::function<void(Dialog &)> action)
{
    ModalDialogWatch::Expect(owner, Dialog::staticMetaObject,
                             [action = std::move(action)](QWidget &window) { action(static_cast<Dialog &>(window)); });
}
