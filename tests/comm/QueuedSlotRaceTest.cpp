// A race that tools/tsan.sh must see through tests/tsan.supp: a worker posts
// a queued call to the GUI thread, then writes what the slot reads. Only the
// sanitizer can tell, so the test races only when tools/tsan.sh asks for it
// (QV_TSAN_QUEUED_SLOT_RACE=1) and expects a report that names it; a
// suppression that matched every queued slot would leave the run silent.
#include "TestSupport.h"

#include <QObject>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <thread>

namespace {

int writtenAfterPosting = 0;

} // namespace

TEST(QueuedSlotRace, WorkerWritingAfterPostingRacesWithTheSlot)
{
    if (!qEnvironmentVariableIsSet("QV_TSAN_QUEUED_SLOT_RACE"))
        GTEST_SKIP() << "races on purpose, only for tools/tsan.sh";
    QObject receiver;
    bool slotRan = false;
    int seen = -1;
    std::thread worker([&] {
        QMetaObject::invokeMethod(
            &receiver,
            [&] {
                seen = writtenAfterPosting;
                slotRan = true;
            },
            Qt::QueuedConnection);
        writtenAfterPosting = 1;
    });
    // The slot must run before the join: the join orders the worker's write
    // before everything after it, and the race would be gone.
    const bool ran = TestSupport::waitUntil([&] { return slotRan; });
    worker.join();
    ASSERT_TRUE(ran) << "the queued call never reached the GUI thread";
}
