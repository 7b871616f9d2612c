/*
 * Builds small workbooks in memory as XML text and packs them into zip files. Cell helpers supply
 * the inside of each cell, the grid adds references and rows, the sheet function wraps that into
 * the needed parts, and the writer stores the parts in list order.
 */
#include "WorkbookFixtures.h"

#include <gtest/gtest.h>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace WorkbookFixtures {

void writeZip(const QString &fileName, const QList<Part> &parts)
{
    QuaZip zip(fileName);
    // A failed ASSERT returns from this function only, so the calling test goes on unless it
    // checks for fatal failures itself.
    ASSERT_TRUE(zip.open(QuaZip::mdCreate)) << fileName.toStdString();
    for (const auto &[name, content] : parts) {
        QuaZipFile file(&zip);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)));
        ASSERT_EQ(file.write(content), content.size());
        file.close();
    }
    zip.close();
}

QList<Part> oneSheet(const QByteArray &sheetData, const QByteArray &sharedStrings)
{
    QList<Part> parts = {
        {QStringLiteral("xl/workbook.xml"),
         R"(<workbook xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)"
         R"(<sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>)"},
        {QStringLiteral("xl/worksheets/sheet1.xml"), "<worksheet><sheetData>" + sheetData + "</sheetData></worksheet>"}};
    // Tests for null, not empty: an empty but non-null array still adds a part with no items.
    if (!sharedStrings.isNull())
        parts.append({QStringLiteral("xl/sharedStrings.xml"), "<sst>" + sharedStrings + "</sst>"});
    return parts;
}

QByteArray cellName(int row, int column)
{
    QByteArray letters;
    // Column letters have no zero digit, hence the n - 1. Column 27 starts as n = 28, gives B,
    // then n = 1 gives A: "AB".
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(char('A' + (n - 1) % 26));
    return letters + QByteArray::number(row + 1);
}

QByteArray grid(int rows, int columns, const std::function<QByteArray(int row, int column)> &cell)
{
    QByteArray xml;
    for (int row = 0; row < rows; ++row) {
        xml += "<row r=\"" + QByteArray::number(row + 1) + "\">";
        for (int column = 0; column < columns; ++column)
            xml += "<c r=\"" + cellName(row, column) + "\"" + cell(row, column) + "</c>";
        xml += "</row>";
    }
    return xml;
}

QByteArray sharedCell(int index)
{
    // Starts inside the opening <c> tag, which grid leaves unclosed so that a cell can add
    // attributes.
    return " t=\"s\"><v>" + QByteArray::number(index) + "</v>";
}

QByteArray inlineCell(const QByteArray &text)
{
    return " t=\"inlineStr\"><is><t>" + text + "</t></is>";
}

} // namespace WorkbookFixtures
