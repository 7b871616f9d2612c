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

// Each task a QThreadPool of the program's own runs holds one for its whole
// run. The pool's threads keep the pool's books between tasks (which thread
// waits, which task is next) under Qt's lock, which the sanitizer cannot see:
// a worker is not checked between the tasks it runs, and is while one runs.
// So the task must drop what it owns before its PoolTask goes: the pool
// frees the task in its books.
class PoolTask
{
public:
    // On the thread that starts a task, right before: what it did before
    // happens before what the task does (Qt's queue tells the task, unseen).
    static void Handing();
    // On the thread that waited for the pool to run out of tasks, right
    // after: what the tasks did happens before what it does next (Qt's
    // wait tells it, unseen).
    static void Joined();

    PoolTask();
    ~PoolTask();
    PoolTask(const PoolTask &) = delete;
    PoolTask &operator=(const PoolTask &) = delete;
};

} // namespace SanitizerSync
