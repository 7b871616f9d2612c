#include "QtFileListThreads.h"
#include "QtPoolThreads.h"
#include "OwnFolders.h"
#include "WaitRecords.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

// The window suites run on a widget application and watch its modal windows;
// the suites below them have no widget library to run on.
#ifdef QV_TEST_WIDGETS
#include "ModalDialogWatch.h"

#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Far above what any test takes on a loaded two-core machine under the
// sanitizers, and well below ctest's limit for a whole program.
constexpr std::chrono::seconds DefaultTestTimeLimit{300};
// Seconds; 0 turns the watchdog off (for a debugger session).
constexpr const char *TestTimeLimitVariable = "QV_TEST_TIME_LIMIT";

std::chrono::seconds testTimeLimit()
{
    const char *text = std::getenv(TestTimeLimitVariable);
    if (text == nullptr || *text == '\0')
        return DefaultTestTimeLimit;
    char *end = nullptr;
    const long long seconds = std::strtoll(text, &end, 10);
    if (*end != '\0' || seconds < 0) {
        std::fprintf(stderr, "%s=%s is not a number of seconds; using %lld s.\n", TestTimeLimitVariable, text,
                     static_cast<long long>(DefaultTestTimeLimit.count()));
        return DefaultTestTimeLimit;
    }
    return std::chrono::seconds(seconds);
}

// A test that hangs would only end at ctest's limit for the whole program,
// and `--gtest_brief` would not say which test it was. The watchdog names the
// test that has run too long and what it waited for, and ends the program
// after `beforeEnd` (which removes what the program leaves behind).
class TestWatchdog : public ::testing::EmptyTestEventListener
{
public:
    TestWatchdog(std::chrono::seconds limit, std::function<void()> beforeEnd)
        : m_limit(limit), m_beforeEnd(std::move(beforeEnd)), m_thread([this] { watch(); })
    {
    }

    ~TestWatchdog() override
    {
        {
            std::lock_guard lock(m_lock);
            m_finished = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    void OnTestStart(const ::testing::TestInfo &test) override
    {
        {
            std::lock_guard lock(m_lock);
            m_running = std::string(test.test_suite_name()) + "." + test.name();
            m_deadline = std::chrono::steady_clock::now() + m_limit;
        }
        m_changed.notify_all();
    }

    void OnTestEnd(const ::testing::TestInfo &) override
    {
        std::lock_guard lock(m_lock);
        m_running.clear();
    }

private:
    void watch()
    {
        std::unique_lock lock(m_lock);
        while (!m_finished) {
            if (m_running.empty()) {
                m_changed.wait(lock);
                continue;
            }
            const std::string test = m_running;
            const auto deadline = m_deadline;
            const bool moved = m_changed.wait_until(lock, deadline, [&] {
                return m_finished || m_running != test || m_deadline != deadline;
            });
            if (!moved)
                stop(test);
        }
    }

    // Where every thread stands, for the log of a run that hung: through gdb
    // where it is installed (the set-up installs it). What the test waits
    // for is printed first, so that a machine without gdb still names it.
    static void printStacks()
    {
        prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY); // gdb is our child, not our parent
        const std::string command = "gdb -p " + std::to_string(getpid())
                                    + " -batch -ex 'thread apply all bt' 1>&2 2>/dev/null </dev/null";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "(no stacks: gdb could not attach)\n");
    }

    [[noreturn]] void stop(const std::string &test) const
    {
        std::fflush(stdout);
        std::fprintf(stderr, "\n*** %s has run for more than %lld s: it hangs; stopping the test program.\n",
                     test.c_str(), static_cast<long long>(m_limit.count()));
        const std::string waits = WaitRecords::Describe();
        std::fprintf(stderr, "*** It waited for:\n%s",
                     waits.empty() ? "  nothing the tests' waits know of\n" : waits.c_str());
        std::fflush(stderr);
        printStacks();
        m_beforeEnd();
        std::abort();
    }

    const std::chrono::seconds m_limit;
    const std::function<void()> m_beforeEnd;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::string m_running;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_finished = false;
    std::thread m_thread; // last: it starts watching once everything above exists
};

// The font folders of the Debian packages that scripts-common.sh installs
// (fonts-unifont, fonts-wqy-zenhei, fonts-arphic-uming, fonts-liberation).
constexpr const char *SetUpFontFolders[] = {
    "/usr/share/fonts/opentype/unifont", "/usr/share/fonts/truetype/unifont", "/usr/share/fonts/truetype/wqy",
    "/usr/share/fonts/truetype/arphic",  "/usr/share/fonts/truetype/liberation",
};

// The tests see the fonts of a fresh machine and no others: a window whose
// texts fit here then fits on a new user's machine too, instead of fitting
// only where some other font happens to be installed. A FONTCONFIG_FILE set
// by the developer is kept. The file goes to the program's own settings
// folder, fontconfig's cache to its own cache folder.
void useSetUpFontsOnly(const QString &configFolder)
{
    if (std::getenv("FONTCONFIG_FILE") != nullptr)
        return;
    std::string config = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n";
    for (const char *folder : SetUpFontFolders)
        config += std::string("  <dir>") + folder + "</dir>\n";
    config += "  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n"
              "  <cachedir prefix=\"xdg\">fontconfig</cachedir>\n</fontconfig>\n";
    const QByteArray file = QFile::encodeName(QDir(configFolder).filePath(QStringLiteral("fonts.conf")));
    std::ofstream out(file.constData(), std::ios::trunc);
    out << config;
    if (!out.flush())
        return;
    setenv("FONTCONFIG_FILE", file.constData(), 1);
}

// The name of this test program ("test_ui"), for its folders.
QString programName(const char *path)
{
    return QFileInfo(QFile::decodeName(path)).fileName();
}

} // namespace

// Every suite runs with a GUI application object on the offscreen platform:
// fonts, images and widgets need one, no test needs a screen. It runs on
// folders of its own in place of the user's, made before anything reads
// them: suites that run at once share no runtime folder (the editor's locks),
// no settings and no cache.
int main(int argc, char **argv)
{
    TestSupport::OwnFolders folders(programName(argv[0]));
    if (!folders.isValid()) {
        std::fprintf(stderr, "The test program's own folders could not be made in %s.\n",
                     qPrintable(QDir::tempPath()));
        return 1;
    }
    folders.applyToThisProcess();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    useSetUpFontsOnly(folders.config());
    TestApplication app(argc, argv);
    TestSupport::ignoreQtPoolThreads();
    TestSupport::ignoreQtFileListThreads();
    ::testing::InitGoogleTest(&argc, argv);
#ifdef QV_TEST_WIDGETS
    ModalDialogWatch::Install();
#endif
    const std::chrono::seconds limit = testTimeLimit();
    if (limit.count() == 0)
        return RUN_ALL_TESTS();
    // Its folders go with a program that is stopped, as with one that ends.
    TestWatchdog watchdog(limit, [&folders] { folders.remove(); });
    ::testing::TestEventListeners &listeners = ::testing::UnitTest::GetInstance()->listeners();
    listeners.Append(&watchdog);
    const int result = RUN_ALL_TESTS();
    listeners.Release(&watchdog);
    return result;
}
