/*
 * Makes a temporary root holding a home and a runtime folder side by side, and points a process's
 * environment variables at them. One table drives both the making of the folders below home and
 * the variables that name them, so the two cannot drift apart. The runtime folder is handled
 * separately, since it needs permissions of its own.
 */
#include "OwnFolders.h"

#include <QDir>
#include <QFile>

namespace TestSupport {

namespace {

// Each variable and its folder under the home, where the freedesktop
// defaults put it: a program that ignores a variable and writes below the
// home still writes here.
constexpr const char *ConfigFolder = ".config";
constexpr const char *StateFolder = ".local/state";
constexpr const char *CacheFolder = ".cache";
constexpr const char *DataFolder = ".local/share";

struct Variable
{
    const char *name;
    const char *folder;
};

constexpr Variable Variables[] = {
    {"HOME", ""},
    {"XDG_CONFIG_HOME", ConfigFolder},
    {"XDG_STATE_HOME", StateFolder},
    {"XDG_CACHE_HOME", CacheFolder},
    {"XDG_DATA_HOME", DataFolder},
};

constexpr const char *RuntimeVariable = "XDG_RUNTIME_DIR";

// Only its user may enter the runtime folder; Qt refuses one that others can.
constexpr QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

} // namespace

OwnFolders::OwnFolders(const QString &owner)
    : m_root(QDir::temp().filePath(QStringLiteral("qv-%1-XXXXXX").arg(owner)))
{
    if (!m_root.isValid())
        return;
    // mkdir sets the permissions as it creates the folder; the root above it exists already.
    m_made = QDir().mkdir(runtime(), OwnerOnly);
    // After a first failure the && skips the remaining folders and m_made stays false.
    for (const Variable &variable : Variables)
        m_made = m_made && QDir().mkpath(belowHome(variable.folder));
}

QString OwnFolders::belowHome(const char *folder) const
{
    // ".cache" gives home/.cache under the root; the empty folder of HOME gives home itself.
    return QDir::cleanPath(QDir(home()).filePath(QString::fromLatin1(folder)));
}

QString OwnFolders::home() const
{
    return QDir(m_root.path()).filePath(QStringLiteral("home"));
}

QString OwnFolders::runtime() const
{
    return QDir(m_root.path()).filePath(QStringLiteral("runtime"));
}

QString OwnFolders::config() const
{
    return belowHome(ConfigFolder);
}

QString OwnFolders::cache() const
{
    return belowHome(CacheFolder);
}

QProcessEnvironment OwnFolders::applyTo(QProcessEnvironment environment) const
{
    for (const Variable &variable : Variables)
        environment.insert(QString::fromLatin1(variable.name), belowHome(variable.folder));
    environment.insert(QString::fromLatin1(RuntimeVariable), runtime());
    return environment;
}

void OwnFolders::applyToThisProcess() const
{
    // Starting from an empty environment leaves just the variables applyTo sets, so the process's
    // other variables are not written again.
    const QProcessEnvironment applied = applyTo(QProcessEnvironment());
    for (const QString &name : applied.keys())
        qputenv(name.toLatin1().constData(), QFile::encodeName(applied.value(name)));
}

QProcessEnvironment programEnvironment(const OwnFolders &folders, RuntimeFolder runtime)
{
    const QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment environment = folders.applyTo(own);
    // applyTo has already replaced the runtime folder, so the test's value is put back from the
    // unchanged copy.
    if (runtime == RuntimeFolder::SharedWithTest)
        environment.insert(QString::fromLatin1(RuntimeVariable), own.value(QString::fromLatin1(RuntimeVariable)));
    return environment;
}

} // namespace TestSupport
