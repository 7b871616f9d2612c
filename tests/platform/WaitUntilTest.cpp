#include "TestSupport.h"

#include <QTimer>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

// The tests' one wait: a condition that never comes true fails the test
// when the bound ends, saying what it waited for, instead of waiting on.
TEST(WaitUntil, AConditionThatNeverHoldsFailsTheTestNamingIt)
{
    bool held = true;
    EXPECT_NONFATAL_FAILURE(held = TestSupport::waitUntil("the light to turn green", [] { return false; }, 50),
                            "Waited 0.05 s for the light to turn green; it did not come.");
    EXPECT_FALSE(held);
}

// Events go on while it waits: what comes from the event loop ends the wait.
TEST(WaitUntil, EndsWhenAQueuedEventMakesTheConditionTrue)
{
    bool green = false;
    QTimer::singleShot(0, [&green] { green = true; });
    EXPECT_TRUE(TestSupport::waitUntil("the light to turn green", [&green] { return green; }));
}

// A wait inside a call that Qt's queue delivered — as a test answers a
// modal window from a queued call — sees what was queued before that call:
// a reply that came while the window was being shown is not left behind the
// wait that expects it.
TEST(WaitUntil, InsideAQueuedCallSeesWhatWasQueuedBeforeIt)
{
    QObject receiver;
    bool replied = false;
    bool sawReply = false;
    bool waitEnded = false;
    QMetaObject::invokeMethod(
        &receiver,
        [&] {
            sawReply = TestSupport::waitUntil("the reply queued before this call", [&] { return replied; }, 2000);
            waitEnded = true;
        },
        Qt::QueuedConnection);
    QMetaObject::invokeMethod(&receiver, [&] { replied = true; }, Qt::QueuedConnection);

    ASSERT_TRUE(TestSupport::waitUntil("the waiting call to end", [&] { return waitEnded; }));
    EXPECT_TRUE(sawReply);
}
