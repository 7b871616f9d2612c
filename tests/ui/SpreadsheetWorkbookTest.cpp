/*
 * Writes small xlsx files from XML parts held in memory and checks what SpreadsheetWorkbook reads
 * from them. A sheet's name leads through its relationship id to a worksheet part, whose cells
 * hold their text directly or as an index into the shared strings. The constructor reads names and
 * used ranges, while Texts() delivers the cell grid, so a range can be known and its texts still
 * be refused. Damaged input is expected to raise an error, and cell references are tested on their
 * own.
 */
#include "SpreadsheetWorkbook.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <utility>

namespace {

// A workbook file made of the given parts.
QString writeZip(const QTemporaryDir &folder, const QList<std::pair<QString, QByteArray>> &parts)
{
    // The name is fixed, so a second call with the same folder replaces the earlier book; a test
    // must be done with the first one by then.
    const QString fileName = folder.filePath(QStringLiteral("book.xlsx"));
    QuaZip zip(fileName);
    EXPECT_TRUE(zip.open(QuaZip::mdCreate));
    for (const auto &[name, content] : parts) {
        QuaZipFile file(&zip);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)));
        file.write(content);
        // A zip takes one entry at a time, so each entry is closed before the next is opened.
        file.close();
    }
    // Closing writes the zip's central directory, without which the file could not be read back.
    zip.close();
    return fileName;
}

const QByteArray Workbook = R"(<?xml version="1.0" encoding="UTF-8"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"
 xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>
<sheet name="价格" sheetId="1" r:id="rId2"/><sheet name="Empty" sheetId="2" r:id="rId3"/></sheets></workbook>)";
// The two targets cover both ways of writing a path: relative to the workbook's folder xl/, and
// absolute from the root of the package.
const QByteArray Relations = R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId2" Type="worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId3" Type="worksheet" Target="/xl/worksheets/sheet2.xml"/></Relationships>)";
// Item 0 is plain text. Item 1 is split into two runs that must be joined to "Big pears", while
// the phonetic text in rPh must be left out.
const QByteArray Strings = R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<si><t>苹果</t></si><si><r><t>Big </t></r><r><t>pears</t></r><rPh><t>ruby</t></rPh></si></sst>)";
// Covers shared strings, a plain number, an inline string and a boolean, and leaves out row 3
// altogether. F4 carries only a style and no value.
const QByteArray Sheet1 = R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
<row r="2"><c r="B2" t="s"><v>0</v></c><c r="C2"><v>3.5</v></c></row>
<row r="4"><c r="B4" t="s"><v>1</v></c><c r="D4" t="inlineStr"><is><t>内联</t></is></c><c r="E4" t="b"><v>1</v></c>
<c r="F4" s="1"/></row></sheetData></worksheet>)";
const QByteArray Sheet2 = R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData/></worksheet>)";

} // namespace

TEST(SpreadsheetWorkbook, ReadsSheetNamesUsedRangesAndCellTexts)
{
    QTemporaryDir folder;
    const QString file = writeZip(folder, {{QStringLiteral("xl/workbook.xml"), Workbook},
                                           {QStringLiteral("xl/_rels/workbook.xml.rels"), Relations},
                                           {QStringLiteral("xl/sharedStrings.xml"), Strings},
                                           {QStringLiteral("xl/worksheets/sheet1.xml"), Sheet1},
                                           {QStringLiteral("xl/worksheets/sheet2.xml"), Sheet2}});
    const SpreadsheetWorkbook workbook(file);
    ASSERT_EQ(workbook.Sheets().size(), 2);
    const SpreadsheetWorkbook::Sheet &prices = workbook.Sheets()[0];
    EXPECT_EQ(prices.name, QStringLiteral("价格"));
    // From B2 to E4; the empty F4 is no used cell.
    EXPECT_EQ(prices.rowCount, 3);
    // Columns B, C, D and E.
    EXPECT_EQ(prices.columnCount, 4);
    // The grid starts at the used range's corner, not at A1: texts[0] is sheet row 2, and its
    // first entry is column B.
    const QList<QStringList> texts = prices.Texts();
    EXPECT_EQ(texts[0], (QStringList{QStringLiteral("苹果"), QStringLiteral("3.5"), QString(), QString()}));
    // Row 3 does not occur in the XML, yet it keeps its place as four empty texts, so later rows
    // do not move up.
    EXPECT_EQ(texts[1], QStringList(4));
    EXPECT_EQ(texts[2], (QStringList{QStringLiteral("Big pears"), QString(), QStringLiteral("内联"),
                                     QStringLiteral("TRUE")}));
    const SpreadsheetWorkbook::Sheet &empty = workbook.Sheets()[1];
    EXPECT_EQ(empty.name, QStringLiteral("Empty"));
    // A sheet without cells still reports a range of one by one, not zero.
    EXPECT_EQ(empty.rowCount, 1);
    EXPECT_EQ(empty.columnCount, 1);
}

TEST(SpreadsheetWorkbook, DamagedFilesAndHugeRangesRaiseErrors)
{
    QTemporaryDir folder;
    const QString notZip = folder.filePath(QStringLiteral("notzip.xlsx"));
    // Begins with the letters of the zip signature, but no archive follows.
    TestSupport::writeFile(notZip, "PK but not really");
    EXPECT_FALSE(TestSupport::errorOf([&] { SpreadsheetWorkbook workbook(notZip); }).isEmpty());

    // The XML breaks off inside a tag while the relationships are intact, so the error has to come
    // from the workbook part.
    const QString broken = writeZip(folder, {{QStringLiteral("xl/workbook.xml"), "<workbook><sheets><sheet"},
                                             {QStringLiteral("xl/_rels/workbook.xml.rels"), Relations}});
    EXPECT_FALSE(TestSupport::errorOf([&] { SpreadsheetWorkbook workbook(broken); }).isEmpty());

    // Two cells far apart: the range is known, its texts are refused.
    const QByteArray far = R"(<worksheet><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>a</t></is></c>
<c r="XFD1048576"><v>1</v></c></row></sheetData></worksheet>)";
    const QString huge = writeZip(folder, {{QStringLiteral("xl/workbook.xml"), Workbook},
                                           {QStringLiteral("xl/_rels/workbook.xml.rels"), Relations},
                                           {QStringLiteral("xl/worksheets/sheet1.xml"), far}});
    // Built outside errorOf, so an error here would fail the test. The constructor must therefore
    // accept the distant cell as well as the absence of the shared strings and the second sheet.
    const SpreadsheetWorkbook workbook(huge);
    EXPECT_EQ(workbook.Sheets()[0].columnCount, 16384);
    // A1 to XFD1048576 is 16,384 × 1,048,576, about 17 thousand million cells, far too many to lay
    // out as texts.
    EXPECT_FALSE(TestSupport::errorOf([&] { workbook.Sheets()[0].Texts(); }).isEmpty());
}

TEST(SpreadsheetWorkbook, CellReferences)
{
    // Rows and columns count from 0. Letters are digits in base 26 with A as 1: AA is 26 + 1 = 27,
    // so column 26; XFD is 24 × 676 + 6 × 26 + 4 = 16,384, so column 16383, the last one. XFE and
    // row 1048577 each lie one past the limit.
    struct Case
    {
        const char *reference;
        bool valid;
        int row, column;
    } cases[] = {{"A1", true, 0, 0},     {"c12", true, 11, 2},        {"AA3", true, 2, 26},
                 {"XFD1048576", true, 1048575, 16383}, {"XFE1", false, 0, 0}, {"A0", false, 0, 0},
                 {"A1048577", false, 0, 0},            {"12", false, 0, 0},  {"A", false, 0, 0},
                 {"A1B", false, 0, 0},                 {"", false, 0, 0}};
    for (const Case &c : cases) {
        // -1 matches no expected value, so a call that returns true without setting its outputs is
        // noticed.
        int row = -1, column = -1;
        EXPECT_EQ(SpreadsheetWorkbook::ParseCellReference(QString::fromLatin1(c.reference), row, column), c.valid)
            << c.reference;
        // For an invalid reference only the return value is checked; the outputs are left open.
        if (c.valid) {
            EXPECT_EQ(row, c.row) << c.reference;
            EXPECT_EQ(column, c.column) << c.reference;
        }
    }
}
