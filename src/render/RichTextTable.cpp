#include "RichTextTable.h"

#include "MessageText.h"
#include "QvError.h"
#include "RtfFormat.h"

#include <QTextCursor>
#include <QTextTable>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace {

void refuseShape()
{
    throw MessageError("Comm.TableTooLarge", "表格太大：最多%d列、%d个单元格。",
                       {RichTextTable::MaxColumns, RichTextTable::MaxCells});
}

void setBorders(QTextCharFormat &format, int width, const QColor &color)
{
    for (const RtfFormat::CellBorderSide &side : RtfFormat::CellBorderSides) {
        format.setProperty(side.width, qreal(width));
        format.setProperty(side.style, int(width > 0 ? QTextFrameFormat::BorderStyle_Solid
                                                    : QTextFrameFormat::BorderStyle_None));
        format.setProperty(side.brush, QBrush(color));
    }
}

QColor borderColorOf(const QTextCharFormat &format)
{
    return format.brushProperty(RtfFormat::CellBorderSides[0].brush).color();
}

// Runs `change` on every cell of the table once (merged cells once).
template <class Change> void forEachCell(QTextTable &table, Change &&change)
{
    for (int r = 0; r < table.rows(); ++r)
        for (int c = 0; c < table.columns(); ++c) {
            QTextTableCell cell = table.cellAt(r, c);
            if (cell.row() == r && cell.column() == c)
                change(cell);
        }
}

QTextTable *tableAt(QTextCursor &cursor)
{
    return cursor.currentTable();
}

// An edit of the table at the cursor as one undo step; nothing without one.
template <class Edit> void editTable(QTextCursor &cursor, Edit &&edit)
{
    QTextTable *table = tableAt(cursor);
    if (!table)
        return;
    cursor.beginEditBlock();
    try {
        edit(*table);
    } catch (...) {
        cursor.endEditBlock();
        throw;
    }
    cursor.endEditBlock();
}

void removeTable(QTextTable &table)
{
    QTextCursor all = table.firstCursorPosition();
    all.setPosition(table.firstPosition() - 1);
    all.setPosition(table.lastPosition() + 1, QTextCursor::KeepAnchor);
    all.removeSelectedText();
}

bool cellStartsInRow(const QTextTable &table, int row)
{
    for (int c = 0; c < table.columns(); ++c)
        if (table.cellAt(row, c).row() == row)
            return true;
    return false;
}

bool cellStartsInColumn(const QTextTable &table, int column)
{
    for (int r = 0; r < table.rows(); ++r)
        if (table.cellAt(r, column).column() == column)
            return true;
    return false;
}

struct CellArea
{
    int row, column, rows, columns;
};

// Qt's removeRows and removeColumns shorten the cells that span the line
// removed but keep the table's cell grid as it was, so the line would stay.
// The cells over a line that no cell starts in are therefore cut short at it
// first (new cells renew the grid), the line goes with those new cells, and
// the cells that reached beyond it are merged whole again.
void removeCoveredRow(QTextTable &table, int row)
{
    QList<CellArea> covering;
    for (int c = 0; c < table.columns();) {
        const QTextTableCell cell = table.cellAt(row, c);
        covering.append({cell.row(), cell.column(), cell.rowSpan(), cell.columnSpan()});
        c += std::max(1, cell.columnSpan());
    }
    for (const CellArea &cell : covering)
        table.splitCell(cell.row, cell.column, row - cell.row, cell.columns);
    table.removeRows(row, 1);
    for (const CellArea &cell : covering)
        if (cell.row + cell.rows - 1 > row)
            table.mergeCells(cell.row, cell.column, cell.rows - 1, cell.columns);
}

void removeCoveredColumn(QTextTable &table, int column)
{
    QList<CellArea> covering;
    for (int r = 0; r < table.rows();) {
        const QTextTableCell cell = table.cellAt(r, column);
        covering.append({cell.row(), cell.column(), cell.rowSpan(), cell.columnSpan()});
        r += std::max(1, cell.rowSpan());
    }
    for (const CellArea &cell : covering)
        table.splitCell(cell.row, cell.column, cell.rows, column - cell.column);
    // The cells keep their width: the column left of the covered one, which
    // each of them spans too, takes its width.
    QTextTableFormat format = table.format();
    QList<QTextLength> widths = format.columnWidthConstraints();
    table.removeColumns(column, 1);
    if (column < widths.size()) {
        const QTextLength left = widths[column - 1];
        widths[column - 1] = QTextLength(left.type(), left.rawValue() + widths[column].rawValue());
        widths.removeAt(column);
        format = table.format();
        format.setColumnWidthConstraints(widths);
        table.setFormat(format);
    }
    for (const CellArea &cell : covering)
        if (cell.column + cell.columns - 1 > column)
            table.mergeCells(cell.row, cell.column, cell.rows, cell.columns - 1);
}

// Rows (and columns) in which no cell starts any more, after merges and
// deletions, are dropped: the merged cells lose the span over them.
void removeCoveredRowsAndColumns(QTextTable &table)
{
    for (int r = table.rows() - 1; r >= 0 && table.rows() > 1; --r)
        if (!cellStartsInRow(table, r))
            removeCoveredRow(table, r);
    for (int c = table.columns() - 1; c >= 0 && table.columns() > 1; --c)
        if (!cellStartsInColumn(table, c))
            removeCoveredColumn(table, c);
}

qreal columnWidth(const QTextTable &table, int column)
{
    const QList<QTextLength> widths = table.format().columnWidthConstraints();
    return column < widths.size() ? widths[column].rawValue() : 100;
}

// A new column's or row's cells take the borders of the cell they are put beside.
void copyCellFormat(QTextTable &table, int row, int column, const QTextCharFormat &format)
{
    QTextTableCell cell = table.cellAt(row, column);
    if (cell.row() == row && cell.column() == column)
        cell.setFormat(format);
}

// A new row at `row`, its cells with the formats of the row `model`'s cells;
// refused, as a new column is, when the table would pass the cell limit.
void insertRowLike(QTextTable &table, int row, int model)
{
    if (!RichTextTable::FitsLimits(table.rows() + 1, table.columns()))
        refuseShape();
    QList<QTextCharFormat> formats;
    for (int c = 0; c < table.columns(); ++c)
        formats.append(table.cellAt(model, c).format());
    table.insertRows(row, 1);
    for (int c = 0; c < table.columns(); ++c)
        copyCellFormat(table, row, c, formats[c]);
}

// --- splitting cells into equal parts ---------------------------------------
//
// A cell is split along the table's grid: where a part's edge falls inside a
// row or column of the grid, that line is divided first, and every cell over
// it spans the pieces, so only the cells being split change shape. Columns
// are divided where the edges fall (they have widths); rows have none, so a
// row is cut into equal rows, as many as the parts' edges need.

enum class Axis { Rows, Columns };

Axis across(Axis axis)
{
    return axis == Axis::Rows ? Axis::Columns : Axis::Rows;
}

int &startOf(CellArea &area, Axis axis)
{
    return axis == Axis::Rows ? area.row : area.column;
}

int &spanOf(CellArea &area, Axis axis)
{
    return axis == Axis::Rows ? area.rows : area.columns;
}

CellArea areaOf(const QTextTableCell &cell)
{
    return {cell.row(), cell.column(), cell.rowSpan(), cell.columnSpan()};
}

int lineCount(const QTextTable &table, Axis axis)
{
    return axis == Axis::Rows ? table.rows() : table.columns();
}

// The cell over grid line `line` of `axis` at line `other` of the other axis.
CellArea areaAt(const QTextTable &table, Axis axis, int line, int other)
{
    return areaOf(axis == Axis::Rows ? table.cellAt(line, other) : table.cellAt(other, line));
}

// Puts `count` new lines right after `line`; the cells over `line` span them.
void divideLine(QTextTable &table, Axis axis, int line, int count)
{
    if (axis == Axis::Rows)
        table.insertRows(line + 1, count);
    else
        table.insertColumns(line + 1, count);
    for (int other = 0; other < lineCount(table, across(axis));) {
        CellArea covering = areaAt(table, axis, line, other);
        CellArea beside = areaAt(table, axis, line + 1, other);
        // Qt widens a cell that reaches past the new lines, and puts new
        // cells beside one that ends at `line`.
        if (startOf(beside, axis) == line + 1) {
            spanOf(covering, axis) += count;
            table.mergeCells(covering.row, covering.column, covering.rows, covering.columns);
        }
        other = startOf(covering, across(axis)) + spanOf(covering, across(axis));
    }
}

// Cuts the cell at `cell` (on the divided grid) into the parts that start at
// the grid lines `lines` (the first is the cell's start, the last its end),
// each part with the cell's borders.
void cutCell(QTextTable &table, Axis axis, CellArea cell, const QList<int> &lines)
{
    const QTextCharFormat format = table.cellAt(cell.row, cell.column).format();
    spanOf(cell, axis) = lines[1] - lines[0];
    table.splitCell(cell.row, cell.column, cell.rows, cell.columns);
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        startOf(cell, axis) = lines[i];
        spanOf(cell, axis) = lines[i + 1] - lines[i];
        table.mergeCells(cell.row, cell.column, cell.rows, cell.columns);
        table.cellAt(cell.row, cell.column).setFormat(format);
    }
}

// The cells that start within the range.
QList<CellArea> cellsStartingIn(const QTextTable &table, const RichTextTable::CellRange &range)
{
    QList<CellArea> cells;
    for (int r = range.firstRow; r < range.firstRow + range.rowCount; ++r)
        for (int c = range.firstColumn; c < range.firstColumn + range.columnCount; ++c) {
            const QTextTableCell cell = table.cellAt(r, c);
            if (cell.row() == r && cell.column() == c)
                cells.append(areaOf(cell));
        }
    return cells;
}

// The first line of each line of the grid after the lines were divided into
// `pieces`, and one more: the end of the grid.
QList<int> dividedStarts(const QList<int> &pieces)
{
    QList<int> starts{0};
    for (int count : pieces)
        starts.append(starts.last() + count);
    return starts;
}

void splitIntoRows(QTextTable &table, const QList<CellArea> &cells, int parts)
{
    // An edge is counted in parts of a row: edge i of a cell lies at
    // (row × parts + rows × i) / parts rows.
    QList<int> pieces(table.rows(), 1);
    for (const CellArea &cell : cells)
        for (int i = 1; i < parts; ++i) {
            const int at = cell.row * parts + cell.rows * i;
            if (const int within = at % parts)
                pieces[at / parts] = std::lcm(pieces[at / parts], parts / std::gcd(within, parts));
        }
    const QList<int> starts = dividedStarts(pieces);
    if (!RichTextTable::FitsLimits(starts.last(), table.columns()))
        refuseShape();
    // The row of the divided grid that starts `at` parts of a row down.
    const auto lineAt = [&](int at) { return starts[at / parts] + at % parts * pieces.value(at / parts) / parts; };
    for (int r = table.rows() - 1; r >= 0; --r)
        if (pieces[r] > 1)
            divideLine(table, Axis::Rows, r, pieces[r] - 1);
    for (CellArea cell : cells) {
        QList<int> lines;
        for (int i = 0; i <= parts; ++i)
            lines.append(lineAt(cell.row * parts + cell.rows * i));
        cell.row = lines.first();
        cutCell(table, Axis::Rows, cell, lines);
    }
}

// Within this of a column's edge a part's edge is that edge.
constexpr qreal SameEdge = 1e-6;

// The x of every column's left edge, and of the table's right edge.
QList<qreal> columnEdges(const QTextTable &table)
{
    QList<qreal> edges{0};
    for (int c = 0; c < table.columns(); ++c)
        edges.append(edges.last() + columnWidth(table, c));
    return edges;
}

// The column an x lies in (one past the last for the table's right edge).
int columnOf(const QList<qreal> &edges, qreal x)
{
    const auto after = std::upper_bound(edges.begin(), edges.end(), x + SameEdge);
    return std::clamp(int(after - edges.begin()) - 1, 0, int(edges.size()) - 1);
}

// Edge i of the parts of a cell.
qreal partEdge(const QList<qreal> &edges, const CellArea &cell, int i, int parts)
{
    const qreal left = edges[cell.column];
    return left + (edges[cell.column + cell.columns] - left) * i / parts;
}

// Where each column must be cut (its part edges that are no column edge),
// in order; one more list, empty, for the table's right edge.
QList<QList<qreal>> columnCuts(const QList<qreal> &edges, const QList<CellArea> &cells, int parts)
{
    QList<QList<qreal>> cuts(edges.size());
    for (const CellArea &cell : cells)
        for (int i = 1; i < parts; ++i) {
            const qreal x = partEdge(edges, cell, i, parts);
            const int column = columnOf(edges, x);
            QList<qreal> &inColumn = cuts[column];
            const bool known = x - edges[column] < SameEdge ||
                               std::any_of(inColumn.begin(), inColumn.end(),
                                           [&](qreal cut) { return std::abs(cut - x) < SameEdge; });
            if (!known)
                inColumn.insert(std::upper_bound(inColumn.begin(), inColumn.end(), x), x);
        }
    return cuts;
}

// Divides the columns at their cuts, each piece as wide as from cut to cut.
void divideColumns(QTextTable &table, const QList<qreal> &edges, const QList<QList<qreal>> &cuts)
{
    QList<QTextLength> widths = table.format().columnWidthConstraints();
    widths.resize(table.columns(), QTextLength(QTextLength::FixedLength, 100));
    for (int c = table.columns() - 1; c >= 0; --c) {
        if (cuts[c].isEmpty())
            continue;
        divideLine(table, Axis::Columns, c, int(cuts[c].size()));
        const QTextLength::Type type = widths[c].type();
        widths.remove(c);
        qreal right = edges[c + 1];
        for (auto cut = cuts[c].crbegin(); cut != cuts[c].crend(); ++cut) {
            widths.insert(c, QTextLength(type, right - *cut));
            right = *cut;
        }
        widths.insert(c, QTextLength(type, right - edges[c]));
    }
    QTextTableFormat format = table.format();
    format.setColumnWidthConstraints(widths);
    table.setFormat(format);
}

void splitIntoColumns(QTextTable &table, const QList<CellArea> &cells, int parts)
{
    const QList<qreal> edges = columnEdges(table);
    const QList<QList<qreal>> cuts = columnCuts(edges, cells, parts);
    QList<int> pieces;
    for (int c = 0; c < table.columns(); ++c)
        pieces.append(int(cuts[c].size()) + 1);
    const QList<int> starts = dividedStarts(pieces);
    if (!RichTextTable::FitsLimits(table.rows(), starts.last()))
        refuseShape();
    // The column of the divided grid that starts at x.
    const auto lineAt = [&](qreal x) {
        const int column = columnOf(edges, x);
        const QList<qreal> &inColumn = cuts[column];
        return starts[column] + int(std::upper_bound(inColumn.begin(), inColumn.end(), x + SameEdge) - inColumn.begin());
    };
    divideColumns(table, edges, cuts);
    for (CellArea cell : cells) {
        QList<int> lines;
        for (int i = 0; i <= parts; ++i)
            lines.append(lineAt(partEdge(edges, cell, i, parts)));
        cell.column = lines.first();
        cutCell(table, Axis::Columns, cell, lines);
    }
}

} // namespace

namespace RichTextTable {

bool FitsLimits(int rows, int columns)
{
    return rows >= 1 && columns >= 1 && columns <= MaxColumns && qint64(rows) * columns <= MaxCells;
}

QTextTable *Insert(QTextCursor &cursor, const Shape &shape, const QList<QStringList> &cells)
{
    if (!FitsLimits(shape.rows, shape.columns))
        refuseShape();
    const QTextCharFormat textFormat = cursor.charFormat();
    cursor.beginEditBlock();
    QTextTable *table = cursor.insertTable(shape.rows, shape.columns,
                                           RtfFormat::tableFormat(QList<qreal>(shape.columns, shape.cellWidth)));
    QTextCharFormat cellFormat;
    setBorders(cellFormat, shape.borderWidth, shape.borderColor);
    forEachCell(*table, [&](QTextTableCell &cell) {
        cell.setFormat(cellFormat);
        const QString text = cells.value(cell.row()).value(cell.column());
        if (!text.isEmpty())
            cell.firstCursorPosition().insertText(text, textFormat);
    });
    cursor.endEditBlock();
    return table;
}

CellRange SelectedCells(const QTextCursor &cursor, const QTextTable &table)
{
    CellRange range;
    if (cursor.hasComplexSelection()) {
        cursor.selectedTableCells(&range.firstRow, &range.rowCount, &range.firstColumn, &range.columnCount);
        return range;
    }
    const QTextTableCell cell = table.cellAt(cursor);
    return {cell.row(), cell.rowSpan(), cell.column(), cell.columnSpan()};
}

void InsertRow(QTextCursor &cursor, bool below)
{
    editTable(cursor, [&](QTextTable &table) {
        const CellRange range = SelectedCells(cursor, table);
        const int row = below ? range.firstRow + range.rowCount : range.firstRow;
        insertRowLike(table, row, below ? row - 1 : row);
    });
}

void InsertColumn(QTextCursor &cursor, bool right)
{
    editTable(cursor, [&](QTextTable &table) {
        if (table.columns() + 1 > MaxColumns || !FitsLimits(table.rows(), table.columns() + 1))
            refuseShape();
        const CellRange range = SelectedCells(cursor, table);
        const int column = right ? range.firstColumn + range.columnCount : range.firstColumn;
        const int model = right ? column - 1 : column;
        QList<QTextCharFormat> formats;
        for (int r = 0; r < table.rows(); ++r)
            formats.append(table.cellAt(r, model).format());
        const qreal width = columnWidth(table, model);
        table.insertColumns(column, 1);
        QTextTableFormat format = table.format();
        QList<QTextLength> widths = format.columnWidthConstraints();
        // Qt adds a width for the new column itself when it keeps one per column.
        if (widths.size() < table.columns())
            widths.insert(std::min<qsizetype>(column, widths.size()), QTextLength(QTextLength::FixedLength, width));
        else
            widths[column] = QTextLength(QTextLength::FixedLength, width);
        format.setColumnWidthConstraints(widths);
        table.setFormat(format);
        for (int r = 0; r < table.rows(); ++r)
            copyCellFormat(table, r, column, formats[r]);
    });
}

void DeleteRows(QTextCursor &cursor)
{
    editTable(cursor, [&](QTextTable &table) {
        const CellRange range = SelectedCells(cursor, table);
        if (range.rowCount >= table.rows()) {
            removeTable(table);
            return;
        }
        table.removeRows(range.firstRow, range.rowCount);
        removeCoveredRowsAndColumns(table);
    });
}

void DeleteColumns(QTextCursor &cursor)
{
    editTable(cursor, [&](QTextTable &table) {
        const CellRange range = SelectedCells(cursor, table);
        if (range.columnCount >= table.columns()) {
            removeTable(table);
            return;
        }
        QTextTableFormat format = table.format();
        QList<QTextLength> widths = format.columnWidthConstraints();
        table.removeColumns(range.firstColumn, range.columnCount);
        if (range.firstColumn < widths.size() && table.format().columnWidthConstraints().size() > table.columns()) {
            widths.remove(range.firstColumn, std::min<qsizetype>(range.columnCount, widths.size() - range.firstColumn));
            format.setColumnWidthConstraints(widths);
            table.setFormat(format);
        }
        removeCoveredRowsAndColumns(table);
    });
}

void MergeCells(QTextCursor &cursor)
{
    editTable(cursor, [&](QTextTable &table) {
        const CellRange range = SelectedCells(cursor, table);
        table.mergeCells(range.firstRow, range.firstColumn, range.rowCount, range.columnCount);
        removeCoveredRowsAndColumns(table);
    });
}

void UnmergeCells(QTextCursor &cursor, bool rows, bool columns)
{
    editTable(cursor, [&](QTextTable &table) {
        const CellRange range = SelectedCells(cursor, table);
        for (int r = range.firstRow; r < range.firstRow + range.rowCount; ++r)
            for (int c = range.firstColumn; c < range.firstColumn + range.columnCount; ++c) {
                const QTextTableCell cell = table.cellAt(r, c);
                if (cell.row() != r || cell.column() != c)
                    continue;
                const QTextCharFormat format = cell.format();
                const int rowSpan = rows ? 1 : cell.rowSpan();
                const int columnSpan = columns ? 1 : cell.columnSpan();
                table.splitCell(r, c, rowSpan, columnSpan);
                // The parts a split frees are new cells: they get the borders.
                for (int rr = r; rr < r + cell.rowSpan(); ++rr)
                    for (int cc = c; cc < c + cell.columnSpan(); ++cc)
                        if (rr != r || cc != c)
                            copyCellFormat(table, rr, cc, format);
            }
    });
}

void SplitCells(QTextCursor &cursor, bool vertically, int parts)
{
    if (parts < 2 || parts > MaxSplit)
        throw MessageError("Comm.TableSplitCountInvalid", "拆分数必须在%d到%d之间。", {2, MaxSplit});
    editTable(cursor, [&](QTextTable &table) {
        const QList<CellArea> cells = cellsStartingIn(table, SelectedCells(cursor, table));
        if (vertically)
            splitIntoColumns(table, cells, parts);
        else
            splitIntoRows(table, cells, parts);
    });
}

bool MoveToCell(QTextCursor &cursor, bool forward)
{
    QTextTable *table = cursor.currentTable();
    if (!table)
        return false;
    const QTextTableCell current = table->cellAt(cursor.position());
    const int columns = table->columns();
    const int step = forward ? 1 : -1;
    int index = current.row() * columns + current.column() + step;
    // Grid places that a merged cell covers without starting there are skipped.
    while (index >= 0 && index < table->rows() * columns) {
        const QTextTableCell cell = table->cellAt(index / columns, index % columns);
        if (cell.row() * columns + cell.column() == index)
            break;
        index += step;
    }
    if (index < 0)
        return true;
    if (index >= table->rows() * columns)
        editTable(cursor, [](QTextTable &t) { insertRowLike(t, t.rows(), t.rows() - 1); });
    const QTextTableCell next = table->cellAt(index / columns, index % columns);
    cursor.setPosition(next.firstCursorPosition().position());
    cursor.setPosition(next.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return true;
}

void SetBorderColor(QTextCursor &cursor, const QColor &color)
{
    editTable(cursor, [&](QTextTable &table) {
        forEachCell(table, [&](QTextTableCell &cell) {
            QTextCharFormat format = cell.format();
            setBorders(format, int(format.doubleProperty(RtfFormat::CellBorderSides[0].width)), color);
            cell.setFormat(format);
        });
    });
}

void SetBorderWidth(QTextCursor &cursor, int width)
{
    editTable(cursor, [&](QTextTable &table) {
        forEachCell(table, [&](QTextTableCell &cell) {
            QTextCharFormat format = cell.format();
            setBorders(format, width, borderColorOf(format));
            cell.setFormat(format);
        });
    });
}

int BorderWidth(const QTextCursor &cursor)
{
    const QTextTable *table = cursor.currentTable();
    if (!table)
        return 0;
    return int(table->cellAt(cursor).format().doubleProperty(RtfFormat::CellBorderSides[0].width));
}

void SetVerticalAlignment(QTextCursor &cursor, QTextCharFormat::VerticalAlignment alignment)
{
    editTable(cursor, [&](QTextTable &table) {
        const CellRange range = SelectedCells(cursor, table);
        for (int r = range.firstRow; r < range.firstRow + range.rowCount; ++r)
            for (int c = range.firstColumn; c < range.firstColumn + range.columnCount; ++c) {
                QTextTableCell cell = table.cellAt(r, c);
                if (cell.row() != r || cell.column() != c)
                    continue;
                QTextCharFormat format = cell.format();
                format.setVerticalAlignment(alignment);
                cell.setFormat(format);
            }
    });
}

} // namespace RichTextTable
