#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <mutex>

#include <sys/types.h>

// Runs a program to its end in a process group of its own, so that whatever
// it starts (LibreOffice's starter leaves the real office process as its
// child) ends with it.
//
// The group is signalled only while its leader has not been reaped: until
// then the leader's id, which is the group's, cannot be given to another
// process, so a signal can never reach a stranger's group.
namespace ProcessGroup {

// Ends a running program from another thread. A cancel is sticky: one that
// comes before the program has started ends it as soon as it starts.
class Cancellation
{
public:
    void cancel();
    bool cancelled() const;

private:
    friend class Runner;
    // The group to end from now on; false when it was cancelled before.
    bool attach(pid_t group);
    // The group's leader is about to be reaped: its id is no longer ours.
    void detach();

    mutable std::mutex m_mutex;
    bool m_cancelled = false;
    pid_t m_group = 0;
};

struct Outcome
{
    // False when the program could not be started; `startError` says why.
    bool started = false;
    QString startError;
    bool timedOut = false;
    bool cancelled = false;
    // The exit code of a program that ended by itself; −1 when it was killed.
    int exitCode = -1;
    // The start of what the program wrote to its standard error.
    QByteArray errorOutput;
};

// The most of the standard error output an outcome keeps; the rest is read
// and dropped so that the program never blocks on a full pipe.
inline constexpr qsizetype MaxErrorOutput = 64 * 1024;

// Runs `program` (looked up in PATH unless it is a path) with `arguments`,
// its standard input and output the null device, on the calling thread. When
// it outlives `timeLimit` or is cancelled, its whole group is killed. When
// the leader ends, whatever it left behind in its group is killed too.
Outcome run(const QString &program, const QStringList &arguments, std::chrono::milliseconds timeLimit,
            Cancellation &cancellation);

} // namespace ProcessGroup
