// A window that waits for a job keeps handling its events while the job
// runs on a thread of its own, and gets back whatever the job threw.
#include "QvError.h"
#include "WindowWait.h"

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <future>

TEST(WindowWait, RunsTheJobOffTheWindowThreadWhileTheWindowHandlesItsEvents)
{
    QWidget window;
    std::promise<void> windowTurn;
    std::future<void> turnTaken = windowTurn.get_future();
    // Fulfilled only by the window's thread handling its events.
    QTimer::singleShot(0, &window, [&windowTurn] { windowTurn.set_value(); });

    QThread *jobThread = nullptr;
    bool windowHandledEvents = false;
    RunWhileWindowWaits(&window, QStringLiteral("busy"), [&] {
        jobThread = QThread::currentThread();
        windowHandledEvents = turnTaken.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    });

    EXPECT_NE(jobThread, nullptr);
    EXPECT_NE(jobThread, qApp->thread());
    EXPECT_TRUE(windowHandledEvents) << "the window's timer never ran while the job waited for it";
}

TEST(WindowWait, ThrowsWhatTheJobThrewOnTheWindowThread)
{
    QWidget window;
    try {
        RunWhileWindowWaits(&window, QStringLiteral("busy"), [] { throw QvError(QStringLiteral("unreadable")); });
        ADD_FAILURE() << "nothing was thrown";
    } catch (const QvError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("unreadable"));
    }
}
