#pragma once

#include <QDateTime>

#include <functional>

// "Now" as the model reads it (a new program's play period starts now), so
// tests can fix the moment.
namespace ModelClock {

using Source = std::function<QDateTime()>;

// The local date and time from the installed source, else from the system.
QDateTime Now();
// Installs `source` (empty: the system clock) and returns the previous one.
Source Install(Source source);

} // namespace ModelClock
