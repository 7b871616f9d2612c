// Makes the card-model table the program ships (config/CardModels.dll) from
// the readable list in resources/cardmodels. The list is comma-separated: '#'
// starts a comment line, the first other line names the columns (the fields
// of CardModelEntry), each further line is one model in file order. Flags are
// 0 or 1.

#include "CardModelWriter.h"
#include "QvError.h"
#include "SafeFile.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <functional>
#include <map>
#include <stdexcept>

namespace {

// The key the shipped table is masked with; any value serves.
constexpr std::uint8_t TableKey = 0x5A;

using Setter = std::function<void(CardModelEntry &, const QString &)>;

// The whole text must be a decimal integer that fits 64 bits. An empty cell or "1.5" throws
// instead of counting as 0.
std::int64_t number(const QString &text)
{
    bool ok = false;
    const std::int64_t value = text.toLongLong(&ok);
    if (!ok)
        throw std::runtime_error("not a number: " + text.toStdString());
    return value;
}

// The setter holds its own copy of the member pointer, so one function serves every 32-bit column
// and the setter stays usable after this call returns.
Setter int32Field(std::int32_t CardModelEntry::*field)
{
    return [field](CardModelEntry &e, const QString &v) { e.*field = std::int32_t(number(v)); };
}

// Any number other than 0 sets the flag; a word such as "true" throws in number().
Setter flagField(bool CardModelEntry::*field)
{
    return [field](CardModelEntry &e, const QString &v) { e.*field = number(v) != 0; };
}

// Ties each column name to the setter that stores its cell. Names must match exactly, case
// included. The map is built on the first call and never changed, so pointers to its setters stay
// valid until the program ends. A new field of CardModelEntry needs an entry here before a list
// can name it.
const std::map<QString, Setter> &columns()
{
    static const std::map<QString, Setter> all = {
        {"Name", [](CardModelEntry &e, const QString &v) { e.Name = v; }},
        {"MaxWidth", int32Field(&CardModelEntry::MaxWidth)},
        {"MaxHeight", int32Field(&CardModelEntry::MaxHeight)},
        {"MaxPixels", int32Field(&CardModelEntry::MaxPixels)},
        {"ColorCount", int32Field(&CardModelEntry::ColorCount)},
        {"GreyLevels", int32Field(&CardModelEntry::GreyLevels)},
        {"MemorySize", [](CardModelEntry &e, const QString &v) { e.MemorySize = number(v); }},
        {"MaxPrograms", int32Field(&CardModelEntry::MaxPrograms)},
        {"MaxRegions", int32Field(&CardModelEntry::MaxRegions)},
        {"AllowDynamicBackground", flagField(&CardModelEntry::AllowDynamicBackground)},
        {"AllowFlashText", flagField(&CardModelEntry::AllowFlashText)},
        {"MaxFlashTexts", int32Field(&CardModelEntry::MaxFlashTexts)},
        {"AllowPicture", flagField(&CardModelEntry::AllowPicture)},
        {"MaxPictures", int32Field(&CardModelEntry::MaxPictures)},
        {"AllowText", flagField(&CardModelEntry::AllowText)},
        {"MaxTexts", int32Field(&CardModelEntry::MaxTexts)},
        {"AllowWatch", flagField(&CardModelEntry::AllowWatch)},
        {"MaxWatches", int32Field(&CardModelEntry::MaxWatches)},
        {"AllowClock", flagField(&CardModelEntry::AllowClock)},
        {"MaxClocks", int32Field(&CardModelEntry::MaxClocks)},
        {"MaxTimings", int32Field(&CardModelEntry::MaxTimings)},
        {"MaxTempretures", int32Field(&CardModelEntry::MaxTempretures)},
        {"AllowOverlappingRegions", flagField(&CardModelEntry::AllowOverlappingRegions)},
        {"BigEndianWords", flagField(&CardModelEntry::BigEndianWords)},
    };
    return all;
}

// Empty cells are kept, so "A,,5" gives three values and each stays under its column. Quotes have
// no special meaning, which means a name cannot contain a comma.
QStringList cells(const QString &line)
{
    QStringList result = line.split(QLatin1Char(','));
    for (QString &cell : result)
        cell = cell.trimmed();
    return result;
}

// The setter at position i belongs to the column at position i, so columns may stand in any order.
// A column left out of the header keeps the default of CardModelEntry in all entries.
QList<const Setter *> headerSetters(const QStringList &names)
{
    QList<const Setter *> setters;
    for (const QString &name : names) {
        const auto found = columns().find(name);
        if (found == columns().end())
            throw std::runtime_error("unknown column: " + name.toStdString());
        setters.append(&found->second);
    }
    return setters;
}

// Throws at the first bad line, so a caller gets the complete list or nothing. A text without
// model lines gives an empty list.
QList<CardModelEntry> parseList(const QString &text)
{
    QList<CardModelEntry> entries;
    QList<const Setter *> setters;
    int lineNumber = 0;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // Counted before blank lines and comments are skipped, so that the number in an error
        // matches the line in the file.
        ++lineNumber;
        // Also strips the carriage return that a Windows line ending leaves after the split.
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        try {
            const QStringList values = cells(trimmed);
            // No setters yet means that this line is the header. A line that is not blank has at
            // least one cell, so headerSetters either fills the list or throws, and this branch
            // succeeds only once.
            if (setters.isEmpty()) {
                setters = headerSetters(values);
                continue;
            }
            // Checked before the loop, which uses one index for both lists. With three columns,
            // the line "A,64" ends here instead of reaching past its values.
            if (values.size() != setters.size())
                throw std::runtime_error("wrong number of columns");
            // A new entry for each line, so that no value carries over from the model before.
            CardModelEntry entry;
            for (qsizetype i = 0; i < values.size(); ++i)
                (*setters.at(i))(entry, values.at(i));
            entries.append(entry);
        } catch (const std::runtime_error &error) {
            throw std::runtime_error("line " + std::to_string(lineNumber) + ": " + error.what());
        }
    }
    return entries;
}

} // namespace

// Returns 2 for a wrong call, 1 when reading, parsing or writing fails, and 0 once the table is
// written.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program's own name counts as the first argument, so two paths make three.
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: qv_cardmodels LIST.csv OUTPUT.dll\n");
        return 2;
    }
    QFile input(args.at(1));
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "qv_cardmodels: cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    QList<CardModelEntry> entries;
    try {
        // The whole list is parsed before anything is written, so a bad line leaves an existing
        // output file as it was.
        entries = parseList(QString::fromUtf8(input.readAll()));
    } catch (const std::runtime_error &error) {
        std::fprintf(stderr, "qv_cardmodels: %s: %s\n", qPrintable(args.at(1)), error.what());
        return 1;
    }
    try {
        SafeFile::write(args.at(2), CardModelWriter::table(entries, TableKey));
    } catch (const QvError &error) {
        std::fprintf(stderr, "qv_cardmodels: %s\n", error.what());
        return 1;
    }
    return 0;
}
