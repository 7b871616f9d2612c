#include "SingleInstance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

SingleInstance::SingleInstance(const QString &name, const QString &folder)
{
    const QString lockFolder = folder.isEmpty() ? runtimeFolder() : folder;
    QDir().mkpath(lockFolder);
    m_fileName = QDir(lockFolder).filePath(name + QStringLiteral(".lock"));
    m_lock = std::make_unique<QLockFile>(m_fileName);
    // Age never makes the lock stale (the editor may run for days); a lock
    // whose owner process is gone is always taken over, so a crashed editor
    // does not keep the next one from starting.
    m_lock->setStaleLockTime(0);
    m_first = m_lock->tryLock(0);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::runtimeFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder;
}
