#include "ModalDialogWatch.h"

#include <QDialog>
#include <QFileDialog>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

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
