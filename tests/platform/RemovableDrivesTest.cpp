/*
 * Checks RemovableDrives against a mount table and a sysfs block folder written into a temporary
 * root, so that no real stick is needed. Tests lay out disks with addDisk, replace the table with
 * writeMounts and then call list(), which reads both as they stand at that moment. Escapes, file
 * system names and the still-mounted check are static functions and are called directly. The
 * still-mounted check also needs a folder that really exists, because it compares the device id of
 * a live file system.
 */
#include "RemovableDrives.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A machine described by a mount table and a sysfs block folder of the test's own.
class DriveFixture : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so nothing is written below a root
    // that could not be made.
    void SetUp() override { ASSERT_TRUE(m_root.isValid()); }

    // A disk with its removable flag and its partitions.
    void addDisk(const QString &disk, bool removable, const QStringList &partitions = {})
    {
        // mkpath makes missing parents and accepts folders that exist, so a second call for the
        // same disk adds partitions and keeps the earlier ones.
        QDir block(blockFolder());
        ASSERT_TRUE(block.mkpath(disk));
        // Only the disk gets a flag file. A partition folder has none, so its answer has to come
        // from the disk above it.
        write(block.filePath(disk + QStringLiteral("/removable")), removable ? "1\n" : "0\n");
        for (const QString &partition : partitions)
            ASSERT_TRUE(block.mkpath(disk + QLatin1Char('/') + partition));
    }

    // Replaces the whole table. Until the first call there is no table file at all.
    void writeMounts(const QByteArray &table) { write(mountsFile(), table); }

    // Makes a new reader on each call, so a test can change the table or the disks and list again.
    QList<RemovableDrive> list() const { return RemovableDrives(mountsFile(), blockFolder()).List(); }

    QString blockFolder() const { return m_root.filePath(QStringLiteral("sys/block")); }
    QString mountsFile() const { return m_root.filePath(QStringLiteral("mounts")); }

private:
    static void write(const QString &path, const QByteArray &bytes)
    {
        // Opening for writing empties an old file but makes no folders: the parent must exist. The
        // file is closed on return, so its bytes are on hand for the next list().
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir m_root;
};

// Keeps order and duplicates, so comparisons with the result also check the order of the drives.
QStringList mountPoints(const QList<RemovableDrive> &drives)
{
    QStringList points;
    for (const RemovableDrive &drive : drives)
        points.append(drive.MountPoint);
    return points;
}

} // namespace

// Whatever their file system: the export window tells the user that only FAT will do.
TEST_F(DriveFixture, ListsEveryVolumeOfARemovableDevice)
{
    addDisk(QStringLiteral("sda"), false, {QStringLiteral("sda1"), QStringLiteral("sda2")});
    addDisk(QStringLiteral("sdb"), true, {QStringLiteral("sdb1")});
    addDisk(QStringLiteral("sdc"), true, {QStringLiteral("sdc1"), QStringLiteral("sdc2")});
    // No partitions: the disk itself is mounted, and its flag lies directly under the name in the
    // table.
    addDisk(QStringLiteral("sdd"), true);
    // Cutting the trailing digits off mmcblk0p1 would leave mmcblk0p, which is no disk here; the
    // flag is under mmcblk0.
    addDisk(QStringLiteral("mmcblk0"), true, {QStringLiteral("mmcblk0p1")});
    writeMounts("/dev/sda2 / ext4 rw,relatime 0 0\n"
                "proc /proc proc rw,nosuid 0 0\n"
                "/dev/sda1 /boot/efi vfat rw,relatime,fmask=0077 0 0\n"       // FAT, not removable
                "/dev/sdb1 /media/usb0 vfat rw,nosuid,nodev 0 0\n"           // partition of a removable disk
                "/dev/sdc1 /media/usb1 ntfs rw,nosuid 0 0\n"                 // removable, NTFS
                "/dev/sdc2 /media/usb2 exfat rw,nosuid 0 0\n"                // removable, exFAT
                "/dev/sdd /media/floppy msdos rw 0 0\n"                      // a whole removable disk, old FAT
                "/dev/mmcblk0p1 /media/card vfat rw 0 0\n"                   // partition named with a "p"
                "/dev/sde1 /media/gone vfat rw 0 0\n");                      // no sysfs entry at all

    // Nine lines go in and five drives come out: sda1 and sda2 are on a fixed disk, proc is no
    // device, and sde1 has no disk folder.
    const QList<RemovableDrive> drives = list();

    // Drives come in the order of the table, which the indexes below rely on.
    EXPECT_EQ(mountPoints(drives),
              (QStringList{"/media/usb0", "/media/usb1", "/media/usb2", "/media/floppy", "/media/card"}));
    // Stops the test on a wrong count, since at() must not be called past the end.
    ASSERT_EQ(drives.size(), 5);
    EXPECT_EQ(drives.at(0).Device, QStringLiteral("/dev/sdb1"));
    EXPECT_EQ(drives.at(0).FileSystem, QStringLiteral("vfat"));
    // The label is the mount point followed by the device name without its /dev/ part.
    EXPECT_EQ(drives.at(0).Label, QStringLiteral("/media/usb0 (sdb1)"));
    EXPECT_EQ(drives.at(1).FileSystem, QStringLiteral("ntfs"));
    EXPECT_EQ(drives.at(2).FileSystem, QStringLiteral("exfat"));
    EXPECT_EQ(drives.at(2).Label, QStringLiteral("/media/usb2 (sdc2)"));
    EXPECT_EQ(drives.at(3).FileSystem, QStringLiteral("msdos"));
    EXPECT_EQ(drives.at(3).Label, QStringLiteral("/media/floppy (sdd)"));
}

TEST_F(DriveFixture, PartitionTakesItsDisksRemovableFlag)
{
    addDisk(QStringLiteral("sda"), true, {QStringLiteral("sda1")});
    addDisk(QStringLiteral("sdb"), false, {QStringLiteral("sdb1")});
    // Both lines are vfat, so only the disk's flag can tell them apart.
    writeMounts("/dev/sda1 /media/a vfat rw 0 0\n/dev/sdb1 /media/b vfat rw 0 0\n");

    EXPECT_EQ(mountPoints(list()), QStringList{"/media/a"});
}

TEST_F(DriveFixture, MountPointsWithEscapedCharactersAreDecoded)
{
    addDisk(QStringLiteral("sdb"), true, {QStringLiteral("sdb1")});
    // Blanks separate the fields of the table, so a blank inside a path is written as a backslash
    // and three octal digits: \040 is 32, a space. The last path holds the three UTF-8 bytes E4 B8
    // AD of one character, which must be joined as bytes before decoding. One device on three
    // lines gives three entries.
    writeMounts("/dev/sdb1 /media/user/MY\\040STICK vfat rw 0 0\n"
                "/dev/sdb1 /media/tab\\011and\\134back vfat rw 0 0\n"
                "/dev/sdb1 /media/\\344\\270\\255 vfat rw 0 0\n");

    const QList<RemovableDrive> drives = list();

    EXPECT_EQ(mountPoints(drives),
              (QStringList{"/media/user/MY STICK", "/media/tab\tand\\back", QStringLiteral("/media/中")}));
    ASSERT_FALSE(drives.isEmpty());
    EXPECT_EQ(drives.at(0).Label, QStringLiteral("/media/user/MY STICK (sdb1)"));
}

TEST_F(DriveFixture, UnreadableOrDamagedTablesListNothingOrSkipTheBadLines)
{
    addDisk(QStringLiteral("sdb"), true, {QStringLiteral("sdb1")});
    // Nothing has been written yet: a missing table gives an empty list.
    EXPECT_TRUE(list().isEmpty()) << "no mount table";

    // The bad lines are a single word, an empty line and a device without a mount point. The good
    // one lacks a final newline and still counts.
    writeMounts("garbage\n\n/dev/sdb1\n/dev/sdb1 /media/ok vfat rw 0 0");
    EXPECT_EQ(mountPoints(list()), QStringList{"/media/ok"});
}

TEST(RemovableDrives, MountFieldEscapes)
{
    EXPECT_EQ(RemovableDrives::UnescapeMountField("a\\040b"), QStringLiteral("a b"));
    // Not an escape: too short, or not octal digits.
    EXPECT_EQ(RemovableDrives::UnescapeMountField("end\\04"), QStringLiteral("end\\04"));
    // 0 is an octal digit but 8 is not, so the backslash and all that follows it stay as they are.
    EXPECT_EQ(RemovableDrives::UnescapeMountField("x\\089"), QStringLiteral("x\\089"));
}

TEST(RemovableDrives, FatFileSystemNames)
{
    EXPECT_TRUE(RemovableDrives::IsFatFileSystem(QStringLiteral("vfat")));
    EXPECT_TRUE(RemovableDrives::IsFatFileSystem(QStringLiteral("msdos")));
    // The name contains "fat" but is a different file system, so a search for that part of the
    // name would be wrong.
    EXPECT_FALSE(RemovableDrives::IsFatFileSystem(QStringLiteral("exfat")));
    EXPECT_FALSE(RemovableDrives::IsFatFileSystem(QStringLiteral("ntfs")));
    EXPECT_FALSE(RemovableDrives::IsFatFileSystem(QStringLiteral("fuseblk")));
}

// A mount point whose name is not UTF-8 (a stick labelled on another system)
// keeps its own bytes, so that its folder can be written to.
TEST_F(DriveFixture, AMountPointThatIsNotUtf8KeepsItsBytes)
{
    addDisk(QStringLiteral("sdb"), true, {QStringLiteral("sdb1")});
    writeMounts("/dev/sdb1 /media/\\326\\320\\316\\304 vfat rw 0 0\n"); // "中文" in GBK

    const QList<RemovableDrive> drives = list();

    ASSERT_EQ(drives.size(), 1);
    EXPECT_EQ(drives.at(0).NativeMountPoint, QByteArray("/media/\xd6\xd0\xce\xc4"));
    EXPECT_EQ(drives.at(0).NativeFolder(), QByteArray("/media/\xd6\xd0\xce\xc4"));
    // Bytes that are not UTF-8 are lost when the name becomes a QString, so encoding it again
    // gives another path. File access has to use the native bytes.
    EXPECT_NE(QFile::encodeName(drives.at(0).MountPoint), drives.at(0).NativeMountPoint)
        << "the shown name cannot be told back";
}

// A stick unmounted from a mount point that stays (an fstab mount) leaves
// its folder behind, on the system disk: that is not the stick.
TEST_F(DriveFixture, AStickIsStillMountedOnlyWhileTheTableListsItAndItsFolderIsOnTheSameVolume)
{
    addDisk(QStringLiteral("sdb"), true, {QStringLiteral("sdb1")});
    // A real folder, so that it has a device id; that it is the mount point of sdb1 is true only
    // in the test's table.
    QTemporaryDir mountPoint;
    const QByteArray native = QFile::encodeName(mountPoint.path());
    writeMounts("/dev/sdb1 " + native + " vfat rw 0 0\n");
    // value(0) gives an empty drive if the list is empty, and the next check then fails instead of
    // reading past the end.
    const RemovableDrive chosen = list().value(0);
    ASSERT_EQ(chosen.NativeFolder(), native);
    const quint64 deviceId = RemovableDrives::DeviceIdOf(native);
    // Zero stands for a folder that was not there, as in the last case below, so a real folder
    // must give something else.
    ASSERT_NE(deviceId, 0u);

    EXPECT_TRUE(RemovableDrives::StillMounted(chosen, deviceId, list()));

    // The folder and its device id are unchanged; only the missing table line can give the answer.
    writeMounts("/dev/sda1 / ext4 rw 0 0\n");
    EXPECT_FALSE(RemovableDrives::StillMounted(chosen, deviceId, list())) << "unmounted; the folder stays";
    writeMounts("/dev/sdb2 " + native + " vfat rw 0 0\n");
    // Adds sdb2 beside sdb1, so the new line is listed as a removable drive and the refusal comes
    // from the changed device.
    addDisk(QStringLiteral("sdb"), true, {QStringLiteral("sdb2")});
    EXPECT_FALSE(RemovableDrives::StillMounted(chosen, deviceId, list())) << "another volume on the same folder";
    // The table matches the chosen drive again, so the two checks below depend on the device id
    // alone.
    writeMounts("/dev/sdb1 " + native + " vfat rw 0 0\n");
    EXPECT_FALSE(RemovableDrives::StillMounted(chosen, deviceId + 1, list())) << "the folder is on another file system";
    EXPECT_FALSE(RemovableDrives::StillMounted(chosen, 0, list())) << "a folder that was not there when chosen";
}
