#include "WindowWait.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>

#include <exception>
#include <memory>

namespace {

// Short jobs end without the note flashing up.
constexpr int NoteAfterMs = 400;

} // namespace

void RunWhileWindowWaits(QWidget *owner, const QString &label, const std::function<void()> &job)
{
    std::exception_ptr failure;
    const std::unique_ptr<QThread> worker(QThread::create([&job, &failure] {
        try {
            job();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QEventLoop waiting;
    QObject::connect(worker.get(), &QThread::finished, &waiting, &QEventLoop::quit);

    QProgressDialog note(owner);
    note.setWindowModality(Qt::WindowModal);
    note.setWindowTitle(owner ? owner->window()->windowTitle() : QString());
    note.setLabelText(label);
    note.setCancelButton(nullptr);
    note.setRange(0, 0);
    note.setMinimumDuration(NoteAfterMs);
    note.setValue(0); // starts the wait before the note shows

    worker->start();
    // User input waits too: nothing may change what the job reads.
    waiting.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    if (failure)
        std::rethrow_exception(failure);
}
