#pragma once

#include <QString>
#include <QTemporaryDir>

namespace TestSupport {

// A small real file system (tmpfs) mounted on a temporary folder while the
// object lives, so that a test can fill it and see what a full disk does to
// a save. Mounting needs root, as CI runs the tests; elsewhere the test skips:
//
//     FullDisk disk;
//     if (!disk.mounted())
//         GTEST_SKIP() << disk.skipReason().toStdString();
//
// The file system is unmounted when the object goes, also after a failed
// assertion; lazily, so that a file a failed test left open cannot keep it.
class FullDisk
{
public:
    explicit FullDisk(qint64 sizeBytes = 256 * 1024);
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool mounted() const { return m_mounted; }
    QString skipReason() const { return m_skipReason; }
    // A path inside the file system.
    QString path(const QString &name) const;
    // Fills the file system with a file of its own until not one more byte fits.
    void fill();

private:
    QTemporaryDir m_mountPoint;
    bool m_mounted = false;
    QString m_skipReason;
};

} // namespace TestSupport
