#include "uDataDefines.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

// Generous limits: these waits end early when the event works, so they only
// bound how long a broken implementation would hang.
constexpr int LongWaitMs = 10000;

TEST(ManualResetEvent, AlreadySignalledReturnsTrueEvenWithTimeoutZero)
{
    ManualResetEvent event(true);
    EXPECT_TRUE(event.WaitOne(0));
    EXPECT_TRUE(event.WaitOne(0)) << "a manual-reset event stays signalled";
    event.Reset();
    EXPECT_FALSE(event.WaitOne(-1));
}

TEST(ManualResetEvent, TimesOutWhenNothingSetsIt)
{
    ManualResetEvent event;
    EXPECT_FALSE(event.WaitOne(20));
}

TEST(ManualResetEvent, IsSetFromAnotherThread)
{
    ManualResetEvent event;
    std::thread setter([&event] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        event.Set();
    });
    EXPECT_TRUE(event.WaitOne(LongWaitMs));
    setter.join();
}

TEST(ManualResetEvent, ServicesTheWaitingThreadsEventLoop)
{
    ManualResetEvent event;
    QTimer::singleShot(10, [&event] { event.Set(); });
    EXPECT_TRUE(event.WaitOne(LongWaitMs));
}

// The serial transport's pattern: another thread posts the received bytes to
// an object of the waiting thread, and the wait must deliver them.
TEST(ManualResetEvent, DeliversCallsPostedToTheWaitingThread)
{
    ManualResetEvent event;
    QObject receiver;
    std::atomic<bool> ranOnWaitingThread = false;
    QThread *const waitingThread = QThread::currentThread();
    std::thread poster([&] {
        QMetaObject::invokeMethod(
            &receiver,
            [&] {
                ranOnWaitingThread = QThread::currentThread() == waitingThread;
                event.Set();
            },
            Qt::QueuedConnection);
    });
    EXPECT_TRUE(event.WaitOne(LongWaitMs));
    poster.join();
    EXPECT_TRUE(ranOnWaitingThread);
}

TEST(ManualResetEvent, WorksInAWorkerThreadWithItsOwnLoop)
{
    ManualResetEvent event;
    std::atomic<bool> result = false;
    QThread *worker = QThread::create([&] {
        QTimer::singleShot(10, [&event] { event.Set(); });
        result = event.WaitOne(LongWaitMs);
    });
    worker->start();
    ASSERT_TRUE(worker->wait(LongWaitMs * 2));
    delete worker;
    EXPECT_TRUE(result);
}
