#include "SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>

// Every test program runs on a user's folders of its own, made by the test
// set-up, so that suites running at once share no runtime folder (the
// editor's locks), no settings and no cache (the converter's profile): what
// this program would write as its user's lands below one folder named after
// it, which no other program uses.
TEST(OwnFolders, EveryFolderThisTestProgramWritesIsItsOwn)
{
    const QString home = QDir::homePath();
    const QFileInfo root(QFileInfo(home).path());
    EXPECT_EQ(root.path(), QDir::tempPath());
    EXPECT_TRUE(root.fileName().startsWith(QStringLiteral("qv-test_platform-"))) << root.fileName().toStdString();

    const QString runtime = SingleInstance::runtimeFolder();
    EXPECT_EQ(QFileInfo(runtime).path(), root.filePath()) << runtime.toStdString();
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                      | QFile::WriteOther | QFile::ExeOther;
    EXPECT_FALSE(QFileInfo(runtime).permissions() & others) << "only its user may enter a runtime folder";

    for (const auto location : {QStandardPaths::HomeLocation, QStandardPaths::RuntimeLocation,
                                QStandardPaths::GenericConfigLocation, QStandardPaths::GenericCacheLocation,
                                QStandardPaths::GenericDataLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        EXPECT_TRUE(folder.startsWith(root.filePath() + QLatin1Char('/'))) << location << ": " << folder.toStdString();
    }
}
