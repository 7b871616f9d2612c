#pragma once

#include "QvError.h"

#include <atomic>

// Lets a worker stop a layout that nobody waits for any more. A layout of a
// long text is one call deep inside a maker; rather than handing a flag
// through every maker, the worker names the flag for its own thread while it
// runs, and the layout asks between its steps.
namespace LayoutCancellation {

// Raised by a layout that found its flag set. Nobody shows it: whoever set
// the flag no longer listens.
class Cancelled : public QvError
{
public:
    Cancelled();
};

// While it lives, layouts on this thread stop once `flag` is set. Scopes
// nest; the innermost counts.
class Scope
{
public:
    explicit Scope(const std::atomic<bool> &flag);
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

private:
    const std::atomic<bool> *m_outer;
};

// Raises Cancelled when the flag of this thread's scope is set. Cheap: a
// layout calls it for every paragraph.
void Check();

// Whether the flag of this thread's scope is set.
bool Requested();

} // namespace LayoutCancellation
