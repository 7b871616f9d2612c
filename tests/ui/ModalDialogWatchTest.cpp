#include "ModalDialogWatch.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The failures `action` adds, in order, without failing this test.
std::vector<std::string> failuresOf(const std::function<void()> &action)
{
    ::testing::TestPartResultArray results;
    {
        const ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        action();
    }
    std::vector<std::string> messages;
    for (int i = 0; i < results.size(); ++i)
        messages.emplace_back(results.GetTestPartResult(i).message());
    return messages;
}

// A window that refuses every close while it works, as the card-command
// windows do while their command runs.
class BusyDialog : public QDialog
{
public:
    void done(int) override {}
};

struct UnansweredCase
{
    const char *name;
    std::function<std::unique_ptr<QDialog>()> make;
    // How the failure names the window.
    const char *named;
};

class UnansweredModal : public testing::TestWithParam<UnansweredCase>
{
};

} // namespace

// A modal window the test does not wait for, opened while it waits for
// another, would keep the test in that window's event loop until the suite's
// time-out: the test fails at once, naming both, and the window is closed.
TEST(ModalDialogWatchTest, AnotherModalWindowWhileWaitingFailsTheTestAndIsClosed)
{
    QObject waiting;
    bool answered = false;
    whenModalShown<QFileDialog>(&waiting, [&answered](QFileDialog &dialog) {
        answered = true;
        dialog.reject();
    });
    QDialog other;
    int result = -1;
    EXPECT_NONFATAL_FAILURE(result = other.exec(),
                            "A modal QDialog opened while the test waited for QFileDialog; nothing answers it");
    EXPECT_EQ(result, QDialog::Rejected);

    // The wait goes on for the window it is for.
    QFileDialog awaited;
    awaited.setOption(QFileDialog::DontUseNativeDialog);
    EXPECT_EQ(awaited.exec(), QDialog::Rejected);
    EXPECT_TRUE(answered);
}

// A test that waits for no window at all: the window's busy note, which a
// slow machine shows during a check, goes by; a window that would wait for an
// answer fails the test and is closed.
TEST(ModalDialogWatchTest, WaitingForNoWindowLetsABusyNoteByAndFailsAWindowThatWaits)
{
    QObject waiting;
    ModalDialogWatch::ExpectNone(&waiting);
    QWidget owner;
    owner.show();

    const std::vector<std::string> noteFailures = failuresOf([&] {
        QProgressDialog note(&owner);
        note.setWindowModality(Qt::WindowModal);
        note.setMinimumDuration(0);
        note.setRange(0, 0);
        note.setValue(0);
        QCoreApplication::processEvents();
        EXPECT_TRUE(note.isVisible());
    });
    EXPECT_TRUE(noteFailures.empty()) << noteFailures.front();

    QDialog other;
    int result = -1;
    EXPECT_NONFATAL_FAILURE(result = other.exec(), "A modal QDialog opened while the test waited for no window");
    EXPECT_EQ(result, QDialog::Rejected);
}

// Nobody answers the window: the test fails when the bound ends, naming the
// window, and the window is closed, so that the test ends instead of waiting
// for ever — even a window that refuses to close.
TEST_P(UnansweredModal, FailsTheTestAtTheBoundNamingTheWindowAndIsClosed)
{
    const ModalDialogWatch::ScopedBound bound(200);
    const std::unique_ptr<QDialog> window = GetParam().make();
    int result = -1;

    const std::vector<std::string> failures = failuresOf([&] { result = window->exec(); });

    ASSERT_EQ(failures.size(), 1u);
    EXPECT_THAT(failures[0], testing::HasSubstr(std::string("The modal ") + GetParam().named
                                                + " was still open after 0.2 s: nothing answered it"));
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnansweredModal,
    testing::Values(UnansweredCase{"Dialog",
                                   [] {
                                       auto dialog = std::make_unique<QDialog>();
                                       dialog->setWindowTitle(QStringLiteral("Nobody answers"));
                                       return dialog;
                                   },
                                   "QDialog \"Nobody answers\""},
                    UnansweredCase{"DialogThatRefusesToClose", [] { return std::make_unique<BusyDialog>(); },
                                   "QDialog"},
                    UnansweredCase{"MessageBox",
                                   [] {
                                       return std::make_unique<QMessageBox>(QMessageBox::Question,
                                                                            QStringLiteral("Save?"),
                                                                            QStringLiteral("Save the project?"),
                                                                            QMessageBox::Yes | QMessageBox::No);
                                   },
                                   "QMessageBox \"Save?\""}),
    [](const auto &info) { return std::string(info.param.name); });

// The hang of a window test in small: the test answers its window only once
// something it waits for has come, and it never comes. The wait fails, naming
// what it waited for; the window, still unanswered, is closed at its bound.
TEST(ModalDialogWatchTest, AnAnswerWaitingInVainFailsNamingWhatItWaitedForAndTheWindowIsClosed)
{
    const ModalDialogWatch::ScopedBound bound(300);
    QObject waiting;
    whenModalShown<QDialog>(&waiting, [](QDialog &dialog) {
        if (TestSupport::waitUntil("a reply that never comes", [] { return false; }, 100))
            dialog.accept();
    });
    BusyDialog window;
    window.setWindowTitle(QStringLiteral("Card command"));
    int result = -1;

    const std::vector<std::string> failures = failuresOf([&] { result = window.exec(); });

    ASSERT_EQ(failures.size(), 2u);
    EXPECT_THAT(failures[0], testing::HasSubstr("Waited 0.1 s for a reply that never comes; it did not come."));
    EXPECT_THAT(failures[1], testing::HasSubstr("The modal QDialog \"Card command\" was still open after 0.3 s"));
    EXPECT_EQ(result, QDialog::Rejected);
}
