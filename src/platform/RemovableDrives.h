#pragma once

#include <QList>
#include <QString>

// A mounted volume that a USB export may write its files to.
struct RemovableDrive
{
    // Where the volume is mounted: the folder the files go to.
    QString MountPoint;
    // The device as the mount table names it ("/dev/sdb1").
    QString Device;
    // The mount table's file-system name ("vfat", "msdos").
    QString FileSystem;
    // What a drive list shows: the mount point and the device's name.
    QString Label;
};

// Lists the volumes mounted from removable devices, whatever their file
// system, the stand-in for the removable drive letters of the original
// platform: a stick formatted exFAT or NTFS is offered too, so that the user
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

private:
    bool isRemovable(const QString &device) const;
    QString diskOf(const QString &blockName) const;

    QString m_mountsFile;
    QString m_blockFolder;
};
