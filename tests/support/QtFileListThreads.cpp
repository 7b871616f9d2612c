#include "QtFileListThreads.h"

#include "SanitizerSync.h"

#include <QThread>

#include <cstring>

#if defined(__SANITIZE_THREAD__)
// Qt's table of hooks for tools (qhooks_p.h, a stable interface debuggers
// use): the entry at AddQObject is called at the end of every QObject's
// constructor, on the thread that makes it.
extern quintptr Q_CORE_EXPORT qtHookData[];
#endif

namespace TestSupport {

#if defined(__SANITIZE_THREAD__)
namespace {

constexpr int AddQObjectHook = 3;
using AddQObjectCallback = void (*)(QObject *);
AddQObjectCallback previousHook = nullptr;

bool isFileListThread(const QThread *thread)
{
    return thread && std::strcmp(thread->metaObject()->className(), "QFileInfoGatherer") == 0;
}

// A QThread makes its event dispatcher, a QObject, on its own thread before
// it runs: the first object a thread makes says which thread it is, early
// enough.
void objectMade(QObject *object)
{
    thread_local bool threadLookedAt = false;
    if (!threadLookedAt) {
        threadLookedAt = true;
        if (QThread *thread = QThread::currentThread(); isFileListThread(thread)) {
            SanitizerSync::IgnoreAccessesBegin();
            // The sanitizer fails a thread that ends while ignored; `finished`
            // is emitted on the ending thread itself.
            QObject::connect(thread, &QThread::finished, &SanitizerSync::IgnoreAccessesEnd);
        }
    }
    if (previousHook)
        previousHook(object);
}

} // namespace
#endif

void ignoreQtFileListThreads()
{
#if defined(__SANITIZE_THREAD__)
    previousHook = reinterpret_cast<AddQObjectCallback>(qtHookData[AddQObjectHook]);
    qtHookData[AddQObjectHook] = reinterpret_cast<quintptr>(&objectMade);
#endif
}

} // namespace TestSupport
