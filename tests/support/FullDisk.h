#pragma once

#include <QString>
#include <QTemporaryDir>

namespace TestSupport {

// A small real file system (tmpfs) mounted on a temporary folder while the
// object lives, so that a test can fill it and see what a full disk does to
// a save, or make it read-only. Mounting needs root, as CI runs the tests; elsewhere the test skips:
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
    // Mounted on a temporary folder of its own, or on `mountPoint`, an
    // existing folder whose content it hides while it lives.
    explicit FullDisk(qint64 sizeBytes = 256 * 1024, const QString &mountPoint = {});
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool mounted() const { return m_mounted; }
    QString skipReason() const { return m_skipReason; }
    // A path inside the file system.
    QString path(const QString &name) const;
    // Fills the file system with a file of its own until not one more byte fits.
    void fill();
    // Mounts the file system again read-only, as a write-protected drive is:
    // root's writes fail there too, which permissions would not make them.
    void makeReadOnly();

private:
    QTemporaryDir m_ownFolder;
    QString m_mountPoint;
    bool m_mounted = false;
    QString m_skipReason;
};

} // namespace TestSupport
