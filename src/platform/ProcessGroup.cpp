#include "ProcessGroup.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace ProcessGroup {

void Cancellation::cancel()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_cancelled = true;
    if (m_group > 0)
        ::kill(-m_group, SIGKILL);
}

bool Cancellation::cancelled() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_cancelled;
}

bool Cancellation::attach(pid_t group)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_group = group;
    return !m_cancelled;
}

void Cancellation::detach()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_group = 0;
}

namespace {

// How often a running program is looked at when it writes nothing.
constexpr std::chrono::milliseconds PollInterval{20};

class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// The standard error output, kept up to MaxErrorOutput; the rest is dropped.
class ErrorPipe
{
public:
    ErrorPipe()
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return;
        m_read.reset(ends[0]);
        m_write.reset(ends[1]);
        ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
    }
    bool isValid() const { return m_read.get() >= 0; }
    int writeEnd() const { return m_write.get(); }
    // After the start: only the program holds the writing end.
    void closeWriteEnd() { m_write.reset(); }

    // Waits up to `timeout` for output and reads what there is.
    void readFor(std::chrono::milliseconds timeout)
    {
        if (m_closed) {
            ::poll(nullptr, 0, int(timeout.count()));
            return;
        }
        pollfd ready{m_read.get(), POLLIN, 0};
        if (::poll(&ready, 1, int(timeout.count())) > 0)
            readAvailable();
    }
    void readAvailable()
    {
        char chunk[4096];
        while (!m_closed) {
            const ssize_t got = ::read(m_read.get(), chunk, sizeof chunk);
            if (got < 0 && errno == EINTR)
                continue;
            if (got == 0 || (got < 0 && errno != EAGAIN))
                m_closed = true;
            if (got <= 0)
                return;
            m_output.append(chunk, qsizetype(std::min<qint64>(got, MaxErrorOutput - m_output.size())));
        }
    }
    const QByteArray &output() const { return m_output; }

private:
    Descriptor m_read;
    Descriptor m_write;
    bool m_closed = false;
    QByteArray m_output;
};

enum class Leader { Running, Ended, Reaped };

// Whether the leader has ended, without reaping it: until it is reaped its
// id stays taken, and so its group's. Reaped: someone else reaped it, and
// its id is no longer ours to signal.
Leader leaderState(pid_t leader)
{
    siginfo_t info{};
    while (::waitid(P_PID, id_t(leader), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        if (errno != EINTR)
            return Leader::Reaped;
    }
    return info.si_pid == leader ? Leader::Ended : Leader::Running;
}

int reap(pid_t leader)
{
    int status = 0;
    while (::waitpid(leader, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Starts the program as the leader of a new session and so of a new group;
// 0 and `error` set when it could not be started.
pid_t spawn(const QString &program, const QStringList &arguments, int errorOutput, int &error)
{
    std::vector<QByteArray> words{QFile::encodeName(program)};
    for (const QString &argument : arguments)
        words.push_back(QFile::encodeName(argument));
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errorOutput, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    // Signals ignored here would stay ignored in the program.
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGPIPE, SIGCHLD, SIGHUP, SIGINT, SIGQUIT, SIGTERM})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);

    pid_t pid = 0;
    error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : 0;
}

} // namespace

class Runner
{
public:
    static Outcome run(const QString &program, const QStringList &arguments, std::chrono::milliseconds timeLimit,
                       Cancellation &cancellation)
    {
        Outcome outcome;
        ErrorPipe errors;
        if (!errors.isValid()) {
            outcome.startError = QString::fromLocal8Bit(std::strerror(errno));
            return outcome;
        }
        int error = 0;
        const pid_t leader = spawn(program, arguments, errors.writeEnd(), error);
        errors.closeWriteEnd();
        if (leader == 0) {
            outcome.startError = QString::fromLocal8Bit(std::strerror(error));
            return outcome;
        }
        outcome.started = true;
        if (!cancellation.attach(leader))
            ::kill(-leader, SIGKILL);
        const auto deadline = std::chrono::steady_clock::now() + timeLimit;
        Leader state = Leader::Running;
        while ((state = leaderState(leader)) == Leader::Running) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 && !outcome.timedOut) {
                ::kill(-leader, SIGKILL);
                outcome.timedOut = true;
            }
            errors.readFor(outcome.timedOut ? PollInterval : std::clamp(left, std::chrono::milliseconds(0), PollInterval));
        }
        cancellation.detach();
        if (state == Leader::Ended) {
            // Whatever the leader left behind goes with it, while its id is
            // still its own.
            ::kill(-leader, SIGKILL);
            outcome.exitCode = reap(leader);
        }
        errors.readAvailable();
        outcome.errorOutput = errors.output();
        outcome.cancelled = cancellation.cancelled();
        if (outcome.cancelled)
            outcome.timedOut = false;
        return outcome;
    }
};

Outcome run(const QString &program, const QStringList &arguments, std::chrono::milliseconds timeLimit,
            Cancellation &cancellation)
{
    return Runner::run(program, arguments, timeLimit, cancellation);
}

} // namespace ProcessGroup
