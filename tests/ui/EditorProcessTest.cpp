#include "SingleInstance.h"
#include "TestSupport.h"
#include "UserFolders.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

// The editor itself, started as a user would: a program folder of its own (a
// copy of the built one) and a user's folders of its own, whose runtime
// folder holds the lock; every editor the test starts shares them.
class EditorProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_programFolder.isValid());
        ASSERT_TRUE(m_userFolders.isValid());
        const QDir built(TestSupport::appDir());
        ASSERT_TRUE(QFile::copy(built.filePath(QStringLiteral("quorvel")), program()));
        QFile::setPermissions(program(), QFile::permissions(program()) | QFile::ExeOwner);
        QDir().mkpath(QDir(m_programFolder.path()).filePath(QStringLiteral("config")));
        ASSERT_TRUE(QFile::copy(built.filePath(QStringLiteral("config/CardModels.dll")),
                                QDir(m_programFolder.path()).filePath(QStringLiteral("config/CardModels.dll"))));
    }

    void TearDown() override
    {
        for (QProcess *process : {&m_first, &m_third}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
        }
    }

    QString program() const { return QDir(m_programFolder.path()).filePath(QStringLiteral("quorvel")); }
    QString lockFile() const { return QDir(m_userFolders.runtime()).filePath(QStringLiteral("QV_ORVAN_2012.lock")); }

    void start(QProcess &process, TestSupport::RuntimeFolder runtime = TestSupport::RuntimeFolder::Own)
    {
        QProcessEnvironment environment = TestSupport::programEnvironment(m_userFolders, runtime);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        process.setProcessEnvironment(environment);
        process.setProgram(program());
        process.start();
        ASSERT_TRUE(process.waitForStarted());
    }

    // Waits (bounded) until the lock file names `process` as its holder.
    bool holdsLock(const QProcess &process)
    {
        const QByteArray pid = QByteArray::number(process.processId());
        const auto named = [&] {
            QFile file(lockFile());
            return file.open(QIODevice::ReadOnly) && file.readLine().trimmed() == pid;
        };
        TestSupport::waitUntil("the lock file to name the editor, or the editor to end",
                               [&] { return named() || process.state() == QProcess::NotRunning; });
        return named();
    }

    QTemporaryDir m_programFolder;
    TestSupport::UserFolders m_userFolders{QStringLiteral("editor")};
    QProcess m_first;
    QProcess m_third;
};

TEST_F(EditorProcessTest, ASecondStartEndsSilentlyAndACrashedFirstDoesNotBlockTheNext)
{
    start(m_first);
    ASSERT_TRUE(holdsLock(m_first)) << m_first.readAllStandardError().toStdString();

    QProcess second;
    start(second);
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(m_first.state(), QProcess::Running);

    ::kill(pid_t(m_first.processId()), SIGKILL);
    ASSERT_TRUE(m_first.waitForFinished(60000));
    ASSERT_TRUE(QFile::exists(lockFile())); // left behind by the crash

    start(m_third);
    EXPECT_TRUE(holdsLock(m_third)) << m_third.readAllStandardError().toStdString();
    EXPECT_EQ(m_third.state(), QProcess::Running);
}

// A program the test starts sees the test's locks only on the test's runtime
// folder: started on it, the editor finds the lock the test holds and ends as
// a second copy; on its own, it takes its own lock.
TEST_F(EditorProcessTest, SeesTheTestsLockOnlyOnTheTestsRuntimeFolder)
{
    const SingleInstance testsLock;
    ASSERT_TRUE(testsLock.isFirst());

    QProcess onTheTestsFolder;
    start(onTheTestsFolder, TestSupport::RuntimeFolder::SharedWithTest);
    ASSERT_TRUE(onTheTestsFolder.waitForFinished(60000)) << "a second copy ends at once";
    EXPECT_EQ(onTheTestsFolder.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(onTheTestsFolder.exitCode(), 0);

    start(m_first);
    EXPECT_TRUE(holdsLock(m_first)) << m_first.readAllStandardError().toStdString();
}
