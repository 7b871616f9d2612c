#include "FileSet.h"
#include "FullDisk.h"
#include "QvError.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using TestSupport::errorOf;
using TestSupport::readFile;
using TestSupport::writeFile;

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

// A card's file set as an earlier export left it, settings file included.
const Folder OldSet{{"ALL.scf", "old scf"}, {"ALL.rcf", QByteArray(3000, 'o')}, {"ALL.dcf", "old settings"}};
// The next export: new sign and content files, and no settings file.
const Folder NewSet{{"ALL.scf", "new scf"}, {"ALL.rcf", QByteArray(5000, 'n')}, {"ALL.rcx", QByteArray(5000, 'x')}};

FileSet newSetIn(const QString &folder)
{
    FileSet set(folder);
    for (auto file = NewSet.begin(); file != NewSet.end(); ++file)
        set.Put(file.key(), file.value());
    set.Remove(QStringLiteral("ALL.dcf"));
    set.Remove(QStringLiteral("ALL.dcx"));
    return set;
}

struct StepTaken
{
    FileSet::Step step;
    QString name;
};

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
    FileSet set = newSetIn(folder());
    QList<StepTaken> steps;
    set.BeforeStep = [&](FileSet::Step step, const QString &name) { steps.append({step, name}); };

    set.Commit();

    Folder expected = NewSet;
    expected.insert(QStringLiteral("notes.txt"), "the user's");
    EXPECT_EQ(contentOf(folder()), expected);
    // Every new file is written before any old one moves.
    QStringList order;
    for (const StepTaken &taken : steps)
        order.append(QString::number(int(taken.step)) + QLatin1Char(' ') + taken.name);
    EXPECT_EQ(order, (QStringList{"0 ALL.rcf", "0 ALL.rcx", "0 ALL.scf", "1 ALL.rcf", "1 ALL.scf", "1 ALL.dcf",
                                  "2 ALL.rcf", "2 ALL.rcx", "2 ALL.scf"}));
}

// A fault at any step of the replacement leaves the old set as it was and
// nothing of the new one.
TEST_F(FileSetTest, AFaultAtAnyStepLeavesTheOldSetByteForByte)
{
    int stepCount = 0;
    {
        QTemporaryDir rehearsal;
        fill(rehearsal.path(), OldSet);
        FileSet set = newSetIn(rehearsal.path());
        set.BeforeStep = [&](FileSet::Step, const QString &) { ++stepCount; };
        set.Commit();
    }
    ASSERT_EQ(stepCount, 9);

    for (int faulty = 0; faulty < stepCount; ++faulty) {
        SCOPED_TRACE(faulty);
        QTemporaryDir target;
        fill(target.path(), OldSet);
        FileSet set = newSetIn(target.path());
        int step = 0;
        set.BeforeStep = [&](FileSet::Step, const QString &name) {
            if (step++ == faulty)
                throw QvError(name + QStringLiteral(": the drive was pulled out"));
        };
        EXPECT_TRUE(errorOf([&] { set.Commit(); }).endsWith(QStringLiteral(": the drive was pulled out")));
        EXPECT_EQ(contentOf(target.path()), OldSet);
    }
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

// The disk fills up while the new set is written: first before anything
// fits, then after the first files of the set were written.
TEST(FileSetOnAFullDisk, TheOldSetStaysAndNothingNewIsLeft)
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

        const QString error = errorOf([&] { newSetIn(drive).Commit(); });

        EXPECT_TRUE(error.endsWith(QStringLiteral(": No space left on device"))) << error.toStdString();
        EXPECT_TRUE(error.startsWith(QDir(drive).filePath(QStringLiteral("ALL.")))) << "names a file of the set";
        EXPECT_EQ(contentOf(drive), before);
    }
}
