#include "AnsiCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

const char *codecName(int codePage)
{
    switch (codePage) {
    case 936: return "windows-936";
    case 950: return "windows-950";
    case 1252: return "windows-1252";
    default: return nullptr;
    }
}

// Encodes one code point; an unrepresentable one becomes '?'. The encoder's
// error flag is sticky, so each code point gets a fresh encoder.
QByteArray encodeCodePoint(const char *codecName, QStringView codePoint)
{
    QStringEncoder encoder(codecName, QStringConverter::Flag::Stateless);
    QByteArray bytes = encoder(codePoint);
    if (encoder.hasError() || bytes.isEmpty())
        return QByteArrayLiteral("?");
    return bytes;
}

qsizetype codePointLength(const QString &text, qsizetype i)
{
    return (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
}

} // namespace

namespace AnsiCodec {

QByteArray encodeCodePage(const QString &text, int codePage)
{
    const char *name = codecName(codePage);
    if (!name)
        name = codecName(936);
    QStringEncoder encoder(name, QStringConverter::Flag::Stateless);
    QByteArray whole = encoder(text);
    if (!encoder.hasError())
        return whole;
    // Slow path only for text holding characters the code page lacks.
    QByteArray out;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = codePointLength(text, i);
        out += encodeCodePoint(name, QStringView(text).mid(i, n));
        i += n;
    }
    return out;
}

QString decodeCodePage(const QByteArray &bytes, int codePage)
{
    const char *name = codecName(codePage);
    if (!name)
        name = codecName(936);
    QStringDecoder decoder(name, QStringConverter::Flag::Stateless);
    return decoder(bytes);
}

QByteArray encode(const QString &text)
{
    return encodeCodePage(text, 936);
}

QString decode(const QByteArray &bytes)
{
    return decodeCodePage(bytes, 936);
}

QString decode(const char *data, qsizetype size)
{
    return decode(QByteArray::fromRawData(data, size));
}

QByteArray encodeFixed(const QString &text, qsizetype width)
{
    QByteArray out = encode(text);
    if (out.size() > width) {
        // Re-encode character by character so the cut falls between characters.
        out.clear();
        for (qsizetype i = 0; i < text.size();) {
            const qsizetype n = codePointLength(text, i);
            const QByteArray one = encodeCodePoint("windows-936", QStringView(text).mid(i, n));
            if (out.size() + one.size() > width)
                break;
            out += one;
            i += n;
        }
    }
    out.append(width - out.size(), '\0');
    return out;
}

QString decodeFixed(const char *data, qsizetype width)
{
    qsizetype length = 0;
    while (length < width && data[length] != '\0')
        ++length;
    return decode(data, length);
}

} // namespace AnsiCodec
