#include "WidgetTextFit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

namespace {

const QString LongText = QStringLiteral("Select the USB drive to export to");

struct PlacementCase
{
    const char *name;
    // Puts one control on the window, placed by hand; its name is "control".
    std::function<QWidget *(QWidget &window)> place;
};

void PrintTo(const PlacementCase &c, std::ostream *os)
{
    *os << c.name;
}

template <class Control>
Control *named(Control *control)
{
    control->setObjectName(QStringLiteral("control"));
    return control;
}

class TextsPlacedByHand : public testing::TestWithParam<PlacementCase>
{
};

} // namespace

// The same control at its own size fits; squeezed to a third, the check
// names it.
TEST_P(TextsPlacedByHand, FitAtTheirSizeAndAreCaughtWhenSqueezed)
{
    QWidget window;
    window.resize(600, 300);
    QWidget *control = GetParam().place(window);
    window.show();
    control->resize(control->sizeHint().expandedTo(control->minimumSizeHint()));
    EXPECT_TRUE(WidgetTextFit::TextsCutOff(window).isEmpty()) << WidgetTextFit::TextsCutOff(window).join(QLatin1Char('\n')).toStdString();

    control->resize(control->width() / 3, control->height());
    const QStringList cutOff = WidgetTextFit::TextsCutOff(window);
    ASSERT_EQ(cutOff.size(), 1);
    EXPECT_TRUE(cutOff.at(0).startsWith(QStringLiteral("control: "))) << cutOff.at(0).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, TextsPlacedByHand,
    testing::Values(PlacementCase{"Label", [](QWidget &w) { return named(new QLabel(LongText, &w)); }},
                    PlacementCase{"CheckBox", [](QWidget &w) { return named(new QCheckBox(LongText, &w)); }},
                    PlacementCase{"PushButton", [](QWidget &w) { return named(new QPushButton(LongText, &w)); }},
                    PlacementCase{"ComboBoxItem",
                                  [](QWidget &w) {
                                      auto *combo = named(new QComboBox(&w));
                                      combo->addItems({QStringLiteral("a"), LongText});
                                      return combo;
                                  }},
                    PlacementCase{"GroupBoxTitle",
                                  [](QWidget &w) {
                                      auto *box = named(new QGroupBox(LongText, &w));
                                      box->setMinimumHeight(40);
                                      return box;
                                  }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(WidgetTextFit, AWrappedLabelNeedsItsHeightAndItsLongestWord)
{
    QWidget window;
    window.resize(600, 300);
    auto *label = named(new QLabel(LongText + QLatin1Char(' ') + LongText, &window));
    label->setWordWrap(true);
    window.show();
    const int lineHeight = label->fontMetrics().lineSpacing();
    const int width = label->fontMetrics().horizontalAdvance(LongText) / 2;
    label->resize(width, label->heightForWidth(width));
    EXPECT_TRUE(WidgetTextFit::TextsCutOff(window).isEmpty());

    label->resize(width, label->height() - lineHeight);
    EXPECT_EQ(WidgetTextFit::TextsCutOff(window).size(), 1) << "a line short";

    label->setText(QStringLiteral("Unbreakable_words_are_never_wrapped_by_a_label"));
    label->resize(width, 10 * lineHeight);
    EXPECT_EQ(WidgetTextFit::TextsCutOff(window).size(), 1) << "a word wider than the label";
}

TEST(WidgetTextFit, ATextRunningUnderItsNeighbourIsCaught)
{
    QWidget window;
    window.resize(600, 300);
    auto *prompt = named(new QLabel(LongText, &window));
    prompt->move(20, 20);
    prompt->adjustSize();
    auto *button = new QPushButton(QStringLiteral("Detect"), &window);
    button->setObjectName(QStringLiteral("btnDetect"));
    button->move(prompt->x() + prompt->width() / 2, 15);
    window.show();
    const QStringList cutOff = WidgetTextFit::TextsCutOff(window);
    ASSERT_EQ(cutOff.size(), 2) << cutOff.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(cutOff.at(0).contains(QStringLiteral("btnDetect")));
    EXPECT_TRUE(cutOff.at(1).startsWith(QStringLiteral("btnDetect: ")));
}

TEST(WidgetTextFit, HiddenControlsAndPicturesAreLeftAlone)
{
    QWidget window;
    window.resize(600, 300);
    auto *hidden = new QLabel(LongText, &window);
    hidden->resize(10, 10);
    hidden->hide();
    auto *picture = new QLabel(&window);
    QPixmap pixmap(8, 8);
    pixmap.fill(Qt::red);
    picture->setPixmap(pixmap);
    picture->resize(4, 4);
    window.show();
    EXPECT_TRUE(WidgetTextFit::TextsCutOff(window).isEmpty());
}

TEST(WidgetTextFit, ALaidOutWindowFitsWhateverTheTexts)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(LongText));
    row->addWidget(new QCheckBox(QStringLiteral("选择USB驱动器并导出全部文件")));
    layout->addLayout(row);
    auto *box = new QGroupBox(LongText + LongText);
    new QHBoxLayout(box);
    box->layout()->addWidget(new QPushButton(LongText));
    layout->addWidget(box);
    window.show();
    EXPECT_TRUE(WidgetTextFit::TextsCutOff(window).isEmpty()) << WidgetTextFit::TextsCutOff(window).join(QLatin1Char('\n')).toStdString();
}
