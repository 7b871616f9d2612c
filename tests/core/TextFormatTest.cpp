/*
 * Checks how a text with percent placeholders is filled from a list of variants. A table of cases
 * runs through TextFormat::tryFormat, which yields a text only if placeholders and arguments agree
 * in number and kind. A separate test covers TextFormat::format, which tries the caller's text
 * first and a default text second.
 */
#include "TextFormat.h"

#include <gtest/gtest.h>

namespace {

struct FormatCase
{
    const char *name;
    QString format;
    QVariantList args;
    // std::nullopt means the format is refused; a format without placeholders and arguments still
    // gives its own text.
    std::optional<QString> expected;
};

class TextFormatCases : public ::testing::TestWithParam<FormatCase>
{
};

} // namespace

TEST_P(TextFormatCases, FormatsOnlyWhenPlaceholdersMatchTheArguments)
{
    const FormatCase &c = GetParam();
    EXPECT_EQ(TextFormat::tryFormat(c.format, c.args), c.expected) << c.name;
}

// "%%" takes no argument, so "%d%%" with {37} gives "37%". "%s" also takes a number, whereas "%d"
// refuses the text "x".
INSTANTIATE_TEST_SUITE_P(
    Cases, TextFormatCases,
    ::testing::Values(
        FormatCase{"integer", QStringLiteral("剩余时间：约%d秒"), {12}, QStringLiteral("剩余时间：约12秒")},
        FormatCase{"text and integer", QStringLiteral("%s=%d"), {QStringLiteral("a"), -3}, QStringLiteral("a=-3")},
        FormatCase{"number shown as text", QStringLiteral("%s"), {7}, QStringLiteral("7")},
        FormatCase{"percent sign", QStringLiteral("%d%%"), {37}, QStringLiteral("37%")},
        FormatCase{"no placeholders, no arguments", QStringLiteral("plain"), {}, QStringLiteral("plain")},
        FormatCase{"text for an integer", QStringLiteral("%d"), {QStringLiteral("x")}, std::nullopt},
        FormatCase{"too few arguments", QStringLiteral("%s %s"), {QStringLiteral("x")}, std::nullopt},
        FormatCase{"too many arguments", QStringLiteral("%s"), {QStringLiteral("x"), 1}, std::nullopt},
        FormatCase{"placeholder dropped", QStringLiteral("done"), {1}, std::nullopt},
        FormatCase{"unknown placeholder", QStringLiteral("%x"), {1}, std::nullopt},
        FormatCase{"width is not understood", QStringLiteral("%5d"), {1}, std::nullopt},
        FormatCase{"lone percent at the end", QStringLiteral("50%"), {}, std::nullopt}));

TEST(TextFormat, FallsBackToTheDefaultText)
{
    const QString fallback = QStringLiteral("剩余时间：约%d秒");
    EXPECT_EQ(TextFormat::format(QStringLiteral("about %d s"), fallback, {5}), QStringLiteral("about 5 s"));
    // Two placeholders meet one argument, so the first text is refused and the default's single %d
    // takes the 5.
    EXPECT_EQ(TextFormat::format(QStringLiteral("about %s %s"), fallback, {5}), QStringLiteral("剩余时间：约5秒"));
    // A caller whose own default does not match gets that default unformatted.
    EXPECT_EQ(TextFormat::format(QStringLiteral("%d"), fallback, {}), fallback);
}
