#pragma once

#include "FileSet.h"

#include <functional>

namespace TestSupport {

// Runs `save` in a child process that is killed (SIGKILL, nothing cleaned up)
// as its write steps (SafeFileTestPeer::WriteStep, counted over every file it writes)
// reach number `step`, 0 being the first. True when the child was killed
// there; false when the save finished with fewer steps. The child's files
// stay as a killed program leaves them.
bool killedAtWriteStep(int step, const std::function<void()> &save);

// Runs `work` in a child process that is killed (SIGKILL) just before the
// FileSet moment (see FileSetTestPeer) for which `killHere` is first true,
// given each moment's step, name and number (0 being the first of all).
// True when the child was killed; false when `work` finished first.
bool killedAtFileSetStep(const std::function<bool(FileSet::Step step, const QString &name, int number)> &killHere,
                         const std::function<void()> &work);

} // namespace TestSupport
