#include "RichTextFormatter.h"

#include "LayoutCancellation.h"
#include "LedText.h"
#include "RichTextBudget.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <set>

namespace {

// Layout positions are multiples of 1/64 pixel; a sum of them is compared
// with a whole-pixel height after this much slack.
constexpr qreal Slack = 1.0 / 128;

// A window of a long line draws pieces of this many glyphs that touch it.
constexpr qsizetype GlyphsPerPiece = 32;

// The widths whose units are kept; a search that tries more starts again.
constexpr std::size_t MeasuredWidths = 32;

// The characters of `text` that draw something of their own (not spaces,
// tabs or marks of no width), counted up to `enough`.
int drawnCharacters(const QString &text, int enough)
{
    int count = 0;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype start = 0, end = characters.toNextBoundary(); end > 0 && count < enough;
         start = end, end = characters.toNextBoundary()) {
        const char32_t first = text.at(start).isHighSurrogate() && start + 1 < text.size()
                                   ? QChar::surrogateToUcs4(text.at(start), text.at(start + 1))
                                   : text.at(start).unicode();
        if (QChar::isPrint(first) && !QChar::isSpace(first) && QChar::category(first) != QChar::Other_Format)
            ++count;
    }
    return count;
}

// Qt walks every item of a line each time it is asked for the glyphs of a
// part of it: a line of more colour runs than this is laid out again in
// chunks of this many runs to find their glyphs.
constexpr std::size_t RunsPerChunk = 32;

// Points → pixels at 96 dpi, rounded as Windows rounds (half away from zero),
// also for the half points that RTF sizes allow.
int pixelsOfPoints(qreal points)
{
    return std::max(1, int(std::lround(points * LedText::Dpi / 72.0)));
}

QTextCharFormat ledFormat(QTextCharFormat format)
{
    const QString stored = format.property(QTextFormat::FontFamilies).toStringList().value(0);
    if (!stored.isEmpty())
        format.setFontFamilies({LedText::resolveFamily(stored)});
    if (format.hasProperty(QTextFormat::FontPointSize)) {
        const int pixels = pixelsOfPoints(format.doubleProperty(QTextFormat::FontPointSize));
        format.clearProperty(QTextFormat::FontPointSize);
        format.setProperty(QTextFormat::FontPixelSize, pixels);
    }
    format.setFontStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    format.setFontHintingPreference(QFont::PreferFullHinting);
    format.setFontKerning(false);
    return format;
}

QFont ledFont(const QFont &stored)
{
    QFont font = stored;
    font.setFamilies({LedText::resolveFamily(stored.families().value(0, stored.family()))});
    if (stored.pointSizeF() > 0)
        font.setPixelSize(pixelsOfPoints(stored.pointSizeF()));
    LedText::prepareFont(font);
    return font;
}

// Formatting a copy of a long text is part of its layout: it stops between
// runs once the layout is cancelled.
constexpr std::size_t SpansBetweenChecks = 256;

struct FormatSpan
{
    int start;
    int length;
    QTextCharFormat format;
};

// The spans of a fragment in its LED format: characters that a family drawn
// unhinted draws (the format's own or a fallback) get a span of their own
// without hinting.
void addLedSpans(std::vector<FormatSpan> &spans, const QTextFragment &fragment, const QFont &defaultFont)
{
    const QTextCharFormat format = ledFormat(fragment.charFormat());
    if (format.isImageFormat()) {
        spans.push_back({fragment.position(), fragment.length(), format});
        return;
    }
    const QFont font = format.font().resolve(defaultFont);
    for (const LedText::FontRun &run : LedText::fontRuns(font, fragment.text())) {
        QTextCharFormat runFormat = format;
        runFormat.setFontHintingPreference(run.font.hintingPreference());
        spans.push_back({fragment.position() + run.start, run.length, runFormat});
    }
}

// Every run of the copy gets the LED form of its format. The runs are
// collected first: changing a format may merge runs under an iterator.
void applyLedFormats(QTextDocument &copy)
{
    std::vector<FormatSpan> spans;
    std::vector<std::pair<int, QTextCharFormat>> blockFormats;
    for (QTextBlock block = copy.begin(); block.isValid(); block = block.next()) {
        blockFormats.emplace_back(block.position(), ledFormat(block.charFormat()));
        for (auto it = block.begin(); !it.atEnd(); ++it)
            addLedSpans(spans, it.fragment(), copy.defaultFont());
    }
    QTextCursor cursor(&copy);
    // One edit: the document reports one change for all the runs.
    cursor.beginEditBlock();
    for (const auto &[position, format] : blockFormats) {
        cursor.setPosition(position);
        cursor.setBlockCharFormat(format);
    }
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const FormatSpan &span = spans[i];
        if (i % SpansBetweenChecks == 0)
            LayoutCancellation::Check();
        cursor.setPosition(span.start);
        cursor.setPosition(span.start + span.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(span.format);
    }
    cursor.endEditBlock();
}

} // namespace

void copyImageResources(const QTextDocument &from, QTextDocument &to)
{
    for (QTextBlock block = from.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QUrl name(format.toImageFormat().name());
            const QVariant image = from.resource(QTextDocument::ImageResource, name);
            if (image.isValid())
                to.addResource(QTextDocument::ImageResource, name, image);
        }
    }
}

namespace {

// A picture is sized by the document, a tab stops at a distance from where
// the layout starts, a soft hyphen shows and a line separator ends a line
// where the layout ends: only the line itself places them.
bool holdsPlacedByLine(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return c == u'\t' || c == QChar::ObjectReplacementCharacter || c == QChar::SoftHyphen
               || c == QChar::LineSeparator;
    });
}

qreal cellTop(const QTextTableCell &cell, const QTextTable &table, QAbstractTextDocumentLayout &layout)
{
    const QTextBlock block = cell.firstCursorPosition().block();
    const QTextTableCellFormat format = cell.format().toTableCellFormat();
    const qreal padding = format.hasProperty(QTextFormat::TableCellTopPadding) ? format.topPadding()
                                                                               : table.format().cellPadding();
    const qreal border = format.hasProperty(QTextFormat::TableCellTopBorder) ? format.topBorder()
                                                                             : table.format().border();
    return layout.blockBoundingRect(block).top() - block.blockFormat().topMargin() - padding - border;
}

} // namespace

RichTextFormatter::RichTextFormatter(const QTextDocument &source)
    : m_source(source), m_device(LedText::makeImage(1, 1))
{
}

RichTextFormatter::~RichTextFormatter() = default;

void RichTextFormatter::invalidate()
{
    m_copy.reset();
    m_width = -1;
    m_units.clear();
    m_measured.clear();
    m_pieces.clear();
}

int RichTextFormatter::textLength()
{
    int length = m_source.characterCount() - 1;
    const QTextBlock last = m_source.lastBlock();
    if (length > 0 && last.length() == 1 && last.previous().isValid())
        --length;
    return std::max(0, length);
}

QString RichTextFormatter::plainText()
{
    return m_source.toPlainText().left(textLength());
}

QTextDocument &RichTextFormatter::prepared()
{
    if (!m_copy) {
        m_copy.reset(m_source.clone());
        m_copy->setUndoRedoEnabled(false);
        copyImageResources(m_source, *m_copy);
        m_copy->setDocumentMargin(0);
        QTextOption option = m_copy->defaultTextOption();
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_copy->setDefaultTextOption(option);
        m_copy->setDefaultFont(ledFont(m_source.defaultFont()));
        try {
            applyLedFormats(*m_copy);
        } catch (...) {
            m_copy.reset(); // half formatted
            throw;
        }
        // The layout is made last: once a document has one, every change of
        // a format, a margin or the font lays the whole document out again,
        // which made a text of many colour runs quadratic in its length. It
        // is made for no page, which lays nothing out: laid out before it
        // has its device, a text makes its fonts again for every run, each
        // under a lock of the whole process.
        m_copy->setPageSize(QSizeF(0, 0));
        m_copy->documentLayout()->setPaintDevice(&m_device);
        m_width = -1;
    }
    return *m_copy;
}

void RichTextFormatter::CheckLayout(int width)
{
    RichTextBudget::Check(prepared(), {width});
}

void RichTextFormatter::layOut(int width)
{
    QTextDocument &document = prepared();
    if (width == m_width)
        return;
    LayoutCancellation::Check();
    RichTextBudget::Check(document, {width});
    // Half laid out until the end.
    m_width = -1;
    m_units.clear();
    m_pieces.clear();
    m_flowBottom = 0;
    document.setTextWidth(width);
    layOutCancellably(document);
    QTextFrame *root = document.rootFrame();
    for (auto it = root->begin(); !it.atEnd(); ++it) {
        if (QTextFrame *frame = it.currentFrame())
            addFrameUnits(frame);
        else
            addBlockUnits(it.currentBlock());
    }
    const qreal documentBottom = std::max(document.size().height(), m_flowBottom);
    for (std::size_t i = 0; i < m_units.size(); ++i)
        m_units[i].Bottom = i + 1 < m_units.size() ? m_units[i + 1].Top : std::max(documentBottom, m_units[i].Top);
    m_width = width;
    if (m_measured.size() >= MeasuredWidths)
        m_measured.clear();
    m_measured[width] = m_units;
}

// Qt lays a document out lazily, a few thousand characters at a time as
// far as it is asked about: asking paragraph by paragraph lets a cancelled
// layout end between two of them instead of at the end of the text.
void RichTextFormatter::layOutCancellably(QTextDocument &document)
{
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        LayoutCancellation::Check();
        layout->blockBoundingRect(block);
    }
    document.pageCount(); // whatever the paragraphs left
}

// Lays the copy out again only for a width not measured since it was made.
const std::vector<RichTextFormatter::Unit> &RichTextFormatter::unitsAt(int width)
{
    if (width != m_width) {
        const auto measured = m_measured.find(width);
        if (measured != m_measured.end())
            return measured->second;
        layOut(width);
    }
    return m_units;
}

void RichTextFormatter::addBlockUnits(const QTextBlock &block)
{
    const QTextLayout *layout = block.layout();
    // Qt places the empty paragraph that follows a table at the end of the
    // document over the table's last row; nothing follows above what came before.
    const qreal blockTop = std::max(layout->position().y() - block.blockFormat().topMargin(), m_flowBottom);
    const int blockEnd = block.position() + block.length();
    const int lines = layout->lineCount();
    if (lines == 0) {
        m_units.push_back({blockEnd, blockTop, 0, 0, -1, -1});
        return;
    }
    for (int i = 0; i < lines; ++i) {
        const QTextLine line = layout->lineAt(i);
        const int end = i + 1 < lines ? block.position() + line.textStart() + line.textLength() : blockEnd;
        const qreal top = i == 0 ? blockTop : std::max(layout->position().y() + line.y(), m_flowBottom);
        m_units.push_back(
            {end, top, 0, line.naturalTextWidth(), block.blockNumber(), i, line.width(), line.horizontalAdvance()});
    }
}

void RichTextFormatter::addFrameUnits(QTextFrame *frame)
{
    QAbstractTextDocumentLayout &layout = *m_copy->documentLayout();
    const QRectF bounds = layout.frameBoundingRect(frame);
    const int frameEnd = frame->lastPosition() + 1;
    const auto *table = qobject_cast<const QTextTable *>(frame);
    bool firstRow = true;
    for (int row = 0; table && row < table->rows(); ++row) {
        int rowStart = INT_MAX;
        qreal rowTop = std::numeric_limits<qreal>::max();
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            if (cell.row() != row || cell.column() != column)
                continue; // covered by a cell that starts above or to the left
            rowStart = std::min(rowStart, cell.firstPosition());
            rowTop = std::min(rowTop, cellTop(cell, *table, layout));
        }
        if (rowStart == INT_MAX)
            continue;
        if (!firstRow)
            m_units.back().End = rowStart;
        m_units.push_back({frameEnd, firstRow ? bounds.top() : rowTop, 0, bounds.width()});
        firstRow = false;
    }
    if (firstRow)
        m_units.push_back({frameEnd, bounds.top(), 0, bounds.width()});
    // The frame's last row (or the frame) reaches down to its bottom.
    m_flowBottom = std::max(m_flowBottom, bounds.bottom());
}

std::size_t RichTextFormatter::unitAt(const std::vector<Unit> &units, int position)
{
    const auto found = std::upper_bound(units.begin(), units.end(), position,
                                        [](int p, const Unit &unit) { return p < unit.End; });
    return std::size_t(found - units.begin());
}

RichTextFormatter::Result RichTextFormatter::format(int first, int end, int width, qreal height, QImage *surface,
                                                    const QPointF &origin)
{
    Result result;
    result.Next = first;
    if (width <= 0)
        return result;
    // Drawing needs the copy laid out at the width; measuring, its units.
    if (surface)
        layOut(width);
    const std::vector<Unit> &units = unitsAt(width);
    const int length = textLength();
    if (end < 0 || end > length)
        end = length;
    first = std::max(first, 0);
    if (first >= end)
        return result;

    const std::size_t firstUnit = unitAt(units, first);
    std::size_t next = firstUnit;
    for (; next < units.size() && unitStart(units, next) < end; ++next) {
        const qreal taller = result.UsedHeight + units[next].height();
        if (next > firstUnit && std::floor(taller + Slack) > height)
            break;
        result.UsedHeight = taller;
        result.UsedWidth = std::max(result.UsedWidth, units[next].Width);
    }
    if (next == firstUnit)
        return result;
    result.Next = std::min(units[next - 1].End, end);
    if (surface)
        draw(*surface, origin, firstUnit, next, result.UsedHeight, width);
    return result;
}

void RichTextFormatter::draw(QImage &surface, const QPointF &origin, std::size_t firstUnit, std::size_t endUnit,
                             qreal bandHeight, int width)
{
    const qreal bandTop = m_units[firstUnit].Top;
    QPainter painter(&surface);
    LedText::preparePainter(painter);
    painter.translate(origin.x(), origin.y() - bandTop);
    // In document coordinates: the lines drawn, as far as the surface shows them.
    const qreal left = std::max(0.0, -origin.x());
    const QRectF band(left, bandTop, std::min<qreal>(width, left + surface.width()) - left, bandHeight);
    painter.setClipRect(band);
    if (width > surface.width()) {
        drawWindow(painter, band, firstUnit, endUnit);
        return;
    }
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = band;
    context.palette.setColor(QPalette::Text, Qt::black);
    m_copy->documentLayout()->draw(&painter, context);
}

// A window of lines much wider than itself (the screens of a scroll line):
// drawing the whole line would walk every glyph of it for every screen.
void RichTextFormatter::drawWindow(QPainter &painter, const QRectF &window, std::size_t firstUnit,
                                   std::size_t endUnit)
{
    for (std::size_t unit = firstUnit; unit < endUnit; ++unit) {
        if (m_units[unit].Block < 0) {
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = window.intersected(QRectF(window.left(), m_units[unit].Top, window.width(),
                                                     m_units[unit].height()));
            context.palette.setColor(QPalette::Text, Qt::black);
            m_copy->documentLayout()->draw(&painter, context);
            continue;
        }
        const LinePieces &line = piecesOf(unit);
        const auto first = std::lower_bound(line.pieces.begin(), line.pieces.end(), window.left() - line.widest,
                                            [](const Piece &piece, qreal x) { return piece.left < x; });
        // Fills under pictures under glyphs, as each item draws its background first.
        const QTransform toSurface = painter.worldTransform();
        for (const Piece::Kind kind : {Piece::Fill, Piece::Picture, Piece::Glyphs}) {
            for (auto it = first; it != line.pieces.end() && it->left <= window.right(); ++it) {
                if (it->kind != kind || it->right < window.left())
                    continue;
                switch (kind) {
                case Piece::Fill:
                    painter.fillRect(it->rect, it->colour);
                    break;
                case Piece::Picture:
                    painter.drawImage(it->rect, m_copy->resource(QTextDocument::ImageResource, QUrl(it->imageName))
                                                    .value<QImage>());
                    break;
                case Piece::Glyphs:
                    // Qt 6.4 places a glyph run's underline and strike-out by
                    // the painter's translation once more: draw untranslated.
                    painter.resetTransform();
                    painter.setPen(it->colour);
                    painter.drawGlyphRun(toSurface.map(it->origin), it->glyphs);
                    painter.setWorldTransform(toSurface);
                    break;
                }
            }
        }
    }
}

// Each piece holds its glyphs relative to its first one and is drawn there:
// Qt 6.4 draws a glyph run's underline and strike-out from where the run is
// drawn, not from its first glyph.
void RichTextFormatter::addGlyphPieces(LinePieces &line, const QGlyphRun &run, const QColor &colour,
                                       const QPointF &layoutAt)
{
    const QList<quint32> indexes = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    const QRectF bounds = run.boundingRect();
    // Italic and wide glyphs may reach beyond their advance, never by a line height.
    const qreal overhang = bounds.height();
    for (qsizetype from = 0; from < indexes.size(); from += GlyphsPerPiece) {
        const qsizetype to = std::min(from + GlyphsPerPiece, indexes.size());
        const QPointF first(positions[from].x(), 0);
        const qreal advance = (to < positions.size() ? positions[to].x() : bounds.right()) - first.x();
        QList<QPointF> shifted = positions.mid(from, to - from);
        for (QPointF &position : shifted)
            position -= first;
        Piece piece;
        piece.kind = Piece::Glyphs;
        piece.colour = colour;
        piece.origin = layoutAt + first;
        piece.left = piece.origin.x() - overhang;
        piece.right = piece.origin.x() + advance + overhang;
        piece.glyphs = run;
        piece.glyphs.setGlyphIndexes(indexes.mid(from, to - from));
        piece.glyphs.setPositions(shifted);
        piece.glyphs.setBoundingRect(QRectF(0, bounds.top(), advance, bounds.height()));
        line.pieces.push_back(piece);
    }
}

const RichTextFormatter::LinePieces &RichTextFormatter::piecesOf(std::size_t unit)
{
    if (m_pieces.size() != m_units.size())
        m_pieces.resize(m_units.size());
    std::unique_ptr<LinePieces> &line = m_pieces[unit];
    if (!line) {
        line = std::make_unique<LinePieces>();
        const QTextBlock block = m_copy->findBlockByNumber(m_units[unit].Block);
        addLinePieces(*line, block, block.layout()->lineAt(m_units[unit].Line));
        std::stable_sort(line->pieces.begin(), line->pieces.end(),
                         [](const Piece &a, const Piece &b) { return a.left < b.left; });
        for (const Piece &piece : line->pieces)
            line->widest = std::max(line->widest, piece.right - piece.left);
    }
    return *line;
}

void RichTextFormatter::addLinePieces(LinePieces &line, const QTextBlock &block, const QTextLine &textLine)
{
    const QString text = block.text();
    const std::vector<Run> runs = runsOf(block, text, textLine);
    const LineGeometry geometry{block.layout()->position(), textLine};
    if (runs.size() <= RunsPerChunk || !canLayOutInChunks(block, text, textLine)) {
        addRunsOfLine(line, runs, geometry);
        return;
    }
    // A run that only its line places stands alone between chunks.
    for (std::size_t first = 0; first < runs.size();) {
        std::size_t end = first + 1;
        while (!runs[first].needsLine && end < runs.size() && end - first < RunsPerChunk && !runs[end].needsLine)
            ++end;
        const std::span<const Run> chunk(runs.begin() + first, runs.begin() + end);
        if (runs[first].needsLine || !addChunkPieces(line, block.layout()->textOption(), text, chunk, geometry))
            addRunsOfLine(line, chunk, geometry);
        first = end;
    }
}

void RichTextFormatter::addRunsOfLine(LinePieces &line, std::span<const Run> runs, const LineGeometry &geometry)
{
    for (const Run &run : runs)
        addRunPieces(line, run, geometry.line, 0, geometry);
}

// The runs of a chunk laid out by themselves, placed where the line has them:
// a line of N runs asked for each run's glyphs costs N × N, a chunk of
// RunsPerChunk of them only RunsPerChunk × RunsPerChunk. False when the chunk
// does not lay out as one line.
bool RichTextFormatter::addChunkPieces(LinePieces &line, QTextOption option, const QString &blockText,
                                       std::span<const Run> runs, const LineGeometry &geometry)
{
    const QTextLine &textLine = geometry.line;
    const int from = runs.front().start;
    const int to = runs.back().end;
    QTextLayout chunk(blockText.mid(from, to - from), m_copy->defaultFont(), &m_device);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setWrapMode(QTextOption::NoWrap);
    // Spaces before the next chunk are inside the line, not at its end.
    if (to < textLine.textStart() + textLine.textLength())
        option.setFlags(option.flags() | QTextOption::IncludeTrailingSpaces);
    chunk.setTextOption(option);
    QList<QTextLayout::FormatRange> formats;
    for (const Run &run : runs)
        formats.append({run.start - from, run.end - run.start, run.format});
    chunk.setFormats(formats);
    chunk.setCacheEnabled(true);
    chunk.beginLayout();
    QTextLine chunkLine = chunk.createLine();
    if (chunkLine.isValid()) {
        chunkLine.setLeadingIncluded(textLine.leadingIncluded());
        chunkLine.setLineWidth(textLine.width());
    }
    const bool oneLine = chunkLine.isValid() && chunkLine.textLength() == to - from && !chunk.createLine().isValid();
    chunk.endLayout();
    if (!oneLine)
        return false;
    // On the line's baseline, from where the line has the chunk's first character.
    chunkLine.setPosition({textLine.cursorToX(from), textLine.y() + baseOf(textLine) - baseOf(chunkLine)});
    for (const Run &run : runs)
        addRunPieces(line, run, chunkLine, from, geometry);
    return true;
}

qreal RichTextFormatter::baseOf(const QTextLine &line)
{
    return line.ascent() + (line.leadingIncluded() ? std::max(0.0, line.leading()) : 0.0);
}

// Laying out a part of a line alone gives its glyphs where the line has
// them only when nothing in it depends on the rest of the line: no text
// ordered right to left, no stretched spaces.
bool RichTextFormatter::canLayOutInChunks(const QTextBlock &block, const QString &blockText,
                                          const QTextLine &textLine)
{
    if (block.textDirection() != Qt::LeftToRight || (block.layout()->textOption().alignment() & Qt::AlignJustify))
        return false;
    const QList<uint> characters = QStringView(blockText).mid(textLine.textStart(), textLine.textLength()).toUcs4();
    return std::none_of(characters.begin(), characters.end(), [](uint character) {
        switch (QChar::direction(character)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirLRI:
        case QChar::DirFSI:
        case QChar::DirPDF:
        case QChar::DirPDI:
            return true;
        default:
            return false;
        }
    });
}

std::vector<RichTextFormatter::Run> RichTextFormatter::runsOf(const QTextBlock &block, const QString &blockText,
                                                             const QTextLine &textLine)
{
    const int lineStart = textLine.textStart();
    const int lineEnd = lineStart + textLine.textLength();
    std::vector<Run> runs;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const int start = std::max(fragment.position() - block.position(), lineStart);
        const int end = std::min(fragment.position() - block.position() + fragment.length(), lineEnd);
        if (start >= end)
            continue;
        const QTextCharFormat format = fragment.charFormat();
        const QStringView text = QStringView(blockText).mid(start, end - start);
        runs.push_back({start, end, format, format.isImageFormat() || holdsPlacedByLine(text)});
    }
    return runs;
}

// `layoutLine` holds the run's characters from `offset` on: the line itself,
// or a chunk of it laid out alone at the line's place.
void RichTextFormatter::addRunPieces(LinePieces &line, const Run &run, const QTextLine &layoutLine, int offset,
                                     const LineGeometry &geometry)
{
    const QPointF at = geometry.at;
    const QTextLine &textLine = geometry.line;
    const qreal lineTop = at.y() + textLine.y();
    const int start = run.start - offset;
    const int end = run.end - offset;
    const QTextCharFormat &format = run.format;
    const bool picture = format.isImageFormat();
    const bool filled = format.background().style() != Qt::NoBrush;
    const qreal startX = picture || filled ? at.x() + layoutLine.cursorToX(start) : 0;
    if (picture) {
        const QTextImageFormat image = format.toImageFormat();
        const QRectF rect(startX, lineTop + textLine.ascent() - image.height(), image.width(), image.height());
        line.pieces.push_back({Piece::Picture, rect.left(), rect.right(), {}, rect, image.name(), {}, {}});
        return;
    }
    if (filled) {
        const QRectF rect(startX, lineTop, at.x() + layoutLine.cursorToX(end) - startX, textLine.height());
        line.pieces.push_back({Piece::Fill, rect.left(), rect.right(), format.background().color(), rect, {}, {}, {}});
    }
    const QColor colour = format.foreground().style() != Qt::NoBrush ? format.foreground().color()
                                                                      : QColor(Qt::black);
    for (const QGlyphRun &glyphs : layoutLine.glyphRuns(start, end - start))
        addGlyphPieces(line, glyphs, colour, at);
}

int RichTextFormatter::maxFontHeight()
{
    QTextDocument &document = prepared();
    const int length = textLength();
    int tallest = 0;
    // Runs of a format measured before: a font's metrics come from Qt's font
    // engines under a lock of the whole process.
    std::set<int> measured;
    for (QTextBlock block = document.begin(); block.isValid() && block.position() < length; block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.position() >= length)
                break;
            if (!measured.insert(fragment.charFormatIndex()).second)
                continue;
            const QFont font = fragment.charFormat().font().resolve(document.defaultFont());
            tallest = std::max(tallest, LedText::metrics(font).height());
        }
    }
    return tallest;
}

bool RichTextFormatter::knownToWrap(int width)
{
    QTextDocument &document = prepared();
    // Tables and floating pictures take room of their own beside a line.
    if (!document.rootFrame()->childFrames().isEmpty())
        return false;
    const int end = textLength();
    for (auto measured = m_measured.upper_bound(width); measured != m_measured.end(); ++measured) {
        const std::vector<Unit> &units = measured->second;
        if (units.empty() || (units.size() > 1 && unitStart(units, 1) < end))
            continue; // more than one line there: nothing known of narrower ones
        const Unit &line = units.front();
        if (line.Block < 0 || line.Line != 0 || document.findBlockByNumber(line.Block).blockFormat().nonBreakableLines())
            return false;
        // A negative indent or margin would give the line more room than the
        // width; otherwise its room at `width` is at most `width`.
        if (line.Room > measured->first)
            return false;
        // A slanted last glyph may reach past the room; its advance may not.
        if (line.Advance <= width)
            return false;
        // A line breaks only before a character that follows another on it:
        // one character, with spaces, tabs or marks of no width around it,
        // stays on its line however wide it is. Spaces at its end count in
        // its width but may reach past its room.
        const QString text = plainText();
        return !text.isEmpty() && !text.back().isSpace() && drawnCharacters(text, 2) >= 2;
    }
    return false;
}

int RichTextFormatter::firstLineWidth(int width)
{
    if (width <= 0)
        return 0;
    const std::vector<Unit> &units = unitsAt(width);
    return units.empty() ? 0 : int(std::ceil(units.front().Width - Slack));
}
