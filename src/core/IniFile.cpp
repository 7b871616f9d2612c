/*
 * Loads an INI file into a list of text lines, answers lookups by scanning those lines, and writes
 * them back on request. Nothing is indexed: sectionRange finds a section's body, findKey searches
 * it, and the readers and writeString build on these two. Changes stay in memory until save is
 * called.
 */
#include "IniFile.h"

#include "AnsiCodec.h"
#include "QvError.h"
#include "SafeFile.h"

#include <QStringDecoder>

#include <optional>

namespace {

const QByteArray Utf8Bom("\xEF\xBB\xBF");

QString decodeLenient(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The conversion must run before hasError is asked, since the decoder notes errors while
    // converting.
    const QString text = utf8(bytes);
    return utf8.hasError() ? AnsiCodec::decode(bytes) : text;
}

// The section name of a "[name]" line, or a null string for other lines.
QString sectionName(const QString &line)
{
    const QString trimmed = line.trimmed();
    if (trimmed.size() < 2 || !trimmed.startsWith(QLatin1Char('[')) || !trimmed.endsWith(QLatin1Char(']')))
        return {};
    return trimmed.mid(1, trimmed.size() - 2).trimmed();
}

bool isComment(const QString &line)
{
    const QString trimmed = line.trimmed();
    return trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'));
}

// Key and value of a "key=value" line; nothing for other lines.
std::optional<std::pair<QString, QString>> keyValue(const QString &line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // An index of -1 means no '=' and 0 means no key before it. Only the first '=' splits, so
    // "a=b=c" gives the key "a" and the value "b=c".
    if (eq <= 0 || isComment(line))
        return std::nullopt;
    return std::pair{line.left(eq).trimmed(), line.mid(eq + 1).trimmed()};
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

IniFile::IniFile(const QString &fileName) : m_fileName(fileName)
{
    QByteArray bytes;
    try {
        bytes = SafeFile::read(fileName, MaxFileSize);
    } catch (const QvError &) {
        // No lines are held now, but the object stays usable: values can be written and saved,
        // with the default line ends.
        return;
    }
    if (bytes.startsWith(Utf8Bom)) {
        m_byteOrderMark = true;
        bytes.remove(0, Utf8Bom.size());
    }
    const qsizetype firstLineEnd = bytes.indexOf('\n');
    // The first line end decides for the whole file. In "a\r\n" it is at index 2 with '\r' before
    // it, so CR LF; a file starting with a bare '\n' gets LF, and one without line ends gets CR
    // LF.
    m_crlf = firstLineEnd < 0 || (firstLineEnd > 0 && bytes.at(firstLineEnd - 1) == '\r');
    m_lines = decodeLenient(bytes).split(QLatin1Char('\n'));
    for (QString &line : m_lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    // A final line end does not start another line.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

std::pair<qsizetype, qsizetype> IniFile::sectionRange(const QString &section) const
{
    qsizetype first = -1;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QString name = sectionName(m_lines.at(i));
        if (name.isNull())
            continue;
        // The next header of whatever name ends the section, so a second section of the same name
        // is not reached. For the lines "[A]", "x=1", "[B]", section A gives {1, 2}.
        if (first >= 0)
            return {first, i};
        if (sameName(name, section))
            first = i + 1;
    }
    return {first, m_lines.size()};
}

qsizetype IniFile::findKey(const QString &section, const QString &key) const
{
    const auto [first, end] = sectionRange(section);
    // The test on first keeps an absent section, where it is -1, from indexing the list.
    for (qsizetype i = first; first >= 0 && i < end; ++i) {
        const auto pair = keyValue(m_lines.at(i));
        if (pair && sameName(pair->first, key))
            return i;
    }
    return -1;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const qsizetype line = findKey(section, key);
    // The optional can be dereferenced because findKey returns only lines that keyValue has
    // accepted.
    return line < 0 ? defaultValue : keyValue(m_lines.at(line))->second;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    bool ok = false;
    // A missing key reads as an empty string, which toInt refuses, so it ends in the default like
    // a malformed number.
    const int value = readString(section, key).toInt(&ok);
    return ok ? value : defaultValue;
}

QList<std::pair<QString, QString>> IniFile::sectionValues(const QString &section) const
{
    QList<std::pair<QString, QString>> values;
    const auto [first, end] = sectionRange(section);
    for (qsizetype i = first; first >= 0 && i < end; ++i) {
        if (const auto pair = keyValue(m_lines.at(i)))
            values.append(*pair);
    }
    return values;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    const QString line = key + QLatin1Char('=') + value;
    const qsizetype existing = findKey(section, key);
    if (existing >= 0) {
        // The whole line is replaced, including the key's old spelling and spacing. With duplicate
        // keys this is the first one, which is also the one that reads return.
        m_lines[existing] = line;
        return;
    }
    auto [first, end] = sectionRange(section);
    if (first < 0) {
        m_lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        m_lines.append(line);
        return;
    }
    // After the section's last non-blank line, so a blank separator stays below it.
    while (end > first && m_lines.at(end - 1).trimmed().isEmpty())
        --end;
    // With the header at 0, "x=1" at 1, a blank at 2 and "[B]" at 3, end moves from 3 to 2 and the
    // new line lands before the blank.
    m_lines.insert(end, line);
}

bool IniFile::save() const
{
    const QString lineEnd = m_crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QByteArray bytes = m_byteOrderMark ? Utf8Bom : QByteArray();
    // The last line gets a line end too; the constructor drops the empty piece this leaves, so
    // repeated loading and saving adds no blank lines.
    for (const QString &line : m_lines)
        bytes += (line + lineEnd).toUtf8();
    try {
        SafeFile::write(m_fileName, bytes);
        return true;
    } catch (const QvError &) {
        return false;
    }
}
