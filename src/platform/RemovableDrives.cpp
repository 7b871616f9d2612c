/*
 * Turns each line of the mount table into a drive record and keeps those whose device traces back
 * to a disk flagged removable in the block folder. Listing decodes the escaped fields first, then
 * reduces the device to its block name, finds the owning disk and reads that disk's flag. Nothing
 * is cached, so each listing reflects the two sources at that moment. A device number taken when a
 * drive is chosen can later be checked against a fresh listing.
 */
#include "RemovableDrives.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <sys/stat.h>

namespace {

bool isOctalDigit(char c)
{
    return c >= '0' && c <= '7';
}

// The device's own name in the block folder: "sdb1" for "/dev/sdb1", also
// when the mount table names it through a link such as /dev/disk/by-label/….
QString blockNameOf(const QString &device)
{
    const QFileInfo info(device);
    // A link that leads nowhere has an empty canonical path, so the name comes back empty and the
    // device counts as not removable.
    if (info.isSymLink())
        return QFileInfo(info.canonicalFilePath()).fileName();
    return info.fileName();
}

} // namespace

RemovableDrives::RemovableDrives(QString mountsFile, QString blockFolder)
    : m_mountsFile(std::move(mountsFile)), m_blockFolder(std::move(blockFolder))
{
}

QList<RemovableDrive> RemovableDrives::List() const
{
    QList<RemovableDrive> drives;
    QFile mounts(m_mountsFile);
    if (!mounts.open(QIODevice::ReadOnly))
        return drives;
    // The proc files report a size of 0, so they are read to their end rather than by size.
    const QList<QByteArray> lines = mounts.readAll().split('\n');
    for (const QByteArray &line : lines) {
        // Splitting at blanks is sound because blanks inside a name are still escaped here; the
        // empty piece after the last newline has too few fields and is skipped.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 3)
            continue;
        RemovableDrive drive;
        drive.Device = UnescapeMountField(fields.at(0));
        drive.NativeMountPoint = UnescapeMountFieldBytes(fields.at(1));
        drive.MountPoint = QFile::decodeName(drive.NativeMountPoint);
        drive.FileSystem = UnescapeMountField(fields.at(2));
        if (!isRemovable(drive.Device))
            continue;
        // Both values go in with one call, so a mount point that itself contains "%2" is left as
        // it is.
        drive.Label = QStringLiteral("%1 (%2)").arg(drive.MountPoint, blockNameOf(drive.Device));
        drives.append(drive);
    }
    return drives;
}

bool RemovableDrives::IsFatFileSystem(const QString &fileSystem)
{
    return fileSystem == QLatin1String("vfat") || fileSystem == QLatin1String("msdos");
}

QString RemovableDrives::UnescapeMountField(const QByteArray &field)
{
    return QFile::decodeName(UnescapeMountFieldBytes(field));
}

QByteArray RemovableDrives::UnescapeMountFieldBytes(const QByteArray &field)
{
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // For "a\040b" the escape at index 1 becomes octal 40, which is 32, a blank; i moves to 4
        // and the loop goes on at "b". A backslash without three octal digits after it is copied
        // unchanged.
        if (field.at(i) == '\\' && i + 3 < field.size() && isOctalDigit(field.at(i + 1))
            && isOctalDigit(field.at(i + 2)) && isOctalDigit(field.at(i + 3))) {
            bytes.append(char(field.mid(i + 1, 3).toInt(nullptr, 8)));
            i += 3;
        } else {
            bytes.append(field.at(i));
        }
    }
    return bytes;
}

quint64 RemovableDrives::DeviceIdOf(const QByteArray &nativeFolder)
{
    struct stat status {};
    if (nativeFolder.isEmpty() || ::stat(nativeFolder.constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return 0;
    return quint64(status.st_dev);
}

bool RemovableDrives::StillMounted(const RemovableDrive &chosen, quint64 deviceId,
                                   const QList<RemovableDrive> &listedNow)
{
    const bool listed = std::any_of(listedNow.begin(), listedNow.end(), [&](const RemovableDrive &drive) {
        return drive.NativeFolder() == chosen.NativeFolder() && drive.Device == chosen.Device;
    });
    // Without the test for 0, a folder unreadable both then and now would compare equal and pass
    // as mounted.
    return listed && deviceId != 0 && DeviceIdOf(chosen.NativeFolder()) == deviceId;
}

bool RemovableDrives::isRemovable(const QString &device) const
{
    const QString disk = diskOf(blockNameOf(device));
    if (disk.isEmpty())
        return false;
    QFile flag(QDir(m_blockFolder).filePath(disk + QStringLiteral("/removable")));
    // The flag's text ends in a newline, hence the trim; a flag that cannot be opened means not
    // removable.
    return flag.open(QIODevice::ReadOnly) && flag.readAll().trimmed() == "1";
}

// The disk a block device belongs to: itself when the block folder lists it,
// else the disk whose folder holds it as a partition; empty when neither.
QString RemovableDrives::diskOf(const QString &blockName) const
{
    if (blockName.isEmpty())
        return {};
    const QDir block(m_blockFolder);
    if (block.exists(blockName))
        return blockName;
    // "sdb1" has no entry of its own, but "sdb/sdb1" is a folder, so the answer is "sdb". Links to
    // folders are listed too, which sysfs needs because its block entries are links.
    const QStringList disks = block.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &disk : disks) {
        if (QFileInfo(block.filePath(disk + QLatin1Char('/') + blockName)).isDir())
            return disk;
    }
    return {};
}
