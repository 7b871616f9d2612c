/*
 * Takes a named lock in a fresh temporary folder and checks that it shuts out a second holder
 * while the first object lives, and that destroying that object frees it.
 */
#include "SingleInstance.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(SingleInstanceLock, ASecondHolderInTheSameFolderIsRefused)
{
    QTemporaryDir folder;
    const SingleInstance first(QStringLiteral("QV_TEST"), folder.path());
    ASSERT_TRUE(first.isFirst());
    const SingleInstance second(QStringLiteral("QV_TEST"), folder.path());
    EXPECT_FALSE(second.isFirst());
}

TEST(SingleInstanceLock, TheLockIsFreeAgainOnceTheHolderIsGone)
{
    QTemporaryDir folder;
    { const SingleInstance first(QStringLiteral("QV_TEST"), folder.path()); }
    // The inner braces have already destroyed the first holder, so the same name and folder can be
    // taken again.
    const SingleInstance again(QStringLiteral("QV_TEST"), folder.path());
    EXPECT_TRUE(again.isFirst());
}
