/*
 * Mounts a size-limited tmpfs for a test to fill or write-protect, and detaches it on destruction.
 * The constructor reports failure through m_skipReason, so mounted() must be checked before the
 * other methods are used.
 */
#include "FullDisk.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace TestSupport {

FullDisk::FullDisk(qint64 sizeBytes, const QString &mountPoint)
    : m_mountPoint(mountPoint.isEmpty() ? m_ownFolder.path() : mountPoint)
{
    if (::geteuid() != 0) {
        m_skipReason = QStringLiteral("mounting a small tmpfs to fill needs root; the full-disk test did not run");
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(sizeBytes);
    if (::mount("tmpfs", QFile::encodeName(m_mountPoint).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.constData())
        != 0) {
        m_skipReason = QStringLiteral("mounting a tmpfs failed (%1); the full-disk test did not run")
                           .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    // Set only after success, so the destructor never detaches a mount that this object did not
    // make.
    m_mounted = true;
}

FullDisk::~FullDisk()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
}

QString FullDisk::path(const QString &name) const
{
    return QDir(m_mountPoint).filePath(name);
}

void FullDisk::fill()
{
    const int fd = ::open(QFile::encodeName(path(QStringLiteral("filler"))).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    // Large pieces first, then single bytes for the last partly used page.
    const QByteArray block(64 * 1024, 'x');
    // A short write ends a round as well, and the next smaller piece continues; the last round
    // ends when even one byte fails.
    for (qsizetype piece : {block.size(), qsizetype(4096), qsizetype(1)}) {
        while (::write(fd, block.constData(), std::size_t(piece)) == piece) {
        }
    }
    // Saved first because close() may overwrite errno.
    const int error = errno;
    ::close(fd);
    ASSERT_EQ(error, ENOSPC) << std::strerror(error);
}

void FullDisk::makeReadOnly()
{
    // A remount replaces the flags, so the original ones are repeated. It fails while a file is
    // open for writing.
    ASSERT_EQ(::mount("tmpfs", QFile::encodeName(m_mountPoint).constData(), "tmpfs",
                      MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr),
              0)
        << std::strerror(errno);
}

} // namespace TestSupport
