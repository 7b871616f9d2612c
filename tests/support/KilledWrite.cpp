/*
 * Forks a child that runs the given work and kills itself with SIGKILL from a hook at the chosen
 * step, while the parent waits and reads from the child's status whether that happened. The two
 * public functions differ in the hook they set inside the child.
 */
#include "KilledWrite.h"

#include "FileSetTestPeer.h"
#include "SafeFileTestPeer.h"

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

namespace {

int stepsLeft = 0;

void killWhenDue(const QString &, SafeFileTestPeer::WriteStep)
{
    // Starting from 2, the calls see 2, 1 and 0, so the third one kills.
    if (stepsLeft-- == 0)
        ::raise(SIGKILL);
}

} // namespace

namespace {

bool killedInChild(const std::function<void()> &inChild)
{
    const pid_t child = ::fork();
    if (child == 0) {
        // The child never returns into the test: it ends here whatever happens.
        try {
            inChild();
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return false;
    // A child that ended by itself, even through an exception, gives false.
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

} // namespace

bool killedAtFileSetStep(const std::function<bool(FileSet::Step step, const QString &name, int number)> &killHere,
                         const std::function<void()> &work)
{
    return killedInChild([&] {
        int number = 0;
        const FileSetTestPeer peer([&](FileSet::Step step, const QString &name) {
            if (killHere(step, name, number++))
                ::raise(SIGKILL);
        });
        work();
    });
}

bool killedAtWriteStep(int step, const std::function<void()> &save)
{
    return killedInChild([&] {
        // Set after the fork, so the parent's counter and hook stay as they were.
        stepsLeft = step;
        SafeFileTestPeer::setWriteStepHook(&killWhenDue);
        save();
    });
}

} // namespace TestSupport
