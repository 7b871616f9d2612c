#pragma once

#include <QString>
#include <QVariantList>

#include <optional>

// The formatter for texts that come from language files. Only "%s" (a text or
// a number), "%d" (an integer) and "%%" are understood. A translated text whose
// placeholders do not match the arguments in number and kind is rejected, so a
// faulty language file shows the caller's default text instead of garbage.
namespace TextFormat {

// The formatted text, or nothing when the placeholders do not match `args`.
std::optional<QString> tryFormat(const QString &format, const QVariantList &args);

// `format` formatted; when it does not match, `fallback` formatted; when that
// does not match either, `fallback` as it is.
QString format(const QString &format, const QString &fallback, const QVariantList &args);

} // namespace TextFormat
