/*
 * Turns the paragraphs and table rows read from RTF into blocks and tables at the end of a
 * QTextDocument. Table content is gathered as paragraphs, closed into cells and then rows, and
 * handed over as a list. That list is first laid out on one grid, with merges resolved as plain
 * data, and only then inserted, filled and merged in the document. A flag records that the last
 * block is still unused, so that the next paragraph takes it over; finish has to come last to
 * format such a block.
 */
#include "RtfDocumentBuilder.h"

#include "LayoutCancellation.h"
#include "RtfFormat.h"

#include <QTextDocument>
#include <QTextTable>

#include <algorithm>

namespace {

// Width of a cell that has no \cellx: 1440 twips, or 96 pixels.
constexpr int DefaultCellTwips = 1440;

// A cell placed on the table's grid, merges applied.
struct PlacedCell
{
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
    QList<RtfParagraph> paragraphs;
    // Taken from the first cell of a merge; the definitions of the cells that join it are dropped.
    RtfCellDefinition definition;
    int gap = 0;
};

struct TableLayout
{
    QList<int> columnTwips;
    QList<int> rowGaps;
    QList<PlacedCell> cells;

    int rows() const { return int(rowGaps.size()); }
    int columns() const { return int(columnTwips.size()); }
};

struct CellSpan
{
    int left;
    int right;
};

// Cell edges of a row; edges that do not grow are moved apart.
QList<CellSpan> cellSpans(const RtfTableRow &row)
{
    // Text without a definition and definitions without text both make a cell. The cap also keeps
    // the side-by-side fallback of Grid within MaxColumns.
    const qsizetype count = std::min<qsizetype>(RtfTableRows::MaxColumns,
                                                std::max(row.definition.cells.size(), row.cells.size()));
    QList<CellSpan> spans;
    int left = row.definition.left;
    for (qsizetype i = 0; i < count; ++i) {
        const int right = i < row.definition.cells.size() ? row.definition.cells[i].right : left + DefaultCellTwips;
        // At least one twip wide, so edges strictly increase and every cell gets a grid column:
        // rights of 1000 and 900 after left 0 give 0 to 1000 and 1000 to 1001.
        spans.append({left, std::max(right, left + 1)});
        left = spans.last().right;
    }
    return spans;
}

// Merged cells add their text to the cell they join, when they have any.
void appendContent(PlacedCell &target, const QList<RtfParagraph> &paragraphs)
{
    // Paragraphs are left out only when none of them has a run, so that empty continuation cells
    // add no blank lines; otherwise the blank ones among them stay.
    if (std::any_of(paragraphs.begin(), paragraphs.end(), [](const RtfParagraph &p) { return !p.isEmpty(); }))
        target.paragraphs += paragraphs;
}

// Column grid shared by all rows. Rows with edges 0, 1000, 3000 and 0, 2000, 3000 give three
// columns of 1000 twips, and the cell from 1000 to 3000 covers the last two.
class Grid
{
public:
    explicit Grid(const QList<QList<CellSpan>> &rowSpans)
    {
        qsizetype widest = 0;
        for (const QList<CellSpan> &spans : rowSpans) {
            widest = std::max(widest, spans.size());
            for (const CellSpan &span : spans)
                m_edges << span.left << span.right;
        }
        std::sort(m_edges.begin(), m_edges.end());
        m_edges.erase(std::unique(m_edges.begin(), m_edges.end()), m_edges.end());
        // n edges bound n - 1 columns. Without rows this is -1, which passes, and the table gets
        // no columns.
        m_onEdges = m_edges.size() - 1 <= RtfTableRows::MaxColumns;
        if (m_onEdges) {
            for (qsizetype i = 1; i < m_edges.size(); ++i)
                m_columnTwips.append(std::min(m_edges[i] - m_edges[i - 1], RtfFormat::MaxColumnTwips));
        } else {
            m_columnTwips.fill(DefaultCellTwips, widest); // too many distinct edges: cells side by side
        }
    }

    const QList<int> &columnTwips() const { return m_columnTwips; }

    // The grid column at which the `index`-th cell of a row starts (`edge` its left edge).
    int columnOf(int edge, qsizetype index) const
    {
        // Side by side, the index is the column, so cells of different rows line up by count and
        // not by position.
        if (!m_onEdges)
            return int(index);
        return int(std::lower_bound(m_edges.begin(), m_edges.end(), edge) - m_edges.begin());
    }

private:
    QList<int> m_edges;
    QList<int> m_columnTwips;
    bool m_onEdges = true;
};

// Horizontal merges within one row.
QList<PlacedCell> placeRow(const RtfTableRow &row, int rowIndex, const QList<CellSpan> &spans, const Grid &grid)
{
    QList<PlacedCell> cells;
    for (qsizetype i = 0; i < spans.size(); ++i) {
        PlacedCell cell;
        cell.row = rowIndex;
        cell.column = grid.columnOf(spans[i].left, i);
        // The right edge is where the next cell starts, hence i + 1; in the fallback this gives a
        // span of 1.
        cell.columnSpan = std::max(1, grid.columnOf(spans[i].right, i + 1) - cell.column);
        cell.definition = i < row.definition.cells.size() ? row.definition.cells[i] : RtfCellDefinition{};
        cell.gap = row.definition.gap;
        const QList<RtfParagraph> content = i < row.cells.size() ? row.cells[i].paragraphs : QList<RtfParagraph>{};
        // A merge mark on the row's first cell has nothing to join, so that cell is placed as an
        // ordinary one.
        if (cell.definition.mergeNext && !cells.isEmpty()) {
            PlacedCell &first = cells.last();
            // Reaches to the merged cell's right end: a cell at column 0 joined by one at column 1
            // that spans 2 gets span 3. A further \clmrg cell extends the same one.
            first.columnSpan = cell.column + cell.columnSpan - first.column;
            appendContent(first, content);
            continue;
        }
        cell.paragraphs = content;
        cells.append(std::move(cell));
    }
    return cells;
}

TableLayout layoutTable(const QList<RtfTableRow> &rows)
{
    QList<QList<CellSpan>> rowSpans;
    for (const RtfTableRow &row : rows)
        rowSpans.append(cellSpans(row));
    const Grid grid(rowSpans);
    TableLayout layout;
    layout.columnTwips = grid.columnTwips();

    // Vertical merges join cells of equal span; `above` tells per column
    // which placed cell covers it in the row above.
    QList<int> above(layout.columns(), -1);
    for (int r = 0; r < rows.size(); ++r) {
        layout.rowGaps.append(rows[r].definition.gap);
        QList<int> current(layout.columns(), -1);
        for (PlacedCell &cell : placeRow(rows[r], r, rowSpans[r], grid)) {
            int index = above.value(cell.column, -1);
            // Only a cell above with the same start column and span can grow, since a merge has to
            // stay a rectangle. Any other cell marked \clvmrg is placed on its own and keeps its
            // text.
            const bool continues = cell.definition.verticalMergeNext && index >= 0 &&
                                   layout.cells[index].column == cell.column &&
                                   layout.cells[index].columnSpan == cell.columnSpan &&
                                   layout.cells[index].row + layout.cells[index].rowSpan == r;
            if (continues) {
                layout.cells[index].rowSpan += 1;
                appendContent(layout.cells[index], cell.paragraphs);
            } else {
                index = int(layout.cells.size());
                layout.cells.append(std::move(cell));
            }
            // Read through the index, as `cell` may have been moved from.
            const PlacedCell &placed = layout.cells[index];
            for (int c = placed.column; c < placed.column + placed.columnSpan && c < layout.columns(); ++c)
                current[c] = index;
        }
        above = current;
    }
    return layout;
}

QTextTableCellFormat cellFormat(const RtfCellDefinition &definition, int gap)
{
    QTextTableCellFormat format;
    if (gap > 0) {
        format.setLeftPadding(RtfFormat::twipsToPixels(gap));
        format.setRightPadding(RtfFormat::twipsToPixels(gap));
    }
    if (definition.valign == RtfCellDefinition::VAlign::Center)
        format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    else if (definition.valign == RtfCellDefinition::VAlign::Bottom)
        format.setVerticalAlignment(QTextCharFormat::AlignBottom);
    // Relies on RtfCellDefinition::Side and CellBorderSides having one order: top, left, bottom,
    // right.
    for (int side = 0; side < 4; ++side) {
        const RtfBorder &border = definition.borders[side];
        if (border.style == QTextFrameFormat::BorderStyle_None)
            continue;
        const int twips = border.width > 0 ? border.width : RtfFormat::TwipsPerPixel;
        format.setProperty(RtfFormat::CellBorderSides[side].width, RtfFormat::twipsToPixels(twips));
        format.setProperty(RtfFormat::CellBorderSides[side].style, int(border.style));
        format.setProperty(RtfFormat::CellBorderSides[side].brush, QBrush(border.color.value_or(QColor(Qt::black))));
    }
    return format;
}

void insertRuns(QTextCursor &cursor, const QList<RtfRun> &runs)
{
    for (const RtfRun &run : runs)
        cursor.insertText(run.text, run.format);
}

void fillCell(QTextTableCell cell, const QList<RtfParagraph> &paragraphs, const QTextTableCellFormat &format,
              const QTextCharFormat &mark)
{
    // The first block's character format is the cell's own format.
    QTextCharFormat first = paragraphs.isEmpty() ? mark : paragraphs.first().markFormat;
    // Merged over the mark's format, so the cell's properties win where both set one.
    first.merge(format);
    cell.setFormat(first);
    QTextCursor cursor = cell.firstCursorPosition();
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        // A cell starts with one block, which the first paragraph takes; inserting for it too
        // would leave an empty line on top.
        if (i == 0)
            cursor.setBlockFormat(paragraphs[i].format);
        else
            cursor.insertBlock(paragraphs[i].format, paragraphs[i].markFormat);
        insertRuns(cursor, paragraphs[i].runs);
    }
}

} // namespace

void RtfParagraph::addRun(const QString &text, const QTextCharFormat &format)
{
    if (!runs.isEmpty() && runs.last().format == format)
        runs.last().text += text;
    else
        runs.append({text, format});
}

bool RtfTableRows::isActive() const
{
    return !m_rows.isEmpty() || !m_cells.isEmpty() || !m_cell.paragraphs.isEmpty();
}

void RtfTableRows::addParagraph(RtfParagraph paragraph)
{
    m_cell.paragraphs.append(std::move(paragraph));
}

void RtfTableRows::endCell()
{
    // With 64 cells already there, the text of a further one goes to the last, so none is lost.
    if (m_cells.size() >= MaxColumns)
        m_cells.last().paragraphs += m_cell.paragraphs;
    else
        m_cells.append(std::move(m_cell));
    m_cell = {};
}

void RtfTableRows::endRow(const RtfRowDefinition &definition)
{
    // Paragraphs after the last \cell count as one more cell. A row with no cells at all is not
    // kept.
    if (!m_cell.paragraphs.isEmpty())
        endCell();
    if (m_cells.isEmpty())
        return;
    m_rows.append({definition, std::move(m_cells)});
    m_cells.clear();
}

QList<RtfTableRow> RtfTableRows::take(const RtfRowDefinition &definition)
{
    // Closes a row still open, then hands over the rows and leaves the collector empty for the
    // next table.
    endRow(definition);
    return std::exchange(m_rows, {});
}

RtfDocumentBuilder::RtfDocumentBuilder(QTextDocument &document) : m_cursor(&document) {}

void RtfDocumentBuilder::addParagraph(const RtfParagraph &paragraph)
{
    // A worker's reading of a long text is part of its layout.
    LayoutCancellation::Check();
    startBlock(paragraph.format, paragraph.markFormat);
    insertRuns(m_cursor, paragraph.runs);
}

void RtfDocumentBuilder::addTable(const QList<RtfTableRow> &rows, const QTextCharFormat &mark)
{
    const TableLayout layout = layoutTable(rows);
    if (layout.cells.isEmpty())
        return;
    // True at the start of the document or right after another table; otherwise the last paragraph
    // already stands before the table.
    if (m_fresh)
        startBlock(QTextBlockFormat(), mark); // the block before the table
    QList<qreal> widths;
    for (int twips : layout.columnTwips)
        widths.append(RtfFormat::twipsToPixels(twips));
    QTextTable *table = m_cursor.insertTable(layout.rows(), layout.columns(), RtfFormat::tableFormat(widths));

    // Grid positions that some cell lies over, row by row. In a table of 2 columns where row 1
    // defines only the first, position 1 * 2 + 1 stays false and gets an empty cell with that
    // row's gap.
    QList<bool> covered(qsizetype(layout.rows()) * layout.columns(), false);
    for (const PlacedCell &cell : layout.cells) {
        fillCell(table->cellAt(cell.row, cell.column), cell.paragraphs, cellFormat(cell.definition, cell.gap), mark);
        for (int r = cell.row; r < cell.row + cell.rowSpan; ++r)
            for (int c = cell.column; c < cell.column + cell.columnSpan; ++c)
                covered[qsizetype(r) * layout.columns() + c] = true;
    }
    for (int r = 0; r < layout.rows(); ++r)
        for (int c = 0; c < layout.columns(); ++c)
            if (!covered[qsizetype(r) * layout.columns() + c])
                fillCell(table->cellAt(r, c), {}, cellFormat(RtfCellDefinition{}, layout.rowGaps[r]), mark);
    // Merging last: a cell's format is set whole, which would drop its spans.
    for (const PlacedCell &cell : layout.cells) {
        if (cell.rowSpan > 1 || cell.columnSpan > 1)
            table->mergeCells(cell.row, cell.column, cell.rowSpan, cell.columnSpan);
    }
    // insertTable left the cursor in the first cell. The document now ends with the empty block
    // behind the table, which the next paragraph takes.
    m_cursor.movePosition(QTextCursor::End);
    m_fresh = true;
}

void RtfDocumentBuilder::finish(const QTextCharFormat &mark)
{
    if (m_fresh)
        startBlock(QTextBlockFormat(), mark);
}

void RtfDocumentBuilder::startBlock(const QTextBlockFormat &format, const QTextCharFormat &mark)
{
    if (m_fresh) {
        m_cursor.setBlockFormat(format);
        m_cursor.setBlockCharFormat(mark);
        m_fresh = false;
    } else {
        m_cursor.insertBlock(format, mark);
    }
}
