/*
 * Checks the note, kept in a configuration folder, of which project was being loaded when the
 * program ended.
 */
#include "ProjectLoadMarker.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ProjectLoadMarker, NamesTheProjectWhoseLoadingDidNotEndUntilALoadingEnds)
{
    QTemporaryDir config;
    const QString project = QStringLiteral("/工程/大工程.qvp");
    // A new marker object for each call stands for a new start of the program, so the name must
    // come from the disk.
    EXPECT_EQ(ProjectLoadMarker(config.path()).Interrupted(), QString());
    ASSERT_TRUE(ProjectLoadMarker(config.path()).Set(project));

    // Every start after the crash while loading sees it, until a loading ends.
    EXPECT_EQ(ProjectLoadMarker(config.path()).Interrupted(), project);
    EXPECT_EQ(ProjectLoadMarker(config.path()).Interrupted(), project);
    ProjectLoadMarker(config.path()).Clear();
    EXPECT_EQ(ProjectLoadMarker(config.path()).Interrupted(), QString());
}

TEST(ProjectLoadMarker, AMarkerThatCannotBeWrittenIsReported)
{
    QTemporaryDir root;
    // The missing folders are not created, so Set fails and nothing is remembered.
    ProjectLoadMarker marker(QDir(root.path()).filePath(QStringLiteral("no/such/folder")));
    EXPECT_FALSE(marker.Set(QStringLiteral("a.qvp")));
    EXPECT_EQ(marker.Interrupted(), QString());
}
