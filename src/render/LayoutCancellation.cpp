/*
 * Keeps one flag pointer for each thread: a Scope puts its flag there and restores the outer one
 * when it ends, so scopes must end in reverse order.
 */
#include "LayoutCancellation.h"

namespace LayoutCancellation {

namespace {

thread_local const std::atomic<bool> *currentFlag = nullptr;

} // namespace

Cancelled::Cancelled() : QvError(QStringLiteral("The layout was cancelled.")) {}

Scope::Scope(const std::atomic<bool> &flag) : m_outer(currentFlag)
{
    currentFlag = &flag;
}

Scope::~Scope()
{
    currentFlag = m_outer;
}

bool Requested()
{
    return currentFlag && currentFlag->load(std::memory_order_relaxed);
}

void Check()
{
    if (Requested())
        throw Cancelled();
}

} // namespace LayoutCancellation
