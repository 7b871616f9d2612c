/*
 * Checks how TextScanner::sscanf fills typed targets from a text by a format, and that its result
 * counts the targets filled. Targets are preset before a scan, so a value that a conversion stored
 * can be told from one it never reached. One test runs a single format over a table of inputs; the
 * others cover decimals and words, and the ways a scan ends early.
 */
#include "TestSupport.h"
#include "sscanf.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Occurs in none of the inputs, so finding it after a scan proves that the target was not written.
constexpr std::int32_t Untouched = -999;

} // namespace

TEST(TextScanner, ReadsTheThreeValuesOfAColourText)
{
    struct Case
    {
        const char *input;
        // The expected result. Colours from this position on must be Untouched, since a scan stops
        // at its first failure.
        int filled;
        std::int32_t red, green, blue;
    };
    // The limits differ by sign: 2147483648 is one above the largest std::int32_t and fills
    // nothing, while -2147483648 is exactly the smallest and is read.
    const Case cases[] = {
        {"RGB(255,128,0)", 3, 255, 128, 0},
        {"RGB( 7 , 8 ,9)", 3, 7, 8, 9},                      // blanks before numbers and literals
        {"xxRGB(1,2,3)", 3, 1, 2, 3},                        // a literal skips what lies before it
        {"RGB(+5,-6,07)", 3, 5, -6, 7},
        {"RGB(300,-5,256)", 3, 300, -5, 256},                // the scanner reads; the colour box limits
        {"RGB(255)", 1, 255, Untouched, Untouched},          // no "," left: the rest keep their values
        {"RGB(1,2)", 2, 1, 2, Untouched},
        {"RGB(1,x,3)", 1, 1, Untouched, Untouched},          // an empty run ends the scan
        {"RGB(+-,1,2)", 0, Untouched, Untouched, Untouched}, // a run that is no number
        {"RGB(2147483648,1,2)", 0, Untouched, Untouched, Untouched},
        {"RGB(-2147483648,1,2)", 3, std::numeric_limits<std::int32_t>::min(), 1, 2},
        {"RGB()", 0, Untouched, Untouched, Untouched},
        {"XYZ", 0, Untouched, Untouched, Untouched},
        {"", 0, Untouched, Untouched, Untouched},
    };
    for (const Case &c : cases) {
        // Set anew for each case, so that a value from the case before cannot pass for a result.
        std::int32_t red = Untouched, green = Untouched, blue = Untouched;
        EXPECT_EQ(TextScanner::sscanf(QString::fromLatin1(c.input), QStringLiteral("RGB(%d,%d,%d)"),
                                      {&red, &green, &blue}),
                  c.filled)
            << c.input;
        EXPECT_EQ(red, c.red) << c.input;
        EXPECT_EQ(green, c.green) << c.input;
        EXPECT_EQ(blue, c.blue) << c.input;
    }
}

TEST(TextScanner, ReadsDecimalsAndWords)
{
    double number = 0;
    QString word;
    std::int32_t count = 0;
    // %f takes 1.5e2 as 150, both blanks before "fonts" are skipped, and %s runs to the next
    // blank. The 7 therefore belongs to the word, and %d gets the 8.
    EXPECT_EQ(TextScanner::sscanf(QStringLiteral("size 1.5e2 of  fonts:7 8"), QStringLiteral("size %f of %s %d"),
                                  {&number, &word, &count}),
              3);
    EXPECT_DOUBLE_EQ(number, 150.0);
    EXPECT_EQ(word, QStringLiteral("fonts:7"));
    EXPECT_EQ(count, 8);

    EXPECT_EQ(TextScanner::sscanf(QStringLiteral("-.25"), QStringLiteral("%f"), {&number}), 1);
    EXPECT_DOUBLE_EQ(number, -0.25);
    // The run is judged as a whole: 1.2 is not taken from it as a shorter number.
    EXPECT_EQ(TextScanner::sscanf(QStringLiteral("1.2.3"), QStringLiteral("%f"), {&number}), 0);
}

TEST(TextScanner, EndsAtAnUnknownConversionTheFormatsEndOrATargetOfAnotherType)
{
    std::int32_t first = Untouched, second = Untouched;
    double decimal = 0;
    EXPECT_EQ(TextScanner::sscanf(QStringLiteral("1 2"), QStringLiteral("%d %x"), {&first, &second}), 1);
    EXPECT_EQ(second, Untouched);
    // Spare targets are no error; the result counts what was stored, not what was passed.
    EXPECT_EQ(TextScanner::sscanf(QStringLiteral("1 2"), QStringLiteral("%d"), {&first, &second}), 1);
    EXPECT_EQ(TextScanner::sscanf(QStringLiteral("1 2"), QStringLiteral("%d%"), {&first, &second}), 1);
    // The first %d has already stored 3 when the second meets a double, so the result is 1 and not
    // 0.
    EXPECT_EQ(TextScanner::sscanf(QStringLiteral("3 4"), QStringLiteral("%d %d"), {&first, &decimal}), 1);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(decimal, 0) << "an integer is never written into a decimal";
    // The cast gives the null pointer an integer target's type, so this case tests the null and
    // not a type mismatch.
    EXPECT_EQ(TextScanner::sscanf(QStringLiteral("5"), QStringLiteral("%d"), {static_cast<std::int32_t *>(nullptr)}),
              0);
}
