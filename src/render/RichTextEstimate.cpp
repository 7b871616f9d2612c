#include "RichTextEstimate.h"

#include "LayoutCancellation.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QSet>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace RichTextEstimate {

namespace {

constexpr qreal Unbounded = std::numeric_limits<qreal>::infinity();

// Fonts (a family in a size) measured for one estimate; text in further
// fonts counts as drawn by any installed family.
constexpr qsizetype MaxMeasuredFonts = 128;
// Qt's fixed-point arithmetic may round a length up by this much.
constexpr qreal Rounding = 1.0 / 32;
// An advance of any installed family, scaled from its measure at another
// size, is hinted up by less than this many pixels.
constexpr qreal HintedWider = 5;
// Kerning may move a character apart from the next one by so much of its size.
constexpr qreal KerningApart = 0.05;
// Qt pads a table by its frame padding three times in its height.
constexpr qreal PaddingTimes = 3;
// Capitals of a character may be three characters ("ﬃ" → "FFI").
constexpr qreal CapitalsWiden = 3;
// The largest step of a relative font size (an HTML <font size>).
constexpr qreal LargestSizeStep = 2.4;

// The room a line of text has.
struct Room
{
    qreal width = Unbounded;
    // A table column sized by its content: every unbreakable run fits on a
    // line of its own, and none is broken.
    bool byContent = false;

    bool wraps() const { return byContent || std::isfinite(width); }
    Room narrowed(qreal by) const { return {width - std::max(0.0, by), byContent}; }
};

constexpr std::size_t BasicPlane = 0x10000;

// The advances of the characters of one font, looked up for every character.
// The basic plane is kept in pages of 256 characters, made only for the pages
// a text draws from: a table of the whole plane would be a quarter megabyte a
// font an estimate, which the allocator maps and unmaps anew each time, and
// unmapping stalls every thread of the program.
class Advances
{
public:
    explicit Advances(qreal unseen = 0) : m_unseen(unseen) {}

    void set(char32_t character, qreal advance)
    {
        if (character >= BasicPlane) {
            m_others.insert(character, advance);
            return;
        }
        std::unique_ptr<Page> &page = m_pages[character / PageSize];
        if (!page) {
            page = std::make_unique<Page>();
            page->fill(float(m_unseen));
        }
        (*page)[character % PageSize] = float(advance);
    }

    qreal of(char32_t character) const
    {
        if (character >= BasicPlane)
            return m_others.value(character, m_unseen);
        const std::unique_ptr<Page> &page = m_pages[character / PageSize];
        return page ? (*page)[character % PageSize] : float(m_unseen);
    }

private:
    static constexpr std::size_t PageSize = 256;
    using Page = std::array<float, PageSize>;

    std::array<std::unique_ptr<Page>, BasicPlane / PageSize> m_pages;
    QHash<char32_t, qreal> m_others;
    qreal m_unseen = 0;
};

// A font in its size, as the layout takes it from a format.
struct FontEntry
{
    QFont font;
    std::vector<quint64> basicSeen = std::vector<quint64>(BasicPlane / 64); // a bit a character drawn
    QSet<char32_t> othersSeen;
    LedText::FontExtent extent;
    Advances advances;
    bool measured = false;

    void see(char32_t character)
    {
        if (character < BasicPlane)
            basicSeen[character / 64] |= quint64(1) << (character % 64);
        else
            othersSeen.insert(character);
    }

    QList<char32_t> seen() const
    {
        QList<char32_t> characters(othersSeen.begin(), othersSeen.end());
        for (std::size_t word = 0; word < basicSeen.size(); ++word) {
            for (quint64 bits = basicSeen[word]; bits != 0; bits &= bits - 1)
                characters.append(char32_t(word * 64 + std::size_t(std::countr_zero(bits))));
        }
        return characters;
    }

    void measure(int dpi)
    {
        const LedText::TextMeasures measures = LedText::measureText(font, dpi, seen());
        extent = measures.extent;
        advances = Advances(extent.advance);
        for (auto it = measures.advances.cbegin(); it != measures.advances.cend(); ++it)
            advances.set(it.key(), it.value());
        measured = true;
    }
};

// The characters of a text, surrogate pairs joined.
template <typename Visit>
void forEachCharacter(QStringView text, Visit &&visit)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t character = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            character = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        visit(character);
    }
}

// What a character format draws, in pixels.
struct Style
{
    bool image = false;
    bool floating = false;
    qsizetype font = -1; // in the fonts measured; -1: any installed family
    qreal pixels = 0;
    qreal widen = 1; // stretch, letter spacing in percent, capitals
    qreal apart = 0; // letter spacing and kerning, after each character
    qreal wordSpacing = 0;
    qreal raise = 0; // a baseline moved up or down
    qreal ascent = 0;
    qreal descent = 0;
    qreal leading = 0;
    // The advance of a character not measured; of a picture, its width.
    qreal advance = 0;
    const Advances *advances = nullptr;

    qreal height() const { return ascent + descent + leading; }
    qreal advanceOf(char32_t character) const
    {
        if (image)
            return advance;
        const qreal own = advances ? advances->of(character) + Rounding : advance;
        return own * widen + apart + (character == U' ' ? wordSpacing : 0);
    }
};

// A fragment of a block, in characters of the block.
struct Piece
{
    qsizetype start;
    qsizetype end;
    const Style *style;
};

// The lines of a block and how tall they are.
struct Lines
{
    qreal count = 0;
    qreal tallest = 0;      // the line height that bounds every line
    qreal fragmentSum = 0;  // Σ over fragments: a fragment's line height × the lines it touches
    qreal floating = 0;     // pictures floating beside the text, stacked
};

// A stretch of text between two forced line breaks, as its runs come.
struct Stretch
{
    qreal advance = 0;
    qreal widestRun = 0;
    qsizetype runs = 0;
    qsizetype characters = 0;

    qreal lines(const Room &room) const
    {
        if (room.byContent)
            return std::max<qsizetype>(1, runs);
        if (room.width <= 0)
            return std::max<qsizetype>(1, characters);
        // A line leaves at most the next run's width empty, and two lines
        // after another hold more than a line's width together.
        const qreal filled = std::max(room.width - std::min(widestRun, room.width), room.width / 2);
        return std::min(std::floor(advance / filled) + 1, qreal(std::max<qsizetype>(1, characters)));
    }
};

qreal positive(qreal value)
{
    return std::max(0.0, value);
}

class Estimator
{
public:
    Estimator(const QTextDocument &document, const Target &target, qint64 enough)
        : m_document(document), m_formats(document.allFormats()), m_styles(m_formats.size()),
          m_dpi(target.dpi > 0 ? target.dpi : LedText::Dpi), m_scale(std::max(1.0, qreal(m_dpi) / LedText::Dpi)),
          m_page(target.width > 0 ? qreal(target.width) : Unbounded), m_enough(qreal(enough))
    {
    }

    Cost run()
    {
        gatherCharacters();
        measureFonts();
        const qreal height = frameHeight(*m_document.rootFrame(), Room{m_page});
        const qreal most = qreal(std::numeric_limits<qint64>::max() / 2);
        return {qint64(std::min(std::ceil(height), most)), qint64(std::min(std::ceil(m_work), most))};
    }

private:
    // -- styles and fonts ----------------------------------------------------

    void gatherCharacters()
    {
        for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
            LayoutCancellation::Check();
            style(block.charFormatIndex());
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                const Style &s = style(fragment.charFormatIndex());
                if (!s.image && s.font >= 0)
                    mark(m_fonts[std::size_t(s.font)], fragment.text());
            }
        }
    }

    static void mark(FontEntry &font, const QString &text)
    {
        forEachCharacter(text, [&font](char32_t character) { font.see(character); });
    }

    void measureFonts()
    {
        for (std::optional<Style> &s : m_styles) {
            if (s && !s->image)
                finishText(*s);
        }
        m_measured = true;
    }

    void finishText(Style &s)
    {
        LedText::FontExtent extent;
        if (s.font >= 0) {
            FontEntry &font = m_fonts[std::size_t(s.font)];
            if (!font.measured)
                font.measure(m_dpi);
            extent = font.extent;
            s.advances = &font.advances;
        } else {
            extent = LedText::installedExtent().scaled(s.pixels);
            extent.advance += HintedWider;
        }
        s.ascent = extent.ascent + Rounding + s.raise;
        s.descent = extent.descent + Rounding + s.raise;
        s.leading = extent.leading + Rounding;
        s.advance = extent.advance + Rounding;
    }

    const Style &style(int index)
    {
        static const Style none;
        if (index < 0 || std::size_t(index) >= m_styles.size())
            return none;
        std::optional<Style> &made = m_styles[std::size_t(index)];
        if (!made) {
            made = makeStyle(m_formats[index].toCharFormat());
            if (m_measured && !made->image)
                finishText(*made);
        }
        return *made;
    }

    Style makeStyle(const QTextCharFormat &format)
    {
        if (format.isImageFormat())
            return imageStyle(format.toImageFormat());
        Style s;
        const QFont font = format.font().resolve(m_document.defaultFont());
        s.pixels = font.pixelSize() > 0 ? qreal(font.pixelSize()) : positive(font.pointSizeF()) * m_dpi / 72.0;
        if (format.intProperty(QTextFormat::FontSizeAdjustment) > 0)
            s.pixels *= LargestSizeStep;
        s.pixels = std::max(1.0, s.pixels);
        s.font = fontEntry(font, s.pixels);
        if (font.stretch() > QFont::Unstretched)
            s.widen *= font.stretch() / qreal(QFont::Unstretched);
        if (font.letterSpacingType() == QFont::PercentageSpacing)
            s.widen *= std::max(1.0, font.letterSpacing() / 100);
        else
            s.apart = positive(font.letterSpacing()) * m_scale;
        if (font.kerning())
            s.apart += KerningApart * s.pixels;
        if (font.capitalization() != QFont::MixedCase)
            s.widen *= CapitalsWiden;
        s.wordSpacing = positive(font.wordSpacing()) * m_scale;
        const QTextCharFormat::VerticalAlignment alignment = format.verticalAlignment();
        if (alignment != QTextCharFormat::AlignNormal && alignment != QTextCharFormat::AlignBaseline)
            s.raise = s.pixels;
        s.raise += std::abs(format.baselineOffset()) / 100 * s.pixels;
        return s;
    }

    // The font a format draws with, in the size it has on the device; its
    // spacing and stretch are the format's to add.
    qsizetype fontEntry(const QFont &font, qreal pixels)
    {
        QFont measured = font;
        measured.setStretch(QFont::Unstretched);
        measured.setLetterSpacing(QFont::AbsoluteSpacing, 0);
        measured.setWordSpacing(0);
        measured.setCapitalization(QFont::MixedCase);
        if (font.pixelSize() <= 0 && pixels > font.pointSizeF() * m_dpi / 72.0)
            measured.setPointSizeF(pixels * 72.0 / m_dpi); // a relative size step
        const QString key = measured.toString() + QChar(0x1F) + QString::number(int(measured.hintingPreference()))
                            + QChar(0x1F) + measured.families().join(QChar(0x1F));
        const auto found = m_fontIndex.constFind(key);
        if (found != m_fontIndex.constEnd())
            return found.value();
        if (qsizetype(m_fonts.size()) >= MaxMeasuredFonts)
            return -1;
        m_fonts.emplace_back();
        m_fonts.back().font = measured;
        m_fontIndex.insert(key, qsizetype(m_fonts.size()) - 1);
        return qsizetype(m_fonts.size()) - 1;
    }

    // The size Qt gives a picture: the format's, the picture's own for what
    // the format leaves out, scaled to the device.
    Style imageStyle(const QTextImageFormat &image) const
    {
        const bool hasWidth = image.hasProperty(QTextFormat::ImageWidth);
        const bool hasHeight = image.hasProperty(QTextFormat::ImageHeight);
        qreal width = positive(image.width());
        qreal height = positive(image.height());
        if (!hasWidth || !hasHeight) {
            const QSize natural = naturalSize(image.name());
            if (!hasWidth && !hasHeight) {
                width = natural.width();
                height = natural.height();
            } else if (!hasWidth) {
                width = natural.height() > 0 ? height * natural.width() / natural.height() : 0;
            } else {
                height = natural.width() > 0 ? width * natural.height() / natural.width() : 0;
            }
        }
        Style s;
        s.image = true;
        s.floating = image.intProperty(QTextFormat::CssFloat) != QTextFrameFormat::InFlow;
        s.ascent = (height + Rounding) * m_scale;
        s.advance = s.floating ? 0 : (width + Rounding) * m_scale;
        return s;
    }

    QSize naturalSize(const QString &name) const
    {
        const QVariant resource = m_document.resource(QTextDocument::ImageResource, QUrl(name));
        if (resource.userType() == QMetaType::QImage)
            return resource.value<QImage>().size();
        if (resource.userType() == QMetaType::QPixmap)
            return resource.value<QPixmap>().size();
        if (resource.userType() == QMetaType::QByteArray) {
            QByteArray bytes = resource.toByteArray();
            QBuffer buffer(&bytes);
            return QImageReader(&buffer).size();
        }
        return {};
    }

    // -- frames and tables ---------------------------------------------------

    bool enough(qreal height) const { return height > m_enough; }

    qreal flowHeight(QTextFrame::iterator it, const Room &room)
    {
        qreal height = 0;
        for (; !it.atEnd() && !enough(height); ++it) {
            // Judging a long text is a part of its layout.
            LayoutCancellation::Check();
            if (QTextFrame *frame = it.currentFrame())
                height += frameHeight(*frame, room);
            else
                height += blockHeight(it.currentBlock(), room);
        }
        return height;
    }

    qreal frameHeight(QTextFrame &frame, const Room &room)
    {
        if (const auto *table = qobject_cast<const QTextTable *>(&frame))
            return tableHeight(*table, room);
        const QTextFrameFormat format = frame.frameFormat();
        const qreal edges = 2 * (positive(format.border()) + positive(format.padding()));
        Room inner = room.narrowed((positive(format.leftMargin()) + positive(format.rightMargin()) + edges) * m_scale);
        const QTextLength width = format.width();
        if (width.type() == QTextLength::FixedLength)
            inner.width = std::min(inner.width, width.rawValue() - edges * m_scale);
        else if (width.type() == QTextLength::PercentageLength && std::isfinite(room.width))
            inner.width = std::min(inner.width, room.width * width.rawValue() / 100 - edges * m_scale);
        qreal height = flowHeight(frame.begin(), inner);
        if (format.height().type() == QTextLength::FixedLength)
            height = std::max(height, format.height().rawValue() * m_scale);
        return height + (positive(format.topMargin()) + positive(format.bottomMargin()) + 2 * positive(format.border())
                         + PaddingTimes * positive(format.padding()))
                            * m_scale;
    }

    // A row is as tall as its tallest cell of one row; a cell over several
    // rows may make them taller by its own height at most.
    qreal tableHeight(const QTextTable &table, const Room &room)
    {
        const QTextTableFormat format = table.format();
        const qreal spacing = positive(format.cellSpacing());
        qreal height = 0;
        qreal spanning = 0;
        for (int row = 0; row < table.rows() && !enough(height + spanning); ++row) {
            qreal tallest = 0;
            for (int column = 0; column < table.columns(); ++column) {
                const QTextTableCell cell = table.cellAt(row, column);
                if (cell.row() != row || cell.column() != column)
                    continue;
                const qreal cellHeight = this->cellHeight(table, cell);
                if (cell.rowSpan() > 1)
                    spanning += cellHeight;
                else
                    tallest = std::max(tallest, cellHeight);
            }
            height += tallest;
        }
        return height + spanning
               + ((table.rows() + 1) * spacing + 2 * positive(format.border()) + PaddingTimes * positive(format.padding())
                  + positive(format.topMargin()) + positive(format.bottomMargin()))
                     * m_scale;
    }

    qreal cellHeight(const QTextTable &table, const QTextTableCell &cell)
    {
        const QTextTableFormat tableFormat = table.format();
        const QTextTableCellFormat format = cell.format().toTableCellFormat();
        const auto side = [&](QTextFormat::Property property, qreal otherwise) {
            return positive(format.hasProperty(property) ? format.doubleProperty(property) : otherwise);
        };
        const qreal padding = positive(tableFormat.cellPadding());
        const qreal border = positive(tableFormat.border());
        const qreal horizontal = side(QTextFormat::TableCellLeftPadding, padding)
                                 + side(QTextFormat::TableCellRightPadding, padding)
                                 + side(QTextFormat::TableCellLeftBorder, border)
                                 + side(QTextFormat::TableCellRightBorder, border);
        const qreal vertical = side(QTextFormat::TableCellTopPadding, padding)
                               + side(QTextFormat::TableCellBottomPadding, padding)
                               + side(QTextFormat::TableCellTopBorder, border)
                               + side(QTextFormat::TableCellBottomBorder, border);
        return flowHeight(cell.begin(), cellRoom(table, cell, horizontal * m_scale)) + vertical * m_scale;
    }

    // Qt widens a column to its widest unbreakable run: a fixed width is the
    // least a cell gets, and a column of any other width is sized by content.
    static Room cellRoom(const QTextTable &table, const QTextTableCell &cell, qreal horizontal)
    {
        const QTextTableFormat format = table.format();
        const QList<QTextLength> columns = format.columnWidthConstraints();
        qreal width = (cell.columnSpan() - 1) * positive(format.cellSpacing()) - horizontal;
        for (int column = cell.column(); column < cell.column() + cell.columnSpan(); ++column) {
            if (column >= columns.size() || columns[column].type() != QTextLength::FixedLength)
                return {0, true};
            width += columns[column].rawValue();
        }
        return width > 0 ? Room{width, false} : Room{0, true};
    }

    // -- blocks --------------------------------------------------------------

    qreal blockHeight(const QTextBlock &block, const Room &room)
    {
        const QTextBlockFormat format = block.blockFormat();
        qreal indent = positive(format.leftMargin()) + positive(format.rightMargin()) + positive(format.textIndent())
                       + std::max(0, format.indent()) * m_document.indentWidth();
        if (const QTextList *list = block.textList())
            indent += std::max(0, list->format().indent()) * m_document.indentWidth();
        const Lines lines = linesOf(block, room.narrowed(indent * m_scale));
        const qreal text = std::min(lines.count * lineHeight(format, lines.tallest), lines.fragmentSum);
        return text + lines.floating + (positive(format.topMargin()) + positive(format.bottomMargin())) * m_scale;
    }

    qreal lineHeight(const QTextBlockFormat &format, qreal reach) const
    {
        const qreal raw = std::ceil(reach);
        const qreal set = format.lineHeight();
        switch (format.lineHeightType()) {
        case QTextBlockFormat::FixedHeight: return positive(set) * m_scale;
        case QTextBlockFormat::MinimumHeight: return std::max(positive(set) * m_scale, raw);
        case QTextBlockFormat::ProportionalHeight: return raw * positive(set) / 100;
        case QTextBlockFormat::LineDistanceHeight: return raw + positive(set) * m_scale;
        default: return raw;
        }
    }

    qreal tabWidth(const QTextBlockFormat &format) const
    {
        qreal widest = m_document.defaultTextOption().tabStopDistance();
        for (const QTextOption::Tab &tab : format.tabPositions())
            widest = std::max(widest, tab.position);
        return positive(widest) * m_scale;
    }

    // What one fragment adds to its block.
    struct FragmentLine
    {
        qreal advance = 0;
        qreal height = 0;
        qsizetype length = 0;
        qsizetype breaks = 0; // forced line breaks in it
    };

    Lines linesOf(const QTextBlock &block, const Room &room)
    {
        const QTextBlockFormat format = block.blockFormat();
        const qreal tab = tabWidth(format);
        const Style &mark = style(block.charFormatIndex());
        qreal ascent = mark.ascent;
        qreal descent = mark.descent;
        qreal leading = mark.leading;
        Lines lines;
        std::vector<Piece> pieces;
        std::vector<FragmentLine> fragments;
        qreal advance = 0;
        qsizetype breaks = 0;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const Style &s = style(fragment.charFormatIndex());
            const qsizetype start = fragment.position() - block.position();
            pieces.push_back({start, start + fragment.length(), &s});
            if (s.floating) {
                lines.floating += s.ascent;
                continue;
            }
            ascent = std::max(ascent, s.ascent);
            descent = std::max(descent, s.descent);
            leading = std::max(leading, s.leading);
            FragmentLine line = measureFragment(fragment.text(), s, tab, room.wraps());
            if (s.image)
                line.height += mark.height(); // the line's descent comes from the text around
            advance += line.advance;
            breaks += line.breaks;
            fragments.push_back(line);
        }
        lines.tallest = ascent + descent + leading;
        const qsizetype length = block.length();
        m_work += qreal(length) * StepsPerCharacter;

        qreal widestRun = 0;
        if (!room.wraps() || (!room.byContent && advance <= room.width)) {
            lines.count = qreal(breaks) + 1;
        } else {
            const QString text = block.text();
            const Stretches walked = walk(text, pieces, room, tab);
            lines.count = walked.lines;
            widestRun = walked.widestRun;
        }
        const qreal filled = filledWidth(room, widestRun);
        lines.fragmentSum = lineHeight(format, mark.height());
        for (const FragmentLine &fragment : fragments) {
            const qreal touched = !room.wraps() || (!room.byContent && advance <= room.width)
                                      ? 1
                                  : filled > 0 ? std::floor(fragment.advance / filled) + 2
                                               : qreal(fragment.length) + 1;
            lines.fragmentSum += lineHeight(format, fragment.height) * (touched + qreal(fragment.breaks));
        }
        return lines;
    }

    static qreal filledWidth(const Room &room, qreal widestRun)
    {
        if (room.byContent || room.width <= 0)
            return 0;
        if (!std::isfinite(room.width))
            return Unbounded;
        return std::max(room.width - std::min(widestRun, room.width), room.width / 2);
    }

    // Unwrapped text needs no advances.
    static FragmentLine measureFragment(const QString &text, const Style &s, qreal tab, bool wraps)
    {
        FragmentLine line;
        line.length = text.size();
        line.height = s.height();
        if (s.image) {
            line.advance = s.advance * qreal(text.size());
            return line;
        }
        if (!wraps) {
            line.breaks = text.count(QChar::LineSeparator);
            return line;
        }
        forEachCharacter(text, [&](char32_t character) {
            if (character == QChar::LineSeparator)
                ++line.breaks;
            line.advance += advanceOf(s, character, tab);
        });
        return line;
    }

    static qreal advanceOf(const Style &s, char32_t character, qreal tab)
    {
        const qreal advance = s.advanceOf(character);
        return character == U'\t' ? std::max(advance, tab) : advance;
    }

    struct Stretches
    {
        qreal lines = 0;
        qreal widestRun = 0;
    };

    // The runs between the places where Qt may break a line, walked once.
    Stretches walk(const QString &text, const std::vector<Piece> &pieces, const Room &room, qreal tab)
    {
        Stretches result;
        Stretch stretch;
        std::size_t piece = 0;
        // The advance of the characters from `from` up to `to`.
        const auto advanceOver = [&](qsizetype from, qsizetype to) {
            qreal advance = 0;
            for (qsizetype i = from; i < to; ++i) {
                while (piece + 1 < pieces.size() && pieces[piece].end <= i)
                    ++piece;
                if (pieces.empty())
                    break;
                char32_t character = text[i].unicode();
                if (text[i].isHighSurrogate() && i + 1 < to && text[i + 1].isLowSurrogate()) {
                    character = QChar::surrogateToUcs4(text[i], text[i + 1]);
                    ++i;
                }
                advance += advanceOf(*pieces[piece].style, character, tab);
            }
            return advance;
        };
        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
        qsizetype start = 0;
        for (qsizetype end = finder.toNextBoundary(); end > start; start = end, end = finder.toNextBoundary()) {
            addRun(stretch, result, room, advanceOver(start, end), end - start);
            if (text[end - 1] == QChar::LineSeparator) {
                result.lines += stretch.lines(room);
                stretch = {};
            }
        }
        if (start < text.size())
            addRun(stretch, result, room, advanceOver(start, text.size()), text.size() - start);
        result.lines += stretch.lines(room);
        return result;
    }

    void addRun(Stretch &stretch, Stretches &result, const Room &room, qreal advance, qsizetype length)
    {
        stretch.advance += advance;
        stretch.runs += 1;
        stretch.characters += length;
        const qreal fitting = std::isfinite(room.width) ? std::min(advance, positive(room.width)) : advance;
        stretch.widestRun = std::max(stretch.widestRun, fitting);
        result.widestRun = std::max(result.widestRun, fitting);
        if (room.byContent || advance <= room.width)
            return;
        // Broken anywhere: each of its lines, of a character at least, passes
        // over the rest of it.
        const qreal runLines =
            room.width > 0 ? std::min(std::ceil(advance / room.width), qreal(length)) : qreal(length);
        m_work += qreal(length) * runLines;
    }

    const QTextDocument &m_document;
    const QList<QTextFormat> m_formats;
    std::vector<std::optional<Style>> m_styles;
    std::deque<FontEntry> m_fonts; // the styles point into it
    QHash<QString, qsizetype> m_fontIndex;
    const int m_dpi;
    const qreal m_scale;
    const qreal m_page;
    const qreal m_enough;
    qreal m_work = 0;
    bool m_measured = false;
};

} // namespace

Cost Estimate(const QTextDocument &document, const Target &target, qint64 enoughHeight)
{
    return Estimator(document, target, enoughHeight).run();
}

} // namespace RichTextEstimate
