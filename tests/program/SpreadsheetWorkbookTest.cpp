/*
 * Packs small workbooks into zip files in temporary folders, opens them with SpreadsheetWorkbook
 * and checks what it reads and what it refuses. Most refusals come from the constructor, which
 * reads the file; the texts of an overlarge range are refused later, by Texts().
 * TestSupport::errorOf turns an error into its message, and an empty message means that none was
 * raised. Tests that damage one part start from the fixture oneSheet and replace a part by its
 * index: 0 is the workbook's list of sheets, 2 the sheet itself.
 */
#include "Mebibytes.h"
#include "SpreadsheetWorkbook.h"
#include "HostileXml.h"
#include "TestSupport.h"
#include "WorkbookFixtures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <utility>

namespace {

using namespace WorkbookFixtures;

// A workbook file made of the given parts.
QString writeZip(const QTemporaryDir &folder, const QList<Part> &parts)
{
    // The name is fixed, so a second call with the same folder replaces the first workbook; open
    // each one before writing the next.
    const QString fileName = folder.filePath(QStringLiteral("book.xlsx"));
    // The qualifier picks the fixture's function that takes a file name, not this one of the same
    // name.
    WorkbookFixtures::writeZip(fileName, parts);
    return fileName;
}

// The sheet ids 1 and 2 differ from the relationship ids rId2 and rId3 on purpose of the lookup: a
// sheet's part is found through r:id and the relations below.
const QByteArray Workbook = R"(<?xml version="1.0" encoding="UTF-8"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"
 xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>
<sheet name="价格" sheetId="1" r:id="rId2"/><sheet name="Empty" sheetId="2" r:id="rId3"/></sheets></workbook>)";
// One target is relative to the xl folder and the other absolute from the root of the zip; both
// have to lead to a part under xl/worksheets.
const QByteArray Relations = R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId2" Type="worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId3" Type="worksheet" Target="/xl/worksheets/sheet2.xml"/></Relationships>)";
// Cells refer to these items by position, from 0. Item 1 joins its two runs to "Big pears", and
// the phonetic text in rPh must stay out of it.
const QByteArray Strings = R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<si><t>苹果</t></si><si><r><t>Big </t></r><r><t>pears</t></r><rPh><t>ruby</t></rPh></si></sst>)";
// Holds one cell of each kind that the first test reads: shared text, number, inline text,
// boolean, and F4 with a style but no value. Row 3 has no element at all.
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
    // Columns B to E; column A before the first used cell is not counted.
    EXPECT_EQ(prices.columnCount, 4);
    // Rows and columns of the texts count from the corner of the used range, so texts[0][0] is B2
    // and not A1.
    const QList<QStringList> texts = prices.Texts(prices.rowCount);
    EXPECT_EQ(texts[0], (QStringList{QStringLiteral("苹果"), QStringLiteral("3.5"), QString(), QString()}));
    // Row 3 is missing from the XML but lies inside the range, so it comes back as four empty
    // texts.
    EXPECT_EQ(texts[1], QStringList(4));
    EXPECT_EQ(texts[2], (QStringList{QStringLiteral("Big pears"), QString(), QStringLiteral("内联"),
                                     QStringLiteral("TRUE")}));
    const SpreadsheetWorkbook::Sheet &empty = workbook.Sheets()[1];
    EXPECT_EQ(empty.name, QStringLiteral("Empty"));
    // A sheet without cells still reports a range of one cell; IsEmpty() and RowsWithin() are what
    // tell it apart.
    EXPECT_EQ(empty.rowCount, 1);
    EXPECT_EQ(empty.columnCount, 1);
}

TEST(SpreadsheetWorkbook, DamagedFilesAndHugeRangesRaiseErrors)
{
    QTemporaryDir folder;
    const QString notZip = folder.filePath(QStringLiteral("notzip.xlsx"));
    // The first two letters match the start of a zip signature, so looking at those alone would
    // not be enough to refuse the file.
    TestSupport::writeFile(notZip, "PK but not really");
    EXPECT_FALSE(TestSupport::errorOf([&] { SpreadsheetWorkbook workbook(notZip); }).isEmpty());

    const QString broken = writeZip(folder, {{QStringLiteral("xl/workbook.xml"), "<workbook><sheets><sheet"},
                                             {QStringLiteral("xl/_rels/workbook.xml.rels"), Relations}});
    EXPECT_FALSE(TestSupport::errorOf([&] { SpreadsheetWorkbook workbook(broken); }).isEmpty());

    // Two cells far apart: the range is known, its texts are refused.
    const QByteArray far = R"(<worksheet><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>a</t></is></c>
<c r="XFD1048576"><v>1</v></c></row></sheetData></worksheet>)";
    // The list of sheets also names a second sheet, whose part is left out here; the workbook must
    // open all the same.
    const QString huge = writeZip(folder, {{QStringLiteral("xl/workbook.xml"), Workbook},
                                           {QStringLiteral("xl/_rels/workbook.xml.rels"), Relations},
                                           {QStringLiteral("xl/worksheets/sheet1.xml"), far}});
    const SpreadsheetWorkbook workbook(huge);
    // XFD is the last column: 24 × 676 + 6 × 26 + 4 = 16384.
    EXPECT_EQ(workbook.Sheets()[0].columnCount, 16384);
    // A range from A1 to XFD1048576 has 16384 × 1048576 cells, about 17 billion, for two that hold
    // anything.
    EXPECT_FALSE(TestSupport::errorOf([&] { workbook.Sheets()[0].Texts(workbook.Sheets()[0].rowCount); }).isEmpty());
}

TEST(SpreadsheetWorkbook, CellReferences)
{
    // Rows and columns are expected from 0: "AA3" is row 2 and column 26, as AA is the 27th
    // column. Small letters are accepted. The refused ones lie one past the last column or row,
    // use row 0, lack letters or digits, or go on after the digits.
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
        // No valid case expects -1, so a result that was never set fails the comparison.
        int row = -1, column = -1;
        EXPECT_EQ(SpreadsheetWorkbook::ParseCellReference(QString::fromLatin1(c.reference), row, column), c.valid)
            << c.reference;
        if (c.valid) {
            EXPECT_EQ(row, c.row) << c.reference;
            EXPECT_EQ(column, c.column) << c.reference;
        }
    }
}

namespace {

QByteArray repeated(const QByteArray &piece, int times)
{
    return piece.repeated(times);
}

// The text goes in unescaped and must already be valid XML content.
QByteArray sharedStrings(const QByteArray &text)
{
    return "<si><t>" + text + "</t></si>";
}

struct HostileCase
{
    const char *name;
    // A function instead of finished parts, so that the many megabytes of a case are built when
    // its turn comes and freed after it.
    std::function<QList<Part>()> parts;
    // The whole message in UTF-8, compared for equality.
    const char *message;
};

} // namespace

// Small files that unpack to far more than the reader can hold, or that make
// every cell show one huge text: each is refused while it is read, before
// anything grows with it, naming the bound it breaks.
TEST(SpreadsheetWorkbook, HostileWorkbooksAreRefusedWithTheBoundTheyBreak)
{
    // A harmless sheet with one cell showing shared text 0, for cases where the bound is broken
    // elsewhere.
    const QByteArray oneCell = grid(1, 1, [](int, int) { return sharedCell(0); });
    // Sizes are chosen to pass the bound closely or by a sum: two runs of 20,000 characters make
    // 40,000 against 32,767, though each run alone would fit, and two parts of 33 MB make 66 MB
    // against 64 MB, so the unpacked size has to be counted over the parts together.
    const HostileCase cases[] = {
        {"one text of 8 M characters that 64 × 64 cells show",
         [] { return oneSheet(grid(64, 64, [](int, int) { return sharedCell(0); }), sharedStrings(QByteArray(8 * MiB, 'x'))); },
         "Excel文档的单元格文字太长：每个单元格最多32767个字符。"},
        {"an inline text one character too long",
         [] { return oneSheet(grid(1, 1, [](int, int) { return inlineCell(QByteArray(32768, 'y')); })); },
         "Excel文档的单元格文字太长：每个单元格最多32767个字符。"},
        {"a shared text whose runs together are too long",
         [&] { return oneSheet(oneCell, "<si>" + repeated("<r><t>" + QByteArray(20000, 'z') + "</t></r>", 2) + "</si>"); },
         "Excel文档的单元格文字太长：每个单元格最多32767个字符。"},
        {"one different text more than the bound",
         [&] { return oneSheet(oneCell, repeated("<si/>", SpreadsheetWorkbook::MaxSharedStrings + 1)); },
         "Excel文档的文字太多：最多1048576个不同的文字。"},
        {"elements nested 100,000 deep",
         [] { return oneSheet(repeated("<a>", 100000) + repeated("</a>", 100000)); },
         "Excel文档的XML嵌套太深：最多64层。"},
        {"a sheet that unpacks to 65 MB",
         [] { return oneSheet(QByteArray(65 * MiB, ' ')); },
         "Excel文档太大：解压后超过64 MB。"},
        {"parts that unpack to 33 MB each",
         [&] { return oneSheet(oneCell + QByteArray(33 * MiB, ' '), sharedStrings("a") + QByteArray(33 * MiB, ' ')); },
         "Excel文档太大：解压后超过64 MB。"},
        {"one sheet more than the bound",
         [&] {
             QList<Part> parts = oneSheet(oneCell);
             // These sheets have no relationship id, yet the error expected is the one about their
             // number.
             parts[0].second = "<workbook><sheets>" + repeated("<sheet name=\"s\"/>", SpreadsheetWorkbook::MaxSheets + 1) +
                               "</sheets></workbook>";
             return parts;
         },
         "Excel文档的工作表太多：最多1024个。"},
        {"one zip entry more than the bound",
         [&] {
             QList<Part> parts = oneSheet(oneCell);
             // Stops at one entry more than the bound. The current count makes each name
             // different, and the added parts are empty so that the unpacked size stays small.
             while (parts.size() <= SpreadsheetWorkbook::MaxZipEntries)
                 parts.append({QStringLiteral("pad/%1").arg(parts.size()), QByteArray()});
             return parts;
         },
         "Excel文档太大：超过16384个部件。"},
    };
    QTemporaryDir folder;
    for (const HostileCase &c : cases) {
        const QString file = writeZip(folder, c.parts());
        // Equality with the full message proves that the intended bound stopped the reader, and
        // not another one met earlier.
        EXPECT_EQ(TestSupport::errorOf([&] { SpreadsheetWorkbook workbook(file); }), QString::fromUtf8(c.message))
            << c.name;
    }
}

namespace {

class WorkbookHostileDocument : public ::testing::TestWithParam<HostileXml::Document>
{
};

} // namespace

// A 2 KB workbook whose sheet name used an entity took 90 s and 4.7 GB (the
// bytes unpacked stay small while the text expands), and a cell of a million
// attributes hung the import: no part may hold either, the list of sheets as
// a sheet.
TEST_P(WorkbookHostileDocument, IsRefusedSayingWhy)
{
    // Each hostile document is tried in two places: first in an attribute of the list of sheets,
    // then in the text of a cell.
    QList<Part> inSheetName = oneSheet(grid(1, 1, [](int, int) { return inlineCell("a"); }));
    inSheetName[0].second = GetParam().make("<workbook xmlns:r=\"r\"><sheets>"
                                            "<sheet name=\"&use;\" sheetId=\"1\" r:id=\"rId1\"/>"
                                            "</sheets></workbook>");
    QList<Part> inCell = oneSheet(QByteArray());
    // Replaces the sheet, while the list of sheets that leads to it stays intact, so the reader
    // gets as far as the cell.
    inCell[2].second = GetParam().make("<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\">"
                                       "<is><t>&use;</t></is></c></row></sheetData></worksheet>");
    for (const QList<Part> &parts : {inSheetName, inCell}) {
        QTemporaryDir folder;
        const QString file = writeZip(folder, parts);
        const QString error = TestSupport::errorOf([&] { SpreadsheetWorkbook workbook(file); });
        // The refusal has to be contained in the message, which may say more around it.
        EXPECT_TRUE(error.contains(GetParam().refusal)) << error.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(SpreadsheetWorkbook, WorkbookHostileDocument, ::testing::ValuesIn(HostileXml::documents()),
                         HostileXml::CaseName());

TEST(SpreadsheetWorkbook, AFileThatIsNoZipFileIsDamaged)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("notzip.xlsx"));
    TestSupport::writeFile(file, "PK but not really");
    // Pins the exact message, where the test of damaged files asks for just some error.
    EXPECT_EQ(TestSupport::errorOf([&] { SpreadsheetWorkbook workbook(file); }),
              QStringLiteral("Excel文档已损坏：不是zip文件。"));
}

TEST(SpreadsheetWorkbook, RowsWithinTheLimitsOfATable)
{
    // In this order: rows, columns, cells and characters in total.
    const SpreadsheetWorkbook::TableLimits limits{1000, 64, 4096, 10000};
    // Makes a cell writer that ignores the position and gives each cell a text of the same length.
    // The inner lambda copies length, as it outlives the call.
    const auto text = [](int length) { return [length](int, int) { return inlineCell(QByteArray(length, 'w')); }; };
    // The tightest limit decides, in whole rows: with 5 columns, 819 rows make 4,095 cells and one
    // more would make 4,100; with 3,000 characters a row, the fourth row would reach 12,000. Too
    // many columns give 0 rows however few cells there are, and so does a first row of 2 × 5,001 =
    // 10,002 characters.
    const struct
    {
        const char *name;
        QByteArray sheetData;
        int rows;
    } cases[] = {
        {"a sheet within every limit", grid(3, 2, text(2)), 3},
        {"5,000 rows of 2 columns: 1,000 rows", grid(5000, 2, text(1)), 1000},
        {"5,000 rows of 5 columns: 4,096 cells", grid(5000, 5, text(1)), 819},
        {"64 columns: 64 rows make 4,096 cells", grid(100, 64, text(1)), 64},
        {"65 columns: too wide", grid(1, 65, text(1)), 0},
        {"3,000 characters a row: 3 rows within 10,000", grid(10, 1, text(3000)), 3},
        {"the first row alone beyond 10,000 characters", grid(2, 2, text(5001)), 0},
        {"no cell", QByteArray(), 0},
    };
    QTemporaryDir folder;
    for (const auto &c : cases) {
        const SpreadsheetWorkbook workbook(writeZip(folder, oneSheet(c.sheetData)));
        const SpreadsheetWorkbook::Sheet &sheet = workbook.Sheets().at(0);
        EXPECT_EQ(sheet.RowsWithin(limits), c.rows) << c.name;
        // Texts() takes the number of rows wanted, so the result of RowsWithin() can be passed on
        // to it, 0 included.
        EXPECT_EQ(sheet.Texts(c.rows).size(), c.rows) << c.name;
    }
}

TEST(SpreadsheetWorkbook, AWorkbookWithoutCellsIsEmpty)
{
    QTemporaryDir folder;
    // The workbook does have a sheet here; what makes it empty is that the sheet has no cells.
    EXPECT_TRUE(SpreadsheetWorkbook(writeZip(folder, oneSheet(QByteArray()))).IsEmpty());
    EXPECT_FALSE(SpreadsheetWorkbook(writeZip(folder, oneSheet(grid(1, 1, [](int, int) { return inlineCell("a"); }))))
                     .IsEmpty());
}

// The fuzz target of the workbook reader (fuzz/workbook_reader_fuzz.cpp),
// linked into this suite so that its seed corpus is checked on every run; it
// aborts on a broken property.
int fuzzWorkbookReader(const std::uint8_t *data, std::size_t size);

TEST(WorkbookReaderCorpus, EverySeedKeepsTheReadersProperties)
{
    TestSupport::forEachCorpusSeed(QStringLiteral(QV_WORKBOOK_CORPUS), 5, [](const QByteArray &bytes) {
        // QByteArray holds char and the target takes unsigned bytes, hence the cast. The return
        // value is not looked at, since a failure shows as an abort.
        fuzzWorkbookReader(reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()));
    });
}
