#pragma once

#include <QString>

#include <memory>

class QLockFile;

// Keeps the editor to one running copy per user: a lock file named after the
// instance in the user's runtime folder. It works before any application
// object exists, and a lock left behind by a copy that crashed is taken over.
class SingleInstance
{
public:
    // The name every copy of the editor locks.
    static constexpr const char *EditorName = "QV_ORVAN_2012";

    // Tries to take the lock `name` in `folder` (the user's runtime folder
    // when empty). Holds it until destroyed.
    explicit SingleInstance(const QString &name = QString::fromLatin1(EditorName), const QString &folder = {});
    ~SingleInstance();

    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // False when another running copy holds the lock.
    bool isFirst() const { return m_first; }
    QString lockFileName() const { return m_fileName; }

    // The user's runtime folder (XDG_RUNTIME_DIR on Linux).
    static QString runtimeFolder();

private:
    QString m_fileName;
    std::unique_ptr<QLockFile> m_lock;
    bool m_first = false;
};
