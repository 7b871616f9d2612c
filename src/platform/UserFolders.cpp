#include "UserFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace {

const QString ProgramName = QStringLiteral("quorvel");

QString homeFolder()
{
    const QString home = qEnvironmentVariable("HOME");
    if (QDir::isAbsolutePath(home))
        return home;
    // Cron and `env -i` may leave HOME unset: the user's entry still names it.
    if (const passwd *entry = ::getpwuid(::geteuid()); entry && entry->pw_dir)
        return QFile::decodeName(entry->pw_dir);
    return QDir::rootPath();
}

// The folder an XDG variable names, when it is absolute; else `fallback`
// under the home folder.
QString baseFolder(const char *variable, const QString &fallback)
{
    const QString named = qEnvironmentVariable(variable);
    const QString base = QDir::isAbsolutePath(named) ? named : QDir(homeFolder()).filePath(fallback);
    return QDir::cleanPath(QDir(base).filePath(ProgramName)) + QLatin1Char('/');
}

} // namespace

namespace UserFolders {

bool WritingDenied(const QString &folder)
{
    QFileInfo info(QDir::cleanPath(QDir(folder).absolutePath()));
    while (!info.exists() && !info.isRoot())
        info.setFile(info.absolutePath());
    return info.isDir()
           && ::faccessat(AT_FDCWD, QFile::encodeName(info.absoluteFilePath()).constData(), W_OK | X_OK, AT_EACCESS)
                  != 0;
}

QString SettingsFolder()
{
    return baseFolder("XDG_CONFIG_HOME", QStringLiteral(".config"));
}

QString StateFolder()
{
    return baseFolder("XDG_STATE_HOME", QStringLiteral(".local/state"));
}

QString Writable(const QString &besideProgram, const QString &ofUser)
{
    return WritingDenied(besideProgram) ? ofUser : besideProgram;
}

} // namespace UserFolders
