#include "RtfParser.h"

#include "AnsiCodec.h"
#include "RichTextBudget.h"
#include "RtfDocumentBuilder.h"
#include "RtfFormat.h"
#include "RtfKeywords.h"
#include "RtfPicture.h"
#include "RtfReader.h"

#include <QHash>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

namespace {

using namespace RtfKeywords;
using VAlign = RtfCellDefinition::VAlign;
using PictureKind = RtfPicture::Kind;

// Limits that keep hostile input cheap; real documents stay far below them.
constexpr int MaxGroupDepth = RtfReader::MaxGroupDepth;
constexpr int MaxKeywordLength = 32;
constexpr int MaxLength = 1 << 20; // twips; indents, spacing, borders
constexpr int MinHalfPoints = 2;
constexpr int MaxHalfPoints = 3000;
constexpr int DefaultHalfPoints = 24;
constexpr int DefaultCodePage = 936;

// ---------------------------------------------------------------------------
// Reader state

enum class Destination { Text, Skip, FontTable, ColorTable, Picture };
enum class FontClass { Low, High, DoubleByte };

struct CharState
{
    // Fonts per character class, as word processors write them (\loch \hich
    // \dbch); -1 is unset. The low font is the \f of ordinary RTF.
    int lowFont = -1;
    int highFont = -1;
    int doubleByteFont = -1;
    FontClass fontClass = FontClass::Low;
    bool rightToLeftAssociated = false; // \af after \rtlch names the bidi font, which we do not use
    int halfPoints = DefaultHalfPoints;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    int foreground = 0; // colour table index; 0 = automatic
    int background = 0;
    int spacingTwips = 0;

    bool operator==(const CharState &) const = default;
};

struct ParaState
{
    Align align = Align::Left;
    int lineSpacing = 0;
    bool lineMultiple = false;
    int spaceBefore = 0;
    int spaceAfter = 0;
    int leftIndent = 0;
    int rightIndent = 0;
    int firstIndent = 0;
    bool inTable = false;
};

struct GroupState
{
    Destination destination = Destination::Text;
    CharState chars;
    ParaState para;
    int unicodeSkip = 1; // \uc: fallback characters after each \u
};

struct FontEntry
{
    QString name; // without control characters; trimmed where it is used
    int charset = -1;
    int codePage = 0; // \cpg, overriding the charset
    bool complete = false;
};

// ---------------------------------------------------------------------------
// Text helpers

// Characters that take a double-byte font: CJK and everything after it.
bool isWide(QChar c)
{
    return c.unicode() >= 0x2E80;
}

bool isDoubleByteCodePage(int codePage)
{
    return codePage == 936 || codePage == 950;
}

// Characters that would break the document's structure or mean something
// else to it (block and frame separators, object markers, control codes).
bool isAllowedInText(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x20 || u == 0x7F)
        return u == '\t';
    return u != QChar::ParagraphSeparator && u != QChar::ObjectReplacementCharacter && u != 0xFDD0 && u != 0xFDD1 &&
           u != 0xFFFE && u != 0xFFFF;
}

QString sanitized(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        if (isAllowedInText(c))
            result.append(c);
    }
    return result;
}

int clampLength(int value)
{
    return std::clamp(value, -MaxLength, MaxLength);
}

int clampEdge(int value)
{
    return std::clamp(value, -RtfFormat::MaxCellEdge, RtfFormat::MaxCellEdge);
}

// ---------------------------------------------------------------------------
// The parser

class Parser
{
public:
    Parser(const QByteArray &data, QTextDocument &document)
        : m_data(data), m_document(document), m_builder(document)
    {
        m_groups.push_back(GroupState{}); // the state outside every group
    }

    bool flattenedDeepGroups() const { return m_flattened; }

    void run()
    {
        while (m_pos < m_data.size() && !m_done) {
            const char c = m_data[m_pos];
            if (c == '{') {
                ++m_pos;
                openGroup();
            } else if (c == '}') {
                ++m_pos;
                closeGroup();
            } else if (c == '\\') {
                ++m_pos;
                readControl();
            } else {
                ++m_pos;
                if (c != '\r' && c != '\n')
                    character(static_cast<unsigned char>(c));
            }
        }
        if (!m_done)
            finishTruncated();
    }

private:
    // -- groups --------------------------------------------------------------

    GroupState &top() { return m_groups.back(); }
    CharState &chars() { return top().chars; }
    ParaState &para() { return top().para; }
    // Groups beyond the depth limit keep no state of their own: their text
    // goes on in the formatting of the deepest group kept, and any
    // destination they open is skipped whole.
    Destination destination() const
    {
        const Destination kept = m_groups.back().destination;
        if (m_overflowDepth == 0)
            return kept;
        return m_overflowSkipFrom > 0 || kept != Destination::Text ? Destination::Skip : Destination::Text;
    }

    void openGroup()
    {
        flushText();
        m_unicodeToSkip = 0;
        m_starred = false;
        if (m_overflowDepth > 0 || m_groups.size() > MaxGroupDepth) {
            if (destination() == Destination::Text)
                m_flattened = true;
            ++m_overflowDepth;
            return;
        }
        m_groups.push_back(m_groups.back());
    }

    void closeGroup()
    {
        flushText();
        m_unicodeToSkip = 0;
        m_starred = false;
        if (m_overflowDepth > 0) {
            if (m_overflowSkipFrom == m_overflowDepth)
                m_overflowSkipFrom = 0;
            --m_overflowDepth;
            return;
        }
        if (m_groups.size() <= 1)
            return; // a stray brace outside the document
        if (m_groups.size() == 2) {
            finishContent(); // the document group ends: its state formats what is pending
            m_groups.pop_back();
            m_done = true;
            return;
        }
        popGroup();
    }

    void popGroup()
    {
        const GroupState closed = m_groups.back();
        m_groups.pop_back();
        if (m_picture && qsizetype(m_groups.size()) < m_pictureDepth)
            finishPicture(closed.chars);
        if (closed.destination == Destination::FontTable && destination() != Destination::FontTable)
            completeFontEntry();
    }

    void finishTruncated()
    {
        flushText();
        m_overflowDepth = 0;
        m_overflowSkipFrom = 0;
        while (m_groups.size() > 2)
            popGroup();
        finishContent();
    }

    // -- tokens --------------------------------------------------------------

    void readControl()
    {
        if (m_pos >= m_data.size())
            return;
        const char c = m_data[m_pos];
        if (isLetter(c)) {
            readKeyword();
            return;
        }
        ++m_pos;
        switch (c) {
        case '\'': readHexByte(); return;
        case '*': m_starred = true; return;
        case '\\':
        case '{':
        case '}': character(static_cast<unsigned char>(c)); return;
        case '~': symbol(0x00A0); return;
        case '_': symbol(0x2011); return;
        case '\r':
        case '\n': flushText(); if (!consumeSkippedSymbol()) endParagraph(); return;
        default: consumeSkippedSymbol(); return; // \- optional hyphen, \| \: and unknown symbols
        }
    }

    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    void readKeyword()
    {
        const qsizetype start = m_pos;
        while (m_pos < m_data.size() && isLetter(m_data[m_pos]))
            ++m_pos;
        const QByteArray name = m_data.mid(start, std::min<qsizetype>(m_pos - start, MaxKeywordLength));
        bool hasParam = false;
        bool negative = false;
        qint64 value = 0;
        if (m_pos < m_data.size() && m_data[m_pos] == '-' && m_pos + 1 < m_data.size() && isDigit(m_data[m_pos + 1])) {
            negative = true;
            ++m_pos;
        }
        while (m_pos < m_data.size() && isDigit(m_data[m_pos])) {
            hasParam = true;
            if (value < INT_MAX)
                value = value * 10 + (m_data[m_pos] - '0');
            ++m_pos;
        }
        if (m_pos < m_data.size() && m_data[m_pos] == ' ')
            ++m_pos; // the delimiter belongs to the keyword
        value = std::min<qint64>(value, INT_MAX);
        const int param = int(negative ? -value : value);
        keyword(name, hasParam, param);
    }

    void readHexByte()
    {
        int byte = 0;
        for (int i = 0; i < 2; ++i) {
            if (m_pos >= m_data.size())
                return;
            const int digit = RtfFormat::hexDigitValue(m_data[m_pos]);
            if (digit < 0)
                return;
            byte = byte * 16 + digit;
            ++m_pos;
        }
        byteCharacter(char(byte));
    }

    // -- characters ------------------------------------------------------------

    // A fallback character after \uN is skipped: raw text, \'hh, a symbol or a keyword.
    bool consumeSkippedSymbol()
    {
        if (m_unicodeToSkip <= 0)
            return false;
        --m_unicodeToSkip;
        return true;
    }

    void character(unsigned char c)
    {
        m_starred = false;
        switch (destination()) {
        case Destination::Skip: return;
        case Destination::Picture: pictureHexDigit(char(c)); return;
        case Destination::ColorTable:
            if (c == ';')
                completeColor();
            return;
        case Destination::FontTable:
            if (c == ';') {
                flushText();
                completeFontEntry();
                return;
            }
            break;
        case Destination::Text: break;
        }
        if (consumeSkippedSymbol())
            return;
        if (c >= 0x80) {
            m_pendingBytes.append(char(c));
            return;
        }
        flushBytes();
        if (c >= 0x20 || c == '\t')
            m_pendingText.append(QChar(c));
    }

    void byteCharacter(char byte)
    {
        const Destination d = destination();
        if (d == Destination::Picture) {
            // Stray escapes inside picture data count as its bytes.
            if (m_picture)
                m_picture->addByte(byte);
            return;
        }
        if (d != Destination::Text && d != Destination::FontTable)
            return;
        if (consumeSkippedSymbol())
            return;
        m_pendingBytes.append(byte);
    }

    void symbol(char16_t unicode)
    {
        if (consumeSkippedSymbol())
            return;
        appendUnicode(unicode);
    }

    void appendUnicode(char16_t unicode)
    {
        const Destination d = destination();
        if (d != Destination::Text && d != Destination::FontTable)
            return;
        flushBytes();
        m_pendingText.append(QChar(unicode));
    }

    void flushBytes()
    {
        if (m_pendingBytes.isEmpty())
            return;
        m_pendingText += decodeBytes(m_pendingBytes);
        m_pendingBytes.clear();
    }

    // Pending text goes where the destination wants it; called before every
    // change of state, so it always carries the state it was read in.
    void flushText()
    {
        flushBytes();
        if (m_pendingText.isEmpty())
            return;
        const QString text = std::exchange(m_pendingText, {});
        if (destination() == Destination::FontTable) {
            if (FontEntry *entry = currentFontEntry(); entry && !entry->complete)
                entry->name += sanitized(text);
        } else if (destination() == Destination::Text) {
            appendDocumentText(sanitized(text));
        }
    }

    // Splits the text where its font changes: CJK characters take the
    // double-byte font of word-processor RTF.
    void appendDocumentText(const QString &text)
    {
        const CharState &state = chars();
        if (state.hidden || text.isEmpty())
            return;
        qsizetype start = 0;
        int font = fontOfText(state, isWide(text[0]));
        for (qsizetype i = 1; i < text.size(); ++i) {
            const int next = fontOfText(state, isWide(text[i]));
            if (next != font) {
                m_paragraph.addRun(text.mid(start, i - start), charFormat(font));
                start = i;
                font = next;
            }
        }
        m_paragraph.addRun(text.mid(start), charFormat(font));
    }

    // -- fonts and code pages ------------------------------------------------

    int fontOfClass(const CharState &state) const
    {
        switch (state.fontClass) {
        case FontClass::High: return state.highFont;
        case FontClass::DoubleByte: return state.doubleByteFont;
        case FontClass::Low: break;
        }
        return state.lowFont;
    }

    int lowFont(const CharState &state) const { return state.lowFont >= 0 ? state.lowFont : m_defaultFont; }

    int fontOfText(const CharState &state, bool wide) const
    {
        if (wide && state.doubleByteFont >= 0)
            return state.doubleByteFont;
        const int font = fontOfClass(state);
        return font >= 0 ? font : lowFont(state);
    }

    int codePageOfFont(int index) const
    {
        const auto it = m_fonts.constFind(index);
        if (it == m_fonts.constEnd())
            return m_documentCodePage;
        if (it->codePage != 0)
            return it->codePage;
        return RtfFormat::codePageOfCharset(it->charset, m_documentCodePage);
    }

    QString decodeBytes(const QByteArray &bytes)
    {
        if (destination() == Destination::FontTable)
            return AnsiCodec::decodeCodePage(bytes, codePageOfFont(m_fontEntry));
        const CharState &state = chars();
        const int classFont = fontOfClass(state);
        if (classFont >= 0 && state.fontClass != FontClass::Low)
            return AnsiCodec::decodeCodePage(bytes, codePageOfFont(classFont));
        // Word processors may put double-byte text in a run whose low font is
        // western; their \dbch font is the one that names its code page.
        const int lowCodePage = codePageOfFont(lowFont(state));
        if (!isDoubleByteCodePage(lowCodePage) && state.doubleByteFont >= 0) {
            const int wideCodePage = codePageOfFont(state.doubleByteFont);
            if (isDoubleByteCodePage(wideCodePage)) {
                const QString text = AnsiCodec::decodeCodePage(bytes, wideCodePage);
                if (!text.contains(QChar::ReplacementCharacter))
                    return text;
            }
        }
        return AnsiCodec::decodeCodePage(bytes, lowCodePage);
    }

    FontEntry *currentFontEntry()
    {
        const auto it = m_fonts.find(m_fontEntry);
        return it == m_fonts.end() ? nullptr : &*it;
    }

    void completeFontEntry()
    {
        if (FontEntry *entry = currentFontEntry(); entry && !entry->complete) {
            entry->complete = true;
            m_formatCache.clear();
        }
    }

    // -- colours -------------------------------------------------------------

    void completeColor()
    {
        if (m_colorComponents.any)
            m_colors.append(QColor(m_colorComponents.red, m_colorComponents.green, m_colorComponents.blue));
        else
            m_colors.append(std::nullopt); // "automatic", usually entry 0
        m_colorComponents = {};
        m_formatCache.clear();
    }

    std::optional<QColor> colorAt(int index) const
    {
        if (index <= 0 || index >= m_colors.size())
            return std::nullopt;
        return m_colors[index];
    }

    // -- formats -------------------------------------------------------------

    QTextCharFormat charFormat(int font)
    {
        if (!(m_formatCacheState == chars())) {
            m_formatCache.clear();
            m_formatCacheState = chars();
        }
        auto it = m_formatCache.find(font);
        if (it == m_formatCache.end())
            it = m_formatCache.insert(font, buildCharFormat(chars(), font));
        return *it;
    }

    QTextCharFormat markFormat() { return charFormat(fontOfText(chars(), false)); }

    QTextCharFormat buildCharFormat(const CharState &state, int font) const
    {
        // A copy of a format that has its data already: a new one makes its
        // data with a font of the application's, under a lock of the whole
        // process that the region helpers reading at the same time fought over.
        QTextCharFormat format = m_emptyCharFormat;
        const auto entry = m_fonts.constFind(font);
        const QString family = entry != m_fonts.constEnd() ? entry->name.trimmed() : QString();
        if (!family.isEmpty())
            format.setFontFamilies({family});
        else
            format.clearProperty(QTextFormat::FontFamilies);
        format.setFontPointSize(state.halfPoints / 2.0);
        if (state.bold)
            format.setFontWeight(QFont::Bold);
        if (state.italic)
            format.setFontItalic(true);
        if (state.underline)
            format.setFontUnderline(true);
        if (state.strike)
            format.setFontStrikeOut(true);
        if (const auto color = colorAt(state.foreground))
            format.setForeground(*color);
        if (const auto color = colorAt(state.background))
            format.setBackground(*color);
        if (state.spacingTwips != 0) {
            format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
            format.setFontLetterSpacing(RtfFormat::twipsToPixels(state.spacingTwips));
        }
        return format;
    }

    static QTextBlockFormat blockFormat(const ParaState &state)
    {
        QTextBlockFormat format;
        switch (state.align) {
        case Align::Center: format.setAlignment(Qt::AlignHCenter); break;
        case Align::Right: format.setAlignment(Qt::AlignRight); break;
        case Align::Justify: format.setAlignment(Qt::AlignJustify); break;
        case Align::Left: break;
        }
        if (state.lineSpacing != 0) {
            // \sl: negative is exactly, positive at least, in twips; with
            // \slmult1 a multiple of single spacing in 240ths.
            if (state.lineMultiple)
                format.setLineHeight(std::abs(state.lineSpacing) * 100.0 / 240, QTextBlockFormat::ProportionalHeight);
            else if (state.lineSpacing < 0)
                format.setLineHeight(RtfFormat::twipsToPixels(-state.lineSpacing), QTextBlockFormat::FixedHeight);
            else
                format.setLineHeight(RtfFormat::twipsToPixels(state.lineSpacing), QTextBlockFormat::MinimumHeight);
        }
        if (state.spaceBefore != 0)
            format.setTopMargin(RtfFormat::twipsToPixels(state.spaceBefore));
        if (state.spaceAfter != 0)
            format.setBottomMargin(RtfFormat::twipsToPixels(state.spaceAfter));
        if (state.leftIndent != 0)
            format.setLeftMargin(RtfFormat::twipsToPixels(state.leftIndent));
        if (state.rightIndent != 0)
            format.setRightMargin(RtfFormat::twipsToPixels(state.rightIndent));
        if (state.firstIndent != 0)
            format.setTextIndent(RtfFormat::twipsToPixels(state.firstIndent));
        return format;
    }

    // -- paragraphs and tables -----------------------------------------------

    RtfParagraph takeParagraph()
    {
        m_paragraph.format = blockFormat(para());
        m_paragraph.markFormat = markFormat();
        return std::exchange(m_paragraph, {});
    }

    void endParagraph()
    {
        if (destination() != Destination::Text)
            return;
        const bool inTable = para().inTable;
        RtfParagraph paragraph = takeParagraph();
        if (inTable) {
            m_table.addParagraph(std::move(paragraph));
            return;
        }
        flushTable();
        m_builder.addParagraph(paragraph);
    }

    void endCell()
    {
        if (destination() != Destination::Text)
            return;
        m_table.addParagraph(takeParagraph());
        m_table.endCell();
    }

    void endRow()
    {
        if (destination() != Destination::Text)
            return;
        if (!m_paragraph.isEmpty())
            endCell();
        m_table.endRow(m_rowDef);
        if (m_table.rowCount() >= RtfTableRows::MaxRows)
            flushTable();
    }

    void flushTable()
    {
        if (!m_table.isActive())
            return;
        m_builder.addTable(m_table.take(m_rowDef), markFormat());
    }

    // What is still pending when the document ends: the last paragraph when
    // it has text (a final \par leaves an empty one behind), an open table.
    void finishContent()
    {
        flushText();
        if (!m_paragraph.isEmpty()) {
            if (para().inTable)
                endCell();
            else
                endParagraph();
        }
        flushTable();
        m_builder.finish(markFormat());
    }

    // -- pictures ------------------------------------------------------------

    void pictureHexDigit(char c)
    {
        if (m_picture)
            m_picture->addHexDigit(c);
    }

    void finishPicture(const CharState &state)
    {
        const RtfPicture picture = std::move(*m_picture);
        m_picture.reset();
        if (state.hidden)
            return;
        // Counted before the decoding: the pictures of one document share a
        // budget, placeholders included, and one beyond it refuses the whole.
        RichTextBudget::AddPicturePixels(m_picturePixels, picture.decodedPixels());
        const QImage image = picture.decode();
        if (image.isNull())
            return;
        const QString name = QStringLiteral("rtfpict%1").arg(++m_pictureCount);
        m_document.addResource(QTextDocument::ImageResource, QUrl(name), image);
        QTextImageFormat format;
        format.merge(buildCharFormat(state, fontOfText(state, false)));
        format.setName(name);
        const QSizeF size = picture.drawnSize(image);
        format.setWidth(size.width());
        format.setHeight(size.height());
        m_paragraph.addRun(QString(QChar::ObjectReplacementCharacter), format);
    }

    void readBinary(int length)
    {
        const qsizetype count = std::clamp<qsizetype>(length, 0, m_data.size() - m_pos);
        if (destination() == Destination::Picture && m_picture) {
            for (qsizetype i = 0; i < count; ++i)
                m_picture->addByte(m_data[m_pos + i]);
        }
        m_pos += count;
    }

    // -- keywords ------------------------------------------------------------

    void keyword(const QByteArray &name, bool hasParam, int param)
    {
        flushText();
        const Keyword k = RtfKeywords::table().value(name);
        const bool starred = std::exchange(m_starred, false);
        if (k.kw == Kw::Binary) {
            // The data is skipped even as a fallback character.
            consumeSkippedSymbol();
            readBinary(hasParam ? param : 0);
            return;
        }
        if (destination() == Destination::Skip)
            return;
        if (consumeSkippedSymbol())
            return;
        if (m_overflowDepth > 0) {
            flattenedKeyword(k, starred, param);
            return;
        }
        if (starred && k.kw != Kw::ShapePicture && k.kw != Kw::Picture) {
            top().destination = Destination::Skip; // an optional destination we do not know
            return;
        }
        if (unicodeKeyword(k, param))
            return;
        switch (destination()) {
        case Destination::FontTable: fontTableKeyword(k.kw, param, hasParam); return;
        case Destination::ColorTable: colorTableKeyword(k.kw, param); return;
        case Destination::Picture: pictureKeyword(k, param, hasParam); return;
        case Destination::Text: textKeyword(k, hasParam, param); return;
        case Destination::Skip: return;
        }
    }

    // Inside groups beyond the depth limit only what adds text counts.
    void flattenedKeyword(const Keyword &k, bool starred, int param)
    {
        switch (k.kw) {
        case Kw::Unicode: unicode(param); return;
        case Kw::Char: appendUnicode(char16_t(k.value)); return;
        case Kw::Par: endParagraph(); return;
        case Kw::FontTable:
        case Kw::ColorTable:
        case Kw::Picture:
        case Kw::ShapePicture:
        case Kw::Skip: m_overflowSkipFrom = m_overflowDepth; return;
        default:
            if (starred)
                m_overflowSkipFrom = m_overflowDepth;
            return;
        }
    }

    void fontTableKeyword(Kw kw, int param, bool hasParam)
    {
        switch (kw) {
        case Kw::Font:
            completeFontEntry();
            m_fontEntry = param;
            m_fonts[param] = FontEntry{};
            break;
        case Kw::Charset:
            if (FontEntry *entry = currentFontEntry())
                entry->charset = param;
            break;
        case Kw::CodePage:
            if (FontEntry *entry = currentFontEntry(); entry && hasParam && (param == 936 || param == 950 || param == 1252))
                entry->codePage = param;
            break;
        case Kw::Skip: top().destination = Destination::Skip; break;
        default: break;
        }
    }

    void colorTableKeyword(Kw kw, int param)
    {
        const int component = std::clamp(param, 0, 255);
        switch (kw) {
        case Kw::Red: m_colorComponents.red = component; m_colorComponents.any = true; break;
        case Kw::Green: m_colorComponents.green = component; m_colorComponents.any = true; break;
        case Kw::Blue: m_colorComponents.blue = component; m_colorComponents.any = true; break;
        default: break;
        }
    }

    void pictureKeyword(const Keyword &k, int param, bool hasParam)
    {
        if (!m_picture)
            return;
        RtfPicture &p = *m_picture;
        switch (k.kw) {
        case Kw::PictureKind: p.kind = PictureKind(k.value); break;
        case Kw::PicWidth: p.width = param; break;
        case Kw::PicHeight: p.height = param; break;
        case Kw::PicGoalWidth: p.goalWidth = std::max(0, param); break;
        case Kw::PicGoalHeight: p.goalHeight = std::max(0, param); break;
        case Kw::PicScaleX: p.scaleX = hasParam ? param : 100; break;
        case Kw::PicScaleY: p.scaleY = hasParam ? param : 100; break;
        case Kw::BitsPerPixel: p.bitsPerPixel = param; break;
        case Kw::WidthBytes: p.widthBytes = std::max(0, param); break;
        case Kw::Picture:
        case Kw::Skip: top().destination = Destination::Skip; break;
        default: break;
        }
    }

    void textKeyword(const Keyword &k, bool hasParam, int param)
    {
        if (documentKeyword(k.kw, param) || characterKeyword(k, hasParam, param) || paragraphKeyword(k, param) ||
            tableKeyword(k, hasParam, param))
            return;
    }

    bool documentKeyword(Kw kw, int param)
    {
        switch (kw) {
        case Kw::FontTable: top().destination = Destination::FontTable; m_fontEntry = -1; return true;
        case Kw::ColorTable: top().destination = Destination::ColorTable; m_colors.clear(); return true;
        case Kw::Skip: top().destination = Destination::Skip; return true;
        case Kw::ShapePicture: return true; // a picture group that modern writers mark optional
        case Kw::Picture:
            if (m_picture) {
                top().destination = Destination::Skip;
            } else {
                top().destination = Destination::Picture;
                m_picture.emplace();
                m_pictureDepth = qsizetype(m_groups.size());
            }
            return true;
        case Kw::AnsiCodePage:
            if (param == 936 || param == 950 || param == 1252)
                m_documentCodePage = param;
            return true;
        case Kw::DefaultFont: m_defaultFont = param; m_formatCache.clear(); return true;
        default: return false;
        }
    }

    bool characterKeyword(const Keyword &k, bool hasParam, int param)
    {
        CharState &c = chars();
        const bool on = !hasParam || param != 0;
        switch (k.kw) {
        case Kw::Plain: c = CharState{}; return true;
        case Kw::Font: fontOfCurrentClass(c) = param; return true;
        case Kw::AssociatedFont:
            if (!c.rightToLeftAssociated)
                fontOfCurrentClass(c) = param;
            return true;
        case Kw::LowChars: c.fontClass = FontClass::Low; return true;
        case Kw::HighChars: c.fontClass = FontClass::High; return true;
        case Kw::DoubleByteChars: c.fontClass = FontClass::DoubleByte; return true;
        case Kw::RightToLeftChars: c.rightToLeftAssociated = true; return true;
        case Kw::LeftToRightChars: c.rightToLeftAssociated = false; return true;
        case Kw::FontSize:
            c.halfPoints = hasParam ? std::clamp(param, MinHalfPoints, MaxHalfPoints) : DefaultHalfPoints;
            return true;
        case Kw::Bold: c.bold = on; return true;
        case Kw::Italic: c.italic = on; return true;
        case Kw::Underline: c.underline = on; return true;
        case Kw::UnderlineNone: c.underline = false; return true;
        case Kw::Strike: c.strike = on; return true;
        case Kw::Hidden: c.hidden = on; return true;
        case Kw::ForeColor: c.foreground = param; return true;
        case Kw::BackColor: c.background = param; return true;
        case Kw::SpacingTwips: c.spacingTwips = clampLength(param); return true;
        case Kw::SpacingQuarterPoints: c.spacingTwips = clampLength(clampLength(param) * 5); return true;
        default: return false;
        }
    }

    // Text keywords of the document and of font names.
    bool unicodeKeyword(const Keyword &k, int param)
    {
        if (destination() != Destination::Text && destination() != Destination::FontTable)
            return false;
        switch (k.kw) {
        case Kw::Unicode: unicode(param); return true;
        case Kw::UnicodeSkip: top().unicodeSkip = std::max(0, param); return true;
        case Kw::Char: appendUnicode(char16_t(k.value)); return true;
        default: return false;
        }
    }

    static int &fontOfCurrentClass(CharState &c)
    {
        switch (c.fontClass) {
        case FontClass::High: return c.highFont;
        case FontClass::DoubleByte: return c.doubleByteFont;
        case FontClass::Low: break;
        }
        return c.lowFont;
    }

    void unicode(int param)
    {
        // Values above 32767 are written negative (one UTF-16 unit each).
        const int unit = param < 0 ? param + 65536 : param;
        if (unit >= 0 && unit <= 0xFFFF)
            appendUnicode(char16_t(unit));
        m_unicodeToSkip = top().unicodeSkip;
    }

    bool paragraphKeyword(const Keyword &k, int param)
    {
        ParaState &p = para();
        switch (k.kw) {
        case Kw::Par: endParagraph(); return true;
        case Kw::Pard: p = ParaState{}; m_borderTarget = nullptr; return true;
        case Kw::Align: p.align = Align(k.value); return true;
        case Kw::LineSpacing: p.lineSpacing = clampLength(param); return true;
        case Kw::LineMultiple: p.lineMultiple = param != 0; return true;
        case Kw::SpaceBefore: p.spaceBefore = clampLength(param); return true;
        case Kw::SpaceAfter: p.spaceAfter = clampLength(param); return true;
        case Kw::LeftIndent: p.leftIndent = clampLength(param); return true;
        case Kw::RightIndent: p.rightIndent = clampLength(param); return true;
        case Kw::FirstIndent: p.firstIndent = clampLength(param); return true;
        case Kw::InTable: p.inTable = true; return true;
        default: return false;
        }
    }

    bool tableKeyword(const Keyword &k, bool hasParam, int param)
    {
        switch (k.kw) {
        case Kw::RowDefaults: m_rowDef = RtfRowDefinition{}; m_cellDef = RtfCellDefinition{}; m_borderTarget = nullptr; return true;
        case Kw::RowGap: m_rowDef.gap = std::clamp(param, 0, MaxLength); return true;
        case Kw::RowLeft: m_rowDef.left = clampEdge(param); return true;
        case Kw::CellRight:
            m_cellDef.right = clampEdge(param);
            if (m_rowDef.cells.size() < RtfTableRows::MaxColumns)
                m_rowDef.cells.append(m_cellDef);
            m_cellDef = RtfCellDefinition{};
            m_borderTarget = nullptr;
            return true;
        case Kw::MergeFirst: m_cellDef.mergeNext = false; return true;
        case Kw::MergeNext: m_cellDef.mergeNext = true; return true;
        case Kw::VMergeFirst: m_cellDef.verticalMergeNext = false; return true;
        case Kw::VMergeNext: m_cellDef.verticalMergeNext = true; return true;
        case Kw::CellVAlign: m_cellDef.valign = VAlign(k.value); return true;
        case Kw::CellBorder: m_borderTarget = &m_cellDef.borders[k.value]; return true;
        case Kw::OtherBorder: m_borderTarget = nullptr; return true;
        case Kw::BorderStyle:
            if (m_borderTarget)
                m_borderTarget->style = QTextFrameFormat::BorderStyle(k.value);
            return true;
        case Kw::BorderWidth:
            if (m_borderTarget)
                m_borderTarget->width = std::clamp(param, 0, MaxLength);
            return true;
        case Kw::BorderColor:
            if (m_borderTarget)
                m_borderTarget->color = colorAt(hasParam ? param : 0);
            return true;
        case Kw::Cell: endCell(); return true;
        case Kw::Row: endRow(); return true;
        default: return false;
        }
    }

    // -- members -------------------------------------------------------------

    struct ColorComponents
    {
        int red = 0;
        int green = 0;
        int blue = 0;
        bool any = false;
    };

    const QByteArray &m_data;
    qsizetype m_pos = 0;
    QTextDocument &m_document;

    std::vector<GroupState> m_groups;
    int m_overflowDepth = 0; // groups nested deeper than the limit
    int m_overflowSkipFrom = 0; // the overflow depth of a destination skipped there; 0 for none
    bool m_flattened = false;   // text was read in groups beyond the limit
    bool m_done = false;
    bool m_starred = false;
    int m_unicodeToSkip = 0;

    QByteArray m_pendingBytes;
    QString m_pendingText;

    int m_documentCodePage = DefaultCodePage;
    int m_defaultFont = 0;
    QHash<int, FontEntry> m_fonts;
    int m_fontEntry = -1;
    QList<std::optional<QColor>> m_colors;
    ColorComponents m_colorComponents;

    CharState m_formatCacheState;
    QHash<int, QTextCharFormat> m_formatCache;
    // Its families are the first property of every format built, set or cleared.
    const QTextCharFormat m_emptyCharFormat = [] {
        QTextCharFormat format;
        format.setFontFamilies({});
        return format;
    }();

    std::optional<RtfPicture> m_picture;
    qsizetype m_pictureDepth = 0; // the group depth of the picture's own group
    int m_pictureCount = 0;
    qint64 m_picturePixels = 0;

    RtfRowDefinition m_rowDef;
    RtfCellDefinition m_cellDef;
    RtfBorder *m_borderTarget = nullptr;
    RtfTableRows m_table;

    RtfParagraph m_paragraph;
    RtfDocumentBuilder m_builder;
};

} // namespace

namespace RtfParser {

bool parse(const QByteArray &rtf, QTextDocument &document)
{
    Parser parser(rtf, document);
    parser.run();
    return parser.flattenedDeepGroups();
}

} // namespace RtfParser
