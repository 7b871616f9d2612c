/*
 * Turns a QTextDocument into RTF bytes. A first pass over the document registers its fonts and
 * colours, so that the second, which writes frames, tables, paragraphs and runs, can refer to them
 * by index. The body collects in one buffer and the header with both tables is put in front of it
 * at the end. Character formatting is written as differences from the last state written, which
 * carries over from paragraph to paragraph, so the order of output matters. A flag remembers
 * whether the last control word still needs a delimiter before plain text.
 */
#include "RtfWriter.h"

#include "AnsiCodec.h"
#include "RtfFormat.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace {

// Font sizes in RTF are counted in half-points, so 24 is 12 points.
constexpr int DefaultHalfPoints = 24;
// One inch, for a column without a fixed width.
constexpr int DefaultCellTwips = 1440;
constexpr int HexBytesPerLine = 64;

// Windows font names that show Chinese although their names are Latin.
const char *const ChineseFontNames[] = {"SimSun", "NSimSun", "SimHei", "KaiTi", "FangSong", "Microsoft YaHei",
                                        "DengXian"};

bool hasNonAscii(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x80; });
}

bool isChineseFontName(const QString &name)
{
    // A name that itself holds non-ASCII characters is taken as Chinese without consulting the
    // list.
    if (hasNonAscii(name))
        return true;
    return std::any_of(std::begin(ChineseFontNames), std::end(ChineseFontNames),
                       [&](const char *known) { return name.compare(QLatin1String(known), Qt::CaseInsensitive) == 0; });
}

// Text in one code page: ASCII as it is (RTF's own characters escaped),
// other characters as \'hh bytes when the code page holds them, else \uN?.
class TextEscaper
{
public:
    // Paragraph separators, object replacement characters and the two frame markers vanish, so the
    // result can be empty for text that is not; callers have to allow for that.
    QByteArray escape(const QString &text, int codePage)
    {
        QByteArray out;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            const char16_t u = c.unicode();
            if (u < 0x80) {
                out += ascii(char(u));
            } else if (u == 0x2028) {
                out += "\\line ";
            } else if (u == 0x00A0) {
                out += "\\~";
            } else if (u == QChar::ParagraphSeparator || u == QChar::ObjectReplacementCharacter || u == 0xFDD0 ||
                       u == 0xFDD1) {
                // structure markers, never text
            } else {
                // A surrogate pair is one character and must be encoded as a whole, since neither
                // half exists in a code page. A lone surrogate goes through by itself.
                const qsizetype length = (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
                out += nonAscii(text.mid(i, length), codePage);
                // The loop adds one more, so a pair moves on by two units in total.
                i += length - 1;
            }
        }
        return out;
    }

private:
    static QByteArray ascii(char c)
    {
        switch (c) {
        case '\\': return "\\\\";
        case '{': return "\\{";
        case '}': return "\\}";
        case '\t': return "\\tab ";
        default: break;
        }
        // Other control characters are dropped, line feeds and carriage returns among them.
        if (c < 0x20 || c == 0x7F)
            return {};
        return QByteArray(1, c);
    }

    QByteArray nonAscii(const QString &character, int codePage)
    {
        // The code page fills the upper 32 bits and the one or two UTF-16 units the lower 32, so
        // the same character in another code page has its own entry. A second unit of 0 means
        // there is no pair.
        const quint64 key = (quint64(codePage) << 32) | (quint64(character[0].unicode()) << 16) |
                            (character.size() > 1 ? character[1].unicode() : 0);
        auto it = m_cache.constFind(key);
        if (it != m_cache.constEnd())
            return *it;
        QByteArray out;
        const QByteArray bytes = AnsiCodec::encodeCodePage(character, codePage);
        // Decoding the bytes again shows whether the code page really holds the character: a
        // substitute would come back as something else. In 936 the character U+4E2D passes and
        // becomes \'d6\'d0.
        if (AnsiCodec::decodeCodePage(bytes, codePage) == character) {
            for (char byte : bytes)
                out += "\\'" + QByteArray::number(quint8(byte), 16).rightJustified(2, '0');
        } else {
            for (QChar unit : character)
                out += "\\u" + QByteArray::number(qint16(unit.unicode())) + '?';
        }
        m_cache.insert(key, out);
        return out;
    }

    QHash<quint64, QByteArray> m_cache;
};

class FontTable
{
public:
    int indexOf(const QString &name) const
    {
        // The position in the list is the number written after \f, so entries must not be
        // reordered or removed once text refers to them. An unknown name falls back to font 0.
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].name == name)
                return int(i);
        }
        return 0;
    }

    // A font that shows non-ASCII text is written as a Chinese font, so that
    // its text goes out in code page 936.
    void add(const QString &name, const QString &text)
    {
        // An entry can turn Chinese but never back. This is why all text is collected before the
        // body is written: a font first seen with Latin text may still change its code page at a
        // later run.
        for (Entry &entry : m_entries) {
            if (entry.name == name) {
                entry.chinese = entry.chinese || hasNonAscii(text);
                return;
            }
        }
        m_entries.append({name, isChineseFontName(name) || hasNonAscii(text)});
    }

    int codePage(int index) const { return m_entries.value(index).chinese ? 936 : 1252; }

    QByteArray rtf(TextEscaper &escaper) const
    {
        QByteArray out = "{\\fonttbl";
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            // The name is escaped in the code page that the entry's own charset announces, so a
            // reader decodes it with the right one.
            const int page = codePage(int(i));
            out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset" +
                   QByteArray::number(RtfFormat::charsetOfCodePage(page)) + ' ' +
                   escaper.escape(m_entries[i].name, page) + ";}";
        }
        return out + '}';
    }

private:
    struct Entry
    {
        QString name;
        bool chinese;
    };
    QList<Entry> m_entries;
};

class ColorTable
{
public:
    // 1-based: entry 0 is "automatic".
    int indexOf(const QColor &color)
    {
        // Alpha is forced to opaque, since the table has no place for it; colours that differ in
        // alpha alone share one entry.
        const QRgb rgb = color.rgb() | 0xFF000000u;
        qsizetype i = m_entries.indexOf(rgb);
        if (i < 0) {
            m_entries.append(rgb);
            i = m_entries.size() - 1;
        }
        return int(i) + 1;
    }

    // Written literally as \redR\greenG\blueB; the rich-text maker searches the
    // RTF text for these words.
    QByteArray rtf() const
    {
        // The bare semicolon is the automatic entry 0. It shifts the listed colours by one, which
        // matches the + 1 in indexOf().
        QByteArray out = "{\\colortbl ;";
        for (QRgb rgb : m_entries)
            out += "\\red" + QByteArray::number(qRed(rgb)) + "\\green" + QByteArray::number(qGreen(rgb)) + "\\blue" +
                   QByteArray::number(qBlue(rgb)) + ';';
        return out + '}';
    }

private:
    QList<QRgb> m_entries;
};

// The character formatting of a run in RTF units. Colour 0 is the automatic entry. The defaults
// matter: they are the state the first run is compared with, so a value equal to its default is
// not written at the start of the document.
struct RunProps
{
    int font = 0;
    int halfPoints = DefaultHalfPoints;
    int foreground = 0;
    int background = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int spacingTwips = 0;
};

// Ties the RTF keyword for one side of a cell to the three Qt properties that hold its border.
struct BorderSide
{
    const char *keyword;
    QTextFormat::Property width;
    QTextFormat::Property style;
    QTextFormat::Property brush;
};

const std::array<BorderSide, 4> BorderSides = {{
    {"clbrdrt", QTextFormat::TableCellTopBorder, QTextFormat::TableCellTopBorderStyle,
     QTextFormat::TableCellTopBorderBrush},
    {"clbrdrl", QTextFormat::TableCellLeftBorder, QTextFormat::TableCellLeftBorderStyle,
     QTextFormat::TableCellLeftBorderBrush},
    {"clbrdrb", QTextFormat::TableCellBottomBorder, QTextFormat::TableCellBottomBorderStyle,
     QTextFormat::TableCellBottomBorderBrush},
    {"clbrdrr", QTextFormat::TableCellRightBorder, QTextFormat::TableCellRightBorderStyle,
     QTextFormat::TableCellRightBorderBrush},
}};

const char *borderStyleKeyword(int style)
{
    switch (style) {
    case QTextFrameFormat::BorderStyle_Double: return "brdrdb";
    case QTextFrameFormat::BorderStyle_Dotted: return "brdrdot";
    case QTextFrameFormat::BorderStyle_Dashed: return "brdrdash";
    case QTextFrameFormat::BorderStyle_DotDash: return "brdrdashd";
    case QTextFrameFormat::BorderStyle_DotDotDash: return "brdrdashdd";
    // Styles without a keyword of their own here are written as a single line.
    default: return "brdrs";
    }
}

bool isBorder(const QTextFormat &format, const BorderSide &side)
{
    // An unset property reads as 0, which is both BorderStyle_None and no width, so a cell that
    // never had a border yields false.
    return format.intProperty(side.style) != QTextFrameFormat::BorderStyle_None && format.doubleProperty(side.width) > 0;
}

// Blocks of a cell or frame in reading order, nested frames and tables flattened.
void collectBlocks(QTextFrame::iterator it, QList<QTextBlock> &blocks)
{
    for (; !it.atEnd(); ++it) {
        if (QTextFrame *frame = it.currentFrame())
            collectBlocks(frame->begin(), blocks);
        else if (it.currentBlock().isValid())
            blocks.append(it.currentBlock());
    }
}

class Writer
{
public:
    explicit Writer(const QTextDocument &document) : m_document(document)
    {
        m_defaultFamily = document.defaultFont().family();
        if (m_defaultFamily.isEmpty())
            m_defaultFamily = QStringLiteral("宋体");
        // A default font without a point size reports a value that is not positive, and 12 points
        // are used instead.
        const qreal points = document.defaultFont().pointSizeF();
        m_defaultHalfPoints = points > 0 ? int(std::lround(points * 2)) : DefaultHalfPoints;
    }

    QByteArray write()
    {
        // Must come first: font lookup during the body pass adds nothing, and the code page of
        // each font has to be settled before its text is escaped.
        collectFontsAndColors();
        writeFrame(m_document.rootFrame());
        QByteArray header = "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052";
        // Both tables are rendered after the body, so a colour index handed out while writing is
        // sure to have its entry.
        header += m_fonts.rtf(m_escaper) + "\r\n" + m_colors.rtf() + "\r\n\\viewkind4\\uc1";
        return header + m_out + "}\r\n";
    }

private:
    // -- tables of fonts and colours -----------------------------------------

    QString familyOf(const QTextCharFormat &format) const
    {
        const QStringList families = format.fontFamilies().toStringList();
        if (!families.isEmpty() && !families.first().isEmpty())
            return families.first();
        return m_defaultFamily;
    }

    // Fonts and colours in the order the document first uses them.
    void collectFontsAndColors()
    {
        // Walks the blocks of the whole document, those inside tables and nested frames included.
        for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
            // The paragraph mark's own format is written at the end of each block, so its font and
            // colours need entries even when no run uses them. The empty text leaves the font's
            // code page alone.
            addFormat(block.charFormat(), QString());
            for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                // The character standing for a picture is not ASCII, and passing it on would turn
                // its font into a Chinese one.
                addFormat(format, format.isImageFormat() ? QString() : it.fragment().text());
            }
        }
        collectBorderColors(m_document.rootFrame());
    }

    void addFormat(const QTextCharFormat &format, const QString &text)
    {
        m_fonts.add(familyOf(format), text);
        if (const auto color = foreground(format))
            m_colors.indexOf(*color);
        if (const auto color = background(format))
            m_colors.indexOf(*color);
    }

    void collectBorderColors(const QTextFrame *frame)
    {
        for (QTextFrame *child : frame->childFrames()) {
            if (const auto *table = qobject_cast<const QTextTable *>(child)) {
                // Covered positions return the merged cell again, which does no harm because a
                // known colour is not added twice.
                for (int r = 0; r < table->rows(); ++r)
                    for (int c = 0; c < table->columns(); ++c)
                        for (const BorderSide &side : BorderSides)
                            if (isBorder(table->cellAt(r, c).format(), side))
                                m_colors.indexOf(borderColor(table->cellAt(r, c).format(), side));
            }
            collectBorderColors(child);
        }
    }

    static std::optional<QColor> brushColor(const QTextFormat &format, int property)
    {
        if (!format.hasProperty(property))
            return std::nullopt;
        const QBrush brush = format.brushProperty(property);
        // A brush without a style paints nothing, so it counts as no colour and the run keeps the
        // automatic entry 0.
        if (brush.style() == Qt::NoBrush)
            return std::nullopt;
        return brush.color();
    }
    static std::optional<QColor> foreground(const QTextFormat &f) { return brushColor(f, QTextFormat::ForegroundBrush); }
    static std::optional<QColor> background(const QTextFormat &f) { return brushColor(f, QTextFormat::BackgroundBrush); }

    static QColor borderColor(const QTextFormat &format, const BorderSide &side)
    {
        return brushColor(format, side.brush).value_or(QColor(Qt::black));
    }

    // -- structure -------------------------------------------------------------

    void writeFrame(const QTextFrame *frame)
    {
        // Frames other than tables have no counterpart in the output: their paragraphs are written
        // in place, in reading order.
        for (QTextFrame::iterator it = frame->begin(); !it.atEnd(); ++it) {
            if (const QTextFrame *child = it.currentFrame()) {
                if (const auto *table = qobject_cast<const QTextTable *>(child))
                    writeTable(*table);
                else
                    writeFrame(child);
            } else if (it.currentBlock().isValid()) {
                writeBlock(it.currentBlock(), false, "par");
            }
        }
    }

    void writeTable(const QTextTable &table)
    {
        const QList<QTextLength> widths = table.format().columnWidthConstraints();
        QList<int> rights;
        int edge = 0;
        // \cellx takes the right edge of a column, not its width, so the widths are summed: a
        // fixed 2000 twips followed by a column without a width gives 2000 and 3440. A fixed width
        // is at least 1 twip, which keeps the edges rising.
        for (int c = 0; c < table.columns(); ++c) {
            const bool fixed = c < widths.size() && widths[c].type() == QTextLength::FixedLength;
            edge += fixed ? std::clamp(RtfFormat::pixelsToTwips(widths[c].rawValue()), 1, RtfFormat::MaxColumnTwips)
                          : DefaultCellTwips;
            rights.append(edge);
        }
        for (int r = 0; r < table.rows(); ++r) {
            // The gap is a property of the whole row in RTF, so the first cell's left padding
            // stands for all its cells.
            const QTextTableCellFormat first = table.cellAt(r, 0).format().toTableCellFormat();
            word("trowd");
            word("trgaph", RtfFormat::pixelsToTwips(first.leftPadding()));
            word("trleft", 0);
            for (int c = 0; c < table.columns(); ++c)
                writeCellDefinition(table.cellAt(r, c), r, c, rights[c]);
            newLine();
            for (int c = 0; c < table.columns(); ++c) {
                const QTextTableCell cell = table.cellAt(r, c);
                // For a position under a merged cell cellAt() returns the cell that covers it,
                // whose own row and column differ. Such a position still needs its \cell, because
                // the row has defined one cell per column.
                if (cell.row() == r && cell.column() == c)
                    writeCellContent(cell);
                else
                    writeEmptyCell(); // covered by a merged cell
            }
            word("row");
            newLine();
        }
    }

    void writeCellDefinition(const QTextTableCell &cell, int row, int column, int right)
    {
        // Take a cell spanning rows 0 and 1. In row 0 it is at its origin and gets clvmgf; in row
        // 1 the same cell comes back with row() 0 and gets clvmrg. Columns work the same way with
        // clmgf and clmrg, and a cell merged both ways gets a word from each pair.
        if (cell.row() != row)
            word("clvmrg");
        else if (cell.rowSpan() > 1)
            word("clvmgf");
        if (cell.column() != column)
            word("clmrg");
        else if (cell.columnSpan() > 1)
            word("clmgf");
        const QTextCharFormat format = cell.format();
        if (format.verticalAlignment() == QTextCharFormat::AlignMiddle)
            word("clvertalc");
        else if (format.verticalAlignment() == QTextCharFormat::AlignBottom)
            word("clvertalb");
        for (const BorderSide &side : BorderSides) {
            if (!isBorder(format, side))
                continue;
            word(side.keyword);
            word(borderStyleKeyword(format.intProperty(side.style)));
            word("brdrw", RtfFormat::pixelsToTwips(format.doubleProperty(side.width)));
            word("brdrcf", m_colors.indexOf(borderColor(format, side)));
        }
        // Has to come last, as \cellx closes the definition: the merge, alignment and border words
        // before it belong to this cell, later ones to the next.
        word("cellx", right);
    }

    void writeCellContent(const QTextTableCell &cell)
    {
        QList<QTextBlock> blocks;
        collectBlocks(cell.begin(), blocks);
        if (blocks.isEmpty()) {
            writeEmptyCell();
            return;
        }
        // \cell ends the last paragraph itself, so three blocks end in par, par, cell. A \par
        // before it would add an empty paragraph to the cell.
        for (qsizetype i = 0; i < blocks.size(); ++i)
            writeBlock(blocks[i], true, i + 1 == blocks.size() ? "cell" : "par");
    }

    void writeEmptyCell()
    {
        // No run properties are written here. \pard resets paragraph formatting alone, so the
        // tracked character state stays true.
        word("pard");
        word("intbl");
        word("cell");
    }

    void writeBlock(const QTextBlock &block, bool inTable, const char *end)
    {
        // Clears what the previous paragraph set, which lets the paragraph format below leave out
        // its default values.
        word("pard");
        if (inTable)
            word("intbl");
        writeParagraphFormat(block.blockFormat());
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            // Before the text, because writeText() takes its code page from the font that this
            // call makes current.
            writeRunProps(propsOf(format));
            if (format.isImageFormat())
                writePictures(format.toImageFormat(), fragment.text());
            else
                writeText(fragment.text());
        }
        writeRunProps(propsOf(block.charFormat())); // the paragraph mark's formatting
        word(end);
        newLine();
    }

    void writeParagraphFormat(const QTextBlockFormat &format)
    {
        // Left alignment writes nothing, since it is what \pard restores.
        const Qt::Alignment align = format.alignment() & Qt::AlignHorizontal_Mask;
        if (align & Qt::AlignJustify)
            word("qj");
        else if (align & Qt::AlignHCenter)
            word("qc");
        else if (align & (Qt::AlignRight | Qt::AlignTrailing))
            word("qr");
        const qreal height = format.lineHeight();
        switch (format.lineHeightType()) {
        case QTextBlockFormat::FixedHeight:
            // Exact spacing: negative \sl, as the rich-edit control writes it.
            word("sl", -RtfFormat::pixelsToTwips(height));
            word("slmult", 0);
            break;
        case QTextBlockFormat::MinimumHeight:
            // A positive value means at least this height, in contrast to the negative one for
            // exact spacing.
            word("sl", RtfFormat::pixelsToTwips(height));
            word("slmult", 0);
            break;
        case QTextBlockFormat::ProportionalHeight:
            if (height != 100) {
                // 240 stands for single spacing when \slmult is 1, so 150 percent becomes 360.
                // Exactly 100 percent is the default and is left out.
                word("sl", int(std::lround(height * 240 / 100)));
                word("slmult", 1);
            }
            break;
        default: break;
        }
        lengthWord("sb", format.topMargin());
        lengthWord("sa", format.bottomMargin());
        lengthWord("li", format.leftMargin());
        lengthWord("ri", format.rightMargin());
        lengthWord("fi", format.textIndent());
    }

    void lengthWord(const char *name, qreal pixels)
    {
        const int twips = RtfFormat::pixelsToTwips(pixels);
        // Tested after rounding, so a length too small for one twip is left out as well.
        if (twips != 0)
            word(name, twips);
    }

    // -- runs ------------------------------------------------------------------

    RunProps propsOf(const QTextCharFormat &format)
    {
        RunProps props;
        props.font = m_fonts.indexOf(familyOf(format));
        // A point size goes first, and 10.5 points become 21. Otherwise pixels are converted at 96
        // to the inch: 16 pixels are 12 points, or 24 half-points. With neither, the document's
        // default size applies.
        if (format.fontPointSize() > 0)
            props.halfPoints = int(std::lround(format.fontPointSize() * 2));
        else if (format.hasProperty(QTextFormat::FontPixelSize))
            props.halfPoints = int(std::lround(format.intProperty(QTextFormat::FontPixelSize) * 72.0 / 96 * 2));
        else
            props.halfPoints = m_defaultHalfPoints;
        if (const auto color = foreground(format))
            props.foreground = m_colors.indexOf(*color);
        if (const auto color = background(format))
            props.background = m_colors.indexOf(*color);
        // RTF knows bold as on or off, so weights from DemiBold upwards count as bold and lighter
        // ones as normal.
        props.bold = format.fontWeight() >= QFont::DemiBold;
        props.italic = format.fontItalic();
        props.underline = format.fontUnderline();
        props.strike = format.fontStrikeOut();
        // Spacing given as a percentage has no fixed length, so it stays at 0 here.
        if (format.fontLetterSpacingType() == QFont::AbsoluteSpacing)
            props.spacingTwips = RtfFormat::pixelsToTwips(format.fontLetterSpacing());
        return props;
    }

    // Only what changed, as the rich-edit control writes runs: each run stays
    // at the top level of the document group.
    void writeRunProps(const RunProps &p)
    {
        // The state persists across paragraphs and table cells. Whatever writes a character
        // property has to go through here, or later runs would be compared with a state the reader
        // does not have.
        RunProps &c = m_current;
        if (p.foreground != c.foreground)
            word("cf", p.foreground);
        if (p.background != c.background)
            word("highlight", p.background);
        if (p.underline != c.underline)
            word(p.underline ? "ul" : "ulnone");
        if (p.bold != c.bold)
            p.bold ? word("b") : word("b", 0);
        // A word without a number switches the property on; the number 0 switches it off, as in
        // \i0.
        if (p.italic != c.italic)
            p.italic ? word("i") : word("i", 0);
        if (p.strike != c.strike)
            p.strike ? word("strike") : word("strike", 0);
        if (p.font != c.font)
            word("f", p.font);
        if (p.halfPoints != c.halfPoints)
            word("fs", p.halfPoints);
        if (p.spacingTwips != c.spacingTwips)
            word("expndtw", p.spacingTwips);
        c = p;
    }

    void writeText(const QString &text)
    {
        const QByteArray escaped = m_escaper.escape(text, m_fonts.codePage(m_current.font));
        // The delimiter flag stays as it was, since the control word before is still open for the
        // next text.
        if (escaped.isEmpty())
            return;
        // Without the space, \b followed by "old" would read as the word \bold, and \fs24 followed
        // by "5" as \fs245. Text that starts with an escape needs none, because its backslash ends
        // the word before it.
        if (m_needsDelimiter && escaped[0] != '\\')
            m_out += ' ';
        m_out += escaped;
        m_needsDelimiter = false;
    }

    void writePictures(const QTextImageFormat &format, const QString &text)
    {
        const QImage image = imageOf(format.name());
        if (image.isNull())
            return;
        // One pixel format for every picture, so that the same pixels always
        // give the same PNG (a palette can be ordered in many ways).
        const QImage pixels = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!pixels.save(&buffer, "PNG"))
            return;
        // A missing side follows the proportions of the image: 200 by 100 pixels with a width of
        // 50 set gives a height of 25. With neither side set the image keeps its own size.
        const qreal width = format.width() > 0 ? format.width()
                            : format.height() > 0 ? image.width() * format.height() / image.height()
                                                  : image.width();
        const qreal height = format.height() > 0 ? format.height()
                             : format.width() > 0 ? image.height() * format.width() / image.width()
                                                  : image.height();
        // \picw and \pich hold the size in pixels, the goal words the drawn size in twips. The PNG
        // keeps its full resolution however small it is drawn.
        QByteArray pict = "{\\pict\\pngblip\\picw" + QByteArray::number(image.width()) + "\\pich" +
                          QByteArray::number(image.height()) + "\\picwgoal" +
                          QByteArray::number(RtfFormat::pixelsToTwips(width)) + "\\pichgoal" +
                          QByteArray::number(RtfFormat::pixelsToTwips(height));
        // 64 bytes make a line of 128 digits. The line breaks between them are skipped by a
        // reader.
        for (qsizetype i = 0; i < png.size(); i += HexBytesPerLine)
            pict += "\r\n" + png.mid(i, HexBytesPerLine).toHex();
        pict += '}';
        // Neighbouring pictures with equal formats share one fragment, with one replacement
        // character each, so the group is repeated for each of them.
        for (QChar c : text) {
            if (c == QChar::ObjectReplacementCharacter)
                m_out += pict;
        }
        // The group's closing brace has ended any open control word.
        m_needsDelimiter = false;
    }

    QImage imageOf(const QString &name) const
    {
        const QVariant resource = m_document.resource(QTextDocument::ImageResource, QUrl(name));
        // A resource may hold encoded file bytes or an image. If neither can be had the result is
        // null, and writePictures() leaves the picture out.
        if (resource.typeId() == QMetaType::QByteArray)
            return QImage::fromData(resource.toByteArray());
        return resource.value<QImage>();
    }

    // -- output ------------------------------------------------------------------

    void word(const char *name)
    {
        m_out += '\\';
        m_out += name;
        // Not set as a space at once, because a following control word or line break ends this one
        // anyway.
        m_needsDelimiter = true;
    }

    void word(const char *name, int value)
    {
        word(name);
        // The number directly follows the name, its minus sign included, and leaves the delimiter
        // still due.
        m_out += QByteArray::number(value);
    }

    void newLine()
    {
        // Readers ignore line breaks as text, but one does end a control word, so no space is
        // needed after it.
        m_out += "\r\n";
        m_needsDelimiter = false;
    }

    // Held by reference, so the document must outlive the writer. A Writer is good for a single
    // write(), as its output and run state keep accumulating.
    const QTextDocument &m_document;
    QString m_defaultFamily;
    int m_defaultHalfPoints = DefaultHalfPoints;
    FontTable m_fonts;
    ColorTable m_colors;
    TextEscaper m_escaper;
    RunProps m_current; // what a reader has after \plain: font 0, 12 points
    QByteArray m_out;
    bool m_needsDelimiter = false;
};

} // namespace

namespace RtfWriter {

QByteArray write(const QTextDocument &document)
{
    return Writer(document).write();
}

QString writeText(const QTextDocument &document)
{
    // Nothing is lost here: non-ASCII characters have already become escapes, so the output is
    // plain ASCII.
    return QString::fromLatin1(write(document));
}

} // namespace RtfWriter
