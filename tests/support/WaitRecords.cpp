/*
 * Keeps a process-wide list of the waits now in progress, so that one thread can report what the
 * others are waiting for. A Scoped object adds its entry when made and removes it when destroyed;
 * Describe() reads the list under the same mutex.
 */
#include "WaitRecords.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

namespace WaitRecords {

namespace {

struct Record
{
    std::string what;
    std::string thread;
    std::chrono::steady_clock::time_point since;
};

std::string callingThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    // Without an application object, even the main thread is named by its id.
    if (application && QThread::currentThread() == application->thread())
        return "the GUI thread";
    std::ostringstream name;
    name << "thread " << std::this_thread::get_id();
    return name.str();
}

std::mutex lock;
unsigned long long lastId = 0;
// By id, which is the order the waits began in.
std::map<unsigned long long, Record> &records()
{
    static std::map<unsigned long long, Record> listed;
    return listed;
}

} // namespace

Scoped::Scoped(std::string what)
{
    // Filled in before locking, to keep the mutex held briefly.
    Record record{std::move(what), callingThread(), std::chrono::steady_clock::now()};
    const std::lock_guard guard(lock);
    // Ids start at 1 and are not reused, so map order stays starting order.
    m_id = ++lastId;
    records().emplace(m_id, std::move(record));
}

Scoped::~Scoped()
{
    const std::lock_guard guard(lock);
    records().erase(m_id);
}

std::string Describe()
{
    const auto now = std::chrono::steady_clock::now();
    std::ostringstream text;
    // Held while the text is built, so waits starting or ending meanwhile block briefly. No waits
    // give an empty string.
    const std::lock_guard guard(lock);
    for (const auto &[id, record] : records()) {
        const auto lasted = std::chrono::duration_cast<std::chrono::milliseconds>(now - record.since);
        text << "  " << record.thread << ", for " << TestSupport::secondsText(int(lasted.count())) << ": "
             << record.what << '\n';
    }
    return text.str();
}

} // namespace WaitRecords
