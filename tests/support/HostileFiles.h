#pragma once

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <ostream>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace TestSupport {

// What a prepared stick, project or program folder may put where the
// program expects a file to read.
struct HostileFile
{
    const char *name;
    // Makes it at `path`; false when it could not be made.
    std::function<bool(const QString &path)> make;
    // A regular file refused for its size; the others are no regular files.
    bool oversized = false;
};

inline void PrintTo(const HostileFile &file, std::ostream *os)
{
    *os << file.name;
}

// A FIFO no one writes to (opening it to read waits for ever), a link to
// /dev/zero (endless), a folder, and a regular file one byte beyond
// `maxSize` (sparse: it takes no room).
inline QList<HostileFile> hostileFiles(qint64 maxSize)
{
    return {
        {"Fifo", [](const QString &path) { return makeFifo(path); }},
        {"LinkToADevice", [](const QString &path) { return QFile::link(QStringLiteral("/dev/zero"), path); }},
        {"Folder", [](const QString &path) { return QDir().mkpath(path); }},
        {"Oversized",
         [maxSize](const QString &path) {
             QFile file(path);
             return file.open(QIODevice::WriteOnly) && file.resize(maxSize + 1);
         },
         true},
    };
}

// While it lives, a reader that waits in the FIFO `path` for longer than the
// patient wait is set free (a writer opens and closes it: the reader sees
// the end) and the test fails naming `what`, so that a loader that would
// wait for ever fails instead of hanging the run.
class FifoWatchdog
{
public:
    FifoWatchdog(const QString &path, const char *what) : m_path(QFile::encodeName(path)), m_what(what)
    {
        m_thread = std::thread([this] { watch(); });
    }
    ~FifoWatchdog()
    {
        m_done = true;
        m_thread.join();
        if (m_freed)
            ADD_FAILURE() << m_what << " waited in a FIFO";
    }
    FifoWatchdog(const FifoWatchdog &) = delete;
    FifoWatchdog &operator=(const FifoWatchdog &) = delete;

private:
    void watch()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(PatientWaitMs);
        while (!m_done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (std::chrono::steady_clock::now() < deadline)
                continue;
            // Fails (ENXIO) until a reader waits in the FIFO.
            const int writer = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0) {
                ::close(writer);
                m_freed = true;
            }
        }
    }

    QByteArray m_path;
    const char *m_what;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_freed{false};
    std::thread m_thread;
};

} // namespace TestSupport
