#pragma once

#include "TestSupport.h"

#include <QObject>
#include <QWidget>

#include <functional>

// Watches every modal window a test opens. A modal window runs an event loop
// that only its answer ends, so one that nobody answers — shown late, shown
// twice, another window than the test expected, or one that refuses to close
// — would keep the test waiting until the whole program is stopped. The
// watch answers the windows a test expects on the event of their showing,
// however long the work before them takes on a busy machine, and bounds all
// of them: a modal window still open when its bound ends fails the test,
// naming the window, and is closed, so that the test ends.
namespace ModalDialogWatch {

// How long a modal window may stay open in a test. Longer than the longest
// wait a test makes inside one (TestSupport::PatientWaitMs), shorter than
// the watchdog's limit for a whole test.
inline constexpr int DefaultBoundMs = 2 * TestSupport::PatientWaitMs;

// Starts watching; called once, when the application object exists.
void Install();

// Runs `action` on the next modal window of class `kind` (or derived) that
// is shown, from the event loop that window runs. The wait ends with
// `owner`. While a test waits, a modal window of another class fails the
// test with a message naming both and is closed.
void Expect(QObject *owner, const QMetaObject &kind, std::function<void(QWidget &)> action);

// While `owner` lives, a modal window that waits for an answer fails the
// test and is closed. A window-modal busy note, which waits for nothing but
// its work and may show on a slow machine, goes by.
void ExpectNone(QObject *owner);

// Another bound while the object lives (for the watch's own tests).
class ScopedBound
{
public:
    explicit ScopedBound(int milliseconds);
    ~ScopedBound();
    ScopedBound(const ScopedBound &) = delete;
    ScopedBound &operator=(const ScopedBound &) = delete;

private:
    int m_previous;
};

} // namespace ModalDialogWatch

// Runs `action` on the modal dialog of that class as soon as it is shown
// (ModalDialogWatch::Expect).
template <class Dialog>
void whenModalShown(QObject *owner, std::function<void(Dialog &)> action)
{
    ModalDialogWatch::Expect(owner, Dialog::staticMetaObject,
                             [action = std::move(action)](QWidget &window) { action(static_cast<Dialog &>(window)); });
}
