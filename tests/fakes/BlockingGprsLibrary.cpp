// A GPRS client library whose receive does not return until the test lets it:
// the transport has to give up on its reader instead of hanging. Connecting
// and sending always succeed; closing does not wake a waiting receive.

#include "GprsClientAbi.h"

#include <condition_variable>
#include <mutex>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::mutex lock;
std::condition_variable released;
// Raised by every release: a receive waits for the next one after its start.
int releases = 0;
int waitingReceivers = 0;

} // namespace

FAKE_EXPORT int dcc_init(int, int, const char *, int, int)
{
    return 1;
}

FAKE_EXPORT int dcc_msg_send_auth(int, const char *, const char *)
{
    return 0;
}

FAKE_EXPORT int dcc_msg_send(int, const GprsMessage *)
{
    return GprsClient::MessageSize;
}

FAKE_EXPORT int dcc_msg_receive(int, GprsMessage *)
{
    std::unique_lock guard(lock);
    const int startedAfter = releases;
    ++waitingReceivers;
    released.wait(guard, [startedAfter] { return releases != startedAfter; });
    --waitingReceivers;
    return -1;
}

FAKE_EXPORT int dcc_close(int)
{
    return 0;
}

// For the test: how many receives are waiting now.
FAKE_EXPORT int fake_waiting_receivers()
{
    std::lock_guard guard(lock);
    return waitingReceivers;
}

// For the test: every waiting receive returns (less than 0).
FAKE_EXPORT void fake_release_receivers()
{
    std::lock_guard guard(lock);
    ++releases;
    released.notify_all();
}
