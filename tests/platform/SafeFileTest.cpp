/*
 * Checks that SafeFile replaces a file whole or leaves it as it was, and that it reads only
 * regular files within a size limit. The write tests look at the content, the mode and the
 * folder's listing, because a write puts a new file beside the target that must be gone once the
 * write has succeeded or failed. Failures are compared as the text from errorOf, which starts with
 * the path the caller gave and is empty when nothing went wrong. Writes cut short run under
 * killedAtWriteStep, and a full disk is played by FullDisk, whose test is skipped where it cannot
 * be mounted.
 */
#include "FullDisk.h"
#include "KilledWrite.h"
#include "Mebibytes.h"
#include "SafeFile.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using TestSupport::errorOf;
using TestSupport::FullDisk;
using TestSupport::readFile;
using TestSupport::writeFile;

namespace {

// Gives each test a temporary folder of its own, removed with the fixture, so a listing shows only
// what that test made.
class SafeFileTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return QDir(m_folder.path()).filePath(name); }
    // Ends in a slash, so a file name can be appended directly.
    QString folder() const { return m_folder.path() + QLatin1Char('/'); }
    // Hidden and System bring in dot files, fifos and broken links, so that a leftover of such a
    // kind would show. Folders are not listed.
    QStringList entries() const { return QDir(m_folder.path()).entryList(QDir::Files | QDir::System | QDir::Hidden); }

    static int permissions(const QString &fileName)
    {
        // Zeroed first, so a file that cannot be examined gives mode 0 and fails the comparison.
        struct stat status {};
        ::stat(QFile::encodeName(fileName).constData(), &status);
        // Keeps the nine permission bits with set-user-id, set-group-id and sticky, and drops the
        // file type.
        return int(status.st_mode & 07777);
    }

private:
    QTemporaryDir m_folder;
};

} // namespace

// --- Writing ---------------------------------------------------------------

TEST_F(SafeFileTest, AWriteReplacesTheWholeFileAndKeepsItsPermissions)
{
    const QString file = path(QStringLiteral("project.qvp"));
    // Far longer than the new content: writing over it in place without cutting it would leave old
    // bytes at the end.
    writeFile(file, QByteArray(5000, 'o'));
    // Under the common umask of 022 a new file would get 0644, so 0640 afterwards shows that the
    // mode was carried over.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);

    SafeFile::write(file, "new");
    EXPECT_EQ(readFile(file), QByteArray("new"));
    EXPECT_EQ(permissions(file), 0640);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("project.qvp")}) << "no temporary file is left";
}

// Root saving a user's file (a project written by a script run as root)
// leaves it the user's: owner, group and mode are those of the file replaced,
// set-id bits included.
TEST_F(SafeFileTest, AWriteKeepsTheOwnerGroupAndModeOfTheFileItReplaces)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another owner needs root";
    const QString file = path(QStringLiteral("project.qvp"));
    const QByteArray name = QFile::encodeName(file);
    // Plain numbers do for chown; no account with these ids has to exist.
    constexpr uid_t Owner = 4242;
    constexpr gid_t Group = 4343;
    for (const mode_t mode : {mode_t(0640), mode_t(0600), mode_t(0444), mode_t(02750)}) {
        writeFile(file, "old");
        ASSERT_EQ(::chown(name.constData(), Owner, Group), 0);
        // The mode is set after the owner, because chown may clear the set-id bits and 02750 would
        // then arrive as 0750.
        ASSERT_EQ(::chmod(name.constData(), mode), 0);

        SafeFile::write(file, "new");
        struct stat status {};
        ASSERT_EQ(::stat(name.constData(), &status), 0);
        EXPECT_EQ(readFile(file), QByteArray("new"));
        EXPECT_EQ(status.st_uid, Owner) << std::oct << mode;
        EXPECT_EQ(status.st_gid, Group) << std::oct << mode;
        EXPECT_EQ(status.st_mode & 07777, mode) << std::oct << mode;
    }
}

TEST_F(SafeFileTest, AWriteThroughALinkReplacesTheFileItPointsTo)
{
    const QString file = path(QStringLiteral("real.xml"));
    const QString link = path(QStringLiteral("link.xml"));
    writeFile(file, "old");
    ASSERT_TRUE(QFile::link(file, link));

    SafeFile::write(link, "new");
    // Both checks are needed: renaming a new file onto the link's own path would turn the link
    // into a regular file and leave the real one old.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(file), QByteArray("new"));
}

TEST_F(SafeFileTest, AFolderThatIsMissingIsReportedWithTheFileName)
{
    const QString file = path(QStringLiteral("no/such/file.xml"));
    // The message names the file that was asked for, not the new file that could not be made
    // beside it.
    EXPECT_EQ(errorOf([&] { SafeFile::write(file, "x"); }), file + QStringLiteral(": No such file or directory"));
}

TEST_F(SafeFileTest, ATargetThatIsAFolderStaysAsItWas)
{
    const QString folder = path(QStringLiteral("folder.qvp"));
    // The inner folder shows afterwards that the target was neither replaced nor emptied.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/inside")));
    EXPECT_EQ(errorOf([&] { SafeFile::write(folder, "x"); }), folder + QStringLiteral(": Is a directory"));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/inside")).isDir());
    // The target is a folder and so is not in this listing; anything found would be the write's
    // own file.
    EXPECT_TRUE(entries().isEmpty()) << "no temporary file is left";
}

TEST_F(SafeFileTest, OnAFullDiskTheOldFileStaysByteForByte)
{
    FullDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    const QString file = disk.path(QStringLiteral("configs.xml"));
    const QByteArray old(3000, 'o');
    // Written while there is still room, so that the later failure has an old file to preserve.
    SafeFile::write(file, old);
    disk.fill();

    // Small enough for any write buffer: the failure shows only at the flush.
    EXPECT_EQ(errorOf([&] { SafeFile::write(file, QByteArray(2000, 'n')); }),
              file + QStringLiteral(": No space left on device"));
    EXPECT_EQ(readFile(file), old);
    // "filler" is what takes up the space. A third name would be the failed write's new file.
    EXPECT_EQ(QDir(disk.path(QStringLiteral("."))).entryList(QDir::Files),
              (QStringList{QStringLiteral("configs.xml"), QStringLiteral("filler")}));
}

// --- Killed writes ---------------------------------------------------------

// Killed at each step, a write leaves the old file or the new one, and the
// next write to the file removes what the killed one left beside it.
TEST_F(SafeFileTest, AWriteKilledAtAnyStepLeavesOneWholeFileAndNothingAfterTheNextWrite)
{
    const QString file = path(QStringLiteral("gcsettings.xml"));
    const QByteArray old(3000, 'o');
    const QByteArray replacement(5000, 'n');
    // The number of points at which a write can be killed. After steps 0, 1 and 2 the file still
    // has its 3000 old bytes; after step 3 it has the 5000 new ones.
    const int steps = 4;
    for (int step = 0; step < steps; ++step) {
        writeFile(file, old);
        ASSERT_TRUE(TestSupport::killedAtWriteStep(step, [&] { SafeFile::write(file, replacement); })) << step;
        EXPECT_EQ(readFile(file), step < steps - 1 ? old : replacement) << step;
        // Before the last step the new file still lies beside the target, which makes two entries.
        // After it the new file has taken the target's name.
        if (step < steps - 1) {
            EXPECT_EQ(entries().size(), 2) << "the killed write's new file is left at step " << step;
        }

        // An ordinary write, which also has to clear away what the killed one left.
        SafeFile::write(file, "next");
        EXPECT_EQ(entries(), QStringList{QStringLiteral("gcsettings.xml")}) << step;
    }
    // With no step of that number the write runs to its end. This fails if write gains a step and
    // the count above is not raised, so no step goes untested.
    EXPECT_FALSE(TestSupport::killedAtWriteStep(steps, [&] { SafeFile::write(file, replacement); }));
}

TEST_F(SafeFileTest, OnlyLeftoversOfTheFileItselfAreRemoved)
{
    // A leftover is the target's full name, a dot, eight lowercase hex digits and ".new".
    const QStringList leftovers = {QStringLiteral("a.xml.0123abcd.new"), QStringLiteral("a.xml.ffffffff.new")};
    // Near misses: no digits, seven or nine of them, capitals, something after ".new", another
    // ending, and names that belong to b.xml, xa.xml or a.xml.x.
    const QStringList others = {
        QStringLiteral("a.xml.new"),          QStringLiteral("a.xml.0123abc.new"),  QStringLiteral("a.xml.0123ABCD.new"),
        QStringLiteral("a.xml.0123abcde.new"), QStringLiteral("a.xml.0123abcd.new.txt"), QStringLiteral("b.xml.0123abcd.new"),
        QStringLiteral("xa.xml.0123abcd.new"), QStringLiteral("a.xml.x.0123abcd.new"), QStringLiteral("a.xml.0123abcd.old"),
    };
    for (const QString &name : leftovers + others)
        writeFile(path(name), "mine");
    // This folder and the link below have names that fit the pattern exactly, but only regular
    // files may be removed.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("a.xml.00000000.new"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("b.xml.0123abcd.new")), path(QStringLiteral("a.xml.11111111.new"))));

    // a.xml itself was never made: the clean-up works without its target.
    SafeFile::removeLeftovers(path(QStringLiteral("a.xml")));
    for (const QString &name : leftovers)
        EXPECT_FALSE(QFileInfo::exists(path(name))) << name.toStdString();
    for (const QString &name : others)
        EXPECT_EQ(readFile(path(name)), QByteArray("mine")) << name.toStdString();
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("a.xml.00000000.new"))).isDir());
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("a.xml.11111111.new"))).isSymLink());
}

// --- Reading ---------------------------------------------------------------

TEST_F(SafeFileTest, AReadGivesTheWholeFileUpToTheLimit)
{
    const QString file = path(QStringLiteral("table.dll"));
    writeFile(file, QByteArray(100, 'a'));
    // The limit is inclusive: 100 bytes pass with a limit of 100 and are refused with 99.
    EXPECT_EQ(SafeFile::read(file, 100), QByteArray(100, 'a'));
    EXPECT_EQ(errorOf([&] { SafeFile::read(file, 99); }), file + QStringLiteral(": larger than 99 bytes"));
    EXPECT_EQ(errorOf([&] { SafeFile::read(file, 2 * MiB); }), QString());
    writeFile(file, QByteArray());
    // An empty file fits even a limit of zero.
    EXPECT_EQ(SafeFile::read(file, 0), QByteArray());
}

TEST_F(SafeFileTest, ATooLargeFileIsNamedWithTheLimit)
{
    const QString file = path(QStringLiteral("big.rtf"));
    // One byte over the limit. A limit of a whole mebibyte is worded in MB, while the 99 in the
    // test above is given in bytes.
    writeFile(file, QByteArray(MiB + 1, ' '));
    EXPECT_EQ(errorOf([&] { SafeFile::read(file, MiB); }), file + QStringLiteral(": larger than 1 MB"));
}

// A path that cannot be read and the reason expected for it.
struct UnreadableCase
{
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char *name;
    // Called inside the test with the fixture's folder, ending in a slash, because that folder
    // does not exist yet when the cases are listed. Makes what the case needs and returns the path
    // to read.
    std::function<QString(const QString &folder)> make;
    const char *reason;
};

class UnreadableFileTest : public SafeFileTest, public ::testing::WithParamInterface<UnreadableCase>
{
};

TEST_P(UnreadableFileTest, IsRefusedAtOnceWithTheReason)
{
    const QString file = GetParam().make(folder());
    QElapsedTimer timer;
    timer.start();
    // The kind of file has to be judged before its size: /dev/zero read up to the limit would be
    // reported as too large instead.
    EXPECT_EQ(errorOf([&] { SafeFile::read(file, MiB); }),
              file + QStringLiteral(": ") + QLatin1String(GetParam().reason));
    // A plain open of a fifo waits for a writer, and /dev/zero never ends, so a slow refusal would
    // mean that one of them was really read.
    EXPECT_LT(timer.elapsed(), 5000) << "the read waited or read on";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, UnreadableFileTest,
    ::testing::Values(
        UnreadableCase{"Missing", [](const QString &folder) { return folder + QStringLiteral("none.qvp"); },
                       "No such file or directory"},
        UnreadableCase{"EndlessDevice", [](const QString &) { return QStringLiteral("/dev/zero"); },
                       "not a regular file"},
        UnreadableCase{"Fifo",
                       [](const QString &folder) {
                           const QString fifo = folder + QStringLiteral("fifo.qvp");
                           // Nothing ever opens the other end for writing.
                           TestSupport::makeFifo(fifo);
                           return fifo;
                       },
                       "not a regular file"},
        UnreadableCase{"Folder",
                       [](const QString &folder) {
                           QDir().mkpath(folder + QStringLiteral("folder.qvp"));
                           return folder + QStringLiteral("folder.qvp");
                       },
                       "not a regular file"},
        UnreadableCase{"LinkToADevice",
                       [](const QString &folder) {
                           // The link looks like an ordinary document; what counts is the kind of
                           // file it leads to.
                           QFile::link(QStringLiteral("/dev/zero"), folder + QStringLiteral("zero.rtf"));
                           return folder + QStringLiteral("zero.rtf");
                       },
                       "not a regular file"}),
    [](const ::testing::TestParamInfo<UnreadableCase> &info) { return info.param.name; });
