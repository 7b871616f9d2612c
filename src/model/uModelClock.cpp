/*
 * Holds the replaceable source of the current time; without one, Now reads the system's local
 * clock.
 */
#include "uModelClock.h"

#include <utility>

namespace {
ModelClock::Source installedSource;
}

namespace ModelClock {

QDateTime Now()
{
    return installedSource ? installedSource() : QDateTime::currentDateTime();
}

Source Install(Source source)
{
    return std::exchange(installedSource, std::move(source));
}

} // namespace ModelClock
