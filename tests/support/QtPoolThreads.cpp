#include "QtPoolThreads.h"

#include "SanitizerSync.h"

#include <QThread>
#include <QThreadPool>

#include <latch>
#include <memory>

namespace TestSupport {

#if defined(__SANITIZE_THREAD__)
namespace {

void ignoreThisThreadUntilItEnds()
{
    SanitizerSync::IgnoreAccessesBegin();
    // The sanitizer fails a thread that ends while ignored; `finished` is
    // emitted on the ending thread itself.
    QObject::connect(QThread::currentThread(), &QThread::finished, &SanitizerSync::IgnoreAccessesEnd);
}

} // namespace
#endif

void ignoreQtPoolThreads()
{
#if defined(__SANITIZE_THREAD__)
    QThreadPool &pool = *QThreadPool::globalInstance();
    // A thread that expired would be started again later, not ignored.
    pool.setExpiryTimeout(-1);
    // Each task holds its thread until all are running, so the pool cannot
    // reuse one thread for two tasks and starts every thread it may have.
    const int count = pool.maxThreadCount();
    auto allRunning = std::make_shared<std::latch>(count + 1);
    for (int i = 0; i < count; ++i) {
        pool.start([allRunning] {
            ignoreThisThreadUntilItEnds();
            allRunning->arrive_and_wait();
        });
    }
    allRunning->arrive_and_wait();
#endif
}

} // namespace TestSupport
