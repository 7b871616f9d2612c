// Runs that overlap: quorvel-cli processes started together on one project
// or one card, the editor holding its project, and the in-process waits
// behind them.
#include "CliTestSupport.h"

#include "RtfReader.h"
#include "SharedLock.h"
#include "SimulatedCard.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTextDocument>

#include <unistd.h>

using namespace CliTest;

namespace {

const QString Left = QStringLiteral("Left");
const QString Right = QStringLiteral("Right");

// The tests that take a lock themselves are its holder, so this is the pid a waiting or refused
// run has to name.
QString ownPid()
{
    return QString::number(QCoreApplication::applicationPid());
}

// One program of the build, beside the test's own config/ and Languages/:
// a hard link where the file system allows it, else a copy.
bool installProgram(const QString &name, const QString &folder)
{
    const QString built = QDir(TestSupport::appDir()).filePath(name);
    const QString target = QDir(folder).filePath(name);
    // link() returns 0 on success, so the copy is tried only when linking failed, for instance
    // across file systems.
    return ::link(QFile::encodeName(built).constData(), QFile::encodeName(target).constData()) == 0
        || QFile::copy(built, target);
}

// Only what the sanitizer build itself needs: what a leak check of a child
// finds is not these tests' concern.
QProcessEnvironment clearedEnvironment()
{
    // Starts empty rather than from the parent's variables, so the child finds neither HOME nor
    // XDG_RUNTIME_DIR.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    return environment;
}

QProcessEnvironment usualEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    // Lets the editor start on a machine without a screen.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

// A quorvel-cli process, started at once.
class CliRun
{
public:
    CliRun(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
    {
        // Has to precede start(): a process that is already running keeps the environment it was
        // given.
        m_process.setProcessEnvironment(environment);
        m_process.start(program, arguments);
        EXPECT_TRUE(m_process.waitForStarted()) << m_process.errorString().toStdString();
    }

    ~CliRun()
    {
        // A test left early by a failed ASSERT must not leave a process behind that still holds a
        // lock or waits for one.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // Standard error so far.
    const QString &err()
    {
        // Reading empties the process's buffer, so the pieces are gathered in m_err. That lets a
        // test poll err() until a message appears and still print the whole text later.
        m_err += QString::fromUtf8(m_process.readAllStandardError());
        return m_err;
    }

    // The exit status; -1 when it did not end in time.
    int finish()
    {
        // A crash gives -1 as well. Call this once for each run: waitForFinished() also returns
        // false for a process already known to have finished.
        if (!m_process.waitForFinished(TestSupport::PatientWaitMs) || m_process.exitStatus() != QProcess::NormalExit)
            return -1;
        // Takes in what was written just before the end, so that err() is complete for the checks
        // that follow.
        err();
        return m_process.exitCode();
    }

    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
    QString m_err;
};

QString textOf(const TRegionInfo &region)
{
    QTextDocument document;
    // The cast is unchecked: pass only text regions, as the fixtures here make them.
    RtfReader::readText(static_cast<const TTextRegionInfo &>(region).Rtf(), document);
    return document.toPlainText();
}

// A program folder with quorvel-cli and a project whose display "Front"
// has the text regions "Left" and "Right".
class CliLocks : public testing::Test
{
protected:
    CliLocks()
    {
        folder.makeProject(folder.projectFile(), [](TLedFactoryList &project) {
            TProgramInfo &program = addDisplay(project, QStringLiteral("Front"), 128, 32);
            addRegion<TTextRegionInfo>(program, 0, 64, Left).SetRtfText(redTextRtf(QStringLiteral("AB")));
            addRegion<TTextRegionInfo>(program, 64, 64, Right).SetRtfText(redTextRtf(QStringLiteral("CD")));
        });
        // Read after the project is saved, to show byte for byte that a refused run left it alone.
        // CliCardLocks writes another project over this one, so there the bytes no longer match
        // the file.
        projectBytes = TestSupport::readFile(folder.projectFile());
    }

    void installPrograms(const QStringList &names)
    {
        for (const QString &name : names)
            ASSERT_TRUE(installProgram(name, folder.path())) << name.toStdString();
    }

    QString cli() const { return QDir(folder.path()).filePath(QStringLiteral("quorvel-cli")); }

    QStringList setText(const QString &region, const QString &text,
                        const QString &project = QString()) const
    {
        return {"set-text", project.isEmpty() ? folder.projectFile() : project, "--display", "Front", "--program", "1",
                "--region", region, "--text", text};
    }

    // The texts of "Left" and "Right" in the project file.
    QStringList texts(const QString &project = QString()) const
    {
        QStringList texts;
        folder.readProject(project.isEmpty() ? folder.projectFile() : project, [&](TLedFactoryList &read) {
            // Follows the order in which the regions were added, so "Left" comes first in the
            // list.
            for (const TRegionInfo *region : read.at(0)->Programs().at(0)->Regions())
                texts.append(textOf(*region));
        });
        return texts;
    }

    ProgramFolder folder;
    QByteArray projectBytes;
};

// --- one project ---------------------------------------------------------------

TEST_F(CliLocks, SetTextRunsStartedTogetherLoseNoChange)
{
    installPrograms({"quorvel-cli"});
    constexpr int Pairs = 4;
    // Whether two runs really overlap is a matter of timing, so several pairs are tried. Each pair
    // sets new texts: if in the second pair one run had read the project before the other saved
    // it, an old text would return and the result would be, say, {"L1", "R0"} instead of {"L1",
    // "R1"}.
    for (int pair = 0; pair < Pairs; ++pair) {
        const QString left = QStringLiteral("L%1").arg(pair);
        const QString right = QStringLiteral("R%1").arg(pair);
        CliRun first(cli(), setText(Left, left), usualEnvironment());
        CliRun second(cli(), setText(Right, right), usualEnvironment());
        EXPECT_EQ(first.finish(), 0) << first.err().toStdString();
        EXPECT_EQ(second.finish(), 0) << second.err().toStdString();
        EXPECT_EQ(texts(), QStringList({left, right})) << "pair " << pair;
    }
}

// What cron runs has no runtime folder and no home: the project itself is
// locked, so the editor that has it open is not written over. A project
// the editor does not have open is changed as usual.
TEST_F(CliLocks, TheEditorKeepsTheProjectItHasOpenFromARunWithoutEnvironment)
{
    installPrograms({"quorvel-cli", "quorvel", "Resources.dll", "libgprsdll.so"});
    const QString other = folder.projectFile(QStringLiteral("Other.qvp"));
    ASSERT_TRUE(QFile::copy(folder.projectFile(), other));
    // The editor is started without arguments, so it is this setting that makes it open the
    // project.
    folder.withModel([&](TSystemConfigHandler &store) { store.SetLastProjectFileName(folder.projectFile()); });
    QTemporaryDir runtime;
    QProcessEnvironment editorEnvironment = usualEnvironment();
    // The editor has a runtime folder and the runs below have none. A lock kept there would be
    // invisible to them; they can meet the editor only at the lock that belongs to the project.
    editorEnvironment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    CliRun editor(QDir(folder.path()).filePath(QStringLiteral("quorvel")), {}, editorEnvironment);
    // The lock file starts with the holder's pid and name on a line each: for pid 4711
    // "4711\nquorvel\n". Waiting for exactly this makes sure that the editor itself is the holder
    // before the other runs start.
    const QByteArray editorHolds = QByteArray::number(editor.pid()) + "\nquorvel\n";
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        return TestSupport::readFile(ProjectLock::FileOf(folder.projectFile())).startsWith(editorHolds);
    })) << "the editor never took its project's lock: " << editor.err().toStdString();

    // A copy in the same folder has a lock of its own, so the open editor does not stop this
    // change.
    CliRun elsewhere(cli(), setText(Left, QStringLiteral("EF"), other), clearedEnvironment());
    EXPECT_EQ(elsewhere.finish(), 0) << elsewhere.err().toStdString();
    EXPECT_EQ(texts(other), QStringList({"EF", "CD"}));

    CliRun refused(cli(), setText(Left, QStringLiteral("GH")), clearedEnvironment());
    EXPECT_EQ(refused.finish(), 1);
    EXPECT_TRUE(refused.err().contains(QStringLiteral("quorvel")) && refused.err().contains(QString::number(editor.pid())))
        << "names the editor and its pid: " << refused.err().toStdString();
    EXPECT_EQ(TestSupport::readFile(folder.projectFile()), projectBytes);
}

TEST_F(CliLocks, ASetTextWaitsForAnotherChangeSayingWhoseThenGoes)
{
    installPrograms({"quorvel-cli"});
    // Held through a pointer so that reset() can release the lock in the middle of the test.
    auto another = std::make_unique<SharedLock>(ProjectLock::FileOf(folder.projectFile()));
    ASSERT_EQ(another->Take(0), SharedLock::Outcome::Taken);
    CliRun waiting(cli(), setText(Left, QStringLiteral("IJ")), usualEnvironment());
    // Once the message is there, the run has reached the lock. Without this wait the check of the
    // texts below could pass merely because the process had not got that far.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return waiting.err().contains(ownPid()); }))
        << "says whom it waits for: " << waiting.err().toStdString();
    EXPECT_TRUE(waiting.err().contains(QStringLiteral("test_app"))) << waiting.err().toStdString();
    EXPECT_EQ(texts(), QStringList({"AB", "CD"})) << "nothing is changed while it waits";
    another.reset();
    EXPECT_EQ(waiting.finish(), 0) << waiting.err().toStdString();
    EXPECT_EQ(texts(), QStringList({"IJ", "CD"}));
}

// The wait is one setting for the whole process. The old value is read before the new one is set
// and returns when the scope is left, also through a failed ASSERT, so later tests are not
// affected.
class ScopedChangeWait
{
public:
    explicit ScopedChangeWait(int milliseconds) : m_previous(ProjectLock::ChangeWaitMs())
    {
        ProjectLock::SetChangeWaitMs(milliseconds);
    }
    ~ScopedChangeWait() { ProjectLock::SetChangeWaitMs(m_previous); }

private:
    int m_previous;
};

TEST_F(CliLocks, ASetTextWaitsBoundedThenFailsNamingTheHolder)
{
    {
        const ScopedChangeWait shortWait(200);
        SharedLock another(ProjectLock::FileOf(folder.projectFile()));
        ASSERT_EQ(another.Take(0), SharedLock::Outcome::Taken);
        // Runs within this process, unlike CliRun; a separate program would not see the shortened
        // wait. The holder and the refused run are thus the same process, and the message names
        // the test's own pid.
        const CallResult result = folder.run(setText(Left, QStringLiteral("KL")));
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(result.err.contains(QStringLiteral("test_app")) && result.err.contains(ownPid()))
            << result.err.toStdString();
    }
    EXPECT_EQ(TestSupport::readFile(folder.projectFile()), projectBytes);
}

// --- one card ------------------------------------------------------------------

// The project's display "Front" reaches a simulated card on 127.0.0.1.
class CliCardLocks : public CliLocks
{
protected:
    // The base constructor has already made its project; this one replaces it with a single region
    // and a connection. The connection is also kept as a member because a test builds its CardLock
    // from it, and only equal parameters lead to the lock that the sends take.
    CliCardLocks()
    {
        connection.SetCommunicationType(TProtocolType::Udp);
        connection.NetWorkParameter().SetIp(QStringLiteral("127.0.0.1"));
        connection.NetWorkParameter().SetPort(card.startUdp());
        connection.SetDelay(1);
        folder.makeProject(folder.projectFile(), [this](TLedFactoryList &project) {
            TProgramInfo &program = addDisplay(project, QStringLiteral("Front"), 128, 32);
            addRegion<TTextRegionInfo>(program, 0, 128, Left).SetRtfText(redTextRtf(QStringLiteral("AB")));
            project.at(0)->MonitorInfo().CommunicationParameter().Assign(connection);
        });
    }

    QStringList send() const { return {"send", folder.projectFile(), "--display", "Front"}; }

    SimulatedCard card;
    TCommunicationParameter connection;
};

// Two sends at once used to mix their frames: each cleared what the other
// had sent, both failed, and the sign stayed dark.
TEST_F(CliCardLocks, TwoSendsToOneCardGoOneAfterTheOther)
{
    installPrograms({"quorvel-cli"});
    CliRun alone(cli(), send(), usualEnvironment());
    ASSERT_EQ(alone.finish(), 0) << alone.err().toStdString();
    // What one undisturbed send asks of the card, in order, serves as the measure for the two
    // sends below. The journal is then cleared so that it holds nothing but theirs.
    const QStringList oneSend = card.summaries();
    ASSERT_EQ(oneSend.last(), QStringLiteral("50 S1"));
    card.clearJournal();
    // Long enough a send that the second one meets the first.
    card.setReplyDelayMs(20);

    // Both start while this test has the card, so that they surely meet.
    auto held = std::make_unique<CardLock>(connection);
    ASSERT_EQ(held->Take(0, {}, {}), SharedLock::Outcome::Taken);
    CliRun first(cli(), send(), usualEnvironment());
    CliRun second(cli(), send(), usualEnvironment());
    // Both runs must be seen waiting before the lock is released; otherwise one could finish
    // before the other had even started, and nothing would have overlapped.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return first.err().contains(ownPid()) && second.err().contains(ownPid()); }))
        << "both say whom they wait for: " << first.err().toStdString() << second.err().toStdString();
    EXPECT_TRUE(first.err().contains(held->Place())) << "and for which card: " << first.err().toStdString();
    // Neither run may reach the card while it waits, not even with a harmless first request.
    EXPECT_TRUE(card.summaries().isEmpty());
    held.reset();

    EXPECT_EQ(first.finish(), 0) << first.err().toStdString();
    EXPECT_EQ(second.finish(), 0) << second.err().toStdString();
    // It does not matter which run went first, as both send the same project. Mixed requests would
    // change the order and fail the comparison.
    EXPECT_EQ(card.summaries(), oneSend + oneSend) << "one whole send after the other, ending with the screen on";
}

struct DarkCase
{
    const char *name;
    // The start of the summary of the request that the card refuses.
    const char *refusedRequest;
    // What the send says of the sign: nothing, or in English or Chinese.
    const char *english;
    // Empty together with the English text where the sign is not left dark.
    const char *chinese;
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class CliDarkSign : public CliCardLocks, public testing::WithParamInterface<DarkCase>
{
};

TEST_P(CliDarkSign, AFailedSendSaysWhetherItLeftTheSignDark)
{
    const QString refused = QString::fromLatin1(GetParam().refusedRequest);
    // Matches by prefix: "50 S0" hits switching the screen off but not "50 S1", and the space in
    // "4 " keeps out longer codes that begin with 4.
    card.answerWhen([refused](const SimulatedCard::Request &request) { return request.summary().startsWith(refused); },
                    "1");
    const CallResult result = folder.run(send());
    EXPECT_EQ(result.status, 1);
    const QString english = QString::fromUtf8(GetParam().english);
    const QString chinese = QString::fromUtf8(GetParam().chinese);
    // The test selects no language, so the word is looked for in both, and in the other branch
    // either sentence will do.
    if (english.isEmpty())
        EXPECT_FALSE(result.err.contains(QStringLiteral("dark")) || result.err.contains(QStringLiteral("黑")))
            << result.err.toStdString();
    else
        EXPECT_TRUE(result.err.contains(english) || result.err.contains(chinese)) << result.err.toStdString();
}

// The cases follow the steps of a send. Refused at the sign file or at switching off, the sign
// still shows its old content and nothing is said. Refused at clearing, the screen is already off.
// Refused at the content or at saving it, the old content is gone too, and the message says that
// instead.
INSTANTIATE_TEST_SUITE_P(
    WhereTheSendFails, CliDarkSign,
    testing::Values(DarkCase{"SignFile", "0 ALL.SCF", "", ""}, DarkCase{"ScreenOff", "50 S0", "", ""},
                    DarkCase{"Clear", "20 CLEAR_CONTENT", "the card had switched its screen off", "控制卡已经关闭了屏幕"},
                    DarkCase{"Content", "4 ", "the card had cleared its content", "控制卡已经清除了原有内容"},
                    DarkCase{"Save", "21 SAVE_CONTENT", "the card had cleared its content", "控制卡已经清除了原有内容"}),
    [](const testing::TestParamInfo<DarkCase> &info) { return std::string(info.param.name); });

} // namespace
