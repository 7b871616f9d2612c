#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

// A mounted volume that a USB export may write its files to.
struct RemovableDrive
{
    // Where the volume is mounted: the folder the files go to, as shown.
    QString MountPoint;
    // The device as the mount table names it ("/dev/sdb1").
    QString Device;
    // The mount table's file-system name ("vfat", "msdos").
    QString FileSystem;
    // What a drive list shows: the mount point and the device's name.
    QString Label;
    // The mount point as the system names it: a name that is not UTF-8
    // cannot be told back from MountPoint. Empty: MountPoint's own bytes.
    QByteArray NativeMountPoint;

    QByteArray NativeFolder() const
    {
        return NativeMountPoint.isEmpty() ? QFile::encodeName(MountPoint) : NativeMountPoint;
    }
};

// Lists the volumes mounted from removable devices (USB sticks, memory
// cards), as the mount table and sysfs report them, whatever their file
// system: a stick formatted exFAT or NTFS is offered too, so that the user
// learns it must be FAT rather than that no disk is there. A device is removable
// when sysfs says so (<block folder>/<device>/removable is "1"); a partition
// takes the flag of the disk it belongs to. Both sources can be pointed
// elsewhere so tests can describe a machine of their own.
class RemovableDrives
{
public:
    static QString defaultMountsFile() { return QStringLiteral("/proc/self/mounts"); }
    static QString defaultBlockFolder() { return QStringLiteral("/sys/block"); }

    explicit RemovableDrives(QString mountsFile = defaultMountsFile(), QString blockFolder = defaultBlockFolder());

    // In the mount table's order; empty when the table cannot be read.
    QList<RemovableDrive> List() const;

    // Whether a drive with this file system may take the card's files: FAT
    // (Linux calls both FAT16 and FAT32 "vfat"; "msdos" is FAT without long names).
    static bool IsFatFileSystem(const QString &fileSystem);
    // A field of the mount table with its octal escapes ("\040" for a blank) decoded.
    static QString UnescapeMountField(const QByteArray &field);
    static QByteArray UnescapeMountFieldBytes(const QByteArray &field);

    // The file system a folder is on (its device number), to tell later
    // whether a mount point still holds the same volume; 0 when it cannot be read.
    static quint64 DeviceIdOf(const QByteArray &nativeFolder);
    // Whether `chosen`, whose folder was on file system `deviceId` when it
    // was chosen, is still mounted there: `listedNow` still has its mount
    // point from the same device, and the folder is still on that file
    // system. A stick unmounted from a mount point that stays (as fstab
    // mounts do) is not, though its folder is there.
    static bool StillMounted(const RemovableDrive &chosen, quint64 deviceId, const QList<RemovableDrive> &listedNow);

private:
    bool isRemovable(const QString &device) const;
    QString diskOf(const QString &blockName) const;

    QString m_mountsFile;
    QString m_blockFolder;
};
