// Races that tools/tsan.sh must see through tests/tsan.supp and through the
// order CallMailbox tells the sanitizer: a worker posts a call to the GUI
// thread, then writes what the call reads. Only the sanitizer can tell, so
// the tests race only when tools/tsan.sh asks for it
// (QV_TSAN_QUEUED_SLOT_RACE=1) and it expects a report that names each
// variable; a suppression that matched every queued slot, or a mailbox that
// ordered more than what was written before posting, would leave it silent.
#include "CallMailbox.h"
#include "TestSupport.h"

#include <QObject>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

int writtenAfterPosting = 0;
int writtenAfterMailboxPost = 0;

// `post` hands its call to the GUI thread; the worker then writes `variable`,
// which the call reads.
void raceAfterPosting(int &variable, const std::function<void(std::function<void()>)> &post)
{
    bool callRan = false;
    int seen = -1;
    std::thread worker([&] {
        post([&] {
            seen = variable;
            callRan = true;
        });
        variable = 1;
    });
    // The call must run before the join: the join orders the worker's write
    // before everything after it, and the race would be gone.
    const bool ran = TestSupport::waitUntil("the queued call to run", [&] { return callRan; });
    worker.join();
    ASSERT_TRUE(ran) << "the posted call never reached the GUI thread";
}

bool racingOnPurpose()
{
    return qEnvironmentVariableIsSet("QV_TSAN_QUEUED_SLOT_RACE");
}

} // namespace

TEST(QueuedSlotRace, WorkerWritingAfterPostingRacesWithTheSlot)
{
    if (!racingOnPurpose())
        GTEST_SKIP() << "races on purpose, only for tools/tsan.sh";
    QObject receiver;
    raceAfterPosting(writtenAfterPosting, [&](std::function<void()> call) {
        QMetaObject::invokeMethod(&receiver, std::move(call), Qt::QueuedConnection);
    });
}

TEST(QueuedSlotRace, WorkerWritingAfterAMailboxPostRacesWithTheCall)
{
    if (!racingOnPurpose())
        GTEST_SKIP() << "races on purpose, only for tools/tsan.sh";
    CallMailbox mailbox;
    raceAfterPosting(writtenAfterMailboxPost, [&](std::function<void()> call) { mailbox.Post(std::move(call)); });
}
