#include "RichTextTable.h"
#include "RichTextTestSupport.h"
#include "RtfReader.h"
#include "RtfTestSupport.h"
#include "RtfWriter.h"
#include "TestSupport.h"
#include "uColorFilter.h"
#include "uRtfMaker.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextTable>
#include <gtest/gtest.h>

#include <functional>

using namespace RichTextTest;

// A table drawn on a sign's page shows every row the document holds, however
// the table was made and whether or not anything follows it.
namespace {

constexpr int Columns = 3;
constexpr int CellWidth = 50; // pixels
constexpr QRgb OffRgb = 0x444444;

QTextCharFormat textFormat()
{
    QTextCharFormat format;
    format.setFontFamilies({QString::fromLatin1(TestSupport::PinnedFamily)});
    format.setFontPointSize(12);
    format.setForeground(QColor(255, 0, 0));
    return format;
}

QList<QStringList> cellTexts(int rows, int firstRow = 0)
{
    QList<QStringList> texts;
    for (int r = firstRow; r < firstRow + rows; ++r)
        texts.append({QStringLiteral("A%1").arg(r + 1), QStringLiteral("B%1").arg(r + 1),
                      QStringLiteral("C%1").arg(r + 1)});
    return texts;
}

QTextTable *insertTable(QTextCursor &cursor, int rows)
{
    RichTextTable::Shape shape;
    shape.rows = rows;
    shape.columns = Columns;
    shape.cellWidth = CellWidth;
    return RichTextTable::Insert(cursor, shape, cellTexts(rows));
}

// The ways the editor makes a table of `rows` rows, each into `document`
// at its cursor.
using MakeTable = std::function<void(QTextCursor &cursor, int rows)>;

void typed(QTextCursor &cursor, int rows)
{
    insertTable(cursor, rows);
}

// All but the first row added by Tab past the last cell, then typed into.
void addedWithTab(QTextCursor &cursor, int rows)
{
    QTextTable *table = insertTable(cursor, 1);
    QTextCursor caret = table->cellAt(0, Columns - 1).firstCursorPosition();
    for (int r = 1; r < rows; ++r) {
        caret = table->cellAt(r - 1, Columns - 1).firstCursorPosition();
        ASSERT_TRUE(RichTextTable::MoveToCell(caret, true));
        for (int c = 0; c < Columns; ++c)
            table->cellAt(r, c).firstCursorPosition().insertText(cellTexts(1, r)[0][c], textFormat());
    }
}

// A sheet's table is written to an RTF file of its own and inserted after
// what the document holds.
void importedSheet(QTextCursor &cursor, int rows)
{
    QTextDocument sheet;
    QTextCursor sheetCursor(&sheet);
    sheetCursor.setCharFormat(textFormat());
    insertTable(sheetCursor, rows);
    cursor.insertText(QStringLiteral("Sheet"), textFormat());
    cursor.insertBlock();
    QTextDocument read;
    RtfReader::readText(RtfWriter::writeText(sheet), read);
    cursor.insertFragment(QTextDocumentFragment(&read));
}

// The first column's last two cells merged into one.
void mergedRows(QTextCursor &cursor, int rows)
{
    QTextTable *table = insertTable(cursor, rows);
    if (rows < 2)
        return;
    QTextCursor selection = table->cellAt(rows - 2, 0).firstCursorPosition();
    selection.setPosition(table->cellAt(rows - 1, 0).lastCursorPosition().position(), QTextCursor::KeepAnchor);
    RichTextTable::MergeCells(selection);
}

struct TableCase
{
    const char *name;
    MakeTable make;
    int rows;
    bool textAfter;
};

void PrintTo(const TableCase &c, std::ostream *out)
{
    *out << c.name << ' ' << c.rows << (c.textAfter ? " with text after" : "");
}

std::string caseName(const ::testing::TestParamInfo<TableCase> &info)
{
    return std::string(info.param.name) + std::to_string(info.param.rows) + (info.param.textAfter ? "TextAfter" : "");
}

bool lit(QRgb rgb)
{
    const QRgb colour = rgb & 0xFFFFFF;
    return colour != OffRgb && colour != 0;
}

// The rows the page shows in the table's last column, which no merge
// covers: a row lies between two horizontal rules across the whole column,
// and holds lit pixels between them.
struct DrawnRows
{
    int rules = 0;
    int rowsWithText = 0;
};

DrawnRows drawnRows(const QImage &page)
{
    const int left = (Columns - 1) * CellWidth + 1;
    const int right = Columns * CellWidth - 1;
    DrawnRows drawn;
    bool onRule = false;
    bool textSinceRule = false;
    for (int y = 0; y < page.height(); ++y) {
        int litPixels = 0;
        for (int x = left; x < right; ++x)
            litPixels += lit(page.pixel(x, y)) ? 1 : 0;
        const bool rule = litPixels == right - left;
        if (rule && !onRule) {
            if (drawn.rules > 0 && textSinceRule)
                ++drawn.rowsWithText;
            ++drawn.rules;
            textSinceRule = false;
        } else if (!rule && litPixels > 0) {
            textSinceRule = true;
        }
        onRule = rule;
    }
    return drawn;
}

class TablePagesTest : public ::testing::TestWithParam<TableCase>
{
protected:
    void SetUp() override { TestSupport::expectPinnedFontAvailable(); }

    // The document as the editor saves it, and the number of rows its table
    // holds when read back.
    QString savedRtf(int &rows) const
    {
        QTextDocument document;
        QTextCursor cursor(&document);
        cursor.setCharFormat(textFormat());
        GetParam().make(cursor, GetParam().rows);
        if (GetParam().textAfter) {
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(QStringLiteral("After"), textFormat());
        }
        const QString rtf = RtfWriter::writeText(document);
        const std::unique_ptr<QTextDocument> read = RtfTestSupport::read(rtf.toLatin1());
        const QList<QTextTable *> tables = RtfTestSupport::tables(*read);
        rows = tables.size() == 1 ? tables.first()->rows() : -1;
        return rtf;
    }

    TColorFilter::SettingsGuard m_oneColourSign{GetColorFilter(), {1, 0, 28}};
};

TEST_P(TablePagesTest, PagesOfAPictureTextRegionShowEveryRow)
{
    int rows = 0;
    const QString rtf = savedRtf(rows);
    ASSERT_EQ(rows, GetParam().rows);
    RtfMaker maker(false, false);
    ASSERT_EQ(maker.SetRtfText(rtf, 320, 128), 1);
    const TLedBitmap page = maker.GetPage(1, vaTop, true);
    ASSERT_FALSE(page.isNull());
    const DrawnRows drawn = drawnRows(page.image());
    EXPECT_EQ(drawn.rules, rows + 1);
    EXPECT_EQ(drawn.rowsWithText, rows);
}

TEST_P(TablePagesTest, ScreensOfATextRegionShowEveryRow)
{
    int rows = 0;
    const QString rtf = savedRtf(rows);
    ASSERT_EQ(rows, GetParam().rows);
    RtfMaker maker(true, true);
    ASSERT_GE(maker.SetRtfText(rtf, 320, 128), 1);
    const TLedBitmap screen = maker.GetScrollPage(1, vaTop, true);
    ASSERT_FALSE(screen.isNull());
    const DrawnRows drawn = drawnRows(screen.image());
    EXPECT_EQ(drawn.rules, rows + 1);
    EXPECT_EQ(drawn.rowsWithText, rows);
}

// A long imported sheet ends the document: its rows are cut into pages,
// and every row shows whole on one of them, the last one included.
TEST(TablePages, EveryRowOfALongSheetShowsOnItsPages)
{
    TestSupport::expectPinnedFontAvailable();
    const TColorFilter::SettingsGuard oneColourSign(GetColorFilter(), {1, 0, 28});
    constexpr int Rows = 1000;
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.setCharFormat(textFormat());
    importedSheet(cursor, Rows);
    RtfMaker maker(false, false);
    const int pages = maker.SetRtfText(RtfWriter::writeText(document), 320, 128);
    ASSERT_GT(pages, 1);
    int shown = 0;
    for (int pageNo = 1; pageNo <= pages; ++pageNo) {
        const DrawnRows drawn = drawnRows(maker.GetPage(pageNo, vaTop, true).image());
        EXPECT_EQ(drawn.rules, drawn.rowsWithText + 1) << "page " << pageNo;
        shown += drawn.rowsWithText;
    }
    EXPECT_EQ(shown, Rows);
}

INSTANTIATE_TEST_SUITE_P(, TablePagesTest,
                         ::testing::Values(TableCase{"Typed", typed, 1, false}, TableCase{"Typed", typed, 2, false},
                                           TableCase{"Typed", typed, 3, false},
                                           TableCase{"Typed", typed, 3, true},
                                           TableCase{"AddedWithTab", addedWithTab, 2, false},
                                           TableCase{"AddedWithTab", addedWithTab, 3, false},
                                           TableCase{"ImportedSheet", importedSheet, 1, false},
                                           TableCase{"ImportedSheet", importedSheet, 3, false},
                                           TableCase{"MergedRows", mergedRows, 2, false},
                                           TableCase{"MergedRows", mergedRows, 3, false}),
                         caseName);

} // namespace
