#pragma once

#include "BufferManager.h"
#include "uLogHandler.h"
#include "uProtocolBase.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <memory>

namespace CommTest {

inline QByteArray bytesOf(ProtocolBase &protocol)
{
    return BufferManager::BufferToBytes(*protocol.ToBuffer());
}

// Polls until the condition holds or the time is up; true when it held. Only
// to wait for another thread's progress, never to measure time.
inline bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 10000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    return true;
}

// The process-wide log moved to a folder of the test's own for its lifetime.
class ScopedLog
{
public:
    ScopedLog() : m_previous(TLogHandler::Install(std::make_shared<TLogHandler>(m_folder.path()))) {}
    ~ScopedLog() { TLogHandler::Install(m_previous); }

    QString text() const
    {
        QFile file(TLogHandler::Instance()->FileName());
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }

private:
    QTemporaryDir m_folder;
    std::shared_ptr<TLogHandler> m_previous;
};

} // namespace CommTest
