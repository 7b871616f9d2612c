/*
 * Drives a one-decimal spin box as a user would, by keys sent to its line edit, and as code would,
 * by setValue and setRange. Each test builds its own control, then compares value() and the text
 * of fieldOf() separately, because the field may be empty while the value stays. Limits are
 * applied on the keystroke, whereas an emptied field is filled again only when it is left.
 */
#include "ControlTestSupport.h"
#include "EasySpinFloatEdit.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace ControlTest;

namespace {

// Fixes the control type, so that the tests pass only text and limits. The template needs its type
// spelled out, since no argument tells it.
std::unique_ptr<TEasySpinFloatEdit> spinWith(const QString &text, double min, double max)
{
    return ControlTest::spinWith<TEasySpinFloatEdit>(text, min, max);
}

} // namespace

TEST(EasySpinFloatEdit, StartsAtZeroWithinZeroToAHundredWithOneDecimal)
{
    TEasySpinFloatEdit spin;
    EXPECT_EQ(spin.value(), 0.0);
    EXPECT_EQ(spin.minimum(), 0.0);
    EXPECT_EQ(spin.maximum(), 100.0);
    EXPECT_EQ(spin.singleStep(), 0.1);
    EXPECT_EQ(spin.decimals(), 1);
}

TEST(EasySpinFloatEdit, FiltersTypedKeysWhereTheyLand)
{
    struct Case
    {
        const char *text;
        TypingPlace place;
        QChar key;
        const char *expected;
    };
    // Text before, place of the key, key, text after. A refused key leaves the text alone: "2.5"
    // with a 5 at the end would be "2.55", two decimals, so it stays "2.5".
    const Case cases[] = {
        {"2", caretAt(1), u'.', "2."},
        {"2.5", caretAt(3), u'5', "2.5"},     // one decimal only
        {"2.5", caretAt(0), u'1', "12.5"},
        {"5", caretAt(0), u'-', "-5"},
        {"5", caretAt(1), u'-', "5"},         // "-" only at the start
        {"-5", caretAt(0), u'.', "-5"},       // "." never in front of the "-"
        {"-5", caretAt(2), u'.', "-5."},
        {"2.5", caretAt(1), u'.', "2.5"},     // "." only once
        {"-5.0", selecting(0, 4), u'-', "-"}, // the selection that the key replaces is not judged
        {"2.5", selecting(0, 3), u'.', "."},
        {"12", caretAt(1), u'a', "12"},
        {"12", caretAt(1), u',', "12"},
    };
    for (const Case &c : cases) {
        // The range reaches below zero, so a refused "-" is due to its place and not to the lower
        // limit.
        const auto spin = spinWith(QString::fromLatin1(c.text), -100.0, 100.0);
        EXPECT_EQ(typeAt(*spin, c.place, c.key), QString::fromLatin1(c.expected))
            << c.text << " caret " << c.place.caret << " key " << char(c.key.unicode());
    }
}

TEST(EasySpinFloatEdit, ANumberTypedBeyondALimitBecomesTheLimit)
{
    const auto spin = spinWith(QString(), 1.0, 4.0);
    typeChar(spin.get(), u'5');
    EXPECT_EQ(spin->value(), 4.0);
    EXPECT_EQ(fieldOf(*spin)->text(), QStringLiteral("4.0"));

    // With everything selected, the 0 replaces "4.0" instead of joining it; 0 is below the limit
    // and becomes 1.0.
    fieldOf(*spin)->selectAll();
    typeChar(spin.get(), u'0');
    EXPECT_EQ(spin->value(), 1.0);
    EXPECT_EQ(fieldOf(*spin)->text(), QStringLiteral("1.0"));
}

// The field may be emptied on the way to a new number; the value never drops
// below the lower limit meanwhile (a gamma of 0).
TEST(EasySpinFloatEdit, AnEmptiedFieldKeepsTheValueAndShowsItAgainWhenLeft)
{
    const auto spin = spinWith(QStringLiteral("2.5"), 1.0, 4.0);
    fieldOf(*spin)->selectAll();
    pressKey(spin.get(), Qt::Key_Backspace, QStringLiteral("\b"));
    EXPECT_EQ(fieldOf(*spin)->text(), QString());
    EXPECT_EQ(spin->value(), 2.5);
    leaveField(spin.get());
    EXPECT_EQ(fieldOf(*spin)->text(), QStringLiteral("2.5"));
}

TEST(EasySpinFloatEdit, TheArrowsStepByATenthWithinTheLimits)
{
    const auto spin = spinWith(QStringLiteral("3.9"), 1.0, 4.0);
    // 3.9 + 0.1 reaches the limit. The next step would give 4.1 and is held at 4.0, so the step
    // down starts from 4.0 and gives 3.9.
    pressKey(spin.get(), Qt::Key_Up);
    EXPECT_EQ(fieldOf(*spin)->text(), QStringLiteral("4.0"));
    pressKey(spin.get(), Qt::Key_Up);
    EXPECT_EQ(spin->value(), 4.0);
    pressKey(spin.get(), Qt::Key_Down);
    EXPECT_EQ(fieldOf(*spin)->text(), QStringLiteral("3.9"));
}

TEST(EasySpinFloatEdit, AValueFromCodeIsRoundedToADecimalAndLimited)
{
    TEasySpinFloatEdit spin;
    spin.setRange(-100.0, 100.0);
    spin.setValue(-12.34);
    EXPECT_EQ(fieldOf(spin)->text(), QStringLiteral("-12.3"));
    // The rounded double may differ from the literal in its last bits, hence the tolerant
    // comparison; 250 is cut to the limit itself and compares exactly.
    EXPECT_DOUBLE_EQ(spin.value(), -12.3);
    spin.setValue(250.0);
    EXPECT_EQ(spin.value(), 100.0);
}

TEST(EasySpinFloatEdit, ReportsOnlyTheUsersOwnChangesAsEdits)
{
    TEasySpinFloatEdit spin;
    spin.setRange(-100.0, 100.0);
    spin.show();
    QList<double> changed, edited;
    QObject::connect(&spin, &QDoubleSpinBox::valueChanged, [&](double value) { changed.append(value); });
    QObject::connect(&spin, &TEasySpinFloatEdit::valueEdited, [&](double value) { edited.append(value); });

    spin.setValue(1.5);
    // The new lower limit lies above the current 1.5, so the range alone moves the value to 2.0
    // and causes the second valueChanged.
    spin.setRange(2.0, 100.0);
    EXPECT_EQ(changed, (QList<double>{1.5, 2.0}));
    EXPECT_TRUE(edited.isEmpty()) << "values set by code";

    // The field reads "2.0": a 1 typed in front makes it 12.0, and the step down makes it 11.9,
    // one report for each key.
    fieldOf(spin)->setCursorPosition(0);
    typeChar(&spin, u'1');
    pressKey(&spin, Qt::Key_Down);
    EXPECT_EQ(edited.size(), 2);
    EXPECT_DOUBLE_EQ(edited.value(0), 12.0);
    EXPECT_DOUBLE_EQ(edited.value(1), 11.9);
}
