#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

// Splitting of command and reply texts, and the flag values of the display
// settings.
class CommonHelper
{
public:
    CommonHelper() = delete;

    // All three drop empty pieces except the last one (see SplitByAnyChar).
    static QStringList SplitByComma(const QString &text);
    // Each byte of `chars` is one delimiter character.
    static QStringList SplitByChars(const QString &text, const QByteArray &chars);
    static QStringList SplitByDash(const QString &text);

    // 2, 4, 8, … 8192.
    static std::array<std::uint16_t, 13> GetPowersOfTwo();
};
