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
    std::optional<QByteArray> xdgConfig;
    std::optional<QByteArray> xdgState;
    std::optional<QByteArray> home;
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
    const passwd *entry = ::getpwuid(::geteuid());
    ASSERT_NE(entry, nullptr);
    const QString userHome = QFile::decodeName(entry->pw_dir);
    auto expected = [&](const char *text) { return QString::fromUtf8(text).replace(QStringLiteral("<user>"), userHome); };
    EXPECT_EQ(UserFolders::SettingsFolder(), expected(GetParam().settings));
    EXPECT_EQ(UserFolders::StateFolder(), expected(GetParam().state));
}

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

TEST(UserFolders, AFolderMayBeWrittenWhenItOrTheFolderItWouldBeMadeInMayBe)
{
    QTemporaryDir root;
    const QDir folder(root.path());
    EXPECT_TRUE(UserFolders::MayWriteIn(root.path()));
    EXPECT_TRUE(UserFolders::MayWriteIn(folder.filePath(QStringLiteral("config/deeper"))));
    TestSupport::writeFile(folder.filePath(QStringLiteral("file")), "x");
    EXPECT_FALSE(UserFolders::MayWriteIn(folder.filePath(QStringLiteral("file"))));
    EXPECT_FALSE(UserFolders::MayWriteIn(folder.filePath(QStringLiteral("file/below"))));
}

} // namespace
