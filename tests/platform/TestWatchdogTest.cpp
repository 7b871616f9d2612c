#include "TestSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

// Only run by the test below, in a program of its own: it hangs on purpose.
TEST(TestWatchdog, DISABLED_WaitsForSomethingThatNeverComes)
{
    TestSupport::waitUntil("a light that never turns green", [] { return false; }, 3600 * 1000);
}

// A test that hangs is stopped by the watchdog, and its report says which
// test it was and what it waited for, with every thread's stack where gdb is
// installed, so that a hang on a machine far away names where it stood.
TEST(TestWatchdog, StopsAHangingTestNamingItAndWhatItWaitedFor)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QV_TEST_TIME_LIMIT"), QStringLiteral("1"));
    program.setProcessEnvironment(environment);
    program.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_also_run_disabled_tests"),
                   QStringLiteral("--gtest_filter=TestWatchdog.DISABLED_WaitsForSomethingThatNeverComes")});
    ASSERT_TRUE(program.waitForStarted());
    ASSERT_TRUE(TestSupport::waitUntil("the hanging test program to be stopped",
                                       [&] { return program.state() == QProcess::NotRunning; }));

    const QString report = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(report.contains(QStringLiteral(
        "*** TestWatchdog.DISABLED_WaitsForSomethingThatNeverComes has run for more than 1 s: it hangs")))
        << report.toStdString();
    EXPECT_TRUE(report.contains(QRegularExpression(QStringLiteral(
        "It waited for:\n  the GUI thread, for [0-9.]+ s: a light that never turns green \\(TestWatchdogTest.cpp:[0-9]+\\)"))))
        << report.toStdString();
    if (!QStandardPaths::findExecutable(QStringLiteral("gdb")).isEmpty())
        EXPECT_TRUE(report.contains(QStringLiteral("TestWatchdog_DISABLED_WaitsForSomethingThatNeverComes_Test::TestBody")))
            << report.toStdString();
}
