/*
 * Checks which typed keys a spin box lets into its field and which value changes it reports as the
 * user's. Keys go to the spin box itself, which keeps or drops each digit by the text that would
 * result. A kept digit sets the value at once unless the text is below the lower limit; leaving
 * the field then corrects it. Typing, arrow keys and that correction arrive at valueEdited, while
 * changes made by code arrive at valueChanged alone.
 */
#include "ControlTestSupport.h"
#include "EasySpinEdit.h"

#include <QLineEdit>
#include <gtest/gtest.h>

#include <limits>

using namespace ControlTest;

namespace {

std::unique_ptr<TEasySpinEdit> spinWith(const QString &text, int min, int max)
{
    // The qualification is needed: inside this namespace the plain name finds this function first
    // and hides the template.
    return ControlTest::spinWith<TEasySpinEdit>(text, min, max);
}

} // namespace

TEST(EasySpinEdit, StartsAtZeroWithinZeroToAHundred)
{
    TEasySpinEdit spin;
    EXPECT_EQ(spin.value(), 0);
    EXPECT_EQ(spin.minimum(), 0);
    EXPECT_EQ(spin.maximum(), 100);
    EXPECT_EQ(spin.singleStep(), 1);
    EXPECT_EQ(fieldOf(spin)->text(), QStringLiteral("0"));
}

// A typed digit is judged by the text it makes where the caret is (or in
// place of the selection), never by appending it to the field.
TEST(EasySpinEdit, JudgesATypedDigitWhereItLands)
{
    constexpr int IntMax = std::numeric_limits<std::int32_t>::max();
    struct Case
    {
        const char *text;
        int min, max;
        TypingPlace place;
        QChar key;
        const char *expected;
    };
    // Without a selection both limits apply, so 5 in an empty field is refused for a minimum of
    // 10. Over a selection a result below the minimum is kept, as with 9 for 123. A digit after
    // 2147483647 must be refused, not wrapped around to a value that fits.
    const Case cases[] = {
        {"12", 0, 200, caretAt(0), u'5', "12"},         // 512 > 200
        {"12", 0, 200, caretAt(2), u'5', "125"},
        {"12", 0, 200, caretAt(1), u'0', "102"},
        {"26", 0, 255, caretAt(0), u'1', "126"},        // appending would give 261 > 255
        {"1", 10, 100, caretAt(0), u'0', "1"},          // 01 < 10, though appending would give 10
        {"25", 0, 255, caretAt(2), u'6', "25"},         // 256 > 255
        {"25", 0, 255, caretAt(2), u'5', "255"},
        {"", 10, 100, caretAt(0), u'5', ""},            // 5 < 10
        {"123", 10, 200, selecting(0, 3), u'9', "9"},   // replacing a selection tests only the upper limit
        {"123", 10, 200, selecting(1, 1), u'9', "193"},
        {"123", 10, 200, selecting(0, 1), u'9', "123"}, // 923 > 200
        {"-2", -3, 3, caretAt(2), u'1', "-2"},          // -21 < -3
        {"-2", -3, 3, caretAt(0), u'1', "-2"},          // 1-2 is no number
        {"2147483647", 0, IntMax, caretAt(10), u'0', "2147483647"},
        {"12", 0, 200, caretAt(1), u'a', "12"},
        {"12", 0, 200, caretAt(1), u' ', "12"},
        {"2", -3, 3, caretAt(0), u'-', "2"},            // negative values come from the arrows only
    };
    for (const Case &c : cases) {
        // Each case gets a new spin box, so no text, caret or selection carries over from the case
        // before.
        const auto spin = spinWith(QString::fromLatin1(c.text), c.min, c.max);
        EXPECT_EQ(typeAt(*spin, c.place, c.key), QString::fromLatin1(c.expected))
            << c.text << " caret " << c.place.caret << " selection " << c.place.selectionStart << "+"
            << c.place.selectionLength << " key " << char(c.key.unicode());
    }
}

TEST(EasySpinEdit, TakesTheValueOfAKeptDigitAndLetsBackspaceThrough)
{
    const auto spin = spinWith(QStringLiteral("12"), 0, 200);
    fieldOf(*spin)->setCursorPosition(2);
    typeChar(spin.get(), u'5');
    EXPECT_EQ(spin->value(), 125);
    // Backspace carries a character that is no digit, yet it must not be dropped as a letter is.
    pressKey(spin.get(), Qt::Key_Backspace, QStringLiteral("\b"));
    EXPECT_EQ(fieldOf(*spin)->text(), QStringLiteral("12"));
    EXPECT_EQ(spin->value(), 12);
}

TEST(EasySpinEdit, CorrectsATextBelowTheLowerLimitToItWhenTheFieldIsLeft)
{
    const auto spin = spinWith(QStringLiteral("123"), 10, 200);
    fieldOf(*spin)->selectAll();
    typeChar(spin.get(), u'9');
    EXPECT_EQ(spin->value(), 123) << "9 is not a value yet";
    leaveField(spin.get());
    // The correction goes to the minimum, not back to the 123 that was still the value.
    EXPECT_EQ(spin->value(), 10);
    EXPECT_EQ(fieldOf(*spin)->text(), QStringLiteral("10"));
}

// Frames fill their controls from the model with setValue and write back on
// valueEdited only.
TEST(EasySpinEdit, ReportsOnlyTheUsersOwnChangesAsEdits)
{
    TEasySpinEdit spin;
    spin.setRange(10, 999);
    spin.show();
    QList<int> changed, edited;
    QObject::connect(&spin, &QSpinBox::valueChanged, [&](int value) { changed.append(value); });
    QObject::connect(&spin, &TEasySpinEdit::valueEdited, [&](int value) { edited.append(value); });

    spin.setValue(20);
    // Raising the minimum to 30 pushes the value up from 20, so valueChanged fires without a call
    // to setValue.
    spin.setRange(30, 999);
    EXPECT_EQ(changed, (QList<int>{20, 30}));
    EXPECT_TRUE(edited.isEmpty()) << "values set by code";

    fieldOf(spin)->setCursorPosition(2);
    typeChar(&spin, u'5');
    pressKey(&spin, Qt::Key_Up);
    // A change by code between two edits must reach valueChanged only. The 7 typed next is below
    // 30 and reports nothing until the field is left.
    spin.setValue(50);
    fieldOf(spin)->selectAll();
    typeChar(&spin, u'7');
    leaveField(&spin);
    EXPECT_EQ(edited, (QList<int>{305, 306, 30})) << "typed, arrow, corrected on leaving";
    EXPECT_EQ(changed, (QList<int>{20, 30, 305, 306, 50, 30}));
}

TEST(EasySpinEdit, AValueSetWhileAnEditIsHandledIsNoEditOfItsOwn)
{
    TEasySpinEdit spin;
    spin.setRange(0, 999);
    spin.show();
    QList<int> edited;
    // A frame that rounds the user's value down to a multiple of ten.
    QObject::connect(&spin, &TEasySpinEdit::valueEdited, [&](int value) {
        edited.append(value);
        // Integer division makes 47 into 4 and then 40. If this call counted as an edit, the
        // handler would run again and the log would hold 47 and 40.
        spin.setValue(value / 10 * 10);
    });
    fieldOf(spin)->setText(QStringLiteral("4"));
    fieldOf(spin)->setCursorPosition(1);
    typeChar(&spin, u'7');
    EXPECT_EQ(edited, (QList<int>{47}));
    EXPECT_EQ(spin.value(), 40);
}
