#include "WindowWait.h"

#include "CallMailbox.h"

#include <QEventLoop>
#include <QProgressDialog>

#include <exception>
#include <thread>

namespace {

// Short jobs end without the note flashing up.
constexpr int NoteAfterMs = 400;

} // namespace

void RunWhileWindowWaits(QWidget *owner, const QString &label, const std::function<void()> &job)
{
    std::exception_ptr failure;
    QEventLoop waiting;

    QProgressDialog note(owner);
    note.setWindowModality(Qt::WindowModal);
    note.setWindowTitle(owner ? owner->window()->windowTitle() : QString());
    note.setLabelText(label);
    note.setCancelButton(nullptr);
    note.setRange(0, 0);
    note.setMinimumDuration(NoteAfterMs);
    note.setValue(0); // starts the wait before the note shows

    // A standard thread and its join, not a QThread and its wait, and the end
    // told through the mailbox, not a queued Qt call: the race detector sees
    // both, so it sees that the job's reads end before the window goes on to
    // change what the job read.
    CallMailbox ended(nullptr);
    std::thread worker([&job, &failure, &waiting, &ended] {
        try {
            job();
        } catch (...) {
            failure = std::current_exception();
        }
        // Posted: it waits in the queue if the loop has not started yet.
        ended.Post([&waiting] { waiting.quit(); });
    });
    // User input waits too: nothing may change what the job reads.
    waiting.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}
