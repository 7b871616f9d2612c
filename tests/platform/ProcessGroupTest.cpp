#include "ProcessGroup.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;

namespace {

// Whether a process runs; a zombie that nobody has reaped yet does not.
bool processRuns(pid_t pid)
{
    const QByteArray stat = TestSupport::readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype end = stat.lastIndexOf(')');
    return end > 0 && end + 2 < stat.size() && stat.at(end + 2) != 'Z';
}

class ProcessGroupTest : public testing::Test
{
protected:
    // A shell script that starts a child sleeping a minute, notes its id,
    // and then runs `rest`.
    QString scriptWithChild(const QByteArray &rest) const
    {
        const QString script = m_folder.filePath(QStringLiteral("program"));
        TestSupport::writeFile(script, "#!/bin/sh\nsleep 60 &\necho $! > '" + childFile().toUtf8() + "'\n" + rest + "\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return script;
    }
    QString childFile() const { return m_folder.filePath(QStringLiteral("child.pid")); }
    pid_t child() const { return pid_t(TestSupport::readFile(childFile()).trimmed().toInt()); }
    bool childRuns() const { return child() > 0 && processRuns(child()); }

    QTemporaryDir m_folder;
};

} // namespace

// However the program ends (by itself, at the time limit, or cancelled), the
// child it started goes with it.
struct EndCase
{
    const char *name;
    QByteArray rest;
    std::chrono::milliseconds timeLimit;
    bool cancelLater;
    bool timedOut;
    bool cancelled;
    int exitCode;
};

class ProcessGroupEndTest : public ProcessGroupTest, public testing::WithParamInterface<EndCase>
{
};

TEST_P(ProcessGroupEndTest, TheWholeGroupEnds)
{
    const EndCase &c = GetParam();
    ProcessGroup::Cancellation cancellation;
    std::thread canceller;
    if (c.cancelLater)
        canceller = std::thread([&] {
            TestSupport::waitUntil("the program's child to start", [&] { return childRuns(); });
            cancellation.cancel();
        });
    QElapsedTimer timer;
    timer.start();
    const ProcessGroup::Outcome outcome =
        ProcessGroup::run(scriptWithChild(c.rest), {}, c.timeLimit, cancellation);
    if (canceller.joinable())
        canceller.join();
    EXPECT_LT(timer.elapsed(), 30000);
    EXPECT_TRUE(outcome.started) << outcome.startError.toStdString();
    EXPECT_EQ(outcome.timedOut, c.timedOut);
    EXPECT_EQ(outcome.cancelled, c.cancelled);
    EXPECT_EQ(outcome.exitCode, c.exitCode);
    // Without any time the script may be killed before it starts its child.
    if (c.timeLimit > 0ms) {
        ASSERT_GT(child(), 0) << "the script noted no child";
    }
    EXPECT_TRUE(TestSupport::waitUntil("the program's child to end", [&] { return !childRuns(); }));
}

INSTANTIATE_TEST_SUITE_P(
    EveryEnd, ProcessGroupEndTest,
    testing::Values(EndCase{"LeaderEndsAndLeavesItsChild", "exit 3", 30s, false, false, false, 3},
                    EndCase{"LeaderWaitsBeyondTheTimeLimit", "wait", 800ms, false, true, false, -1},
                    // The limit runs out before the program could even start.
                    EndCase{"NoTimeAtAll", "wait", 0ms, false, true, false, -1},
                    EndCase{"CancelledWhileRunning", "wait", 30s, true, false, true, -1}),
    [](const testing::TestParamInfo<EndCase> &info) { return std::string(info.param.name); });

TEST_F(ProcessGroupTest, ACancelBeforeTheStartEndsTheProgramAtOnce)
{
    ProcessGroup::Cancellation cancellation;
    cancellation.cancel();
    const ProcessGroup::Outcome outcome = ProcessGroup::run(scriptWithChild("wait"), {}, 30s, cancellation);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_FALSE(outcome.timedOut);
    // A child the script may have started before the kill reached it dies
    // with its group, on its own time.
    EXPECT_TRUE(TestSupport::waitUntil("the program's child to end", [&] { return !childRuns(); }));
}

TEST_F(ProcessGroupTest, ArgumentsGoInAndTheErrorOutputComesBack)
{
    const QString script = m_folder.filePath(QStringLiteral("echo-error"));
    TestSupport::writeFile(script, "#!/bin/sh\necho \"$1|$2\" >&2\nexit 0\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ProcessGroup::Cancellation cancellation;
    const ProcessGroup::Outcome outcome =
        ProcessGroup::run(script, {QStringLiteral("with space"), QStringLiteral("中文")}, 30s, cancellation);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(QString::fromUtf8(outcome.errorOutput), QStringLiteral("with space|中文\n"));
}

// A program that writes far more than is kept never blocks on a full pipe.
TEST_F(ProcessGroupTest, EndlessErrorOutputIsCutNotBlocking)
{
    ProcessGroup::Cancellation cancellation;
    const ProcessGroup::Outcome outcome = ProcessGroup::run(
        QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("head -c 1000000 /dev/zero >&2")}, 30s, cancellation);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.errorOutput.size(), ProcessGroup::MaxErrorOutput);
}

TEST_F(ProcessGroupTest, AMissingProgramIsNotStarted)
{
    ProcessGroup::Cancellation cancellation;
    const ProcessGroup::Outcome outcome =
        ProcessGroup::run(QStringLiteral("/nonexistent/program"), {}, 30s, cancellation);
    EXPECT_FALSE(outcome.started);
    EXPECT_FALSE(outcome.startError.isEmpty());
}
