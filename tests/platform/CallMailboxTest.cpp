/*
 * Posts calls from a second thread and checks that they run in the owner's event loop, or not at
 * all once the owner is gone. The mailbox is a child of its owner, so neither test deletes it.
 */
#include "CallMailbox.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

TEST(CallMailbox, CallsFromAWorkerRunOnTheOwnersThreadInTheOrderPosted)
{
    QObject owner;
    auto *mailbox = new CallMailbox(&owner);
    // Neither vector needs a lock: the calls that fill them are to run on this thread, after the
    // join.
    std::vector<int> order;
    std::vector<QThread *> threads;
    std::thread worker([&] {
        for (int i = 1; i <= 3; ++i) {
            mailbox->Post([&, i] {
                order.push_back(i);
                threads.push_back(QThread::currentThread());
            });
        }
    });
    worker.join();
    EXPECT_TRUE(order.empty()) << "a call ran on the worker, or before the event loop";

    ASSERT_TRUE(TestSupport::waitUntil("the three posted calls to run", [&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    for (QThread *thread : threads)
        EXPECT_EQ(thread, owner.thread());
}

TEST(CallMailbox, CallsStillQueuedGoWithTheOwnerUncalled)
{
    auto owner = std::make_unique<QObject>();
    auto *mailbox = new CallMailbox(owner.get());
    bool called = false;
    const auto captured = std::make_shared<int>(7);
    std::thread worker([&, captured] { mailbox->Post([&called, captured] { called = true; }); });
    worker.join();
    // One count is the test's own pointer, the other the queued call's copy.
    ASSERT_EQ(captured.use_count(), 2) << "the queued call holds its captures";

    owner.reset();
    // Gives a call that outlived the owner its chance to run.
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
    EXPECT_EQ(captured.use_count(), 1) << "the dropped call was not freed";
}
