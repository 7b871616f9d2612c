#include "FileSet.h"

#include "QvError.h"
#include "SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int MaxNameAttempts = 100;

[[noreturn]] void failWithErrno(const QString &path, int error)
{
    throw QvError(QDir::toNativeSeparators(path) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)));
}

QByteArray nativeName(const QString &path)
{
    return QFile::encodeName(path);
}

// Eight characters and three, as the oldest FAT names.
QString temporaryName()
{
    const quint32 number = QRandomGenerator::global()->bounded(0x100000u);
    return QStringLiteral("~QV%1.TMP").arg(number, 5, 16, QLatin1Char('0')).toUpper();
}

// A dangling link takes a name as much as a file does.
bool occupied(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

void renameFile(const QString &from, const QString &to, const QString &shownName)
{
    if (::rename(nativeName(from).constData(), nativeName(to).constData()) != 0)
        failWithErrno(shownName, errno);
}

// Makes the renames durable. A file system that cannot sync a folder says so
// with EINVAL and needs nothing more.
void syncFolder(const QString &folder)
{
    const int descriptor = ::open(nativeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        failWithErrno(folder, errno);
    const int error = ::fsync(descriptor) == 0 ? 0 : errno;
    ::close(descriptor);
    if (error != 0 && error != EINVAL)
        failWithErrno(folder, error);
}

} // namespace

// What Commit has done so far; undone unless the set was put in place.
class FileSet::Transaction
{
public:
    explicit Transaction(QString folder) : m_folder(std::move(folder)) {}
    ~Transaction()
    {
        if (!m_finished)
            rollBack();
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    QString path(const QString &name) const { return QDir(m_folder).filePath(name); }

    // The new content of `name`, complete on the disk under a free temporary
    // name; that name.
    QString writeTemporary(const QString &name, const QByteArray &bytes)
    {
        for (int attempt = 0; attempt < MaxNameAttempts; ++attempt) {
            const QString temporary = path(temporaryName());
            if (SafeFile::writeNewFile(temporary, path(name), bytes)) {
                m_written.append(temporary);
                return temporary;
            }
        }
        failWithErrno(path(name), EEXIST);
    }

    void moveAside(const QString &name)
    {
        const QString target = path(name);
        QString aside;
        for (int attempt = 0; attempt < MaxNameAttempts && aside.isEmpty(); ++attempt) {
            const QString candidate = path(temporaryName());
            if (!occupied(candidate))
                aside = candidate;
        }
        if (aside.isEmpty())
            failWithErrno(target, EEXIST);
        renameFile(target, aside, target);
        m_asides.append({target, aside});
    }

    void putInPlace(const QString &temporary, const QString &name)
    {
        renameFile(temporary, path(name), path(name));
        m_written.removeOne(temporary);
        m_placed.append(path(name));
    }

    // The new set stays; the old files go.
    void finish()
    {
        m_finished = true;
        for (const auto &[target, aside] : std::as_const(m_asides))
            ::unlink(nativeName(aside).constData());
        syncFolder(m_folder);
    }

private:
    // As far as the system lets it: a failure here cannot be told better
    // than the one that led here.
    void rollBack()
    {
        for (const QString &placed : std::as_const(m_placed))
            ::unlink(nativeName(placed).constData());
        for (auto aside = m_asides.crbegin(); aside != m_asides.crend(); ++aside)
            ::rename(nativeName(aside->second).constData(), nativeName(aside->first).constData());
        for (const QString &written : std::as_const(m_written))
            ::unlink(nativeName(written).constData());
        try {
            syncFolder(m_folder);
        } catch (const QvError &) {
        }
    }

    QString m_folder;
    QStringList m_written;
    // Each old file and where it waits.
    QList<std::pair<QString, QString>> m_asides;
    QStringList m_placed;
    bool m_finished = false;
};

FileSet::FileSet(QString folder) : m_folder(std::move(folder))
{
}

void FileSet::Put(const QString &name, const QByteArray &bytes)
{
    m_puts.append({name, bytes});
}

void FileSet::Remove(const QString &name)
{
    m_removals.append(name);
}

void FileSet::Commit()
{
    const auto step = [this](Step kind, const QString &name) {
        if (BeforeStep)
            BeforeStep(kind, name);
    };
    Transaction transaction(m_folder);
    QStringList replaced;
    for (const NewFile &file : std::as_const(m_puts))
        replaced.append(file.name);
    replaced.append(m_removals);
    // A folder in the way fails the set before anything has moved.
    for (const QString &name : std::as_const(replaced)) {
        if (QFileInfo(transaction.path(name)).isDir())
            failWithErrno(transaction.path(name), EISDIR);
    }

    QStringList temporaries;
    for (const NewFile &file : std::as_const(m_puts)) {
        step(Step::Write, file.name);
        temporaries.append(transaction.writeTemporary(file.name, file.bytes));
    }
    for (const QString &name : std::as_const(replaced)) {
        if (!occupied(transaction.path(name)))
            continue;
        step(Step::MoveAside, name);
        transaction.moveAside(name);
    }
    for (qsizetype i = 0; i < m_puts.size(); ++i) {
        step(Step::PutInPlace, m_puts.at(i).name);
        transaction.putInPlace(temporaries.at(i), m_puts.at(i).name);
    }
    transaction.finish();
}
