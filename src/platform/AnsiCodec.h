#pragma once

#include <QByteArray>
#include <QString>

// The "ANSI code page" of the system is Windows code page 936 wherever text is
// stored as single/double-byte characters: fixed-width record fields, the log,
// RTF \'hh escapes. Encoding replaces what 936 cannot hold by '?', as Windows
// does; decoding is lenient and never fails.
namespace AnsiCodec {

QByteArray encode(const QString &text);
QString decode(const QByteArray &bytes);
QString decode(const char *data, qsizetype size);

// Exactly `width` bytes: the encoded text cut at the last whole character that
// fits, then zero-filled. A field never holds half of a double-byte character.
QByteArray encodeFixed(const QString &text, qsizetype width);

// The text of a fixed-width field: the bytes up to the first zero, decoded.
QString decodeFixed(const char *data, qsizetype width);

// Other code pages that RTF runs may name (\fcharset 0 = 1252, 136 = 950).
QString decodeCodePage(const QByteArray &bytes, int codePage);
QByteArray encodeCodePage(const QString &text, int codePage);

} // namespace AnsiCodec
