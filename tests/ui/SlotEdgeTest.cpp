/*
 * Checks the wrapper SlotEdge::Guarded, which is put around a slot so that an exception thrown
 * inside ends as a warning message, and which passes on only as many signal arguments as the slot
 * accepts.
 */
#include "SlotEdge.h"

#include "MainFormTestSupport.h"
#include "RaisedExceptions.h"

#include <QComboBox>
#include <QPushButton>
#include <QWidget>

#include <new>

namespace {

class GuardedSlot : public testing::TestWithParam<TestSupport::RaisedException>
{
protected:
    // Replaces the message boxes with scripted ones that record what was told, so no real box
    // blocks the test.
    ScopedUiServices ui;
};

// A window whose own member function is the slot.
class CountingWindow : public QWidget
{
public:
    void count() { ++counted; }
    int counted = 0;
};

} // namespace

// Without the edge the exception would cross Qt's event loop, which ends the
// program; with it the user reads why over the window.
TEST_P(GuardedSlot, ToldOverItsWindowNotThrown)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Window"));
    QPushButton button(&window);
    QObject::connect(&button, &QPushButton::clicked, &window, SlotEdge::Guarded(&window, GetParam().raise));

    // click() runs the slot before it returns, so the message can be checked at once.
    button.click();

    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_EQ(ui->messages.at(0).icon, UiServices::Icon::Warning);
    EXPECT_EQ(ui->messages.at(0).text, GetParam().told());
}

INSTANTIATE_TEST_SUITE_P(Table, GuardedSlot, testing::ValuesIn(TestSupport::raisedExceptions()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SlotEdge, ASlotTakesTheSignalsArgumentsAsFarAsItTakesAny)
{
    QComboBox box;
    // Filling an empty combo box selects its first item and emits currentIndexChanged. Connecting
    // only afterwards keeps that signal out of the count, so the later change from 0 to 1 is the
    // only one seen.
    box.addItems({QStringLiteral("a"), QStringLiteral("b")});
    CountingWindow window;
    int chosen = -1;
    QObject::connect(&box, &QComboBox::currentIndexChanged, &window,
                     SlotEdge::Guarded(&window, [&chosen](int index) { chosen = index; }));
    QObject::connect(&box, &QComboBox::currentIndexChanged, &window,
                     SlotEdge::Guarded(&window, &CountingWindow::count));
    box.setCurrentIndex(1);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(window.counted, 1);
}

TEST(SlotEdge, AReportThatFailsTooStaysAtTheEdge)
{
    // The first callable reports, the second is the slot. The slot throws an int, which is no
    // std::exception, and the report then throws as well; neither may leave the wrapper.
    auto slot = SlotEdge::Guarded([](const QString &) { throw std::bad_alloc(); }, [] { throw 42; });
    EXPECT_NO_THROW(slot());
}
