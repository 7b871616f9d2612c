#include "FileSet.h"

#include "FileSetJournal.h"
#include "SafeFile.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

constexpr int MaxNameAttempts = 100;
// Progress and cancelling are looked at between pieces of this size.
constexpr qsizetype WriteChunk = 64 * 1024;
const QString JournalName = QStringLiteral("~QVSET.JNL");
const QString PendingJournalName = QStringLiteral("~QVSET.NEW");

// Raised from a write that was asked to stop; never leaves Commit.
struct CommitCancelled
{
};

[[noreturn]] void failWithErrno(const QString &shownPath, int error)
{
    throw QvError(shownPath + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)));
}

qint64 roundedUp(qint64 bytes, qint64 block)
{
    return block > 0 ? (bytes + block - 1) / block * block : bytes;
}

std::mutex hookLock;
using Hook = std::function<void(FileSet::Step, const QString &)>;
Hook *installedHook = nullptr;

// The folder of the set, opened once: every name is taken relative to it, so
// the files go where the folder was opened even if a name above it changes.
class Folder
{
public:
    // `shownOnFailure` names the failure to open it.
    Folder(QByteArray native, const QString &shownOnFailure) : m_native(std::move(native))
    {
        m_fd = ::open(m_native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0)
            failWithErrno(shownOnFailure.isEmpty() ? shown() : shown(shownOnFailure), errno);
    }
    ~Folder() { ::close(m_fd); }
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;

    QString shown() const { return QDir::toNativeSeparators(QFile::decodeName(m_native)); }
    QString shown(const QString &name) const
    {
        return QDir::toNativeSeparators(QDir(QFile::decodeName(m_native)).filePath(name));
    }

    // A dangling link takes a name as much as a file does.
    bool occupied(const QString &name) const
    {
        struct stat status {};
        return ::fstatat(m_fd, native(name).constData(), &status, AT_SYMLINK_NOFOLLOW) == 0;
    }
    bool isFolder(const QString &name) const
    {
        struct stat status {};
        return ::fstatat(m_fd, native(name).constData(), &status, 0) == 0 && S_ISDIR(status.st_mode);
    }
    // What a regular file of that name takes on the disk.
    qint64 sizeOnDisk(const QString &name) const
    {
        struct stat status {};
        if (::fstatat(m_fd, native(name).constData(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode))
            return 0;
        return qint64(status.st_blocks) * 512;
    }

    struct Room
    {
        bool known = false;
        qint64 free = 0;
        qint64 block = 0;
    };
    // Unknown where the file system tells no size (a process or kernel file system).
    Room room() const
    {
        struct statvfs info {};
        if (::fstatvfs(m_fd, &info) != 0 || info.f_blocks == 0)
            return {};
        return {true, qint64(info.f_bavail) * qint64(info.f_frsize), qint64(info.f_bsize)};
    }

    // A new file `name` with `bytes`, complete and synced, its failures named
    // `shownName`. `eachChunk` is called after each piece.
    void createFile(const QString &name, const QByteArray &bytes, const QString &shownName,
                    const std::function<void(qsizetype)> &eachChunk = {}, const std::function<void()> &created = {})
    {
        const int fd = ::openat(m_fd, native(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
            failWithErrno(shownName, errno);
        int error = 0;
        try {
            if (created)
                created();
            error = writeAll(fd, bytes, eachChunk);
        } catch (...) {
            ::close(fd);
            throw;
        }
        if (error == 0 && ::fsync(fd) != 0)
            error = errno;
        if (::close(fd) != 0 && error == 0)
            error = errno;
        if (error != 0)
            failWithErrno(shownName, error);
    }

    // The journal of an earlier commit when it is one of the set `setNames`;
    // raises UnknownJournal for any other file of its name.
    FileSetJournal readJournal(const QString &name, const QStringList &setNames) const
    {
        const QString shownName = shown(name);
        QByteArray bytes;
        try {
            bytes = SafeFile::readInFolder(m_fd, native(name), shownName, FileSetJournal::MaxSize);
        } catch (const QvError &error) {
            throw FileSet::UnknownJournal(error.message(), shownName);
        }
        std::optional<FileSetJournal> journal = FileSetJournal::parse(bytes, setNames);
        if (!journal)
            throw FileSet::UnknownJournal(shownName + QStringLiteral(": not a journal of this file set"), shownName);
        return *journal;
    }

    void rename(const QString &from, const QString &to)
    {
        if (::renameat(m_fd, native(from).constData(), m_fd, native(to).constData()) != 0)
            failWithErrno(shown(to), errno);
    }

    // Nothing when it is not there.
    void remove(const QString &name)
    {
        if (::unlinkat(m_fd, native(name).constData(), 0) != 0 && errno != ENOENT)
            failWithErrno(shown(name), errno);
    }

    // Makes the renames and removals durable. A file system that cannot sync
    // a folder says so with EINVAL and needs nothing more.
    void sync()
    {
        if (::fsync(m_fd) != 0 && errno != EINVAL)
            failWithErrno(shown(), errno);
    }

    // The regular files of the folder.
    QStringList fileNames() const
    {
        QStringList names;
        const int copy = ::dup(m_fd);
        DIR *entries = copy >= 0 ? ::fdopendir(copy) : nullptr;
        if (!entries) {
            if (copy >= 0)
                ::close(copy);
            return names;
        }
        ::rewinddir(entries);
        while (const dirent *entry = ::readdir(entries)) {
            const QString name = QFile::decodeName(entry->d_name);
            struct stat status {};
            if (::fstatat(m_fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode))
                names.append(name);
        }
        ::closedir(entries);
        return names;
    }

private:
    static QByteArray native(const QString &name) { return QFile::encodeName(name); }

    static int writeAll(int fd, const QByteArray &bytes, const std::function<void(qsizetype)> &eachChunk)
    {
        const char *next = bytes.constData();
        qsizetype left = bytes.size();
        while (left > 0) {
            const ssize_t written = ::write(fd, next, std::size_t(std::min(left, WriteChunk)));
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0)
                return errno;
            if (written == 0)
                return ENOSPC;
            next += written;
            left -= written;
            if (eachChunk)
                eachChunk(written);
        }
        return 0;
    }

    QByteArray m_native;
    int m_fd = -1;
};

using Journal = FileSetJournal;

} // namespace

void FileSet::setStepHook(StepHook hook)
{
    std::lock_guard lock(hookLock);
    delete installedHook;
    installedHook = hook ? new Hook(std::move(hook)) : nullptr;
}

namespace {

void reached(FileSet::Step step, const QString &name)
{
    Hook hook;
    {
        std::lock_guard lock(hookLock);
        if (installedHook)
            hook = *installedHook;
    }
    if (hook)
        hook(step, name);
}

// Durable before anything it announces is done; its failures are named `shownName`.
void writeJournal(Folder &folder, const Journal &journal, const QString &shownName)
{
    reached(FileSet::Step::WriteJournal, JournalName);
    folder.remove(PendingJournalName);
    folder.createFile(PendingJournalName, journal.toBytes(), shownName, {},
                      [] { reached(FileSet::Step::JournalWritten, JournalName); });
    folder.rename(PendingJournalName, JournalName);
    reached(FileSet::Step::SyncFolder, JournalName);
    folder.sync();
}

void removeJournal(Folder &folder)
{
    reached(FileSet::Step::RemoveJournal, JournalName);
    folder.remove(PendingJournalName);
    folder.remove(JournalName);
}

void removeTemporaries(Folder &folder, const Journal &journal)
{
    for (const Journal::Entry &put : journal.puts) {
        if (!folder.occupied(put.temporary))
            continue;
        reached(FileSet::Step::RemoveTemporary, put.temporary);
        folder.remove(put.temporary);
    }
}

// The new files, all complete and durable, take the place of the old ones:
// the old anchors go first, so that no reader takes the set while it is
// mixed, and the new anchors come last. Also finishes a commit that was cut
// short here: a temporary file that is gone was put in place already.
void putNewSetInPlace(Folder &folder, const Journal &journal)
{
    for (const Journal::Entry &put : journal.puts) {
        if (put.anchor && folder.occupied(put.temporary)) {
            reached(FileSet::Step::RemoveOld, put.name);
            folder.remove(put.name);
        }
    }
    reached(FileSet::Step::SyncFolder, QString());
    folder.sync();
    for (const Journal::Entry &put : journal.puts) {
        if (!put.anchor && folder.occupied(put.temporary)) {
            reached(FileSet::Step::PutInPlace, put.name);
            folder.rename(put.temporary, put.name);
        }
    }
    for (const QString &name : journal.removals) {
        reached(FileSet::Step::RemoveOld, name);
        folder.remove(name);
    }
    reached(FileSet::Step::SyncFolder, QString());
    folder.sync();
    for (const Journal::Entry &put : journal.puts) {
        if (put.anchor && folder.occupied(put.temporary)) {
            reached(FileSet::Step::PutInPlace, put.name);
            folder.rename(put.temporary, put.name);
        }
    }
}

// The old set goes, anchors first, to make room for the new one.
void removeOldSet(Folder &folder, const Journal &journal)
{
    for (const bool anchors : {true, false}) {
        for (const Journal::Entry &put : journal.puts) {
            if (put.anchor == anchors && folder.occupied(put.name)) {
                reached(FileSet::Step::RemoveOld, put.name);
                folder.remove(put.name);
            }
        }
        if (!anchors) {
            for (const QString &name : journal.removals) {
                reached(FileSet::Step::RemoveOld, name);
                folder.remove(name);
            }
        }
        reached(FileSet::Step::SyncFolder, QString());
        folder.sync();
    }
}

// Temporary files of our kind that no journal names: left by a commit cut
// short before the journal was written, or by a version that kept none.
bool removeStrayTemporaries(Folder &folder)
{
    bool removed = false;
    for (const QString &name : folder.fileNames()) {
        if (!FileSetJournal::isTemporaryName(name, Qt::CaseInsensitive))
            continue;
        reached(FileSet::Step::RemoveTemporary, name);
        folder.remove(name);
        removed = true;
    }
    return removed;
}

// A journal that is not one of this set's stops it before anything is
// touched: whatever it names stays as it is, and so does the journal.
FileSet::Earlier recoverIn(Folder &folder, const QStringList &setNames)
{
    std::optional<Journal> journal;
    if (folder.occupied(JournalName))
        journal = folder.readJournal(JournalName, setNames);
    FileSet::Earlier earlier = FileSet::Earlier::None;
    if (folder.occupied(PendingJournalName)) {
        reached(FileSet::Step::RemoveJournal, PendingJournalName);
        folder.remove(PendingJournalName);
    }
    if (journal) {
        if (journal->state == Journal::State::Committing) {
            putNewSetInPlace(folder, *journal);
            earlier = FileSet::Earlier::Completed;
        } else {
            removeTemporaries(folder, *journal);
            earlier = journal->state == Journal::State::Preparing ? FileSet::Earlier::Undone : FileSet::Earlier::Cleared;
        }
        reached(FileSet::Step::SyncFolder, JournalName);
        folder.sync();
        removeJournal(folder);
    }
    if (removeStrayTemporaries(folder) && earlier == FileSet::Earlier::None)
        earlier = FileSet::Earlier::Cleared;
    if (earlier != FileSet::Earlier::None) {
        reached(FileSet::Step::SyncFolder, QString());
        folder.sync();
    }
    return earlier;
}

// Everything the commit wrote goes, the journal first: a temporary file left
// by a cut here is a stray the next commit removes.
void abandon(Folder &folder, const Journal &journal)
{
    try {
        removeJournal(folder);
        removeTemporaries(folder, journal);
        folder.sync();
    } catch (...) {
        // The failure that led here tells more; the next commit removes what is left.
    }
}

} // namespace

FileSet::FileSet(QByteArray nativeFolder) : m_folder(std::move(nativeFolder))
{
}

FileSet::FileSet(const QString &folder) : m_folder(QFile::encodeName(folder))
{
}

void FileSet::Put(const QString &name, const QByteArray &bytes, Role role)
{
    m_puts.append({name, bytes, role});
}

void FileSet::Remove(const QString &name)
{
    m_removals.append(name);
}

QStringList FileSet::names() const
{
    QStringList names = m_removals;
    for (const NewFile &file : m_puts)
        names.append(file.name);
    return names;
}

FileSet::Earlier FileSet::Recover() const
{
    Folder folder(m_folder, QString());
    return recoverIn(folder, names());
}

FileSet::Report FileSet::Commit(const Observer &observer)
{
    Report report;
    const QString firstName = m_puts.isEmpty() ? QString() : m_puts.first().name;
    Folder folder(m_folder, firstName);
    const QString shownFirst = firstName.isEmpty() ? folder.shown() : folder.shown(firstName);
    report.earlier = recoverIn(folder, names());

    Journal journal;
    QStringList replaced;
    for (const NewFile &file : std::as_const(m_puts))
        replaced.append(file.name);
    replaced.append(m_removals);
    // A folder in the way fails the set before anything has moved.
    for (const QString &name : std::as_const(replaced)) {
        if (folder.isFolder(name))
            failWithErrno(folder.shown(name), EISDIR);
    }
    QStringList taken;
    for (const NewFile &file : std::as_const(m_puts)) {
        QString temporary;
        for (int attempt = 0; attempt < MaxNameAttempts && temporary.isEmpty(); ++attempt) {
            const QString candidate = FileSetJournal::newTemporaryName();
            if (!taken.contains(candidate) && !folder.occupied(candidate))
                temporary = candidate;
        }
        if (temporary.isEmpty())
            failWithErrno(folder.shown(file.name), EEXIST);
        taken.append(temporary);
        journal.puts.append({temporary, file.name, file.role == Role::Anchor});
    }
    journal.removals = m_removals;

    // Room for the new files beside the old ones, else in place of them.
    const Folder::Room room = folder.room();
    qint64 needed = 0;
    qint64 total = 0;
    for (const NewFile &file : std::as_const(m_puts)) {
        needed += roundedUp(file.bytes.size(), room.block);
        total += file.bytes.size();
    }
    needed += 2 * room.block; // the journal and its next version
    if (room.known && room.free < needed) {
        qint64 reclaimable = 0;
        for (const QString &name : std::as_const(replaced))
            reclaimable += folder.sizeOnDisk(name);
        if (room.free + reclaimable < needed)
            throw NoRoom(folder.shown() + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(ENOSPC)), needed,
                         room.free + reclaimable);
        report.oldSetRemovedFirst = true;
    }

    journal.state = report.oldSetRemovedFirst ? Journal::State::Clearing : Journal::State::Preparing;
    try {
        writeJournal(folder, journal, shownFirst);
        if (report.oldSetRemovedFirst)
            removeOldSet(folder, journal);
        qint64 done = 0;
        for (qsizetype i = 0; i < m_puts.size(); ++i) {
            const NewFile &file = m_puts.at(i);
            if (observer.cancelled && observer.cancelled())
                throw CommitCancelled();
            reached(Step::CreateTemporary, file.name);
            folder.createFile(
                journal.puts.at(i).temporary, file.bytes, folder.shown(file.name),
                [&](qsizetype written) {
                    done += written;
                    if (observer.progress)
                        observer.progress(done, total);
                    if (observer.cancelled && observer.cancelled())
                        throw CommitCancelled();
                },
                [&] { reached(Step::TemporaryCreated, file.name); });
        }
        reached(Step::SyncFolder, QString());
        folder.sync();
        journal.state = Journal::State::Committing;
        writeJournal(folder, journal, shownFirst);
    } catch (const CommitCancelled &) {
        abandon(folder, journal);
        return report;
    } catch (...) {
        abandon(folder, journal);
        throw;
    }

    putNewSetInPlace(folder, journal);
    report.committed = true;
    // The set is in place; a folder that cannot make that durable keeps the
    // journal, and the next commit puts in place what may be lost.
    try {
        reached(Step::SyncFolder, QString());
        folder.sync();
    } catch (...) {
        return report;
    }
    try {
        removeJournal(folder);
        folder.sync();
    } catch (...) {
        // The journal of a finished commit: the next one finds nothing left to do.
    }
    return report;
}
