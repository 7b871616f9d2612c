/*
 * Reads an .xlsx file completely in the constructor. Shared strings and relations are loaded first
 * because the sheets refer to both: the workbook part gives each sheet a name and a relation id,
 * the relations turn the id into a part name, and readCells collects that part's cells.
 * setUsedRange then measures the area they cover, which Texts later uses to lay them out as a
 * grid. Damage found on the way is raised as a QvError, so no half-read workbook comes into being.
 */
#include "SpreadsheetWorkbook.h"

#include "LanguageHandler.h"
#include "QvError.h"

#include <QHash>
#include <QXmlStreamReader>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <algorithm>
#include <climits>

namespace {

// The Excel limits: a reference beyond them names no cell.
constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;

// Only builds the error, with the file or part concerned as its detail; the callers throw it.
QvError damaged(const QString &detail)
{
    return QvError(TLanguageHandler::Instance().GetMessage(QStringLiteral("Comm.WorkbookDamaged"),
                                                           QStringLiteral("Excel文档已损坏："))
                   + detail);
}

// Access to the archive's parts by name. QuaZip has one current file, which both methods move, so
// read selects its part again and does not depend on an earlier contains.
class ZipParts
{
public:
    explicit ZipParts(const QString &fileName) : m_zip(fileName)
    {
        if (!m_zip.open(QuaZip::mdUnzip))
            throw damaged(fileName);
    }

    bool contains(const QString &name) { return m_zip.setCurrentFile(name); }

    QByteArray read(const QString &name)
    {
        if (!m_zip.setCurrentFile(name))
            throw damaged(name);
        QuaZipFileInfo64 info;
        // The declared size is checked first, so an openly oversized part is refused before
        // anything is unpacked.
        if (!m_zip.getCurrentFileInfo(&info) || info.uncompressedSize > quint64(SpreadsheetWorkbook::MaxPartSize))
            throw damaged(name);
        QuaZipFile file(&m_zip);
        if (!file.open(QIODevice::ReadOnly))
            throw damaged(name);
        // The size in the directory may lie: never more than the limit is read.
        const QByteArray data = file.read(SpreadsheetWorkbook::MaxPartSize + 1);
        // The read asked for one byte beyond the limit: a part of exactly MaxPartSize passes,
        // while getting that extra byte proves the part too large. The zip error is checked too,
        // since broken data may just end the read early.
        if (data.size() > SpreadsheetWorkbook::MaxPartSize || file.getZipError() != UNZ_OK)
            throw damaged(name);
        return data;
    }

private:
    QuaZip m_zip;
};

// To be called after a reading loop. A syntax error also makes atEnd() true, so without this check
// a broken part would pass for a shorter one.
void checkXml(const QXmlStreamReader &xml, const QString &part)
{
    if (xml.hasError())
        throw damaged(part + QStringLiteral(": ") + xml.errorString());
}

// The text of the element the reader stands on, with the texts of every <t> below it.
QString runText(QXmlStreamReader &xml)
{
    QString text;
    // Counts the open elements, starting with the one the reader stands on. For an si holding two
    // r runs with the texts "Ab" and "c", depth goes 1, 2, 1, 2, 1, 0 and the result is "Abc".
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("t")) {
                // This call, like skipCurrentElement below, stops on the element's own end tag,
                // and the next readNext moves past it. Such elements therefore must not change
                // depth.
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
                continue;
            }
            if (xml.name() == QLatin1String("rPh")) { // phonetic guides are not shown
                xml.skipCurrentElement();
                continue;
            }
            ++depth;
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    return text;
}

QStringList readSharedStrings(const QByteArray &data)
{
    QStringList strings;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        // Every si adds an entry, even an empty one, because cells refer to these strings by their
        // index.
        if (xml.isStartElement() && xml.name() == QLatin1String("si"))
            strings.append(runText(xml));
    }
    checkXml(xml, QStringLiteral("sharedStrings.xml"));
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
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("sheet")) {
            SheetEntry entry{xml.attributes().value(QLatin1String("name")).toString(), {}};
            // The id is matched by its local name because it carries a namespace prefix, as in
            // r:id. The sheetId attribute has a different local name and is not taken.
            for (const QXmlStreamAttribute &attribute : xml.attributes())
                if (attribute.name() == QLatin1String("id"))
                    entry.relationId = attribute.value().toString();
            entries.append(entry);
        }
    }
    checkXml(xml, QStringLiteral("workbook.xml"));
    return entries;
}

QHash<QString, QString> readRelations(const QByteArray &data)
{
    QHash<QString, QString> targets;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("Relationship"))
            targets.insert(xml.attributes().value(QLatin1String("Id")).toString(),
                           xml.attributes().value(QLatin1String("Target")).toString());
    }
    checkXml(xml, QStringLiteral("workbook.xml.rels"));
    return targets;
}

// Turns a relation's target into the name of a zip entry, which has no leading slash:
// "/xl/worksheets/sheet1.xml" and "worksheets/sheet1.xml" both become "xl/worksheets/sheet1.xml".
QString partName(const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    return QStringLiteral("xl/") + target;
}

void readCells(const QByteArray &data, const QStringList &sharedStrings, SpreadsheetWorkbook::Sheet &sheet)
{
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("c"))
            continue;
        int row = 0, column = 0;
        const QString reference = xml.attributes().value(QLatin1String("r")).toString();
        const QString type = xml.attributes().value(QLatin1String("t")).toString();
        QString value;
        bool hasValue = false;
        // Each branch must consume its child up to the end tag, or the loop would take a nested
        // element for the next child and stop too early.
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("v")) {
                value = xml.readElementText();
                hasValue = true;
            } else if (xml.name() == QLatin1String("is")) {
                value = runText(xml);
                hasValue = true;
            } else {
                xml.skipCurrentElement();
            }
        }
        // Cells that carry only formatting have no value and are left out, as are those whose
        // reference names no cell.
        if (!hasValue || !SpreadsheetWorkbook::ParseCellReference(reference, row, column))
            continue;
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int index = value.toInt(&ok);
            // The stored value is an index, so "2" means the third shared string. An index that is
            // out of range or no number gives an empty text, and the cell is dropped below.
            value = ok ? sharedStrings.value(index) : QString();
        } else if (type == QLatin1String("b")) {
            value = value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        }
        // Empty texts are not stored, so they do not widen the used range either.
        if (!value.isEmpty())
            sheet.cells.append({row, column, value});
    }
    checkXml(xml, QStringLiteral("sheet"));
}

void setUsedRange(SpreadsheetWorkbook::Sheet &sheet)
{
    // A sheet without cells keeps the one-cell range its members start with.
    if (sheet.cells.isEmpty())
        return;
    // Positions are 0-based and never negative, so 0 will do as the starting maximum. Cells C2
    // (row 1, column 2) and E5 (row 4, column 4) give firstRow 1, firstColumn 2, rowCount 4 and
    // columnCount 3.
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

// row and column are written only on success, so a caller must not use them after false.
bool SpreadsheetWorkbook::ParseCellReference(const QString &reference, int &row, int &column)
{
    qsizetype i = 0;
    qint64 letters = 0;
    for (; i < reference.size() && reference.at(i).isLetter() && reference.at(i).unicode() < 128; ++i) {
        // Letters are digits of base 26 running from 1 to 26: "AB" gives 1, then 1 * 26 + 2 = 28,
        // which is column 27 counted from 0. The check inside the loop also stops a long run of
        // letters before the number can overflow.
        letters = letters * 26 + (reference.at(i).toUpper().unicode() - 'A' + 1);
        if (letters > MaxColumns)
            return false;
    }
    bool ok = false;
    const int number = reference.mid(i).toInt(&ok);
    // The end of the text is tested before the character there is read. The digit test is needed
    // because toInt alone would accept a sign or a space, as in "A+5".
    if (letters == 0 || i == reference.size() || !reference.at(i).isDigit() || !ok || number < 1 || number > MaxRows)
        return false;
    row = number - 1;
    column = int(letters - 1);
    return true;
}

// The size is multiplied in 64 bits: the largest possible range, 1048576 rows by 16384 columns,
// has 17179869184 cells and would overflow an int.
QList<QStringList> SpreadsheetWorkbook::Sheet::Texts() const
{
    // Two far-apart cells make a range of billions of cells.
    if (qint64(rowCount) * columnCount > MaxTextCells)
        throw QvError(TLanguageHandler::Instance().FormatMessage(
            QStringLiteral("Comm.SheetTooLarge"), QStringLiteral("工作表太大：%d行 × %d列。"), {rowCount, columnCount}));
    // The grid starts out with empty texts, since the sheet lists only cells that show something.
    // With firstRow 1, a cell in row 4 lands in texts[3]; if a position occurs twice, the later
    // cell wins.
    QList<QStringList> texts(rowCount, QStringList(columnCount));
    for (const Cell &cell : cells)
        texts[cell.row - firstRow][cell.column - firstColumn] = cell.text;
    return texts;
}

SpreadsheetWorkbook::SpreadsheetWorkbook(const QString &fileName)
{
    ZipParts parts(fileName);
    // A workbook without shared strings is accepted, whereas a missing relations or workbook part
    // makes read raise an error.
    const QStringList sharedStrings = parts.contains(QStringLiteral("xl/sharedStrings.xml"))
                                          ? readSharedStrings(parts.read(QStringLiteral("xl/sharedStrings.xml")))
                                          : QStringList();
    const QHash<QString, QString> targets = readRelations(parts.read(QStringLiteral("xl/_rels/workbook.xml.rels")));
    for (const SheetEntry &entry : readSheetEntries(parts.read(QStringLiteral("xl/workbook.xml")))) {
        Sheet sheet;
        sheet.name = entry.name;
        const QString target = targets.value(entry.relationId);
        // A sheet whose relation or part is missing stays in the list with its name and no cells,
        // so the sheets keep their order and number.
        if (!target.isEmpty() && parts.contains(partName(target)))
            readCells(parts.read(partName(target)), sharedStrings, sheet);
        setUsedRange(sheet);
        m_sheets.append(sheet);
    }
}
