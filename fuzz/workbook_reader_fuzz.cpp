// Fuzz target of the workbook reader (.xlsx). Any bytes must read without a
// crash, a hang or a sanitizer report, or be refused with a message; what was
// read must hold together: every cell inside its sheet's used range with a
// text a cell may hold, and the rows an import takes making a table within
// the limits asked for.
// Built by fuzz/build.sh; the seed corpus also runs as a test of the program suite.

#include "QvError.h"
#include "SpreadsheetWorkbook.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// The limits of the editor's import, and tight ones that most sheets break.
constexpr SpreadsheetWorkbook::TableLimits Limits[] = {{1000, 64, 4096, 1 << 18}, {3, 2, 5, 10}};

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "workbook reader: %s\n", what);
        std::abort();
    }
}

void checkCells(const SpreadsheetWorkbook::Sheet &sheet)
{
    require(sheet.rowCount >= 1 && sheet.columnCount >= 1, "a used range without rows or columns");
    for (const SpreadsheetWorkbook::Sheet::Cell &cell : sheet.cells) {
        require(cell.row >= sheet.firstRow && cell.row - sheet.firstRow < sheet.rowCount,
                "a cell above or below the used range");
        require(cell.column >= sheet.firstColumn && cell.column - sheet.firstColumn < sheet.columnCount,
                "a cell left or right of the used range");
        require(!cell.text.isEmpty() && cell.text.size() <= SpreadsheetWorkbook::MaxCellText,
                "a cell text out of bounds");
    }
}

void checkRowsWithin(const SpreadsheetWorkbook::Sheet &sheet, const SpreadsheetWorkbook::TableLimits &limits)
{
    const int rows = sheet.RowsWithin(limits);
    require(rows >= 0 && rows <= sheet.rowCount, "more rows to import than the sheet has");
    require(rows == 0 || !sheet.IsEmpty(), "rows to import from an empty sheet");
    if (rows == 0)
        return;
    require(rows <= limits.rows && sheet.columnCount <= limits.columns &&
                qint64(rows) * sheet.columnCount <= limits.cells,
            "the rows to import make a table beyond the limits");
    const QList<QStringList> texts = sheet.Texts(rows);
    require(texts.size() == rows, "the texts have another number of rows");
    qint64 characters = 0;
    for (const QStringList &row : texts) {
        require(row.size() == sheet.columnCount, "a row of the texts has another number of columns");
        for (const QString &text : row)
            characters += text.size();
    }
    require(characters <= limits.characters, "the rows to import hold more text than the limit");
}

} // namespace

// Named so that the seed-corpus test can link it into the program suite; the
// libFuzzer entry point below exists only in fuzz builds.
int fuzzWorkbookReader(const std::uint8_t *data, std::size_t size)
{
    try {
        const SpreadsheetWorkbook workbook =
            SpreadsheetWorkbook::FromBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
        require(workbook.Sheets().size() <= SpreadsheetWorkbook::MaxSheets, "more sheets than the limit");
        for (const SpreadsheetWorkbook::Sheet &sheet : workbook.Sheets()) {
            checkCells(sheet);
            for (const SpreadsheetWorkbook::TableLimits &limits : Limits)
                checkRowsWithin(sheet, limits);
        }
    } catch (const QvError &) {
        // refused with a message
    }
    return 0;
}

#ifdef QV_FUZZ_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return fuzzWorkbookReader(data, size);
}
#endif
