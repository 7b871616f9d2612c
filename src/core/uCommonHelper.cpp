/*
 * Thin wrappers that fix the delimiters and drop empty pieces before calling SplitByAnyChar, plus
 * a small table.
 */
#include "uCommonHelper.h"

#include "uCommonFunctions.h"

QStringList CommonHelper::SplitByComma(const QString &text)
{
    return SplitByAnyChar(text, QStringLiteral(","), true);
}

QStringList CommonHelper::SplitByChars(const QString &text, const QByteArray &chars)
{
    return SplitByAnyChar(text, QString::fromLatin1(chars), true);
}

QStringList CommonHelper::SplitByDash(const QString &text)
{
    return SplitByAnyChar(text, QStringLiteral("-"), true);
}

std::array<std::uint16_t, 13> CommonHelper::GetPowersOfTwo()
{
    std::array<std::uint16_t, 13> powers{};
    // Index 0 gives 2u << 0 = 2, index 12 gives 8192, which fits 16 bits.
    for (std::size_t i = 0; i < powers.size(); ++i)
        powers[i] = std::uint16_t(2u << i);
    return powers;
}
