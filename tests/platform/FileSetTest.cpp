#include "FileSet.h"
#include "FileSetTestPeer.h"
#include "FullDisk.h"
#include "KilledWrite.h"
#include "QvError.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using TestSupport::errorOf;
using TestSupport::readFile;
using TestSupport::writeFile;
using Step = FileSet::Step;

namespace {

using Folder = QMap<QString, QByteArray>;

// Every file of the folder with its content, hidden ones included.
Folder contentOf(const QString &path)
{
    Folder content;
    const QDir folder(path);
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        content.insert(name, readFile(folder.filePath(name)));
    return content;
}

void fill(const QString &path, const Folder &content)
{
    for (auto file = content.begin(); file != content.end(); ++file)
        writeFile(QDir(path).filePath(file.key()), file.value());
}

bool isOurs(const QString &name)
{
    return name.startsWith(QStringLiteral("~QV"));
}

Folder withoutOurFiles(Folder content)
{
    content.removeIf([](const auto &file) { return isOurs(file.key()); });
    return content;
}

// A card's file set as an earlier export left it, settings file included;
// the card takes a set only with its sign file ("ALL.scf").
const Folder OldSet{{"ALL.scf", "old scf"}, {"ALL.rcf", QByteArray(3000, 'o')}, {"ALL.dcf", "old settings"}};
// The next export: new sign and content files, and no settings file.
const Folder NewSet{{"ALL.scf", "new scf"}, {"ALL.rcf", QByteArray(5000, 'n')}, {"ALL.rcx", QByteArray(5000, 'x')}};
const QString Anchor = QStringLiteral("ALL.scf");

FileSet newSetIn(const QByteArray &folder)
{
    FileSet set(folder);
    for (auto file = NewSet.begin(); file != NewSet.end(); ++file)
        set.Put(file.key(), file.value(), file.key() == Anchor ? FileSet::Role::Anchor : FileSet::Role::Member);
    set.Remove(QStringLiteral("ALL.dcf"));
    set.Remove(QStringLiteral("ALL.dcx"));
    return set;
}

FileSet newSetIn(const QString &folder)
{
    return newSetIn(QFile::encodeName(folder));
}

// What a card would make of the folder.
enum class SetState { Old, New, NotTaken, Mixed };

std::ostream &operator<<(std::ostream &os, SetState state)
{
    const char *names[] = {"old set", "new set", "no set the card takes", "mixed set"};
    return os << names[int(state)];
}

SetState stateOf(const Folder &withOurs)
{
    const Folder content = withoutOurFiles(withOurs);
    if (content == OldSet)
        return SetState::Old;
    if (content == NewSet)
        return SetState::New;
    if (!content.contains(Anchor))
        return SetState::NotTaken;
    return SetState::Mixed;
}

QString stepName(Step step)
{
    const char *names[] = {"WriteJournal", "JournalWritten", "CreateTemporary", "TemporaryCreated", "SyncFolder",
                           "RemoveOld",    "PutInPlace",     "RemoveTemporary", "RemoveJournal"};
    return QString::fromLatin1(names[int(step)]);
}

// The moments of one commit of the new set over the old one, in order.
QStringList momentsOfACommit()
{
    QTemporaryDir rehearsal;
    fill(rehearsal.path(), OldSet);
    QStringList moments;
    const FileSetTestPeer peer([&](Step step, const QString &name) {
        moments.append(stepName(step) + QLatin1Char(' ') + name);
    });
    newSetIn(rehearsal.path()).Commit();
    return moments;
}

class FileSetTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }
    QString folder() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
};

} // namespace

TEST_F(FileSetTest, ReplacesTheSetAndRemovesWhatItNoLongerHolds)
{
    fill(folder(), OldSet);
    writeFile(QDir(folder()).filePath(QStringLiteral("notes.txt")), "the user's");

    const FileSet::Report report = newSetIn(folder()).Commit();

    EXPECT_TRUE(report.committed);
    EXPECT_EQ(report.earlier, FileSet::Earlier::None);
    EXPECT_FALSE(report.oldSetRemovedFirst);
    Folder expected = NewSet;
    expected.insert(QStringLiteral("notes.txt"), "the user's");
    EXPECT_EQ(contentOf(folder()), expected);
}

// Every new file is durable before anything old goes; the old sign file goes
// first and the new one comes last, so the card never takes a mixed set.
TEST_F(FileSetTest, TheAnchorGoesFirstAndComesBackLast)
{
    QStringList changes;
    for (const QString &moment : momentsOfACommit()) {
        if (moment.startsWith(QStringLiteral("RemoveOld")) || moment.startsWith(QStringLiteral("PutInPlace"))
            || moment.startsWith(QStringLiteral("CreateTemporary")))
            changes.append(moment);
    }
    EXPECT_EQ(changes, (QStringList{"CreateTemporary ALL.rcf", "CreateTemporary ALL.rcx", "CreateTemporary ALL.scf",
                                    "RemoveOld ALL.scf", "PutInPlace ALL.rcf", "PutInPlace ALL.rcx",
                                    "RemoveOld ALL.dcf", "RemoveOld ALL.dcx", "PutInPlace ALL.scf"}));
}

// A fault (a failed write or rename) at any moment: before the new set is
// durable the old set stays as it was; after, the set is not one the card
// takes until the next commit finishes it.
TEST_F(FileSetTest, AFaultAtAnyMomentLeavesTheOldSetOrOneTheNextCommitFinishes)
{
    const QStringList moments = momentsOfACommit();
    const qsizetype committing = moments.indexOf(QStringLiteral("RemoveOld ALL.scf"));
    ASSERT_GT(committing, 0);
    for (qsizetype faulty = 0; faulty < moments.size(); ++faulty) {
        SCOPED_TRACE(moments.at(faulty).toStdString());
        QTemporaryDir target;
        fill(target.path(), OldSet);
        int moment = 0;
        QString error;
        FileSet::Report report;
        {
            const FileSetTestPeer peer([&](Step, const QString &name) {
                if (moment++ == faulty)
                    throw QvError(name + QStringLiteral(": the drive was pulled out"));
            });
            error = errorOf([&] { report = newSetIn(target.path()).Commit(); });
        }
        const Folder after = contentOf(target.path());
        if (faulty < committing) {
            EXPECT_TRUE(error.endsWith(QStringLiteral(": the drive was pulled out"))) << error.toStdString();
            EXPECT_EQ(after, OldSet) << "nothing of the new set is left";
            continue;
        }
        // Faults after the set is in place (the last folder sync) are no failure.
        if (error.isEmpty()) {
            EXPECT_TRUE(report.committed);
            EXPECT_EQ(stateOf(after), SetState::New);
        } else {
            EXPECT_NE(stateOf(after), SetState::Mixed);
        }
        EXPECT_EQ(newSetIn(target.path()).Recover(), FileSet::Earlier::Completed);
        EXPECT_EQ(contentOf(target.path()), NewSet) << "finished, and nothing of ours left";
    }
}

// A folder that cannot be synced once the new set is in place: the set is
// there and the old one gone, so the commit succeeded; the next commit
// repeats what may not have reached the disk.
TEST_F(FileSetTest, AFailingLastFolderSyncIsNoFailure)
{
    const QStringList moments = momentsOfACommit();
    qsizetype lastSync = moments.size() - 1;
    while (lastSync >= 0 && !moments.at(lastSync).startsWith(QStringLiteral("SyncFolder")))
        --lastSync;
    ASSERT_GT(lastSync, moments.indexOf(QStringLiteral("PutInPlace ALL.scf")));
    fill(folder(), OldSet);
    int moment = 0;
    FileSet::Report report;
    {
        const FileSetTestPeer peer([&](Step, const QString &) {
            if (moment++ == lastSync)
                throw QvError(QStringLiteral("fsync: Input/output error"));
        });
        EXPECT_EQ(errorOf([&] { report = newSetIn(folder()).Commit(); }), QString());
    }
    EXPECT_TRUE(report.committed);
    EXPECT_EQ(withoutOurFiles(contentOf(folder())), NewSet);
    EXPECT_EQ(newSetIn(folder()).Commit().earlier, FileSet::Earlier::Completed);
    EXPECT_EQ(contentOf(folder()), NewSet);
}

namespace {

// Where a commit is killed, what the folder then is, and what the next
// commit finds of it.
struct KillPoint
{
    const char *name;
    Step step;
    const char *file;
    SetState left;
    FileSet::Earlier found;
};

void PrintTo(const KillPoint &point, std::ostream *os)
{
    *os << point.name;
}

const KillPoint KillPoints[] = {
    {"BeforeTheJournal", Step::WriteJournal, "~QVSET.JNL", SetState::Old, FileSet::Earlier::None},
    {"WhileTheJournalIsWritten", Step::JournalWritten, "~QVSET.JNL", SetState::Old, FileSet::Earlier::None},
    {"WhileTheFirstNewFileIsWritten", Step::TemporaryCreated, "ALL.rcf", SetState::Old, FileSet::Earlier::Undone},
    {"BeforeTheLastNewFile", Step::CreateTemporary, "ALL.scf", SetState::Old, FileSet::Earlier::Undone},
    {"BeforeTheOldSignFileGoes", Step::RemoveOld, "ALL.scf", SetState::Old, FileSet::Earlier::Completed},
    {"AsTheContentIsReplaced", Step::PutInPlace, "ALL.rcx", SetState::NotTaken, FileSet::Earlier::Completed},
    {"BeforeTheNewSignFile", Step::PutInPlace, "ALL.scf", SetState::NotTaken, FileSet::Earlier::Completed},
    {"BeforeTheJournalGoes", Step::RemoveJournal, "~QVSET.JNL", SetState::New, FileSet::Earlier::Completed},
};

class FileSetKilled : public FileSetTest, public ::testing::WithParamInterface<KillPoint>
{
};

} // namespace

TEST_P(FileSetKilled, LeavesAWholeSetOrNoneAndTheNextCommitFinishesOrUndoesIt)
{
    const KillPoint &point = GetParam();
    fill(folder(), OldSet);
    // The first such moment after the recovery at the start.
    ASSERT_TRUE(TestSupport::killedAtFileSetStep(
        [&](Step step, const QString &name, int) { return step == point.step && name == QLatin1String(point.file); },
        [&] { newSetIn(folder()).Commit(); }));

    EXPECT_EQ(stateOf(contentOf(folder())), point.left);

    // The next commit of the set finds the cut one and finishes or undoes it;
    // nothing of ours is left.
    EXPECT_EQ(newSetIn(folder()).Recover(), point.found);
    EXPECT_EQ(contentOf(folder()), point.found == FileSet::Earlier::Completed ? NewSet : OldSet);
}

INSTANTIATE_TEST_SUITE_P(Table, FileSetKilled, ::testing::ValuesIn(KillPoints),
                         [](const auto &info) { return std::string(info.param.name); });

// Killed at every moment, recovery included: never a mixed set the card
// would take, and the next commit always ends with its own set and nothing
// of ours left.
TEST_F(FileSetTest, KilledAtEveryMomentNeverLeavesAMixedSet)
{
    const qsizetype moments = momentsOfACommit().size();
    for (int kill = 0; kill < moments; ++kill) {
        SCOPED_TRACE(kill);
        QTemporaryDir target;
        fill(target.path(), OldSet);
        ASSERT_TRUE(TestSupport::killedAtFileSetStep([&](Step, const QString &, int number) { return number == kill; },
                                                     [&] { newSetIn(target.path()).Commit(); }));
        const SetState left = stateOf(contentOf(target.path()));
        EXPECT_NE(left, SetState::Mixed);

        // The recovery itself killed at its first moment, when it has one.
        TestSupport::killedAtFileSetStep([](Step, const QString &, int number) { return number == 0; },
                                         [&] { newSetIn(target.path()).Recover(); });
        EXPECT_NE(stateOf(contentOf(target.path())), SetState::Mixed);

        const FileSet::Earlier found = newSetIn(target.path()).Recover();
        const Folder recovered = contentOf(target.path());
        EXPECT_TRUE(recovered == OldSet || recovered == NewSet) << "found " << int(found);
        newSetIn(target.path()).Commit();
        EXPECT_EQ(contentOf(target.path()), NewSet);
    }
}

// Temporary files of our own kind that no journal names (a version that kept
// none left the old set under such names): removed, and nothing else.
TEST_F(FileSetTest, StrayTemporaryFilesOfOursAreRemovedAndTheUsersKept)
{
    fill(folder(), OldSet);
    const Folder users{{"~QV1A2B3.TXT", "x"}, {"~QVABCDE.TMP.bak", "y"}, {"notes.tmp", "z"}, {"QV12345.TMP", "w"}};
    fill(folder(), users);
    fill(folder(), {{"~QV1A2B3.TMP", "old rcf moved aside"}, {"~qv0f0f0.tmp", "lower case on FAT"}});
    ASSERT_TRUE(QDir(folder()).mkdir(QStringLiteral("~QV99999.TMP")));

    EXPECT_EQ(newSetIn(folder()).Commit().earlier, FileSet::Earlier::Cleared);

    Folder expected = NewSet;
    expected.insert(users);
    EXPECT_EQ(contentOf(folder()), expected);
    EXPECT_TRUE(QFileInfo(QDir(folder()).filePath(QStringLiteral("~QV99999.TMP"))).isDir());
}

TEST_F(FileSetTest, CancelledWhileWritingLeavesTheOldSet)
{
    fill(folder(), OldSet);
    FileSet::Observer observer;
    qint64 lastDone = 0, lastTotal = 0;
    observer.progress = [&](qint64 done, qint64 total) {
        lastDone = done;
        lastTotal = total;
    };
    observer.cancelled = [&] { return lastDone > 0; };

    EXPECT_FALSE(newSetIn(folder()).Commit(observer).committed);

    EXPECT_EQ(lastTotal, 5000 + 5000 + 7);
    EXPECT_EQ(contentOf(folder()), OldSet);
}

TEST_F(FileSetTest, AFolderNamedInBytesThatAreNotUtf8)
{
    const QByteArray native = QFile::encodeName(folder()) + "/stick\xff\xfe";
    ASSERT_EQ(::mkdir(native.constData(), 0700), 0);

    EXPECT_TRUE(newSetIn(native).Commit().committed);

    for (const QString &name : NewSet.keys()) {
        const QByteArray file = native + '/' + QFile::encodeName(name);
        EXPECT_EQ(::unlink(file.constData()), 0) << "the files are in the folder of those bytes";
    }
    EXPECT_EQ(::rmdir(native.constData()), 0) << "and nothing else is";
}

TEST_F(FileSetTest, AFolderWhereAFileGoesFailsTheSetBeforeAnythingMoves)
{
    for (const char *blocked : {"ALL.rcx", "ALL.dcx"}) {
        SCOPED_TRACE(blocked);
        QTemporaryDir target;
        fill(target.path(), OldSet);
        const QString folderInTheWay = QDir(target.path()).filePath(QString::fromLatin1(blocked));
        ASSERT_TRUE(QDir().mkpath(folderInTheWay + QStringLiteral("/inside")));

        EXPECT_EQ(errorOf([&] { newSetIn(target.path()).Commit(); }), folderInTheWay + QStringLiteral(": Is a directory"));
        EXPECT_EQ(contentOf(target.path()), OldSet);
        EXPECT_TRUE(QFileInfo(folderInTheWay + QStringLiteral("/inside")).isDir());
    }
}

TEST_F(FileSetTest, AMissingFolderIsNamedWithTheFirstFile)
{
    const QString missing = QDir(folder()).filePath(QStringLiteral("unplugged"));
    EXPECT_EQ(errorOf([&] { newSetIn(missing).Commit(); }),
              QDir(missing).filePath(QStringLiteral("ALL.rcf")) + QStringLiteral(": No such file or directory"));
    EXPECT_FALSE(QFileInfo::exists(missing));
}

namespace {

// A small drive holding an old set, with `room` bytes left free.
class TightDrive
{
public:
    TightDrive(const Folder &old, qint64 room) : m_disk(64 * 1024)
    {
        if (!m_disk.mounted())
            return;
        fill(path(), old);
        m_disk.fill();
        QFile filler(m_disk.path(QStringLiteral("filler")));
        m_ready = filler.resize(filler.size() - room);
    }
    bool mounted() const { return m_disk.mounted(); }
    QString skipReason() const { return m_disk.skipReason(); }
    bool ready() const { return m_ready; }
    QString path() const { return QFileInfo(m_disk.path(QStringLiteral("filler"))).absolutePath(); }
    Folder content() const
    {
        Folder all = contentOf(path());
        all.remove(QStringLiteral("filler"));
        return all;
    }

private:
    TestSupport::FullDisk m_disk;
    bool m_ready = false;
};

// Old and new sets of 24 KB each: a drive with room for one of them but not
// for both.
const Folder BigOldSet{{"ALL.scf", "old scf"}, {"ALL.rcf", QByteArray(20000, 'o')}, {"ALL.dcf", "old dcf"}};
const Folder BigNewSet{{"ALL.scf", "new scf"}, {"ALL.rcf", QByteArray(20000, 'n')}};

FileSet bigNewSetIn(const QString &folder)
{
    FileSet set(folder);
    set.Put(QStringLiteral("ALL.scf"), BigNewSet.value(QStringLiteral("ALL.scf")), FileSet::Role::Anchor);
    set.Put(QStringLiteral("ALL.rcf"), BigNewSet.value(QStringLiteral("ALL.rcf")));
    set.Remove(QStringLiteral("ALL.dcf"));
    return set;
}

} // namespace

// Room for the new set but not for the old and the new together: the old
// set goes first (its sign file first), then the new one is written.
TEST(FileSetOnATightDisk, TheOldSetMakesRoomForTheNew)
{
    TightDrive drive(BigOldSet, 4 * 4096);
    if (!drive.mounted())
        GTEST_SKIP() << drive.skipReason().toStdString();
    ASSERT_TRUE(drive.ready());

    const FileSet::Report report = bigNewSetIn(drive.path()).Commit();

    EXPECT_TRUE(report.committed);
    EXPECT_TRUE(report.oldSetRemovedFirst);
    EXPECT_EQ(drive.content(), BigNewSet);
}

TEST(FileSetOnATightDisk, KilledAtEveryMomentLeavesNoMixedSet)
{
    for (int kill = 0;; ++kill) {
        SCOPED_TRACE(kill);
        TightDrive drive(BigOldSet, 4 * 4096);
        if (!drive.mounted())
            GTEST_SKIP() << drive.skipReason().toStdString();
        ASSERT_TRUE(drive.ready());
        if (!TestSupport::killedAtFileSetStep([&](Step, const QString &, int number) { return number == kill; },
                                              [&] { bigNewSetIn(drive.path()).Commit(); }))
            break;
        const Folder left = drive.content();
        const Folder set = withoutOurFiles(left);
        EXPECT_TRUE(set == BigOldSet || set == BigNewSet || !set.contains(Anchor)) << set.keys().join(' ').toStdString();

        const FileSet::Report next = bigNewSetIn(drive.path()).Commit();
        EXPECT_TRUE(next.committed);
        EXPECT_EQ(drive.content(), BigNewSet);
    }
}

// The disk fills up: not even without the old set does the new one fit.
TEST(FileSetOnAFullDisk, TheOldSetStaysAndTheErrorSaysHowMuchIsMissing)
{
    for (const qint64 room : {qint64(0), qint64(2 * 4096)}) {
        SCOPED_TRACE(room);
        TestSupport::FullDisk disk;
        if (!disk.mounted())
            GTEST_SKIP() << disk.skipReason().toStdString();
        const QString drive = QFileInfo(disk.path(QStringLiteral("filler"))).absolutePath();
        fill(drive, OldSet);
        disk.fill();
        QFile filler(disk.path(QStringLiteral("filler")));
        ASSERT_TRUE(filler.resize(filler.size() - room));
        const Folder before = contentOf(drive);

        try {
            newSetIn(drive).Commit();
            ADD_FAILURE() << "committed on a full disk";
        } catch (const FileSet::NoRoom &noRoom) {
            EXPECT_EQ(noRoom.message(), drive + QStringLiteral(": No space left on device"));
            EXPECT_GT(noRoom.needed(), noRoom.available());
            EXPECT_GE(noRoom.available(), room);
        }
        EXPECT_EQ(contentOf(drive), before);
    }
}
