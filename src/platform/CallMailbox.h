#pragma once

#include <QObject>

#include <functional>

// Hands calls from worker threads to the thread of its owner: each runs there,
// from that thread's event loop, in the order they were posted. Calls still
// queued when the mailbox goes (with its owner) are dropped, so a worker may
// post while the owner lives.
//
// Qt's own queued calls order what the worker wrote before posting before the
// call, by a lock inside Qt that ThreadSanitizer cannot see; the mailbox also
// tells the sanitizer that order, so a hand-over is not reported and a real
// race around it still is.
class CallMailbox : public QObject
{
public:
    // Made on the owner's thread; `owner` may be null (then the mailbox is
    // freed by whoever made it, on that thread).
    explicit CallMailbox(QObject *owner = nullptr);
    ~CallMailbox() override;

    // From any thread while the mailbox lives.
    void Post(std::function<void()> call);

protected:
    bool event(QEvent *event) override;
};
