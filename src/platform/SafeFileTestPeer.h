#pragma once

#include <QString>

// The seam through which tests stop SafeFile::write at each of its steps, as
// a killed program would, to show that no step leaves a damaged file. The
// program never installs a hook; only tests include this header.
class SafeFileTestPeer
{
public:
    // The steps of a write, in order.
    enum class WriteStep { Created, Written, Synced, Renamed };
    using WriteStepHook = void (*)(const QString &target, WriteStep step);

    // Installs `hook` (null removes it), called as each step has been done.
    static void setWriteStepHook(WriteStepHook hook);
};
