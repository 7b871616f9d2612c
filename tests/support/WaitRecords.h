#pragma once

#include <string>

// What the threads of a test program wait for at this moment: a bounded wait
// for a condition, a modal window that runs its own event loop. The watchdog
// prints it when a test hangs, so that the report names where the test
// stood even where no debugger can print the stacks.
namespace WaitRecords {

// Lists `what` (with the calling thread and the time) until the object goes.
class Scoped
{
public:
    explicit Scoped(std::string what);
    ~Scoped();
    Scoped(const Scoped &) = delete;
    Scoped &operator=(const Scoped &) = delete;

private:
    unsigned long long m_id;
};

// Every wait listed now, oldest first, one a line with how long it has
// lasted; empty when nothing waits. Safe from any thread.
std::string Describe();

} // namespace WaitRecords
