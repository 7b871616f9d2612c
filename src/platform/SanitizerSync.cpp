#include "SanitizerSync.h"

#include <QThread>

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void *address);
extern "C" void __tsan_release(void *address);
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
#endif

namespace SanitizerSync {

void Release([[maybe_unused]] const void *token)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(const_cast<void *>(token));
#endif
}

void Acquire([[maybe_unused]] const void *token)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<void *>(token));
#endif
}

void IgnoreAccessesBegin()
{
#if defined(__SANITIZE_THREAD__)
    __tsan_ignore_thread_begin();
#endif
}

void IgnoreAccessesEnd()
{
#if defined(__SANITIZE_THREAD__)
    __tsan_ignore_thread_end();
#endif
}

IgnoredAccesses::IgnoredAccesses()
{
    IgnoreAccessesBegin();
}

IgnoredAccesses::~IgnoredAccesses()
{
    IgnoreAccessesEnd();
}

namespace {

// What a thread did before starting a pool task.
const char poolHandOff = 0;
// What pool tasks did before they ended.
const char poolTasksEnded = 0;

#if defined(__SANITIZE_THREAD__)
// This thread is a pool's worker, unchecked between two tasks.
thread_local bool betweenPoolTasks = false;

void checkAgain()
{
    if (!betweenPoolTasks)
        return;
    betweenPoolTasks = false;
    IgnoreAccessesEnd();
}
#endif

} // namespace

void PoolTask::Handing()
{
    Release(&poolHandOff);
}

void PoolTask::Joined()
{
    Acquire(&poolTasksEnded);
}

PoolTask::PoolTask()
{
#if defined(__SANITIZE_THREAD__)
    if (betweenPoolTasks) {
        checkAgain();
    } else {
        // The worker's first task. The sanitizer fails a thread that ends
        // unchecked: `finished` is emitted on the ending thread itself, after
        // the pool's last books.
        QObject::connect(QThread::currentThread(), &QThread::finished, &checkAgain);
    }
#endif
    Acquire(&poolHandOff);
}

PoolTask::~PoolTask()
{
    Release(&poolTasksEnded);
#if defined(__SANITIZE_THREAD__)
    IgnoreAccessesBegin();
    betweenPoolTasks = true;
#endif
}

} // namespace SanitizerSync
