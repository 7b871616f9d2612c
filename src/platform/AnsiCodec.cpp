#include "AnsiCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <iterator>
#include <optional>

namespace {

constexpr int CodePages[] = {936, 950, 1252};
constexpr const char *CodecNames[] = {"windows-936", "windows-950", "windows-1252"};
constexpr std::size_t CodePageCount = std::size(CodePages);

// The slot of a code page that RTF runs may name; any other is 936.
std::size_t slotOf(int codePage)
{
    for (std::size_t i = 0; i < CodePageCount; ++i) {
        if (CodePages[i] == codePage)
            return i;
    }
    return 0;
}

// Making a converter looks its code page up in the system's conversion
// library, which costs more than converting a line: each thread keeps one per
// code page. Its error flag is sticky (and Qt 6.4's resetState leaves a
// library-backed converter unusable), so one that met an error is replaced.
template <typename Converter>
Converter &converterFor(int codePage)
{
    thread_local std::array<std::optional<Converter>, CodePageCount> converters;
    std::optional<Converter> &converter = converters[slotOf(codePage)];
    if (!converter || converter->hasError())
        converter.emplace(CodecNames[slotOf(codePage)], QStringConverter::Flag::Stateless);
    return *converter;
}

// Encodes one code point; an unrepresentable one becomes '?'.
QByteArray encodeCodePoint(int codePage, QStringView codePoint)
{
    QStringEncoder &encoder = converterFor<QStringEncoder>(codePage);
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
    QStringEncoder &encoder = converterFor<QStringEncoder>(codePage);
    QByteArray whole = encoder(text);
    if (!encoder.hasError())
        return whole;
    // Slow path only for text holding characters the code page lacks.
    QByteArray out;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = codePointLength(text, i);
        out += encodeCodePoint(codePage, QStringView(text).mid(i, n));
        i += n;
    }
    return out;
}

QString decodeCodePage(const QByteArray &bytes, int codePage)
{
    return converterFor<QStringDecoder>(codePage)(bytes);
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
            const QByteArray one = encodeCodePoint(936, QStringView(text).mid(i, n));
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
