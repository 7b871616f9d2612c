/*
 * Reads values out of a text by walking it and a format string together. For each target in turn,
 * sscanf asks Scan for the next conversion, and the matching read function takes a run of
 * characters from the input and converts it. Both positions live in Scan and only move forward, so
 * the targets are served in the order of the format. The first step that fails ends the scan, and
 * values stored before it stay.
 */
#include "sscanf.h"

#include <cmath>
#include <optional>

namespace TextScanner {

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool isConversion(QChar letter)
{
    return letter == QLatin1Char('d') || letter == QLatin1Char('f') || letter == QLatin1Char('s');
}

// The two positions that move through the input and the format.
class Scan
{
public:
    Scan(const QString &input, const QString &format) : m_input(input), m_format(format) {}

    // Walks the format up to its next conversion and gives the conversion's
    // letter; nothing when the scan ends first.
    std::optional<QChar> nextConversion()
    {
        while (m_formatPos < m_format.size()) {
            const QChar c = m_format.at(m_formatPos);
            if (isBlank(c)) {
                ++m_formatPos;
            } else if (c == QLatin1Char('%')) {
                return conversionAtPercent();
            } else if (!skipInputPast(c)) {
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    // The input's next run of characters that `belongs` accepts, after blanks.
    template <class Predicate> QString nextRun(Predicate belongs)
    {
        while (m_inputPos < m_input.size() && isBlank(m_input.at(m_inputPos)))
            ++m_inputPos;
        const int start = m_inputPos;
        while (m_inputPos < m_input.size() && belongs(m_input.at(m_inputPos)))
            ++m_inputPos;
        return m_input.mid(start, m_inputPos - start);
    }

private:
    std::optional<QChar> conversionAtPercent()
    {
        // A "%" at the end of the format, or before a letter other than d, f or s, ends the scan.
        // So "%%" is no escape for a percent sign.
        if (m_formatPos + 1 >= m_format.size() || !isConversion(m_format.at(m_formatPos + 1)))
            return std::nullopt;
        m_formatPos += 2;
        return m_format.at(m_formatPos - 1);
    }

    bool skipInputPast(QChar literal)
    {
        // The search starts at the current position: with the literal "(" and the input "RGB(255"
        // at 0, found is 3 and reading goes on at 4, on the "2".
        const int found = m_input.indexOf(literal, m_inputPos);
        if (found < 0)
            return false;
        m_inputPos = found + 1;
        ++m_formatPos;
        return true;
    }

    // Both texts are held by reference, so they must outlive the Scan; in sscanf it is a local
    // that ends before they do.
    const QString &m_input;
    const QString &m_format;
    int m_inputPos = 0;
    int m_formatPos = 0;
};

bool isIntegerChar(QChar c)
{
    // A sign is accepted at any place in the run. "12-5" is therefore taken whole and refused by
    // toInt, rather than read as 12.
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') || c == QLatin1Char('-');
}

bool isFloatChar(QChar c)
{
    return isIntegerChar(c) || c == QLatin1Char('.') || c == QLatin1Char('E') || c == QLatin1Char('e');
}

bool readInteger(Scan &scan, const ScanTarget &target)
{
    auto *const *destination = std::get_if<std::int32_t *>(&target);
    // Refuses a target of another type and a null pointer, before any input is consumed.
    if (!destination || !*destination)
        return false;
    bool converted = false;
    const int value = scan.nextRun(isIntegerChar).toInt(&converted, 10);
    if (converted)
        **destination = value;
    return converted;
}

bool readFloat(Scan &scan, const ScanTarget &target)
{
    auto *const *destination = std::get_if<double *>(&target);
    if (!destination || !*destination)
        return false;
    bool converted = false;
    const double value = scan.nextRun(isFloatChar).toDouble(&converted);
    if (converted && std::isfinite(value))
        **destination = value;
    return converted && std::isfinite(value);
}

bool readWord(Scan &scan, const ScanTarget &target)
{
    auto *const *destination = std::get_if<QString *>(&target);
    if (!destination || !*destination)
        return false;
    const QString word = scan.nextRun([](QChar c) { return !isBlank(c); });
    if (!word.isEmpty())
        **destination = word;
    return !word.isEmpty();
}

bool readValue(Scan &scan, QChar conversion, const ScanTarget &target)
{
    if (conversion == QLatin1Char('d'))
        return readInteger(scan, target);
    if (conversion == QLatin1Char('f'))
        return readFloat(scan, target);
    // Only "s" is left here, because isConversion lets no other letter through.
    return readWord(scan, target);
}

} // namespace

int sscanf(const QString &input, const QString &format, std::initializer_list<ScanTarget> targets)
{
    Scan scan(input, format);
    int filled = 0;
    for (const ScanTarget &target : targets) {
        const std::optional<QChar> conversion = scan.nextConversion();
        if (!conversion || !readValue(scan, *conversion, target))
            break;
        ++filled;
    }
    return filled;
}

} // namespace TextScanner
