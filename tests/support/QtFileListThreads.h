#pragma once

namespace TestSupport {

// Qt's file dialog reads its folders on a thread of its own (the file system
// model's QFileInfoGatherer), which runs only Qt's code and hands what it
// read to the window through Qt's event queue, under Qt's futex lock that
// ThreadSanitizer cannot see: the queue itself would look raced whenever the
// window posts too. This has the sanitizer ignore what such a thread
// touches, from its start to its end, so no suppression has to name a frame
// that the program's code may share. Does nothing outside a ThreadSanitizer
// build.
void ignoreQtFileListThreads();

} // namespace TestSupport
