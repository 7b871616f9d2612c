#include "SharedLock.h"

#include "MessageText.h"
#include "uConnunicationParameter.h"
#include "uGprsParameterInfo.h"
#include "uLogHandler.h"
#include "uNetWorkParameterInfo.h"
#include "uSerialPortParameterInfo.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSysInfo>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <mutex>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How often a wait looks at the lock again.
constexpr int PollMs = 50;
// A holder writes its name just after taking the lock: a reader that finds
// the file still empty looks again a few times before it gives up.
constexpr int HolderReadTries = 5;
constexpr int HolderReadPauseMs = 10;
// Far more than a holder writes; the rest of a file is not read.
constexpr qsizetype MaxHolderBytes = 512;
constexpr qsizetype MaxNameLength = 64;
// A file that keeps changing under the taker (released and made again
// between its open and its lock) is left for the next try.
constexpr int MaxRounds = 4;
constexpr auto OpenSpan = "open";
constexpr auto TaskSpan = "task";

std::atomic<int> changeWaitMs{60000};

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString ownProgram()
{
    static const QString program = [] {
        const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
        return exe.isEmpty() ? QCoreApplication::applicationName() : QFileInfo(exe).fileName();
    }();
    return program;
}

QString ownHost()
{
    static const QString host = QSysInfo::machineHostName();
    return host;
}

LockHolder ownHolder(SharedLock::Span span)
{
    LockHolder holder;
    holder.Pid = QCoreApplication::applicationPid();
    holder.Program = ownProgram();
    holder.Host = ownHost();
    holder.WhileOpen = span == SharedLock::Span::WhileOpen;
    return holder;
}

// The lock files this process holds, with the holder it wrote: threads of
// one process exclude each other here, whatever the file system does.
std::mutex &registryLock()
{
    static std::mutex lock;
    return lock;
}

QHash<QString, LockHolder> &heldHere()
{
    static QHash<QString, LockHolder> held;
    return held;
}

// A name from a file anyone may write: printable and short.
QString cleanName(const QByteArray &bytes)
{
    QString name = QString::fromUtf8(bytes).left(MaxNameLength);
    name.removeIf([](QChar c) { return !c.isPrint(); });
    return name;
}

LockHolder parseHolder(const QByteArray &bytes)
{
    const QList<QByteArray> lines = bytes.split('\n');
    LockHolder holder;
    if (lines.size() < 4)
        return holder;
    bool ok = false;
    const qint64 pid = lines.at(0).toLongLong(&ok);
    if (!ok || pid <= 0 || pid > std::numeric_limits<int>::max())
        return holder;
    holder.Pid = pid;
    holder.Program = cleanName(lines.at(1));
    holder.Host = cleanName(lines.at(2));
    holder.WhileOpen = lines.at(3) == OpenSpan;
    // A holder that died unseen by the file (a read-only take) is no holder.
    if (holder.Host == ownHost() && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return {};
    return holder;
}

LockHolder readHolder(int descriptor)
{
    for (int attempt = 0; attempt < HolderReadTries; ++attempt) {
        QByteArray bytes(MaxHolderBytes, '\0');
        const ssize_t count = ::pread(descriptor, bytes.data(), size_t(bytes.size()), 0);
        if (count > 0) {
            bytes.truncate(count);
            return parseHolder(bytes);
        }
        QThread::msleep(HolderReadPauseMs);
    }
    return {};
}

// The descriptor's file is still the one at `path`: a holder removes its
// file as it releases it, so a lock taken on a removed file counts for
// nothing.
bool isCurrentFile(int descriptor, const QByteArray &path)
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(descriptor, &opened) == 0 && ::lstat(path.constData(), &named) == 0
        && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Only a plain file of its own is a lock file: in a folder every user may
// write, someone else's link or pipe under the name must not be written
// through. A file of no name is one too: a holder removes its file as it
// lets go, so a file opened just before that has no name left when looked
// at, and the taking sees it gone and tries the name again.
bool isLockFile(int descriptor)
{
    struct stat status {};
    return ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink <= 1;
}

QString encodedKey(const QString &key)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(key));
}

} // namespace

// --- LockHolder ------------------------------------------------------------

QString LockHolder::Text() const
{
    if (!IsKnown())
        return MessageText("Comm.LockHolderUnknown", "另一个程序");
    if (!Host.isEmpty() && Host != ownHost())
        return MessageText("Comm.LockHolderOnHost", "%s（进程%d，计算机%s）", {Program, int(Pid), Host});
    return MessageText("Comm.LockHolder", "%s（进程%d）", {Program, int(Pid)});
}

// --- SharedLock ------------------------------------------------------------

SharedLock::SharedLock(QString fileName, Span span)
    : m_fileName(QFileInfo(fileName).absoluteFilePath()), m_span(span)
{
}

SharedLock::~SharedLock()
{
    Release();
}

SharedLock::Outcome SharedLock::Take(int limitMs, const std::function<bool()> &stop,
                                     const std::function<void(const LockHolder &)> &waiting)
{
    if (IsHeld())
        return Outcome::Taken;
    const QDeadlineTimer deadline(limitMs);
    bool told = false;
    for (;;) {
        const Outcome outcome = tryOnce();
        if (outcome != Outcome::Busy || m_holder.WhileOpen || deadline.hasExpired())
            return outcome;
        if (stop && stop())
            return Outcome::Stopped;
        if (!told && waiting)
            waiting(m_holder);
        told = true;
        QThread::msleep(ulong(std::clamp<qint64>(deadline.remainingTime(), 1, PollMs)));
    }
}

SharedLock::Outcome SharedLock::tryOnce()
{
    const std::lock_guard guard(registryLock());
    if (const auto here = heldHere().constFind(m_fileName); here != heldHere().constEnd()) {
        m_holder = *here;
        return Outcome::Busy;
    }
    const Outcome outcome = tryFile();
    if (outcome == Outcome::Taken)
        heldHere().insert(m_fileName, ownHolder(m_span));
    return outcome;
}

SharedLock::Outcome SharedLock::tryFile()
{
    const QByteArray path = QFile::encodeName(m_fileName);
    m_holder = {};
    for (int round = 0; round < MaxRounds; ++round) {
        bool writable = false;
        const int descriptor = openLockFile(writable);
        if (descriptor < 0)
            return Outcome::Unavailable;
        if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error == EWOULDBLOCK || error == EINTR) {
                m_holder = readHolder(descriptor);
                ::close(descriptor);
                return Outcome::Busy;
            }
            m_failure = errorText(error);
            ::close(descriptor);
            return Outcome::Unavailable;
        }
        // A file its holder removed as we opened it, or one left by a holder
        // of another user that we cannot write our name into (made again as
        // our own where the folder allows it).
        if (!isCurrentFile(descriptor, path) || (!writable && ::unlink(path.constData()) == 0)) {
            ::close(descriptor);
            continue;
        }
        m_descriptor = descriptor;
        m_writable = writable;
        writeHolder();
        return Outcome::Taken;
    }
    return Outcome::Busy;
}

int SharedLock::openLockFile(bool &writable)
{
    const QByteArray path = QFile::encodeName(m_fileName);
    constexpr int Flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    for (int round = 0; round < MaxRounds; ++round) {
        int descriptor = ::open(path.constData(), O_RDWR | Flags);
        writable = descriptor >= 0;
        // Another user's file: a lock through a read-only descriptor is a
        // lock all the same on a local disk.
        if (descriptor < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
            descriptor = ::open(path.constData(), O_RDONLY | Flags);
        if (descriptor < 0 && errno == ENOENT) {
            descriptor = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | Flags, 0666);
            writable = descriptor >= 0;
            if (descriptor < 0 && errno == EEXIST)
                continue;
        }
        if (descriptor < 0) {
            m_failure = errorText(errno);
            return -1;
        }
        if (!isLockFile(descriptor)) {
            ::close(descriptor);
            m_failure = MessageText("Comm.LockNotAFile", "“%s”不是锁文件", {QDir::toNativeSeparators(m_fileName)});
            return -1;
        }
        return descriptor;
    }
    m_failure = errorText(EEXIST);
    return -1;
}

void SharedLock::writeHolder()
{
    if (!m_writable)
        return;
    const LockHolder self = ownHolder(m_span);
    const QByteArray text = QByteArray::number(self.Pid) + '\n' + self.Program.toUtf8() + '\n' + self.Host.toUtf8()
        + '\n' + (self.WhileOpen ? OpenSpan : TaskSpan) + '\n';
    // Only a name for whoever waits: a lock whose name cannot be written
    // is held all the same.
    if (::ftruncate(m_descriptor, 0) == 0)
        (void)!::pwrite(m_descriptor, text.constData(), size_t(text.size()), 0);
}

void SharedLock::Release()
{
    if (m_descriptor < 0)
        return;
    const std::lock_guard guard(registryLock());
    heldHere().remove(m_fileName);
    const QByteArray path = QFile::encodeName(m_fileName);
    // Removed while still locked, so that whoever opened it meanwhile finds
    // it gone once it gets the lock, and tries the name again. Where it
    // cannot be removed (another user's file in a shared folder), it is
    // left empty: a name in it would be a holder that has gone.
    if (isCurrentFile(m_descriptor, path) && ::unlink(path.constData()) != 0 && m_writable)
        (void)!::ftruncate(m_descriptor, 0);
    ::close(m_descriptor);
    m_descriptor = -1;
}

// --- ProjectLock -----------------------------------------------------------

namespace ProjectLock {

QString FileOf(const QString &projectFile)
{
    return QFileInfo(projectFile).absoluteFilePath() + QStringLiteral(".lock");
}

int ChangeWaitMs()
{
    return changeWaitMs;
}

void SetChangeWaitMs(int milliseconds)
{
    changeWaitMs = milliseconds;
}

std::unique_ptr<SharedLock> TakeForChange(const QString &projectFile, const std::function<void(const QString &)> &waiting)
{
    const QString shown = QDir::toNativeSeparators(QFileInfo(projectFile).absoluteFilePath());
    auto lock = std::make_unique<SharedLock>(FileOf(projectFile), SharedLock::Span::OneTask);
    const auto tell = [&](const LockHolder &holder) {
        if (waiting)
            waiting(MessageText("Comm.LockProjectWaiting", "正在等待%s修改完工程“%s”……", {holder.Text(), shown}));
    };
    switch (lock->Take(ChangeWaitMs(), {}, tell)) {
    case SharedLock::Outcome::Taken:
        return lock;
    case SharedLock::Outcome::Unavailable:
        throw MessageError("Comm.LockProjectUnavailable", "无法锁定工程“%s”（%s）：工程没有修改。", {shown, lock->Failure()});
    case SharedLock::Outcome::Busy:
    case SharedLock::Outcome::Stopped:
        break;
    }
    const LockHolder &holder = lock->Holder();
    if (holder.WhileOpen)
        throw MessageError("Comm.LockProjectOpen", "工程“%s”已在%s中打开：请先在那里关闭它，再从命令行修改。",
                           {shown, holder.Text()});
    throw MessageError("Comm.LockProjectBusy", "等待%d秒后，%s仍在修改工程“%s”：工程没有修改。",
                       {ChangeWaitMs() / 1000, holder.Text(), shown});
}

QString AlsoOpenText(const QString &projectFile, const LockHolder &holder)
{
    return MessageText("Comm.LockProjectAlsoOpen", "工程“%s”也在%s中打开。这里可以查看它，但在那里打开期间不能在这里保存。",
                       {QDir::toNativeSeparators(projectFile), holder.Text()});
}

QString NotSavedText(const QString &projectFile, const LockHolder &holder)
{
    return MessageText("Comm.LockProjectNotSaved", "工程“%s”没有保存：它正在%s中打开。",
                       {QDir::toNativeSeparators(projectFile), holder.Text()});
}

} // namespace ProjectLock

// --- CardLock --------------------------------------------------------------

CardLock::CardLock(const TCommunicationParameter &connection)
    : CardLock(connection.CommunicationType(), [&connection]() -> const ProtocolParameterInfo * {
          switch (connection.CommunicationType()) {
          case TProtocolType::SerialPort: return &connection.SerialPortParameter();
          case TProtocolType::Udp:
          case TProtocolType::DirectUdp: return &connection.NetWorkParameter();
          case TProtocolType::Gprs: return &connection.GprsParameter();
          }
          return nullptr;
      }())
{
}

CardLock::CardLock(TProtocolType kind, const ProtocolParameterInfo *parameters)
{
    switch (kind) {
    case TProtocolType::SerialPort:
        if (const auto *serial = dynamic_cast<const TSerialPortParameterInfo *>(parameters);
            serial && !serial->PortName().isEmpty()) {
            // "ttyUSB0" and "/dev/ttyUSB0" are one port.
            const QString port = serial->PortName();
            m_place = port;
            m_key = QStringLiteral("serial-")
                + (port.startsWith(QLatin1Char('/')) ? port : QStringLiteral("/dev/") + port);
        }
        break;
    case TProtocolType::Udp:
    case TProtocolType::DirectUdp:
        if (const auto *network = dynamic_cast<const TNetWorkParameterInfo *>(parameters)) {
            m_place = QStringLiteral("%1:%2").arg(network->Ip()).arg(network->Port());
            m_key = QStringLiteral("udp-%1-%2").arg(network->Ip()).arg(network->Port());
        }
        break;
    case TProtocolType::Gprs:
        if (const auto *gprs = dynamic_cast<const TGprsParameterInfo *>(parameters)) {
            m_place = MessageText("Comm.GprsTerminalPlace", "GPRS终端%s", {gprs->ModemId()});
            m_key = QStringLiteral("gprs-") + gprs->ModemId();
        }
        break;
    }
}

CardLock::~CardLock() = default;

QString CardLock::Folder()
{
    const QString system = QStringLiteral("/run/lock");
    const QFileInfo folder(system);
    return folder.isDir() && folder.isWritable() ? system : QDir::tempPath();
}

QString CardLock::FileName() const
{
    if (m_key.isEmpty())
        return {};
    return QDir(Folder()).filePath(QStringLiteral("quorvel-card-%1.lock").arg(encodedKey(m_key)));
}

SharedLock::Outcome CardLock::Take(int limitMs, const std::function<bool()> &stop,
                                   const std::function<void(const QString &)> &waiting)
{
    if (m_key.isEmpty())
        return SharedLock::Outcome::Taken;
    m_lock = std::make_unique<SharedLock>(FileName());
    const auto tell = [&](const LockHolder &holder) {
        if (waiting)
            waiting(MessageText("Comm.LockCardWaiting", "控制卡（%s）正被%s使用，等待它用完（最多%d秒）……",
                                {m_place, holder.Text(), WaitSeconds}));
    };
    const SharedLock::Outcome outcome = m_lock->Take(limitMs, stop, tell);
    if (outcome != SharedLock::Outcome::Unavailable)
        return outcome;
    // Without a lock folder the card is used as before there were locks.
    TLogHandler::Log(QStringLiteral("No lock on the card %1: %2").arg(m_place, m_lock->Failure()));
    return SharedLock::Outcome::Taken;
}

QString CardLock::BusyText() const
{
    const QString holder = m_lock ? m_lock->Holder().Text() : LockHolder().Text();
    return MessageText("Comm.LockCardBusy", "等待%d秒后，控制卡（%s）仍被%s使用：没有向它发送任何内容。",
                       {WaitSeconds, m_place, holder});
}
