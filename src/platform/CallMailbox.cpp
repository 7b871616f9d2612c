#include "CallMailbox.h"

#include "SanitizerSync.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

QEvent::Type callEventType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

class CallEvent : public QEvent
{
public:
    explicit CallEvent(std::function<void()> call) : QEvent(callEventType()), Call(std::move(call)) {}
    std::function<void()> Call;
};

} // namespace

CallMailbox::CallMailbox(QObject *owner) : QObject(owner)
{
}

CallMailbox::~CallMailbox()
{
    // The calls still queued are freed with the mailbox, after this.
    SanitizerSync::Acquire(this);
}

void CallMailbox::Post(std::function<void()> call)
{
    auto *event = new CallEvent(std::move(call));
    SanitizerSync::Release(this);
    // Qt's queue is touched under Qt's lock, which the sanitizer cannot see.
    const SanitizerSync::IgnoredAccesses qtQueue;
    QCoreApplication::postEvent(this, event);
}

bool CallMailbox::event(QEvent *event)
{
    // Before anything of the event is read: it was written by the worker.
    SanitizerSync::Acquire(this);
    if (event->type() != callEventType())
        return QObject::event(event);
    const std::function<void()> call = std::move(static_cast<CallEvent *>(event)->Call);
    if (call)
        call();
    return true;
}
