#include "SpreadsheetWorkbook.h"

#include "ImportSource.h"
#include "MessageText.h"
#include "QvError.h"
#include "XmlBounds.h"

#include <QBuffer>
#include <QHash>
#include <QXmlStreamReader>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <algorithm>
#include <climits>
#include <optional>

namespace {

// The Excel limits: a reference beyond them names no cell.
constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;


QvError damaged(const QString &detail)
{
    return MessageError("Comm.WorkbookDamaged", "Excel文档已损坏：%s", {detail});
}

QvError cellTooLong()
{
    return MessageError("Comm.WorkbookCellTooLong", "Excel文档的单元格文字太长：每个单元格最多%d个字符。",
                        {SpreadsheetWorkbook::MaxCellText});
}

// The XML parts of the zip file, each read at most once, all of them
// together no larger than MaxUnpackedSize however small the file is.
class ZipParts
{
public:
    explicit ZipParts(const QByteArray &file) : m_file(file), m_zip(&m_buffer)
    {
        if (!m_zip.open(QuaZip::mdUnzip))
            throw damaged(MessageText("Comm.WorkbookNotZip", "不是zip文件。"));
        // Finding a part walks the directory: its length bounds every look-up.
        if (m_zip.getEntriesCount() > SpreadsheetWorkbook::MaxZipEntries)
            throw MessageError("Comm.WorkbookTooManyParts", "Excel文档太大：超过%d个部件。", {SpreadsheetWorkbook::MaxZipEntries});
    }

    bool contains(const QString &name) { return m_zip.setCurrentFile(name); }

    QByteArray read(const QString &name)
    {
        if (!m_zip.setCurrentFile(name))
            throw damaged(name);
        QuaZipFileInfo64 info;
        if (!m_zip.getCurrentFileInfo(&info))
            throw damaged(name);
        if (info.uncompressedSize > quint64(budget()))
            throw beyondBudget();
        QuaZipFile file(&m_zip);
        if (!file.open(QIODevice::ReadOnly))
            throw damaged(name);
        // The size in the directory may lie: reading stops past the budget.
        QByteArray data;
        char chunk[64 * 1024];
        for (;;) {
            const qint64 got = file.read(chunk, sizeof chunk);
            if (got < 0 || file.getZipError() != UNZ_OK)
                throw damaged(name);
            if (got == 0)
                break;
            if (got > budget() - data.size())
                throw beyondBudget();
            data.append(chunk, qsizetype(got));
        }
        m_unpacked += data.size();
        return data;
    }

private:
    qint64 budget() const { return SpreadsheetWorkbook::MaxUnpackedSize - m_unpacked; }
    static QvError beyondBudget()
    {
        return MessageError("Comm.WorkbookTooLarge", "Excel文档太大：解压后超过%d MB。",
                            {WholeMiB(SpreadsheetWorkbook::MaxUnpackedSize)});
    }

    QByteArray m_file;
    QBuffer m_buffer{&m_file};
    QuaZip m_zip;
    qint64 m_unpacked = 0;
};

// One XML part, read token by token no deeper than MaxXmlDepth: the reader
// keeps every open element, so a part of nothing but start tags would
// otherwise take memory many times its size. Its start tags are judged
// before the reader sees them (XmlBounds). Every read raises the part's
// error when the XML is not well formed.
class PartReader
{
public:
    PartReader(const QByteArray &data, QString part) : m_xml(data), m_part(std::move(part))
    {
        XmlBounds::checkStartTags(data);
    }

    // Moves to the next token; false at the end of the part.
    bool next()
    {
        if (m_xml.atEnd())
            return false;
        m_xml.readNext();
        if (m_xml.hasError())
            throw damaged(m_part + QStringLiteral(": ") + m_xml.errorString());
        XmlBounds::refuseDocumentType(m_xml);
        if (m_xml.isStartElement() && ++m_depth > SpreadsheetWorkbook::MaxXmlDepth)
            throw MessageError("Comm.WorkbookTooDeep", "Excel文档的XML嵌套太深：最多%d层。", {SpreadsheetWorkbook::MaxXmlDepth});
        if (m_xml.isEndElement())
            --m_depth;
        return !m_xml.atEnd();
    }

    bool isStart(QLatin1String name) const { return m_xml.isStartElement() && m_xml.name() == name; }
    bool isStartElement() const { return m_xml.isStartElement(); }
    int depth() const { return m_depth; }
    QString attribute(QLatin1String name) const { return m_xml.attributes().value(name).toString(); }
    QXmlStreamAttributes attributes() const { return m_xml.attributes(); }

    // On a start element: reads to its end, with the text of every element
    // below it; a text longer than a cell may hold is refused.
    QString text()
    {
        QString text;
        const int depth = m_depth;
        while (next() && m_depth >= depth) {
            if (m_xml.isCharacters())
                text += m_xml.text();
            if (text.size() > SpreadsheetWorkbook::MaxCellText)
                throw cellTooLong();
        }
        return text;
    }

    // On a start element: reads to its end.
    void skip()
    {
        const int depth = m_depth;
        while (next() && m_depth >= depth) {
        }
    }

private:
    QXmlStreamReader m_xml;
    QString m_part;
    int m_depth = 0;
};

// On a string item (<si>, <is>): its text, the texts of every <t> below it.
QString runText(PartReader &xml)
{
    QString text;
    const int depth = xml.depth();
    while (xml.next() && xml.depth() >= depth) {
        if (xml.isStart(QLatin1String("t")))
            text += xml.text();
        else if (xml.isStart(QLatin1String("rPh"))) // phonetic guides are not shown
            xml.skip();
        if (text.size() > SpreadsheetWorkbook::MaxCellText)
            throw cellTooLong();
    }
    return text;
}

QStringList readSharedStrings(const QByteArray &data)
{
    QStringList strings;
    PartReader xml(data, QStringLiteral("sharedStrings.xml"));
    while (xml.next()) {
        if (!xml.isStart(QLatin1String("si")))
            continue;
        if (strings.size() == SpreadsheetWorkbook::MaxSharedStrings)
            throw MessageError("Comm.WorkbookTooManyTexts", "Excel文档的文字太多：最多%d个不同的文字。",
                               {SpreadsheetWorkbook::MaxSharedStrings});
        strings.append(runText(xml));
    }
    return strings;
}

struct SheetEntry
{
    QString name;
    QString relationId;
};

QList<SheetEntry> readSheetEntries(const QByteArray &data)
{
    QList<SheetEntry> entries;
    PartReader xml(data, QStringLiteral("workbook.xml"));
    while (xml.next()) {
        if (!xml.isStart(QLatin1String("sheet")))
            continue;
        if (entries.size() == SpreadsheetWorkbook::MaxSheets)
            throw MessageError("Comm.WorkbookTooManySheets", "Excel文档的工作表太多：最多%d个。", {SpreadsheetWorkbook::MaxSheets});
        SheetEntry entry{xml.attribute(QLatin1String("name")), {}};
        for (const QXmlStreamAttribute &attribute : xml.attributes())
            if (attribute.name() == QLatin1String("id"))
                entry.relationId = attribute.value().toString();
        entries.append(entry);
    }
    return entries;
}

QHash<QString, QString> readRelations(const QByteArray &data)
{
    QHash<QString, QString> targets;
    PartReader xml(data, QStringLiteral("workbook.xml.rels"));
    while (xml.next()) {
        if (xml.isStart(QLatin1String("Relationship")))
            targets.insert(xml.attribute(QLatin1String("Id")), xml.attribute(QLatin1String("Target")));
    }
    return targets;
}

QString partName(const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    return QStringLiteral("xl/") + target;
}

// On a cell (<c>): the text it shows; none for a cell without a value.
std::optional<QString> cellValue(PartReader &xml, const QStringList &sharedStrings)
{
    const QString type = xml.attribute(QLatin1String("t"));
    std::optional<QString> value;
    const int depth = xml.depth();
    while (xml.next() && xml.depth() >= depth) {
        if (xml.isStart(QLatin1String("v")))
            value = xml.text();
        else if (xml.isStart(QLatin1String("is")))
            value = runText(xml);
        else if (xml.isStartElement()) // a formula, for one: its result is the value
            xml.skip();
    }
    if (!value)
        return value;
    if (type == QLatin1String("s")) {
        bool ok = false;
        const int index = value->toInt(&ok);
        return ok ? sharedStrings.value(index) : QString();
    }
    if (type == QLatin1String("b"))
        return *value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return value;
}

void readCells(const QByteArray &data, const QStringList &sharedStrings, SpreadsheetWorkbook::Sheet &sheet)
{
    PartReader xml(data, QStringLiteral("sheet"));
    while (xml.next()) {
        if (!xml.isStart(QLatin1String("c")))
            continue;
        int row = 0, column = 0;
        const bool named = SpreadsheetWorkbook::ParseCellReference(xml.attribute(QLatin1String("r")), row, column);
        const std::optional<QString> value = cellValue(xml, sharedStrings);
        // A cell shares its text with the table: a shared text shown by many
        // cells takes its memory once.
        if (named && value && !value->isEmpty())
            sheet.cells.append({row, column, *value});
    }
}

void setUsedRange(SpreadsheetWorkbook::Sheet &sheet)
{
    if (sheet.cells.isEmpty())
        return;
    int top = INT_MAX, left = INT_MAX, bottom = 0, right = 0;
    for (const auto &cell : sheet.cells) {
        top = std::min(top, cell.row);
        left = std::min(left, cell.column);
        bottom = std::max(bottom, cell.row);
        right = std::max(right, cell.column);
    }
    sheet.firstRow = top;
    sheet.firstColumn = left;
    sheet.rowCount = bottom - top + 1;
    sheet.columnCount = right - left + 1;
}

} // namespace

bool SpreadsheetWorkbook::ParseCellReference(const QString &reference, int &row, int &column)
{
    qsizetype i = 0;
    qint64 letters = 0;
    for (; i < reference.size() && reference.at(i).isLetter() && reference.at(i).unicode() < 128; ++i) {
        letters = letters * 26 + (reference.at(i).toUpper().unicode() - 'A' + 1);
        if (letters > MaxColumns)
            return false;
    }
    bool ok = false;
    const int number = reference.mid(i).toInt(&ok);
    if (letters == 0 || i == reference.size() || !reference.at(i).isDigit() || !ok || number < 1 || number > MaxRows)
        return false;
    row = number - 1;
    column = int(letters - 1);
    return true;
}

int SpreadsheetWorkbook::Sheet::RowsWithin(const TableLimits &limits) const
{
    if (IsEmpty() || columnCount > limits.columns)
        return 0;
    // Every row takes a whole row of cells, text or not.
    const int rows = std::min({rowCount, limits.rows, limits.cells / columnCount});
    QList<qint64> rowText(rows, 0);
    for (const Cell &cell : cells)
        if (cell.row - firstRow < rows)
            rowText[cell.row - firstRow] += cell.text.size();
    qint64 text = 0;
    for (int row = 0; row < rows; ++row) {
        text += rowText[row];
        if (text > limits.characters)
            return row;
    }
    return rows;
}

QList<QStringList> SpreadsheetWorkbook::Sheet::Texts(int rows) const
{
    rows = std::clamp(rows, 0, rowCount);
    // Two far-apart cells make a range of billions of cells.
    if (qint64(rows) * columnCount > MaxTextCells)
        throw MessageError("Comm.SheetTooLarge", "工作表太大：%d行 × %d列。", {rows, columnCount});
    QList<QStringList> texts(rows, QStringList(columnCount));
    for (const Cell &cell : cells)
        if (cell.row - firstRow < rows)
            texts[cell.row - firstRow][cell.column - firstColumn] = cell.text;
    return texts;
}

SpreadsheetWorkbook::SpreadsheetWorkbook(const QString &fileName)
{
    read(ImportSource::Read(fileName));
}

SpreadsheetWorkbook SpreadsheetWorkbook::FromBytes(const QByteArray &file)
{
    SpreadsheetWorkbook workbook;
    workbook.read(file);
    return workbook;
}

bool SpreadsheetWorkbook::IsEmpty() const
{
    return std::all_of(m_sheets.begin(), m_sheets.end(), [](const Sheet &sheet) { return sheet.IsEmpty(); });
}

void SpreadsheetWorkbook::read(const QByteArray &file)
{
    ZipParts parts(file);
    const QHash<QString, QString> targets = readRelations(parts.read(QStringLiteral("xl/_rels/workbook.xml.rels")));
    const QList<SheetEntry> entries = readSheetEntries(parts.read(QStringLiteral("xl/workbook.xml")));
    // Every part is unpacked before the large ones are parsed, so that a
    // workbook beyond the size bound is refused before that work.
    QList<std::optional<QByteArray>> sheetParts;
    for (const SheetEntry &entry : entries) {
        const QString target = targets.value(entry.relationId);
        const bool found = !target.isEmpty() && parts.contains(partName(target));
        sheetParts.append(found ? std::optional(parts.read(partName(target))) : std::nullopt);
    }
    const QString stringsPart = QStringLiteral("xl/sharedStrings.xml");
    const QStringList sharedStrings = parts.contains(stringsPart) ? readSharedStrings(parts.read(stringsPart)) : QStringList();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        Sheet sheet;
        sheet.name = entries[i].name;
        if (sheetParts[i])
            readCells(*sheetParts[i], sharedStrings, sheet);
        setUsedRange(sheet);
        m_sheets.append(sheet);
    }
}
