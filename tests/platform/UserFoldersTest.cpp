/*
 * Puts chosen values into the environment and checks which settings and state folders follow from
 * them, then checks which paths count as denied for writing. The environment cases are rows of a
 * table, and the parameterized test runs once for each row under the row's name. A scoped
 * environment object makes the changes, so they are tied to one run of the test body.
 */
#include "UserFolders.h"

#include "ScopedEnvironment.h"
#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <pwd.h>
#include <unistd.h>

using TestSupport::ScopedEnvironment;

namespace {

struct FolderCase
{
    const char *name;
    // An empty optional means the variable is unset, which is a separate case from a variable set
    // to an empty text; the table holds both.
    std::optional<QByteArray> xdgConfig;
    std::optional<QByteArray> xdgState;
    std::optional<QByteArray> home;
    // The expected folders end in a slash. The text <user> in them is replaced by the home
    // directory from the password entry, which differs between machines.
    const char *settings;
    const char *state;
};

class UserFolderChoice : public testing::TestWithParam<FolderCase>
{
};

// Cron and `env -i` leave HOME unset, and a relative XDG variable is one the
// rules tell to ignore: each falls back to the next place the rules name.
TEST_P(UserFolderChoice, FollowsTheBaseDirectoryRules)
{
    ScopedEnvironment environment;
    environment.set("XDG_CONFIG_HOME", GetParam().xdgConfig);
    environment.set("XDG_STATE_HOME", GetParam().xdgState);
    environment.set("HOME", GetParam().home);
    // getpwuid returns a pointer to storage that a later call may overwrite, so the directory is
    // copied into a QString before UserFolders is asked.
    const passwd *entry = ::getpwuid(::geteuid());
    ASSERT_NE(entry, nullptr);
    const QString userHome = QFile::decodeName(entry->pw_dir);
    auto expected = [&](const char *text) { return QString::fromUtf8(text).replace(QStringLiteral("<user>"), userHome); };
    EXPECT_EQ(UserFolders::SettingsFolder(), expected(GetParam().settings));
    EXPECT_EQ(UserFolders::StateFolder(), expected(GetParam().state));
}

// In the third row the config variable is empty and the state variable is the relative path
// "state", so both folders come from HOME, as if neither were set.
INSTANTIATE_TEST_SUITE_P(
    Environments, UserFolderChoice,
    testing::Values(
        FolderCase{"BothNamed", "/srv/conf", "/srv/state/", "/home/ann", "/srv/conf/quorvel/", "/srv/state/quorvel/"},
        FolderCase{"NoneNamed", std::nullopt, std::nullopt, "/home/ann", "/home/ann/.config/quorvel/",
                   "/home/ann/.local/state/quorvel/"},
        FolderCase{"EmptyAndRelativeAreIgnored", "", "state", "/home/ann", "/home/ann/.config/quorvel/",
                   "/home/ann/.local/state/quorvel/"},
        FolderCase{"NoHomeTakesTheUsersEntry", std::nullopt, std::nullopt, std::nullopt, "<user>/.config/quorvel/",
                   "<user>/.local/state/quorvel/"}),
    [](const testing::TestParamInfo<FolderCase> &info) { return std::string(info.param.name); });

TEST(UserFolders, WritingIsDeniedOnlyByAFolderThatMayNotBeWritten)
{
    QTemporaryDir root;
    const QDir folder(root.path());
    EXPECT_FALSE(UserFolders::WritingDenied(root.path()));
    EXPECT_FALSE(UserFolders::WritingDenied(folder.filePath(QStringLiteral("config/deeper"))))
        << "a folder that can be made is no denial";
    // A file where the folder belongs: the write there fails and says why.
    TestSupport::writeFile(folder.filePath(QStringLiteral("config")), "x");
    EXPECT_FALSE(UserFolders::WritingDenied(folder.filePath(QStringLiteral("config"))));
    if (::geteuid() == 0)
        return; // root may write any folder; the command line's tests run as another user
    const QString locked = folder.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    // Read and execute stay on, so the folder can still be entered and only the writing is
    // refused.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(UserFolders::WritingDenied(locked));
    // The folder logs does not exist and could not be made inside locked, so this is a denial too,
    // unlike config/deeper above, whose parents can be made.
    EXPECT_TRUE(UserFolders::WritingDenied(locked + QStringLiteral("/logs")));
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace
