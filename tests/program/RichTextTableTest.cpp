/*
 * Builds small tables whose cells name their own place, runs RichTextTable edits on them and
 * compares the grid, texts, borders and column widths that result. A TableDocument holds the
 * document, its table and one shared cursor; at() puts that cursor on a cell or a block of cells
 * and passes it to the edit, which learns from it where to work. layoutOf() turns a whole table
 * into one string for the case lists, and everyCellHasItsBorders() checks what that string leaves
 * out. One test also sends a table through RtfWriter and RtfReader to see that its cell formats
 * come back.
 */
#include "RichTextTable.h"
#include "RtfReader.h"
#include "RtfWriter.h"
#include "TestSupport.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <gtest/gtest.h>

#include <functional>

namespace {

struct TableDocument
{
    // Must stay ahead of the cursor: members are initialised in the order they are declared, and
    // the cursor is built on this document's address.
    QTextDocument document;
    QTextCursor cursor{&document};
    // Belongs to the document. Nothing resets it when an edit deletes the whole table, so a test
    // that does so has to ask firstTable() instead.
    QTextTable *table = nullptr;

    // The border of 2 and the cell width of 40 are repeated as plain numbers in the tests below
    // and in everyCellHasItsBorders(); change them together.
    TableDocument(int rows, int columns)
    {
        RichTextTable::Shape shape;
        shape.rows = rows;
        shape.columns = columns;
        shape.borderWidth = 2;
        shape.borderColor = Qt::green;
        shape.cellWidth = 40;
        QList<QStringList> texts;
        for (int r = 0; r < rows; ++r) {
            texts.append(QStringList());
            // Column letter, then row number from 1: c = 1 and r = 2 give "B3". A text thus tells
            // where its cell began, however far an edit has moved it.
            for (int c = 0; c < columns; ++c)
                texts.last().append(QStringLiteral("%1%2").arg(QChar('A' + c)).arg(r + 1));
        }
        table = RichTextTable::Insert(cursor, shape, texts);
    }

    // The caret in cell (row, column), or a selection over the cells from
    // there to (lastRow, lastColumn).
    QTextCursor &at(int row, int column, int lastRow = -1, int lastColumn = -1)
    {
        // Assigning replaces the anchor too, so no selection from an earlier call is left. The
        // reference returned is to the one shared cursor, which the next at() moves again.
        cursor = table->cellAt(row, column).firstCursorPosition();
        // lastRow alone decides between caret and selection, so lastColumn has to be given with
        // it. Keeping the anchor in the first cell and moving the position to the end of the last
        // makes Qt treat the block between them as selected cells.
        if (lastRow >= 0)
            cursor.setPosition(table->cellAt(lastRow, lastColumn).lastCursorPosition().position(),
                               QTextCursor::KeepAnchor);
        return cursor;
    }

    // For a position covered by a merge, cellAt() gives the merged cell, so this returns that
    // cell's text. Paragraphs come back separated by U+2029, as selectedText() delivers them, not
    // by a newline.
    QString text(int row, int column) const
    {
        const QTextTableCell cell = table->cellAt(row, column);
        QTextCursor c = cell.firstCursorPosition();
        c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        return c.selectedText();
    }

    // Looks at the frames directly under the root, so a table nested in another would not be
    // found. A null result is how the tests recognise a deleted table.
    QTextTable *firstTable() const
    {
        for (QTextFrame *frame : document.rootFrame()->childFrames())
            if (auto *t = qobject_cast<QTextTable *>(frame))
                return t;
        return nullptr;
    }
};

// The left border stands for all four sides. A cell without the property reads as 0, so a lost
// border fails a comparison with 2 just as a wrong one does.
double borderWidth(const QTextTableCell &cell)
{
    return cell.format().doubleProperty(QTextFormat::TableCellLeftBorder);
}

// The table as its rows of the cells that start in them, each "text:width"
// (the text's paragraphs joined by "+", "_" for none; the width in whole
// pixels) and "^n" for a cell over n rows; rows joined by " | ".
std::string layoutOf(const TableDocument &t)
{
    const QList<QTextLength> widths = t.table->format().columnWidthConstraints();
    QStringList rows;
    for (int r = 0; r < t.table->rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < t.table->columns(); ++c) {
            const QTextTableCell cell = t.table->cellAt(r, c);
            // A covered position yields the merged cell, whose row() and column() are those of its
            // top left corner, so the cell is listed once, there. A row in which no cell starts
            // ends up as an empty string between two bars.
            if (cell.row() != r || cell.column() != c)
                continue;
            qreal width = 0;
            // A merged cell is as wide as its columns together: over two columns of 40 it gives
            // 80. value() returns a zero length past the end of the list, so a missing width shows
            // up as a number too small.
            for (int i = c; i < c + cell.columnSpan(); ++i)
                width += widths.value(i).rawValue();
            QString text = t.text(r, c).replace(QChar::ParagraphSeparator, QLatin1Char('+'));
            // Thirds of a width are not whole: 80 / 3 is 26.67 and prints as 27.
            text = (text.isEmpty() ? QStringLiteral("_") : text) + QLatin1Char(':') + QString::number(qRound(width));
            if (cell.rowSpan() > 1)
                text += QLatin1Char('^') + QString::number(cell.rowSpan());
            cells.append(text);
        }
        rows.append(cells.join(QStringLiteral(", ")));
    }
    return rows.join(QStringLiteral(" | ")).toStdString();
}

// Whether every cell has the borders the table was made with: the parts a
// split makes and the rows Tab adds take those of the cells beside them.
bool everyCellHasItsBorders(const QTextTable &table)
{
    // Covered positions lead to their merged cell, which is then checked more than once; that
    // costs a little time but changes nothing.
    for (int r = 0; r < table.rows(); ++r)
        for (int c = 0; c < table.columns(); ++c)
            if (borderWidth(table.cellAt(r, c)) != 2)
                return false;
    return true;
}

} // namespace

// Rows and columns differ in number so that swapping them anywhere would show: index (2, 1) has to
// be "B3".
TEST(RichTextTable, InsertsTheShapeWithTextsBordersAndFixedWidths)
{
    TableDocument t(3, 2);
    ASSERT_EQ(t.table->rows(), 3);
    ASSERT_EQ(t.table->columns(), 2);
    EXPECT_EQ(t.text(2, 1), QStringLiteral("B3"));
    const QTextTableCellFormat cell = t.table->cellAt(1, 1).format().toTableCellFormat();
    EXPECT_EQ(borderWidth(t.table->cellAt(1, 1)), 2);
    EXPECT_EQ(cell.brushProperty(QTextFormat::TableCellBottomBorderBrush).color(), QColor(Qt::green));
    EXPECT_EQ(cell.leftPadding(), 0);
    const QTextTableFormat format = t.table->format();
    EXPECT_TRUE(format.borderCollapse());
    // Asserted rather than expected, because the next line indexes the list and must not run past
    // its end.
    ASSERT_EQ(format.columnWidthConstraints().size(), 2);
    EXPECT_EQ(format.columnWidthConstraints()[1], QTextLength(QTextLength::FixedLength, 40));
}

TEST(RichTextTable, RefusesShapesBeyondTheLimits)
{
    // The cases sit on both sides of two limits. 64 columns fit and 65 do not; 64 × 64 and 128 ×
    // 32 both make 4096 cells and fit, while 4097 × 1 is one cell more and does not. A count of
    // zero is refused in either direction.
    struct Case
    {
        int rows, columns;
        bool fits;
    } cases[] = {{1, 1, true},     {64, 64, true},  {1, 65, false}, {4097, 1, false},
                 {65535, 2, false}, {0, 3, false},  {2, 0, false},  {128, 32, true}};
    for (const Case &c : cases)
        EXPECT_EQ(RichTextTable::FitsLimits(c.rows, c.columns), c.fits) << c.rows << " x " << c.columns;
    QTextDocument document;
    QTextCursor cursor(&document);
    RichTextTable::Shape tooWide;
    tooWide.columns = 65;
    EXPECT_FALSE(TestSupport::errorOf([&] { RichTextTable::Insert(cursor, tooWide); }).isEmpty());
    // The refusal has to come before anything is inserted; a half-made table would leave the
    // document not empty.
    EXPECT_TRUE(document.isEmpty());
}

// A table at the cell limit takes no new row, however it is asked for, and
// is refused as it is refused a new column.
TEST(RichTextTable, ATableAtTheCellLimitRefusesNewRows)
{
    // Two columns of MaxCells / 2 rows fill the limit exactly, so one more row or column goes over
    // it.
    TableDocument t(RichTextTable::MaxCells / 2, 2);
    const int lastRow = t.table->rows() - 1;
    // This message serves as the expected text for the row requests, which keeps its wording out
    // of the test. It must not be empty, or a request that raised no error would compare equal to
    // it.
    const QString columnRefused = TestSupport::errorOf([&] { RichTextTable::InsertColumn(t.at(0, 0), true); });
    ASSERT_FALSE(columnRefused.isEmpty());
    // at() is called inside the lambdas, so the shared cursor is placed when a request runs.
    // Placing it while the array is built would leave all three at the last position.
    const std::pair<const char *, std::function<void()>> requests[] = {
        {"row below", [&] { RichTextTable::InsertRow(t.at(lastRow, 0), true); }},
        {"row above", [&] { RichTextTable::InsertRow(t.at(0, 0), false); }},
        {"Tab past the last cell", [&] { RichTextTable::MoveToCell(t.at(lastRow, 1), true); }},
    };
    for (const auto &[name, request] : requests) {
        EXPECT_EQ(TestSupport::errorOf(request).toStdString(), columnRefused.toStdString()) << name;
        EXPECT_EQ(t.table->rows(), RichTextTable::MaxCells / 2) << name;
        EXPECT_EQ(t.table->columns(), 2) << name;
    }
    // One cell below the limit a row still fits.
    TableDocument below(RichTextTable::MaxCells / 2 - 1, 2);
    RichTextTable::InsertRow(below.at(0, 0), true);
    // The new row fills the limit exactly, which shows that the limit itself is still allowed.
    EXPECT_EQ(below.table->rows(), RichTextTable::MaxCells / 2);
}

TEST(RichTextTable, DeletingEveryRowOrColumnDeletesTheTable)
{
    for (bool rows : {true, false}) {
        TableDocument t(2, 3);
        // A1 to C2 is the whole 2 × 3 table, so the same selection covers all rows for one call
        // and all columns for the other.
        QTextCursor &cursor = t.at(0, 0, 1, 2);
        rows ? RichTextTable::DeleteRows(cursor) : RichTextTable::DeleteColumns(cursor);
        EXPECT_EQ(t.firstTable(), nullptr) << (rows ? "rows" : "columns");
    }
}

TEST(RichTextTable, DeletingSomeRowsAndColumnsKeepsTheRest)
{
    TableDocument t(3, 3);
    // A caret without a selection stands for its own row. Index 1 goes, and A3 moves up into its
    // place.
    RichTextTable::DeleteRows(t.at(1, 0));
    ASSERT_EQ(t.table->rows(), 2);
    EXPECT_EQ(t.text(1, 0), QStringLiteral("A3"));
    // The selection A1 to B1 touches two columns and one row, and both columns go in full, leaving
    // C as column 0. The list of widths has to shrink with them, or later widths would belong to
    // the wrong columns.
    RichTextTable::DeleteColumns(t.at(0, 0, 0, 1));
    ASSERT_EQ(t.table->columns(), 1);
    EXPECT_EQ(t.text(0, 0), QStringLiteral("C1"));
    EXPECT_EQ(t.table->format().columnWidthConstraints().size(), 1);
}

TEST(RichTextTable, NewRowsAndColumnsTakeTheBordersBesideThem)
{
    TableDocument t(2, 2);
    // true inserts after the caret's row and false, in the next call, before its column. The row
    // therefore becomes index 2, and the column becomes index 0 and pushes A1 to (0, 1).
    RichTextTable::InsertRow(t.at(1, 1), true);
    RichTextTable::InsertColumn(t.at(0, 0), false);
    ASSERT_EQ(t.table->rows(), 3);
    ASSERT_EQ(t.table->columns(), 3);
    EXPECT_EQ(t.text(0, 1), QStringLiteral("A1"));
    EXPECT_EQ(borderWidth(t.table->cellAt(2, 2)), 2);
    EXPECT_EQ(borderWidth(t.table->cellAt(0, 0)), 2);
    EXPECT_EQ(t.table->format().columnWidthConstraints().size(), 3);
}

TEST(RichTextTable, MergingWholeRowsOrColumnsDropsTheCoveredOnes)
{
    // Merging A1 to B2 leaves no cell starting in the second row, so that row is dropped: the
    // merged cell spans two columns but one row, and B3 moves up to row 1.
    TableDocument rows(3, 2);
    RichTextTable::MergeCells(rows.at(0, 0, 1, 1));
    ASSERT_EQ(rows.table->rows(), 2);
    EXPECT_EQ(rows.table->cellAt(0, 0).rowSpan(), 1);
    EXPECT_EQ(rows.table->cellAt(0, 0).columnSpan(), 2);
    EXPECT_TRUE(rows.text(0, 0).contains(QStringLiteral("B2"))) << rows.text(0, 0).toStdString();
    EXPECT_EQ(rows.text(1, 1), QStringLiteral("B3"));

    TableDocument whole(2, 2);
    RichTextTable::MergeCells(whole.at(0, 0, 1, 1));
    EXPECT_EQ(whole.table->rows(), 1);
    EXPECT_EQ(whole.table->columns(), 1);

    // Here column B is the one left without a starting cell. Both rows stay, because C1 and C2
    // still start in them, so the merged cell keeps a row span of 2.
    TableDocument columns(2, 3);
    RichTextTable::MergeCells(columns.at(0, 0, 1, 1));
    ASSERT_EQ(columns.table->columns(), 2);
    ASSERT_EQ(columns.table->rows(), 2);
    EXPECT_EQ(columns.table->cellAt(0, 0).columnSpan(), 1);
    EXPECT_EQ(columns.table->cellAt(0, 0).rowSpan(), 2);
    EXPECT_EQ(columns.text(1, 1), QStringLiteral("C2"));
    // The merged cell keeps the width of both columns.
    EXPECT_EQ(columns.table->format().columnWidthConstraints(),
              (QList<QTextLength>{QTextLength(QTextLength::FixedLength, 80), QTextLength(QTextLength::FixedLength, 40)}));
}

TEST(RichTextTable, ARowCoveredInTheMiddleOfASpanGoesAndTheSpanStaysWhole)
{
    // Column A merged over three rows, column B over the first two: no cell
    // starts in the second row any more.
    TableDocument t(3, 2);
    // This first merge drops no row, since column B still has a cell starting in each. The second
    // merge empties row 1; removing it shortens A from three rows to two and B from two to one,
    // and B3 becomes (1, 1).
    RichTextTable::MergeCells(t.at(0, 0, 2, 0));
    RichTextTable::MergeCells(t.at(0, 1, 1, 1));
    ASSERT_EQ(t.table->rows(), 2);
    EXPECT_EQ(t.table->cellAt(0, 0).rowSpan(), 2);
    EXPECT_EQ(t.table->cellAt(0, 1).rowSpan(), 1);
    EXPECT_EQ(t.text(1, 1), QStringLiteral("B3"));
    EXPECT_EQ(borderWidth(t.table->cellAt(1, 1)), 2);
}

TEST(RichTextTable, MergingAndUnmergingSplitsAgain)
{
    TableDocument u(3, 3);
    // Column C and row 3 stay outside the merge and keep every grid row and column in use, so the
    // span remains 2 × 2 instead of collapsing.
    RichTextTable::MergeCells(u.at(0, 0, 1, 1));
    EXPECT_EQ(u.table->cellAt(0, 0).rowSpan(), 2);
    EXPECT_EQ(u.table->cellAt(0, 0).columnSpan(), 2);
    // The first flag splits the row span and the second the column span: false, true narrows the
    // cell to one column but leaves it two rows high.
    RichTextTable::UnmergeCells(u.at(0, 0), false, true);
    EXPECT_EQ(u.table->cellAt(0, 0).rowSpan(), 2);
    EXPECT_EQ(u.table->cellAt(0, 0).columnSpan(), 1);
    RichTextTable::UnmergeCells(u.at(0, 0), true, true);
    // A position still covered would report the merged cell's row, 0. Getting 1 means that a cell
    // starts here.
    EXPECT_EQ(u.table->cellAt(1, 1).row(), 1);
    EXPECT_EQ(borderWidth(u.table->cellAt(1, 1)), 2);
}

TEST(RichTextTable, SplittingACellKeepsTheOtherRowsWhole)
{
    TableDocument t(2, 2);
    // true puts the parts side by side. Three parts of B1 need two more grid columns, so the table
    // has four; B2 now spans the last three and keeps its width of 40, as each of them is 40 / 3
    // wide.
    RichTextTable::SplitCells(t.at(0, 1), true, 3);
    ASSERT_EQ(t.table->columns(), 4);
    EXPECT_EQ(t.table->cellAt(0, 2).column(), 2); // the split row has three cells
    EXPECT_EQ(t.table->cellAt(1, 1).columnSpan(), 3);
    EXPECT_DOUBLE_EQ(t.table->format().columnWidthConstraints()[2].rawValue(), 40.0 / 3);
    // false stacks the parts. A2 becomes two rows, so B2 beside it grows to a row span of 2; (1,
    // 3) is its last covered column. A1 lies in another row and does not change.
    RichTextTable::SplitCells(t.at(1, 0), false, 2);
    EXPECT_EQ(t.table->rows(), 3);
    EXPECT_EQ(t.table->cellAt(0, 0).rowSpan(), 1);
    EXPECT_EQ(t.table->cellAt(1, 3).rowSpan(), 2);
    // Fewer than two parts is no split, and MaxSplit is the highest count taken, so the values
    // just outside both ends have to raise an error.
    for (int parts : {0, 1, RichTextTable::MaxSplit + 1})
        EXPECT_FALSE(TestSupport::errorOf([&] { RichTextTable::SplitCells(t.at(0, 0), true, parts); }).isEmpty())
            << parts;
}

TEST(RichTextTable, BordersAndCellAlignmentsSurviveTheRtfCodec)
{
    TableDocument t(2, 2);
    // Width and colour are set with the caret in A1 and are read back from B2: they apply to the
    // whole table. Vertical alignment goes to the selected cells, here the second row, so A1 keeps
    // AlignNormal.
    RichTextTable::SetBorderWidth(t.at(0, 0), 3);
    RichTextTable::SetBorderColor(t.at(0, 0), Qt::yellow);
    RichTextTable::SetVerticalAlignment(t.at(1, 0, 1, 1), QTextCharFormat::AlignBottom);
    EXPECT_EQ(RichTextTable::BorderWidth(t.at(1, 1)), 3);

    QTextDocument read;
    RtfReader::read(RtfWriter::write(t.document), read);
    QTextTable *table = nullptr;
    // Keeps the first table found; later frames cannot replace it.
    for (QTextFrame *frame : read.rootFrame()->childFrames())
        table = table ? table : qobject_cast<QTextTable *>(frame);
    ASSERT_NE(table, nullptr);
    const QTextCharFormat cell = table->cellAt(1, 1).format();
    EXPECT_EQ(cell.verticalAlignment(), QTextCharFormat::AlignBottom);
    EXPECT_EQ(table->cellAt(0, 0).format().verticalAlignment(), QTextCharFormat::AlignNormal);
    EXPECT_EQ(cell.doubleProperty(QTextFormat::TableCellTopBorder), 3);
    EXPECT_EQ(cell.brushProperty(QTextFormat::TableCellTopBorderBrush).color(), QColor(Qt::yellow));
}

TEST(RichTextTable, SplitsMergesAndTheirShapes)
{
    using Edit = std::function<void(TableDocument &)>;
    // Returns an edit to be run later on a table that does not exist yet. The coordinates are
    // captured by value, since these parameters are gone by then.
    const auto merge = [](int row, int column, int lastRow, int lastColumn) -> Edit {
        return [=](TableDocument &t) { RichTextTable::MergeCells(t.at(row, column, lastRow, lastColumn)); };
    };
    const auto split = [](int row, int column, bool vertically, int parts, int lastRow = -1, int lastColumn = -1) -> Edit {
        return [=](TableDocument &t) {
            RichTextTable::SplitCells(t.at(row, column, lastRow, lastColumn), vertically, parts);
        };
    };
    // Two layouts worth tracing. Three merged columns, 120 wide, split in two put a border at 60,
    // inside column B: the grid becomes 40, 20, 20, 40 and B2 spans the middle two. Two merged
    // rows split in three need six grid rows, the least number both divide: each part takes two,
    // B1 and B2 three each, and no cell starts in the second and sixth, hence the empty entries.
    struct Case
    {
        const char *name;
        int rows, columns;
        QList<Edit> edits;
        std::string layout;
    } cases[] = {
        // Qt joins the texts of merged cells of one row with a space.
        {"a merged pair into two columns", 2, 2, {merge(0, 0, 0, 1), split(0, 0, true, 2)},
         "A1 B1:40, _:40 | A2:40, B2:40"},
        {"a merged three into two columns", 2, 3, {merge(0, 0, 0, 2), split(0, 0, true, 2)},
         "A1 B1 C1:60, _:60 | A2:40, B2:40, C2:40"},
        {"a merged pair into three columns", 2, 2, {merge(0, 0, 0, 1), split(0, 0, true, 3)},
         "A1 B1:27, _:27, _:27 | A2:40, B2:40"},
        {"one cell into two columns", 2, 2, {split(0, 1, true, 2)}, "A1:40, B1:20, _:20 | A2:40, B2:40"},
        {"a whole row into two columns each", 2, 2, {split(0, 0, true, 2, 0, 1)},
         "A1:20, _:20, B1:20, _:20 | A2:40, B2:40"},
        {"a merged pair into two rows", 2, 2, {merge(0, 0, 1, 0), split(0, 0, false, 2)},
         "A1+A2:40, B1:40 | _:40, B2:40"},
        {"one cell into three rows", 2, 2, {split(1, 0, false, 3)},
         "A1:40, B1:40 | A2:40, B2:40^3 | _:40 | _:40"},
        {"a merged pair into three rows of two rows each", 2, 2, {merge(0, 0, 1, 0), split(0, 0, false, 3)},
         "A1+A2:40^2, B1:40^3 |  | _:40^2 | B2:40^3 | _:40^2 | "},
        {"two whole rows merged", 3, 2, {merge(0, 0, 1, 1)}, "A1 B1+A2 B2:80 | A3:40, B3:40"},
        {"a whole table merged", 2, 2, {merge(0, 0, 1, 1)}, "A1 B1+A2 B2:80"},
        {"two whole columns merged", 2, 3, {merge(0, 0, 1, 1)}, "A1 B1+A2 B2:80^2, C1:40 | C2:40"},
        {"merged and split back", 2, 2, {merge(0, 0, 0, 1), split(0, 0, true, 2), merge(0, 0, 0, 1)},
         "A1 B1:80 | A2:40, B2:40"},
    };
    for (const Case &c : cases) {
        // Every case starts from a fresh table; its edits then run in order, each on the result of
        // the one before.
        TableDocument t(c.rows, c.columns);
        for (const Edit &edit : c.edits)
            edit(t);
        EXPECT_EQ(layoutOf(t), c.layout) << c.name;
        EXPECT_TRUE(everyCellHasItsBorders(*t.table)) << c.name;
    }
}

TEST(RichTextTable, TabMovesThroughTheCellsInReadingOrder)
{
    struct Case
    {
        const char *name;
        bool mergeFirstRowPair; // A1 and B1 of a 2 × 3 table merged first
        int row, column;        // where the caret is
        bool forward;
        QString selected;       // the text selected afterwards
        int rows;               // the table's rows afterwards
    } cases[] = {
        {"next cell", false, 0, 0, true, QStringLiteral("B1"), 2},
        {"next row", false, 0, 2, true, QStringLiteral("A2"), 2},
        {"past a merged cell", true, 0, 0, true, QStringLiteral("C1"), 2},
        {"into a merged cell", true, 0, 2, false, QStringLiteral("A1 B1"), 2},
        {"previous row", false, 1, 0, false, QStringLiteral("C1"), 2},
        {"the first cell stays", false, 0, 0, false, QString(), 2},
        {"the last cell adds a row", false, 1, 2, true, QString(), 3},
    };
    for (const Case &c : cases) {
        TableDocument t(2, 3);
        if (c.mergeFirstRowPair)
            RichTextTable::MergeCells(t.at(0, 0, 0, 1));
        QTextCursor &cursor = t.at(c.row, c.column);
        // Kept to tell "did not move" from "moved into an empty cell", which look alike when only
        // the selected text is compared.
        const int before = cursor.position();
        // True means that the caret was in a table, not that it moved: the first cell going
        // backward also returns true.
        ASSERT_TRUE(RichTextTable::MoveToCell(cursor, c.forward)) << c.name;
        EXPECT_EQ(cursor.selectedText().toStdString(), c.selected.toStdString()) << c.name;
        EXPECT_EQ(t.table->rows(), c.rows) << c.name;
        // The added row is empty, so nothing is selected there; the caret's cell, (2, 0), is what
        // proves the move.
        if (c.rows == 3) {
            EXPECT_EQ(t.table->cellAt(cursor).row(), 2) << c.name;
            EXPECT_EQ(t.table->cellAt(cursor).column(), 0) << c.name;
            EXPECT_TRUE(everyCellHasItsBorders(*t.table)) << c.name;
        }
        if (c.selected.isEmpty() && c.rows == 2) {
            EXPECT_EQ(cursor.position(), before) << c.name;
        }
    }
    // Outside a table the call returns false and leaves the caret after the eight characters of
    // "no table", so a caller can still treat Tab as ordinary input.
    QTextDocument plain;
    QTextCursor outside(&plain);
    outside.insertText(QStringLiteral("no table"));
    EXPECT_FALSE(RichTextTable::MoveToCell(outside, true));
    EXPECT_EQ(outside.position(), 8);
}
