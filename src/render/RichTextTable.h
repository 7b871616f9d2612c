#pragma once

#include "RtfFormat.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <QTextCharFormat>

class QTextCursor;
class QTextTable;

// Tables of the rich-text editor, made and changed in a document as
// RtfFormat.h lays tables out: collapsed borders, fixed column widths, and
// every cell with its own four borders, so that adjacent borders draw as one
// line and the RTF codec keeps them.
namespace RichTextTable {

// The most columns the RTF codec keeps, and the most cells of a table made at
// once: a new table or an imported sheet beyond them is refused.
inline constexpr int MaxColumns = RtfFormat::MaxColumns;
inline constexpr int MaxCells = 4096;
// The most parts a cell is split into.
inline constexpr int MaxSplit = 64;

struct Shape
{
    int rows = 2;
    int columns = 2;
    int borderWidth = 1; // pixels
    QColor borderColor = Qt::red;
    int cellWidth = 100; // pixels, every column
};

// Whether a table of that many rows and columns may be made.
bool FitsLimits(int rows, int columns);

// Inserts a table of `shape` at the cursor, each cell's text from `cells`
// (row by row; missing texts stay empty) in the cursor's character format.
// Raises QvError when the shape is beyond the limits.
QTextTable *Insert(QTextCursor &cursor, const Shape &shape, const QList<QStringList> &cells = {});

// The cells a cursor's selection covers in its table (the cursor's cell
// alone without a selection across cells).
struct CellRange
{
    int firstRow = 0;
    int rowCount = 0;
    int firstColumn = 0;
    int columnCount = 0;
};
CellRange SelectedCells(const QTextCursor &cursor, const QTextTable &table);

// The table operations of the editor's table menu, each on the table at the
// cursor and the cells it selects, each one undo step. Deleting every row (or
// every column) deletes the table. After deleting and merging, rows and
// columns that no cell starts in any more are removed.
void InsertRow(QTextCursor &cursor, bool below);
void InsertColumn(QTextCursor &cursor, bool right);
void DeleteRows(QTextCursor &cursor);
void DeleteColumns(QTextCursor &cursor);
void MergeCells(QTextCursor &cursor);
// Undoes merges of the selected cells: of rows, of columns, or both.
void UnmergeCells(QTextCursor &cursor, bool rows, bool columns);
// Splits each selected cell into `parts` equal columns (vertical) or rows.
// Where a part's edge falls inside a column or row of the table, that one is
// divided and the other cells over it span its pieces, so only the split
// cells change. `parts` must be 2 … MaxSplit and the table stay within the
// limits, else QvError and nothing changes.
void SplitCells(QTextCursor &cursor, bool vertically, int parts);
// Tab and Shift+Tab in a table: the cursor selects the text of the next (or
// previous) cell in reading order. Past the last cell a row like the last one
// is added (one undo step) and its first cell selected, as table editors do;
// before the first cell the cursor stays. False, and nothing done, outside a
// table.
bool MoveToCell(QTextCursor &cursor, bool forward);
void SetBorderColor(QTextCursor &cursor, const QColor &color);
void SetBorderWidth(QTextCursor &cursor, int width);
// The cell borders' width at the cursor's cell; 0 without borders.
int BorderWidth(const QTextCursor &cursor);
void SetVerticalAlignment(QTextCursor &cursor, QTextCharFormat::VerticalAlignment alignment);

} // namespace RichTextTable
