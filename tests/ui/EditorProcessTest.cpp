#include "SingleInstance.h"
#include "TestSupport.h"
#include "OwnFolders.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The editor as a child process. Started with posix_spawn rather than
// QProcess: Qt starts its child with clone() in the parent's memory, and
// ThreadSanitizer handles that child as if it were the parent thread after a
// fork, so it stops checking the starting thread for the rest of the run: a
// race on the test's thread in any later test would go unreported.
class EditorProcess
{
public:
    EditorProcess() = default;
    EditorProcess(const EditorProcess &) = delete;
    EditorProcess &operator=(const EditorProcess &) = delete;
    ~EditorProcess()
    {
        if (running()) {
            kill();
            waitForEnd();
        }
    }

    // Starts `program` with `environment`; its errors go to `errorFile`.
    bool start(const QString &program, const QStringList &environment, const QString &errorFile)
    {
        const QByteArray path = QFile::encodeName(program);
        const QByteArray errors = QFile::encodeName(errorFile);
        std::vector<QByteArray> variables;
        for (const QString &variable : environment)
            variables.push_back(variable.toLocal8Bit());
        std::vector<char *> envp;
        for (QByteArray &variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        char *arguments[] = {const_cast<char *>(path.constData()), nullptr};

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int error = posix_spawn(&m_pid, path.constData(), &actions, nullptr, arguments, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        m_errorFile = errorFile;
        m_reaped = error != 0;
        return error == 0;
    }

    pid_t pid() const { return m_pid; }

    bool running()
    {
        if (!m_reaped && ::waitpid(m_pid, &m_status, WNOHANG) == m_pid)
            m_reaped = true;
        return !m_reaped;
    }

    // Bounded; false when the process still runs.
    bool waitForEnd() { return TestSupport::waitUntil("the editor process to end", [this] { return !running(); }); }

    bool exitedWithSuccess() const { return m_reaped && WIFEXITED(m_status) && WEXITSTATUS(m_status) == 0; }

    void kill() { ::kill(m_pid, SIGKILL); }

    std::string errors() const { return TestSupport::readFile(m_errorFile).toStdString(); }

private:
    pid_t m_pid = 0;
    bool m_reaped = true;
    int m_status = 0;
    QString m_errorFile;
};

} // namespace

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

    QString program() const { return QDir(m_programFolder.path()).filePath(QStringLiteral("quorvel")); }
    QString lockFile() const { return QDir(m_userFolders.runtime()).filePath(QStringLiteral("QV_ORVAN_2012.lock")); }

    void start(EditorProcess &process, const char *name,
               TestSupport::RuntimeFolder runtime = TestSupport::RuntimeFolder::Own)
    {
        QProcessEnvironment environment = TestSupport::programEnvironment(m_userFolders, runtime);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        const QString errors = QDir(m_programFolder.path()).filePath(QString::fromLatin1(name) + QStringLiteral(".err"));
        ASSERT_TRUE(process.start(program(), environment.toStringList(), errors)) << "starting the " << name << " editor";
    }

    // Waits (bounded) until the lock file names `process` as its holder.
    bool holdsLock(EditorProcess &process)
    {
        const QByteArray pid = QByteArray::number(process.pid());
        const auto named = [&] {
            QFile file(lockFile());
            return file.open(QIODevice::ReadOnly) && file.readLine().trimmed() == pid;
        };
        TestSupport::waitUntil("the lock file to name the editor, or the editor to end",
                               [&] { return named() || !process.running(); });
        return named();
    }

    QTemporaryDir m_programFolder;
    TestSupport::OwnFolders m_userFolders{QStringLiteral("editor")};
};

TEST_F(EditorProcessTest, ASecondStartEndsSilentlyAndACrashedFirstDoesNotBlockTheNext)
{
    EditorProcess first;
    start(first, "first");
    ASSERT_TRUE(holdsLock(first)) << first.errors();

    EditorProcess second;
    start(second, "second");
    ASSERT_TRUE(second.waitForEnd()) << "the second editor's end";
    EXPECT_TRUE(second.exitedWithSuccess()) << second.errors();
    EXPECT_TRUE(first.running());

    first.kill();
    ASSERT_TRUE(first.waitForEnd()) << "the killed first editor's end";
    ASSERT_TRUE(QFile::exists(lockFile())); // left behind by the crash

    EditorProcess third;
    start(third, "third");
    EXPECT_TRUE(holdsLock(third)) << third.errors();
    EXPECT_TRUE(third.running());
}

// A program the test starts sees the test's locks only on the test's runtime
// folder: started on it, the editor finds the lock the test holds and ends as
// a second copy; on its own, it takes its own lock.
TEST_F(EditorProcessTest, SeesTheTestsLockOnlyOnTheTestsRuntimeFolder)
{
    const SingleInstance testsLock;
    ASSERT_TRUE(testsLock.isFirst());

    EditorProcess onTheTestsFolder;
    start(onTheTestsFolder, "second copy", TestSupport::RuntimeFolder::SharedWithTest);
    ASSERT_TRUE(onTheTestsFolder.waitForEnd()) << "a second copy ends at once";
    EXPECT_TRUE(onTheTestsFolder.exitedWithSuccess()) << onTheTestsFolder.errors();

    EditorProcess own;
    start(own, "own");
    EXPECT_TRUE(holdsLock(own)) << own.errors();
}
