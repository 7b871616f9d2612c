#pragma once

#include <functional>

namespace TestSupport {

// Runs `save` in a child process that is killed (SIGKILL, nothing cleaned up)
// as its write steps (SafeFileTestPeer::WriteStep, counted over every file it writes)
// reach number `step`, 0 being the first. True when the child was killed
// there; false when the save finished with fewer steps. The child's files
// stay as a killed program leaves them.
bool killedAtWriteStep(int step, const std::function<void()> &save);

} // namespace TestSupport
