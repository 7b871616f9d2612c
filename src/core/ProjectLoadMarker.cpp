/*
 * Keeps one file in the settings folder whose whole content is a project's name in UTF-8. Set
 * replaces that content, so Interrupted has to be asked before the next Set. A QvError from
 * reading or writing is logged here and does not reach the caller.
 */
#include "ProjectLoadMarker.h"

#include "QvError.h"
#include "SafeFile.h"
#include "uLogHandler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A file name, with room to spare.
constexpr qint64 MaxMarkerSize = 64 * 1024;

} // namespace

ProjectLoadMarker::ProjectLoadMarker(const QString &configFolder)
    : m_fileName(QDir(configFolder).filePath(QStringLiteral("project-loading.marker")))
{
}

QString ProjectLoadMarker::Interrupted() const
{
    // Without a marker the answer is empty and nothing is logged.
    if (!QFileInfo::exists(m_fileName))
        return {};
    try {
        return QString::fromUtf8(SafeFile::read(m_fileName, MaxMarkerSize));
    } catch (const QvError &error) {
        TLogHandler::Log(QStringLiteral("The project-loading marker cannot be read: ") + error.message());
        return {};
    }
}

bool ProjectLoadMarker::Set(const QString &projectFileName)
{
    try {
        SafeFile::write(m_fileName, projectFileName.toUtf8());
        return true;
    } catch (const QvError &error) {
        TLogHandler::Log(QStringLiteral("The project-loading marker cannot be written: ") + error.message());
        return false;
    }
}

void ProjectLoadMarker::Clear()
{
    // Removing a missing file merely returns false, so Clear needs no earlier Set.
    QFile::remove(m_fileName);
}
