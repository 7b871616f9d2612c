#pragma once

// Qt is not built with ThreadSanitizer, so the locks inside it (its event
// queues, QThread::wait()) are invisible to the sanitizer. Where the program
// relies on one of them to order two threads, these tell the sanitizer the
// order. Outside a ThreadSanitizer build they do nothing.
namespace SanitizerSync {

// What this thread did before Release(token) happens before what a thread
// does after a later Acquire(token).
void Release(const void *token);
void Acquire(const void *token);

// Between these, the accesses this thread makes are not checked: only for
// calls into Qt that touch nothing but Qt's own data, under Qt's own locks.
// A thread must not end between them.
void IgnoreAccessesBegin();
void IgnoreAccessesEnd();

// IgnoreAccessesBegin() to IgnoreAccessesEnd() for a scope.
class IgnoredAccesses
{
public:
    IgnoredAccesses();
    ~IgnoredAccesses();
    IgnoredAccesses(const IgnoredAccesses &) = delete;
    IgnoredAccesses &operator=(const IgnoredAccesses &) = delete;
};

} // namespace SanitizerSync
