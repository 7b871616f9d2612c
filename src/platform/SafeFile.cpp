#include "SafeFile.h"
#include "SafeFileTestPeer.h"

#include "Mebibytes.h"
#include "QvError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Links pointing at links pointing at links: the system's own limit.
constexpr int MaxLinkDepth = 40;
constexpr int MaxNameAttempts = 100;

using WriteStep = SafeFileTestPeer::WriteStep;

std::atomic<SafeFileTestPeer::WriteStepHook> writeStepHook{nullptr};

void reached(const QString &target, WriteStep step)
{
    if (const SafeFileTestPeer::WriteStepHook hook = writeStepHook.load())
        hook(target, step);
}

// The name of a new file for `target`; pendingSuffix() tells such names.
QString pendingName(const QString &target)
{
    return target + QStringLiteral(".%1.new").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

const QRegularExpression &pendingSuffix()
{
    static const QRegularExpression suffix(QStringLiteral("^\\.[0-9a-f]{8}\\.new$"));
    return suffix;
}

const QString NotRegular = QStringLiteral("not a regular file");

[[noreturn]] void fail(const QString &fileName, const QString &reason)
{
    throw QvError(QDir::toNativeSeparators(fileName) + QStringLiteral(": ") + reason);
}

[[noreturn]] void failWithErrno(const QString &fileName, int error)
{
    fail(fileName, QString::fromLocal8Bit(std::strerror(error)));
}

QByteArray nativeName(const QString &fileName)
{
    return QFile::encodeName(fileName);
}

QString sizeText(qint64 bytes)
{
    return bytes % MiB == 0 ? QStringLiteral("%1 MB").arg(bytes / MiB)
                                      : QStringLiteral("%1 bytes").arg(bytes);
}

// The file that a write to `fileName` replaces: the end of its chain of links.
QString writeTarget(const QString &fileName)
{
    QString target = QFileInfo(fileName).absoluteFilePath();
    for (int depth = 0; depth < MaxLinkDepth; ++depth) {
        const QFileInfo info(target);
        if (!info.isSymLink())
            return target;
        target = info.symLinkTarget();
    }
    failWithErrno(fileName, ELOOP);
}

class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return m_fd; }
    // Hands the descriptor over: it is no longer closed here.
    int release() { return std::exchange(m_fd, -1); }
    // Closes now; the errno of a failed close, else 0 (write-back errors of
    // some file systems show only here).
    int close()
    {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int m_fd;
};

// The new content while it is being written: a file of a name no other file
// has, beside the target so that the rename stays on one file system. It is
// removed unless it was renamed over the target.
class PendingFile
{
public:
    explicit PendingFile(const QString &target) : m_target(target)
    {
        for (int attempt = 0; attempt < MaxNameAttempts; ++attempt) {
            m_name = nativeName(pendingName(target));
            const int fd = ::open(m_name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                m_file = std::make_unique<Descriptor>(fd);
                return;
            }
            if (errno != EEXIST)
                failWithErrno(target, errno);
        }
        failWithErrno(target, EEXIST);
    }

    // A new file of exactly `name` standing in for `target`, whose name its
    // failures carry; `taken` is set, and nothing made, when `name` exists.
    PendingFile(const QString &target, const QByteArray &name, bool &taken) : m_target(target), m_name(name)
    {
        const int fd = ::open(m_name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        taken = fd < 0 && errno == EEXIST;
        if (fd < 0 && !taken)
            failWithErrno(target, errno);
        if (fd >= 0)
            m_file = std::make_unique<Descriptor>(fd);
        else
            m_renamed = true; // not ours to remove
    }

    ~PendingFile()
    {
        m_file.reset();
        if (!m_renamed)
            ::unlink(m_name.constData());
    }

    // The complete file stays under its own name.
    void keep() { m_renamed = true; }

    PendingFile(const PendingFile &) = delete;
    PendingFile &operator=(const PendingFile &) = delete;

    void write(const QByteArray &bytes)
    {
        const char *next = bytes.constData();
        qsizetype left = bytes.size();
        while (left > 0) {
            const ssize_t written = ::write(m_file->get(), next, std::size_t(left));
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0)
                failWithErrno(m_target, errno);
            if (written == 0)
                failWithErrno(m_target, ENOSPC);
            next += written;
            left -= written;
        }
    }

    // The replaced file's permissions, so that replacing it changes only its content.
    void takePermissionsOf(const QString &fileName)
    {
        struct stat old {};
        if (::stat(nativeName(fileName).constData(), &old) == 0)
            ::fchmod(m_file->get(), old.st_mode & 07777);
    }

    void syncAndClose()
    {
        if (::fsync(m_file->get()) != 0)
            failWithErrno(m_target, errno);
        if (const int error = m_file->close())
            failWithErrno(m_target, error);
    }

    void renameOverTarget()
    {
        if (::rename(m_name.constData(), nativeName(m_target).constData()) != 0)
            failWithErrno(m_target, errno);
        m_renamed = true;
    }

private:
    QString m_target;
    QByteArray m_name;
    std::unique_ptr<Descriptor> m_file;
    bool m_renamed = false;
};

// Makes the rename itself durable; a folder that cannot be synced (some file
// systems refuse) still holds the complete new file.
void syncFolderOf(const QString &fileName)
{
    const Descriptor folder(::open(nativeName(QFileInfo(fileName).absolutePath()).constData(),
                                   O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0)
        ::fsync(folder.get());
}

// Only regular files of our own pattern: a user's file of a similar name, a
// link or a folder is not ours to remove.
void removeLeftoversOf(const QString &target)
{
    const QFileInfo targetInfo(target);
    const QString prefix = targetInfo.fileName();
    const QDir folder = targetInfo.absoluteDir();
    const QStringList candidates =
        folder.entryList({QStringLiteral("*.new")}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString &name : candidates) {
        if (name.startsWith(prefix) && pendingSuffix().match(name.mid(prefix.size())).hasMatch())
            ::unlink(nativeName(folder.filePath(name)).constData());
    }
}

// The whole content of an open file, judged through its descriptor: a
// regular file of at most `maxSize` bytes.
QByteArray readOpened(const Descriptor &file, const QString &fileName, qint64 maxSize)
{
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        failWithErrno(fileName, errno);
    if (!S_ISREG(status.st_mode))
        fail(fileName, NotRegular);
    const QString tooLarge = QStringLiteral("larger than %1").arg(sizeText(maxSize));
    if (status.st_size > maxSize)
        fail(fileName, tooLarge);

    // The size may change while the file is read: reading stops one byte
    // past the limit whatever the file claimed.
    QByteArray bytes(qsizetype(status.st_size) + 1, Qt::Uninitialized);
    qsizetype used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used > maxSize)
                fail(fileName, tooLarge);
            bytes.resize(qsizetype(std::min<qint64>(maxSize + 1, qint64(used) * 2 + 4096)));
        }
        const ssize_t got = ::read(file.get(), bytes.data() + used, std::size_t(bytes.size() - used));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            failWithErrno(fileName, errno);
        if (got == 0)
            break;
        used += got;
    }
    if (used > maxSize)
        fail(fileName, tooLarge);
    bytes.truncate(used);
    return bytes;
}

} // namespace

namespace SafeFile {

void write(const QString &fileName, const QByteArray &bytes)
{
    const QString target = writeTarget(fileName);
    removeLeftoversOf(target);
    PendingFile pending(target);
    reached(target, WriteStep::Created);
    pending.write(bytes);
    pending.takePermissionsOf(target);
    reached(target, WriteStep::Written);
    pending.syncAndClose();
    reached(target, WriteStep::Synced);
    pending.renameOverTarget();
    syncFolderOf(target);
    reached(target, WriteStep::Renamed);
}

void removeLeftovers(const QString &fileName)
{
    try {
        removeLeftoversOf(writeTarget(fileName));
    } catch (const QvError &) {
        // A chain of links without end: there is no file to write beside.
    }
}

bool writeNewFile(const QString &fileName, const QString &shownName, const QByteArray &bytes)
{
    bool taken = false;
    PendingFile pending(shownName, nativeName(fileName), taken);
    if (taken)
        return false;
    pending.write(bytes);
    pending.syncAndClose();
    pending.keep();
    return true;
}

QByteArray read(const QString &fileName, qint64 maxSize)
{
    // Not blocking: opening a FIFO would otherwise wait for a writer forever.
    const Descriptor file(::open(nativeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0)
        failWithErrno(fileName, errno);
    return readOpened(file, fileName, maxSize);
}

QByteArray readInFolder(int folder, const QByteArray &name, const QString &shownName, qint64 maxSize)
{
    // Judged before it is opened too: opening a device may do something.
    struct stat status {};
    if (::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        failWithErrno(shownName, errno);
    if (!S_ISREG(status.st_mode))
        fail(shownName, NotRegular);
    const Descriptor file(::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0 && errno == ELOOP)
        fail(shownName, NotRegular);
    if (file.get() < 0)
        failWithErrno(shownName, errno);
    return readOpened(file, shownName, maxSize);
}

std::unique_ptr<QFile> openRegular(const QString &fileName)
{
    Descriptor descriptor(::open(nativeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (descriptor.get() < 0 || ::fstat(descriptor.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return nullptr;
    auto file = std::make_unique<QFile>(fileName);
    if (!file->open(descriptor.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return nullptr;
    descriptor.release();
    return file;
}

namespace {

Identity identityOfStatus(const struct stat &status)
{
    return {quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size),
            qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

} // namespace

std::optional<Identity> identityOf(const QString &fileName)
{
    struct stat status {};
    if (::stat(nativeName(fileName).constData(), &status) != 0)
        return std::nullopt;
    return identityOfStatus(status);
}

std::optional<Identity> identityOf(const QFile &file)
{
    struct stat status {};
    if (file.handle() < 0 || ::fstat(file.handle(), &status) != 0)
        return std::nullopt;
    return identityOfStatus(status);
}

bool isRegularFile(const QString &fileName)
{
    return QFileInfo(fileName).isFile();
}

} // namespace SafeFile

void SafeFileTestPeer::setWriteStepHook(WriteStepHook hook)
{
    writeStepHook.store(hook);
}
