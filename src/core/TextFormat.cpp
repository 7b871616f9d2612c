/*
 * Fills placeholders from an argument list in one left-to-right pass, giving up at the first
 * mismatch so that no partly filled text gets out; the variant with a fallback runs the same pass
 * again on the second text.
 */
#include "TextFormat.h"

namespace {

bool isInteger(const QVariant &value)
{
    // Bool is not listed, so a bool argument fits neither %d nor %s.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString || isInteger(value) || value.typeId() == QMetaType::Double;
}

std::optional<QString> formatArgument(QChar kind, const QVariant &value)
{
    if (kind == QLatin1Char('d') && isInteger(value))
        return value.toString();
    if (kind == QLatin1Char('s') && isText(value))
        return value.toString();
    return std::nullopt;
}

} // namespace

namespace TextFormat {

std::optional<QString> tryFormat(const QString &format, const QVariantList &args)
{
    QString out;
    qsizetype used = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        // Steps onto the character after the percent sign; a text ending in a lone % is rejected.
        if (++i == format.size())
            return std::nullopt;
        const QChar kind = format.at(i);
        if (kind == QLatin1Char('%')) {
            out += kind;
            continue;
        }
        if (used == args.size())
            return std::nullopt;
        // Arguments are taken strictly in order, so a translation cannot swap them: "%s %d" given
        // 5 and "a" fails at %d.
        const std::optional<QString> piece = formatArgument(kind, args.at(used++));
        if (!piece)
            return std::nullopt;
        out += *piece;
    }
    // Left-over arguments are a mismatch too: "%d" with two integers yields nothing.
    if (used != args.size())
        return std::nullopt;
    return out;
}

QString format(const QString &format, const QString &fallback, const QVariantList &args)
{
    if (std::optional<QString> text = tryFormat(format, args))
        return *text;
    return tryFormat(fallback, args).value_or(fallback);
}

} // namespace TextFormat
