// The command line in an install the user cannot write, and the files it
// replaces: they keep their owner, group and mode, and what a killed save
// left beside them goes with the next save.
#include "InstalledProgram.h"

#include "SafeFileTestPeer.h"
#include "uLogHandler.h"

#include <QDirIterator>
#include <QTemporaryDir>

#include <csignal>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace CliTest;

namespace {

QStringList setPrice(const QString &project, const QString &text)
{
    return {"set-text", project, "--display", "1", "--program", "1", "--region", "Price", "--text", text};
}

void makeProject(const ProgramFolder &folder, const QString &fileName)
{
    folder.makeProject(fileName, [](TLedFactoryList &project) {
        TProgramInfo &program = addDisplay(project, QStringLiteral("Front"));
        addRegion<TTextRegionInfo>(program, 0, 128, QStringLiteral("Price")).SetRtfText(redTextRtf(QStringLiteral("9.99")));
    });
}

bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// Every folder and file below `root` given `folderMode` and `fileMode`.
void setModesBelow(const QString &root, mode_t folderMode, mode_t fileMode)
{
    QDirIterator entries(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString entry = entries.next();
        EXPECT_TRUE(setMode(entry, entries.fileInfo().isDir() ? folderMode : fileMode)) << entry.toStdString();
    }
    EXPECT_TRUE(setMode(root, folderMode));
}

// What lies below `root`, with sizes: a run that wrote there changes it.
QStringList contentOf(const QString &root)
{
    QStringList content;
    QDirIterator entries(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString entry = entries.next();
        content.append(QStringLiteral("%1 %2").arg(entry).arg(entries.fileInfo().size()));
    }
    content.sort();
    return content;
}

// The user a script runs as: "nobody" when the tests run as root (as in CI),
// else the user running them, for whom the install is made read-only.
struct User
{
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();

    static User scriptUser()
    {
        User user;
        if (::geteuid() == 0) {
            if (const passwd *nobody = ::getpwnam("nobody")) {
                user.uid = nobody->pw_uid;
                user.gid = nobody->pw_gid;
            }
        }
        return user;
    }
    bool isRoot() const { return uid == 0; }
};

// A folder of the script user's own.
class UsersFolder
{
public:
    explicit UsersFolder(const User &user)
    {
        EXPECT_TRUE(m_folder.isValid());
        EXPECT_TRUE(setMode(m_folder.path(), 0755));
        EXPECT_EQ(::chown(QFile::encodeName(m_folder.path()).constData(), user.uid, user.gid), 0);
    }
    QString path(const QString &name = {}) const
    {
        return name.isEmpty() ? m_folder.path() : QDir(m_folder.path()).filePath(name);
    }

private:
    QTemporaryDir m_folder;
};

// The install as root leaves it before anyone ran it: no settings and no log
// yet, every folder and file root's and read-only to the user.
class CliReadOnlyInstall : public testing::Test
{
protected:
    CliReadOnlyInstall() : user(User::scriptUser()), home(user), work(user), program(install)
    {
        makeProject(install, install.projectFile());
        makeProject(install, work.path(QStringLiteral("Mine.qvp")));
        EXPECT_EQ(::chown(QFile::encodeName(work.path(QStringLiteral("Mine.qvp"))).constData(), user.uid, user.gid), 0);
        install.selectLanguage("en.xml");
        EXPECT_TRUE(QFile::remove(QDir(install.path()).filePath(QStringLiteral("config/configs.xml"))));
        EXPECT_TRUE(QDir(QDir(install.path()).filePath(QStringLiteral("logs"))).removeRecursively());
        // Writable to root alone; to the user running the tests, to no one.
        setModesBelow(install.path(), user.isRoot() ? 0555 : 0755, user.isRoot() ? 0444 : 0644);
        EXPECT_TRUE(setMode(program.path(), 0555));
        installed = contentOf(install.path());
    }

    ~CliReadOnlyInstall() override { setModesBelow(install.path(), 0755, 0644); }

    void SetUp() override
    {
        // Run as another user, the temporary folders must lie where any user may pass.
        for (QDir above = QFileInfo(install.path()).dir(); ::geteuid() == 0 && !above.isRoot(); above.cdUp()) {
            if (!(QFileInfo(above.path()).permissions() & QFileDevice::ExeOther))
                GTEST_SKIP() << above.path().toStdString() << " may not be passed by other users";
        }
    }

    // The call as the script's user would make it, with `environment`.
    CallResult asUser(const QStringList &arguments, const InstalledProgram::Environment &environment) const
    {
        std::optional<InstalledProgram::User> other;
        if (!user.isRoot() && ::geteuid() == 0)
            other = InstalledProgram::User{user.uid, user.gid};
        return program.run(arguments, environment, other);
    }

    InstalledProgram::Environment xdgFolders() const
    {
        return {{"XDG_CONFIG_HOME", home.path(QStringLiteral("conf"))},
                {"XDG_STATE_HOME", home.path(QStringLiteral("state"))},
                {"HOME", home.path()}};
    }

    User user;
    ProgramFolder install;
    UsersFolder home;
    UsersFolder work;
    InstalledProgram program;
    QStringList installed;
};

TEST_F(CliReadOnlyInstall, ReadOnlyWorkRunsAndSettingsAndLogGoToTheUsersFolders)
{
    const CallResult list = asUser({"list", install.projectFile()}, xdgFolders());
    ASSERT_EQ(list.status, 0) << list.err.toStdString();
    EXPECT_TRUE(list.out.contains(QStringLiteral("1. Front"))) << list.out.toStdString();
    EXPECT_TRUE(QFileInfo(home.path(QStringLiteral("conf/quorvel/configs.xml"))).isFile());
    EXPECT_FALSE(QDir(home.path(QStringLiteral("state/quorvel/logs"))).entryList(QDir::Files).isEmpty());

    const CallResult exported = asUser({"export", install.projectFile(), "--display", "1", "--to", work.path()},
                                       xdgFolders());
    EXPECT_EQ(exported.status, 0) << exported.err.toStdString();
    EXPECT_TRUE(QFileInfo(work.path(QStringLiteral("ALL.scf"))).isFile());

    const CallResult mine = asUser(setPrice(work.path(QStringLiteral("Mine.qvp")), QStringLiteral("4.50")), xdgFolders());
    EXPECT_EQ(mine.status, 0) << mine.err.toStdString();

    // A write that cannot happen says where and why.
    const CallResult installs = asUser(setPrice(install.projectFile(), QStringLiteral("4.50")), xdgFolders());
    EXPECT_EQ(installs.status, 1);
    EXPECT_TRUE(installs.err.contains(install.projectFile())) << installs.err.toStdString();
    EXPECT_TRUE(installs.err.contains(QStringLiteral("Permission denied"))) << installs.err.toStdString();

    EXPECT_EQ(contentOf(install.path()), installed) << "nothing is written into the install";
}

// Without the XDG variables (cron gives none) the folders below HOME serve;
// with no folder to keep settings in, the start says which file and why.
TEST_F(CliReadOnlyInstall, WithoutXdgFoldersTheHomeFolderServesOrTheFailureIsNamed)
{
    const CallResult list = asUser({"list", install.projectFile()},
                                   {{"XDG_CONFIG_HOME", std::nullopt}, {"XDG_STATE_HOME", std::nullopt}, {"HOME", home.path()}});
    EXPECT_EQ(list.status, 0) << list.err.toStdString();
    EXPECT_TRUE(QFileInfo(home.path(QStringLiteral(".config/quorvel/configs.xml"))).isFile());
    EXPECT_TRUE(QDir(home.path(QStringLiteral(".local/state/quorvel/logs"))).exists());

    const CallResult homeless =
        asUser({"list", install.projectFile()},
               {{"XDG_CONFIG_HOME", std::nullopt}, {"XDG_STATE_HOME", std::nullopt}, {"HOME", QStringLiteral("/nonexistent")}});
    EXPECT_EQ(homeless.status, 1);
    EXPECT_TRUE(homeless.err.contains(QStringLiteral("Initialisation failed!"))) << homeless.err.toStdString();
    EXPECT_TRUE(homeless.err.contains(QStringLiteral("/nonexistent/.config/quorvel/configs.xml: ")))
        << homeless.err.toStdString();
    EXPECT_EQ(contentOf(install.path()), installed);
}

// --- the files replaced ------------------------------------------------------

// Root's script setting a text in a user's project leaves it the user's.
TEST(CliSavedFile, KeepsItsOwnerGroupAndMode)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another owner needs root";
    const ProgramFolder folder;
    makeProject(folder, folder.projectFile());
    const QByteArray name = QFile::encodeName(folder.projectFile());
    ASSERT_EQ(::chown(name.constData(), 4242, 4343), 0);
    ASSERT_EQ(::chmod(name.constData(), 0640), 0);

    const CallResult result = folder.run(setPrice(folder.projectFile(), QStringLiteral("4.50")));
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    struct stat status {};
    ASSERT_EQ(::stat(name.constData(), &status), 0);
    EXPECT_EQ(status.st_uid, 4242u);
    EXPECT_EQ(status.st_gid, 4343u);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

void killWhenTheProjectIsWritten(const QString &target, SafeFileTestPeer::WriteStep step)
{
    if (target.endsWith(QLatin1String(".qvp")) && step == SafeFileTestPeer::WriteStep::Written)
        ::raise(SIGKILL);
}

// Runs `call` in a child process killed once the project's new content is
// written, before it replaced the project. True when it was killed there.
bool killedWhileSavingTheProject(const std::function<void()> &call)
{
    const pid_t child = ::fork();
    if (child == 0) {
        // The parent's log writer is no thread of the child: its handler
        // must never be joined here.
        new std::shared_ptr<TLogHandler>(TLogHandler::Install(nullptr));
        SafeFileTestPeer::setWriteStepHook(&killWhenTheProjectIsWritten);
        call();
        ::_exit(0);
    }
    int status = 0;
    for (int waited = 0; waited < 600; ++waited) {
        if (::waitpid(child, &status, WNOHANG) == child)
            return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        ::usleep(100 * 1000);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    ADD_FAILURE() << "the save did not reach its write within a minute";
    return false;
}

// A set-text killed while it saved leaves its new file beside the project;
// the next save removes it, and only files of exactly that pattern.
TEST(CliSavedFile, WhatAKilledSaveLeftGoesWithTheNextSave)
{
    const ProgramFolder folder;
    makeProject(folder, folder.projectFile());
    const QDir projects = QFileInfo(folder.projectFile()).dir();
    const QString others = QStringLiteral("Test.qvp.backup.new");
    TestSupport::writeFile(projects.filePath(others), "the user's");
    ASSERT_TRUE(killedWhileSavingTheProject([&] { folder.run(setPrice(folder.projectFile(), QStringLiteral("1"))); }));
    const QStringList left = projects.entryList({QStringLiteral("Test.qvp.*.new")}, QDir::Files);
    ASSERT_EQ(left.size(), 2) << left.join(' ').toStdString();

    const CallResult next = folder.run(setPrice(folder.projectFile(), QStringLiteral("2")));
    ASSERT_EQ(next.status, 0) << next.err.toStdString();
    EXPECT_EQ(projects.entryList({QStringLiteral("Test.qvp.*.new")}, QDir::Files), QStringList{others});
}

} // namespace
