#pragma once

namespace TestSupport {

// Qt's global thread pool runs only Qt's own work here (parallel span fills,
// image conversions; the program never queues its own tasks there) and hands
// each task to its threads under Qt's futex locks, which ThreadSanitizer
// cannot see: every task Qt frees on a pool thread would look raced. This
// starts all of the pool's threads for good and has the sanitizer ignore what
// they touch, so no suppression has to name a frame that the program's code
// may share. Does nothing outside a ThreadSanitizer build.
void ignoreQtPoolThreads();

} // namespace TestSupport
