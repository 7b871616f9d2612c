/*
 * Turns a file set's journal into text and back. The text is a header line, a state line, the put
 * lines and then the remove lines, each ended by a newline. Reading is strict: Lines bounds how
 * much is looked at, Names admits only names the set or the temporary form allows, and readPut and
 * readRemoval fill the journal from them. At the end parse writes the result out again and accepts
 * it only if the bytes are identical, so a change to toBytes changes what can be read.
 */
#include "FileSetJournal.h"

#include <QRandomGenerator>
#include <QSet>

#include <algorithm>

namespace {

const QByteArray Header = "QVSET 1";
const QByteArray StatePrefix = "state ";
const QByteArray PutPrefix = "put ";
const QByteArray RemovePrefix = "remove ";
// "~QV", five hexadecimal digits and ".TMP": 3 + 5 + 4. newTemporaryName, isTemporaryName and the
// fixed offsets in readPut all depend on it.
constexpr qsizetype TemporaryNameLength = 12;

QByteArray stateName(FileSetJournal::State state)
{
    switch (state) {
    case FileSetJournal::State::Preparing: return "preparing";
    case FileSetJournal::State::Clearing: return "clearing";
    case FileSetJournal::State::Committing: return "committing";
    }
    return {};
}

// Compares against stateName, so the words are spelled in one place. A state missing from this
// list could be written but not read back.
std::optional<FileSetJournal::State> stateNamed(QByteArrayView name)
{
    for (const auto state : {FileSetJournal::State::Preparing, FileSetJournal::State::Clearing,
                             FileSetJournal::State::Committing}) {
        if (name == stateName(state))
            return state;
    }
    return std::nullopt;
}

// Percent-encoding leaves no space or newline in a name, so neither can break the line format: "A
// B.scf" becomes "A%20B.scf".
QByteArray encodedName(const QString &name)
{
    return name.toUtf8().toPercentEncoding();
}

// The journal's lines, each taken only while the count and the length stay
// within what a journal of the set can have.
class Lines
{
public:
    Lines(QByteArrayView bytes, qsizetype maxLines, qsizetype maxLength)
        : m_bytes(bytes), m_linesLeft(maxLines), m_maxLength(maxLength)
    {
    }

    bool atEnd() const { return m_next == m_bytes.size(); }

    // None past the bounds or for a line without its end.
    std::optional<QByteArrayView> next()
    {
        if (m_linesLeft == 0)
            return std::nullopt;
        // The extra byte leaves room for the newline of a line of exactly the greatest length. A
        // longer line shows no newline within this window and is refused without searching the
        // rest.
        const QByteArrayView rest = m_bytes.sliced(m_next, std::min(m_bytes.size() - m_next, m_maxLength + 1));
        const qsizetype end = rest.indexOf('\n');
        if (end < 0)
            return std::nullopt;
        --m_linesLeft;
        m_next += end + 1;
        return rest.first(end);
    }

private:
    QByteArrayView m_bytes;
    qsizetype m_next = 0;
    qsizetype m_linesLeft;
    qsizetype m_maxLength;
};

// One of the set's names, written as the writer writes it and not named
// before in the journal.
class Names
{
public:
    // Keeps a reference, so the list must outlive this object.
    explicit Names(const QStringList &setNames) : m_setNames(setNames) {}

    std::optional<QString> take(QByteArrayView field)
    {
        const QString name = QString::fromUtf8(QByteArray::fromPercentEncoding(field.toByteArray()));
        // Encoding the name again refuses other spellings of it: "%41LL.scf" decodes to "ALL.scf"
        // but is not how the writer puts it.
        if (!m_setNames.contains(name) || encodedName(name) != field || m_seen.contains(name))
            return std::nullopt;
        m_seen.insert(name);
        return name;
    }

    std::optional<QString> takeTemporary(QByteArrayView field)
    {
        const QString name = QString::fromLatin1(field);
        if (!FileSetJournal::isTemporaryName(name) || m_seen.contains(name))
            return std::nullopt;
        // Shares m_seen with take, so no name can serve twice, whether as temporary file, target
        // or removal.
        m_seen.insert(name);
        return name;
    }

private:
    const QStringList &m_setNames;
    QSet<QString> m_seen;
};

// "put ~QV1A2B3.TMP 1 ALL.scf"
bool readPut(QByteArrayView line, Names &names, FileSetJournal &journal)
{
    if (!line.startsWith(PutPrefix))
        return false;
    const QByteArrayView fields = line.sliced(PutPrefix.size());
    // The offsets are fixed: in "~QV1A2B3.TMP 1 ALL.scf" the spaces are at 12 and 14, the role at
    // 13 and the name starts at 15. The size test comes first because it keeps the accesses below
    // in range.
    if (fields.size() < TemporaryNameLength + 3 || fields.at(TemporaryNameLength) != ' '
        || fields.at(TemporaryNameLength + 2) != ' ')
        return false;
    const char role = fields.at(TemporaryNameLength + 1);
    const std::optional<QString> temporary = names.takeTemporary(fields.first(TemporaryNameLength));
    const std::optional<QString> name = names.take(fields.sliced(TemporaryNameLength + 3));
    if ((role != '0' && role != '1') || !temporary || !name)
        return false;
    journal.puts.append({*temporary, *name, role == '1'});
    return true;
}

// "remove ALL.dcf"
bool readRemoval(QByteArrayView line, Names &names, FileSetJournal &journal)
{
    if (!line.startsWith(RemovePrefix))
        return false;
    const std::optional<QString> name = names.take(line.sliced(RemovePrefix.size()));
    if (!name)
        return false;
    journal.removals.append(*name);
    return true;
}

} // namespace

QByteArray FileSetJournal::toBytes() const
{
    QByteArray text = Header + '\n' + StatePrefix + stateName(state) + '\n';
    for (const Entry &put : puts)
        text += PutPrefix + put.temporary.toLatin1() + (put.anchor ? " 1 " : " 0 ") + encodedName(put.name) + '\n';
    for (const QString &name : removals)
        text += RemovePrefix + encodedName(name) + '\n';
    return text;
}

std::optional<FileSetJournal> FileSetJournal::parse(QByteArrayView bytes, const QStringList &setNames)
{
    if (bytes.size() > MaxSize)
        return std::nullopt;
    qsizetype longestName = 0;
    for (const QString &name : setNames)
        longestName = std::max(longestName, encodedName(name).size());
    // "committing" is the longest state word. With "ALL.scf" as the longest name, a put line may
    // have 4 + 12 + 3 + 7 = 26 bytes.
    const qsizetype longestLine = std::max({Header.size(), StatePrefix.size() + stateName(State::Committing).size(),
                                            PutPrefix.size() + TemporaryNameLength + 3 + longestName,
                                            RemovePrefix.size() + longestName});
    // Header, state and at most one line for each name of the set, since Names takes a name once.
    Lines lines(bytes, 2 + setNames.size(), longestLine);

    const std::optional<QByteArrayView> header = lines.next();
    const std::optional<QByteArrayView> stateLine = lines.next();
    if (!header || *header != Header || !stateLine || !stateLine->startsWith(StatePrefix))
        return std::nullopt;
    const std::optional<State> state = stateNamed(stateLine->sliced(StatePrefix.size()));
    if (!state)
        return std::nullopt;
    FileSetJournal journal;
    journal.state = *state;
    Names names(setNames);
    // A journal may end right after its state line; it then has no entries. Bytes left over once
    // the line count is used up make next return nothing, which fails the parse.
    while (!lines.atEnd()) {
        const std::optional<QByteArrayView> line = lines.next();
        if (!line || !(readPut(*line, names, journal) || readRemoval(*line, names, journal)))
            return std::nullopt;
    }
    // The writer puts every line of a kind in one place.
    if (journal.toBytes() != bytes)
        return std::nullopt;
    return journal;
}

QString FileSetJournal::newTemporaryName()
{
    // Below 0x100000 a number has at most five hexadecimal digits; 0x2F is padded to
    // "~QV0002F.TMP". Names can repeat, so the caller has to check that one is free.
    const quint32 number = QRandomGenerator::global()->bounded(0x100000u);
    return QStringLiteral("~QV%1.TMP").arg(number, 5, 16, QLatin1Char('0')).toUpper();
}

bool FileSetJournal::isTemporaryName(const QString &name, Qt::CaseSensitivity sensitivity)
{
    if (name.size() != TemporaryNameLength || !name.startsWith(QLatin1String("~QV"), sensitivity)
        || !name.endsWith(QLatin1String(".TMP"), sensitivity))
        return false;
    // The length test above keeps these five positions in range. Without case sensitivity, letters
    // are raised first, so "~qv1a2b3.tmp" matches too.
    return std::all_of(name.begin() + 3, name.begin() + 8, [sensitivity](QChar c) {
        const char16_t u = sensitivity == Qt::CaseSensitive ? c.unicode() : c.toUpper().unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F');
    });
}
