#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QTextCursor>
#include <QTextFormat>

#include "RtfFormat.h"

#include <array>
#include <optional>

class QTextDocument;

// What the RTF reader has gathered of a document, and the builder that puts
// it into a QTextDocument in reading order (conventions in RtfFormat.h).

struct RtfRun
{
    QString text;
    QTextCharFormat format;
};

struct RtfParagraph
{
    QTextBlockFormat format;
    QTextCharFormat markFormat; // the paragraph mark's formatting: the height of an empty line
    QList<RtfRun> runs;

    bool isEmpty() const { return runs.isEmpty(); }
    void addRun(const QString &text, const QTextCharFormat &format);
};

struct RtfBorder
{
    QTextFrameFormat::BorderStyle style = QTextFrameFormat::BorderStyle_None;
    int width = 0; // twips; 0 draws one pixel
    std::optional<QColor> color;
};

// One \cellx of a row definition with the cell properties before it.
struct RtfCellDefinition
{
    enum Side { Top, Left, Bottom, Right };
    enum class VAlign { Top, Center, Bottom };

    int right = 0; // twips
    bool mergeNext = false;         // \clmrg: part of the cell to the left
    bool verticalMergeNext = false; // \clvmrg: part of the cell above
    VAlign valign = VAlign::Top;
    std::array<RtfBorder, 4> borders;
};

struct RtfRowDefinition
{
    int left = 0; // \trleft, twips
    int gap = 0;  // \trgaph: padding left and right in every cell
    QList<RtfCellDefinition> cells;
};

struct RtfTableCell
{
    QList<RtfParagraph> paragraphs;
};

struct RtfTableRow
{
    RtfRowDefinition definition;
    QList<RtfTableCell> cells;
};

// The rows of the table being read. A row keeps the definition in force at
// its end (word processors repeat it there).
class RtfTableRows
{
public:
    static constexpr int MaxColumns = RtfFormat::MaxColumns; // further cells join the last one
    static constexpr int MaxRows = 1000;  // a longer table goes on as a new one

    bool isActive() const;
    qsizetype rowCount() const { return m_rows.size(); }

    void addParagraph(RtfParagraph paragraph);
    void endCell();
    void endRow(const RtfRowDefinition &definition);
    QList<RtfTableRow> take(const RtfRowDefinition &definition);

private:
    QList<RtfTableRow> m_rows;
    QList<RtfTableCell> m_cells;
    RtfTableCell m_cell;
};

class RtfDocumentBuilder
{
public:
    explicit RtfDocumentBuilder(QTextDocument &document);

    void addParagraph(const RtfParagraph &paragraph);

    // Lays the rows on one grid made of every cell edge of every row (rows of
    // word-processor tables differ), merges cells and inserts the table.
    // `mark` formats the empty paragraphs the table needs around it and the
    // cells that no row filled.
    void addTable(const QList<RtfTableRow> &rows, const QTextCharFormat &mark);

    // A block left empty (an empty document, the block after a final table)
    // still gets explicit formats, so that it reads back the same after a write.
    void finish(const QTextCharFormat &mark);

private:
    void startBlock(const QTextBlockFormat &format, const QTextCharFormat &mark);

    QTextCursor m_cursor; // at the end of the document
    bool m_fresh = true;  // the last block is empty and not yet given a paragraph
};
