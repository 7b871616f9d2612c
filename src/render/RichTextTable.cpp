#include "RichTextTable.h"

#include "LanguageHandler.h"
#include "QvError.h"

#include <QTextCursor>
#include <QTextTable>

#include <algorithm>
#include <array>

namespace {

struct BorderSide
{
    QTextFormat::Property width;
    QTextFormat::Property style;
    QTextFormat::Property brush;
};

const std::array<BorderSide, 4> Sides = {{
    {QTextFormat::TableCellTopBorder, QTextFormat::TableCellTopBorderStyle, QTextFormat::TableCellTopBorderBrush},
    {QTextFormat::TableCellLeftBorder, QTextFormat::TableCellLeftBorderStyle, QTextFormat::TableCellLeftBorderBrush},
    {QTextFormat::TableCellBottomBorder, QTextFormat::TableCellBottomBorderStyle,
     QTextFormat::TableCellBottomBorderBrush},
    {QTextFormat::TableCellRightBorder, QTextFormat::TableCellRightBorderStyle,
     QTextFormat::TableCellRightBorderBrush},
}};

void refuseShape()
{
    throw QvError(TLanguageHandler::Instance().FormatMessage(
        QStringLiteral("Comm.TableTooLarge"), QStringLiteral("表格太大：最多%d列、%d个单元格。"),
        {RichTextTable::MaxColumns, RichTextTable::MaxCells}));
}

QTextTableFormat tableFormat(int columns, qreal cellWidth)
{
    QTextTableFormat format;
    format.setBorderCollapse(true);
    format.setBorder(0);
    format.setCellSpacing(0);
    format.setCellPadding(0);
    format.setMargin(0);
    format.setColumnWidthConstraints(QList<QTextLength>(columns, QTextLength(QTextLength::FixedLength, cellWidth)));
    return format;
}

void setBorders(QTextCharFormat &format, int width, const QColor &color)
{
    for (const BorderSide &side : Sides) {
        format.setProperty(side.width, qreal(width));
        format.setProperty(side.style, int(width > 0 ? QTextFrameFormat::BorderStyle_Solid
                                                    : QTextFrameFormat::BorderStyle_None));
        format.setProperty(side.brush, QBrush(color));
    }
}

QColor borderColorOf(const QTextCharFormat &format)
{
    return format.brushProperty(Sides[0].brush).color();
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

void setColumnWidths(QTextTable &table, int column, int count, qreal eachWidth, int inserted)
{
    QTextTableFormat format = table.format();
    QList<QTextLength> widths = format.columnWidthConstraints();
    for (int i = 0; i < inserted; ++i)
        widths.insert(std::min<qsizetype>(column + 1, widths.size()), QTextLength(QTextLength::FixedLength, eachWidth));
    for (int i = column; i < column + count && i < widths.size(); ++i)
        widths[i] = QTextLength(QTextLength::FixedLength, eachWidth);
    format.setColumnWidthConstraints(widths);
    table.setFormat(format);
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
    QTextTable *table = cursor.insertTable(shape.rows, shape.columns, tableFormat(shape.columns, shape.cellWidth));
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
        const int model = below ? row - 1 : row;
        QList<QTextCharFormat> formats;
        for (int c = 0; c < table.columns(); ++c)
            formats.append(table.cellAt(model, c).format());
        table.insertRows(row, 1);
        for (int c = 0; c < table.columns(); ++c)
            copyCellFormat(table, row, c, formats[c]);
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
        throw QvError(TLanguageHandler::Instance().FormatMessage(
            QStringLiteral("Comm.TableSplitCountInvalid"), QStringLiteral("拆分数必须在%d到%d之间。"), {2, MaxSplit}));
    editTable(cursor, [&](QTextTable &table) {
        const CellRange range = SelectedCells(cursor, table);
        const int added = parts - 1;
        if (vertically) {
            if (!FitsLimits(table.rows(), table.columns() + added * range.columnCount))
                refuseShape();
            // From the right, so that the columns still to split keep their index.
            for (int c = range.firstColumn + range.columnCount - 1; c >= range.firstColumn; --c) {
                const qreal width = columnWidth(table, c) / parts;
                QList<QTextCharFormat> formats;
                for (int r = 0; r < table.rows(); ++r)
                    formats.append(table.cellAt(r, c).format());
                table.insertColumns(c + 1, added);
                setColumnWidths(table, c, 1, std::max<qreal>(1, width), added);
                for (int r = 0; r < table.rows(); ++r)
                    for (int i = 1; i <= added; ++i)
                        copyCellFormat(table, r, c + i, formats[r]);
                for (int r = 0; r < table.rows(); ++r) {
                    // Other rows' cells stay whole: each spans the new columns,
                    // merged as a whole where it spans several rows.
                    const QTextTableCell cell = table.cellAt(r, c);
                    const bool splitRow = r >= range.firstRow && r < range.firstRow + range.rowCount;
                    if (!splitRow && cell.row() == r && cell.column() == c && cell.columnSpan() == 1)
                        table.mergeCells(r, c, cell.rowSpan(), parts);
                }
            }
        } else {
            if (!FitsLimits(table.rows() + added * range.rowCount, table.columns()))
                refuseShape();
            for (int r = range.firstRow + range.rowCount - 1; r >= range.firstRow; --r) {
                QList<QTextCharFormat> formats;
                for (int c = 0; c < table.columns(); ++c)
                    formats.append(table.cellAt(r, c).format());
                table.insertRows(r + 1, added);
                for (int c = 0; c < table.columns(); ++c)
                    for (int i = 1; i <= added; ++i)
                        copyCellFormat(table, r + i, c, formats[c]);
                for (int c = 0; c < table.columns(); ++c) {
                    // Other columns' cells stay whole: each spans the new rows,
                    // merged as a whole where it spans several columns.
                    const QTextTableCell cell = table.cellAt(r, c);
                    const bool splitColumn = c >= range.firstColumn && c < range.firstColumn + range.columnCount;
                    if (!splitColumn && cell.row() == r && cell.column() == c && cell.rowSpan() == 1)
                        table.mergeCells(r, c, parts, cell.columnSpan());
                }
            }
        }
    });
}

void SetBorderColor(QTextCursor &cursor, const QColor &color)
{
    editTable(cursor, [&](QTextTable &table) {
        forEachCell(table, [&](QTextTableCell &cell) {
            QTextCharFormat format = cell.format();
            setBorders(format, int(format.doubleProperty(Sides[0].width)), color);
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
    return int(table->cellAt(cursor).format().doubleProperty(Sides[0].width));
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
