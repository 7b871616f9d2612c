#pragma once

#include <QGlyphRun>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTextDocument>
#include <QTextLayout>

#include <map>
#include <memory>
#include <span>
#include <vector>

// Answers what a rich-edit control's format-range request answered, over a
// QTextDocument: which characters, from a given one, fit into a rectangle of a
// given size as whole lines, and drawing them there. The page converter and
// the makers measure and draw only through this, so every page of the system
// is cut and drawn alike.
//
// It works on an LED copy of the document (Windows font names mapped to
// installed families, point sizes turned into pixels at 96 dpi, no
// antialiasing, no kerning) that is made again after the document changes
// (see invalidate) and laid out again only when the width changes; the
// lines of every width measured since are kept, so paging or searching at a
// width measured before lays nothing out. A line breaks at a word boundary,
// or anywhere inside a word that is wider than the line, as the rich-edit
// control breaks. A page breaks between lines and
// between the rows of a table; it always holds at least one line or row.
class RichTextFormatter
{
public:
    explicit RichTextFormatter(const QTextDocument &source);
    ~RichTextFormatter();
    RichTextFormatter(const RichTextFormatter &) = delete;
    RichTextFormatter &operator=(const RichTextFormatter &) = delete;

    // The source document changed: its copy is made again on the next request.
    void invalidate();

    // The characters a request can reach: the text without its final
    // paragraph mark. An empty last paragraph after a paragraph mark (what a
    // final \par leaves behind) counts as that mark, as in the rich-edit control.
    int textLength();

    struct Result
    {
        int Next = 0;         // the first character that was not laid out
        qreal UsedWidth = 0;  // the widest line laid out
        qreal UsedHeight = 0; // the height of the lines laid out
    };

    // A layout raises RichTextBudget::Exceeded for a document that would be
    // too tall at the width asked for, and LayoutCancellation::Cancelled
    // once its thread's layout is cancelled.
    //
    // Lays out the characters from `first` up to `end` (−1: to the end) in
    // lines `width` pixels wide, as many whole lines as fit into `height`
    // pixels, and at least one. With a surface, also draws them on it with
    // the top of the first line at `origin` (surface pixels; a negative x
    // shows a window further right of a wide line). Text is drawn on what
    // the surface holds, without filling behind it.
    Result format(int first, int end, int width, qreal height, QImage *surface = nullptr,
                  const QPointF &origin = {});

    // Raises RichTextBudget::Exceeded when a layout at `width` would; lays
    // nothing out.
    void CheckLayout(int width);

    // The height in pixels of the tallest font that a character of the text uses.
    int maxFontHeight();
    // The width in pixels of the text laid out as one line at `width` (its
    // first line when it has more).
    int firstLineWidth(int width);
    // Whether the text is known to take more than one line at `width`
    // without laying it out: at a wider width measured before, it was one
    // line of text wider than `width`, and a line that reaches past its room
    // breaks at any boundary between two characters. False when unknown.
    bool knownToWrap(int width);
    QString plainText();

private:
    // A piece of the layout that a page never splits: a line of a top-level
    // paragraph, a row of a table, any other frame. Units follow each other
    // without gaps in characters and in height.
    struct Unit
    {
        int End = 0;     // the first character after the unit
        qreal Top = 0;   // in the laid-out document
        qreal Bottom = 0;
        qreal Width = 0;
        int Block = -1;  // a line's block number and line number; −1 for a frame
        int Line = -1;
        qreal Room = 0;    // the width a line was laid out in
        qreal Advance = 0; // a line's advance: its width without what its last glyph reaches past it

        qreal height() const { return Bottom - Top; }
    };

    // What a line draws, cut into pieces of a few glyphs in the order of
    // their x, so that a window of a long line draws only its own pieces.
    struct Piece
    {
        enum Kind { Fill, Picture, Glyphs };
        Kind kind = Glyphs;
        qreal left = 0;
        qreal right = 0;
        QColor colour;     // of a fill or of the glyphs
        QRectF rect;       // of a fill or a picture
        QString imageName; // of a picture
        QGlyphRun glyphs;
        QPointF origin;    // where the glyphs are drawn
    };
    struct LinePieces
    {
        std::vector<Piece> pieces; // by left edge
        qreal widest = 0;          // the widest piece
    };

    QTextDocument &prepared();
    void layOut(int width);
    void layOutCancellably(QTextDocument &document);
    const std::vector<Unit> &unitsAt(int width);
    void addBlockUnits(const QTextBlock &block);
    void addFrameUnits(QTextFrame *frame);
    static int unitStart(const std::vector<Unit> &units, std::size_t index)
    {
        return index == 0 ? 0 : units[index - 1].End;
    }
    static std::size_t unitAt(const std::vector<Unit> &units, int position);
    void draw(QImage &surface, const QPointF &origin, std::size_t firstUnit, std::size_t endUnit, qreal bandHeight,
              int width);
    void drawWindow(QPainter &painter, const QRectF &window, std::size_t firstUnit, std::size_t endUnit);
    const LinePieces &piecesOf(std::size_t unit);
    // A run of one format within a line, in characters of its block.
    struct Run
    {
        int start = 0;
        int end = 0;
        QTextCharFormat format;
        bool needsLine = false; // placed by its line only, never by a chunk laid out alone
    };
    // Where a line is in the document.
    struct LineGeometry
    {
        QPointF at; // of the line's block layout
        const QTextLine &line;
    };
    void addLinePieces(LinePieces &line, const QTextBlock &block, const QTextLine &textLine);
    bool addChunkPieces(LinePieces &line, QTextOption option, const QString &blockText, std::span<const Run> runs,
                        const LineGeometry &geometry);
    static void addRunsOfLine(LinePieces &line, std::span<const Run> runs, const LineGeometry &geometry);
    static void addRunPieces(LinePieces &line, const Run &run, const QTextLine &layoutLine, int offset,
                             const LineGeometry &geometry);
    static std::vector<Run> runsOf(const QTextBlock &block, const QString &blockText, const QTextLine &textLine);
    static bool canLayOutInChunks(const QTextBlock &block, const QString &blockText, const QTextLine &textLine);
    static qreal baseOf(const QTextLine &line);
    static void addGlyphPieces(LinePieces &line, const QGlyphRun &run, const QColor &colour, const QPointF &layoutAt);

    const QTextDocument &m_source;
    QImage m_device; // the 96-dpi device the copy is laid out for
    std::unique_ptr<QTextDocument> m_copy;
    int m_width = -1;
    std::vector<Unit> m_units; // of the width the copy is laid out at
    qreal m_flowBottom = 0;    // the bottom of the last frame laid out, while units are collected
    // The units of the widths laid out since the copy was made: measuring
    // asks for a few widths again and again, each a layout of the whole text.
    std::map<int, std::vector<Unit>> m_measured;
    std::vector<std::unique_ptr<LinePieces>> m_pieces; // by unit, made when a window needs them
};

// Pictures are image resources of their document, named by their formats;
// copies `from`'s pictures into `to` under the same names.
void copyImageResources(const QTextDocument &from, QTextDocument &to);
