#include "EasyOleRichEdit.h"

#include "AnsiCodec.h"
#include "LedText.h"
#include "MessageText.h"
#include "QvError.h"
#include "RichTextBudget.h"
#include "RichTextFormatter.h"
#include "RtfFormat.h"
#include "RtfReader.h"
#include "RtfWriter.h"
#include "SafeFile.h"

#include <QTextBlock>
#include <QTextDocumentFragment>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int TwipsPerPoint = 20;

QFont defaultFont()
{
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(10.5);
    return font;
}

QTextCharFormat defaultCharFormat()
{
    QTextCharFormat format;
    format.setForeground(QColor(255, 0, 0));
    return format;
}

bool looksLikeRtf(const QString &text)
{
    return text.trimmed().startsWith(QLatin1String("{\\rtf"));
}

// The breaks go in before the document: the text after the caret moves to a
// paragraph of its own with the format it had, and the text before ends its
// paragraph; the document then fills the empty paragraph between.
void insertAsParagraphs(const QTextDocument &part, QTextCursor &cursor)
{
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    if (!cursor.atBlockEnd()) {
        cursor.insertBlock();
        cursor.movePosition(QTextCursor::PreviousCharacter);
    }
    if (!cursor.atBlockStart())
        cursor.insertBlock();
    // The empty paragraph keeps its own format when a fragment goes into
    // it; the document's first paragraph brings its own.
    const int start = cursor.position();
    cursor.insertFragment(QTextDocumentFragment(&part));
    if (const QTextBlock first = part.firstBlock(); !QTextCursor(first).currentTable()) {
        QTextCursor paragraph(cursor.document()->findBlock(start));
        paragraph.setBlockFormat(first.blockFormat());
    }
    cursor.endEditBlock();
}

// Plain text goes the way RTF goes: judged at its document's target before
// an editor lays it out.
void insertPlainText(QTextDocument &document, QString text)
{
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    const RichTextBudget::PausedLayout paused(document);
    document.clear();
    QTextCursor cursor(&document);
    cursor.setBlockCharFormat(defaultCharFormat());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    cursor.insertText(text, defaultCharFormat());
    try {
        RichTextBudget::Check(document, RichTextBudget::TargetOf(document));
    } catch (...) {
        document.clear();
        QTextCursor(&document).setBlockCharFormat(defaultCharFormat());
        document.setUndoRedoEnabled(undo);
        throw;
    }
    document.setUndoRedoEnabled(undo);
}

// The first character of the selection: what the control reports for a
// selection whose characters differ.
QTextCharFormat selectionCharFormat(const QTextCursor &selection)
{
    QTextCursor first(selection.document());
    first.setPosition(selection.selectionStart());
    if (selection.hasSelection())
        first.movePosition(QTextCursor::NextCharacter);
    return first.charFormat();
}

} // namespace

TEasyOleRichEdit::TEasyOleRichEdit()
    : m_document(std::make_unique<QTextDocument>()),
      m_formatter(std::make_unique<RichTextFormatter>(*m_document))
{
    m_document->setUndoRedoEnabled(false);
    m_document->setDefaultFont(defaultFont());
    m_cursor = QTextCursor(m_document.get());
    Clear();
    m_changeConnection = QObject::connect(m_document.get(), &QTextDocument::contentsChanged,
                                          [this] { m_formatter->invalidate(); });
}

TEasyOleRichEdit::~TEasyOleRichEdit()
{
    QObject::disconnect(m_changeConnection);
}

void TEasyOleRichEdit::Clear()
{
    m_flattenedDeepGroups = false;
    m_document->clear();
    QTextCursor(m_document.get()).setBlockCharFormat(defaultCharFormat());
    m_formatter->invalidate();
}

bool TEasyOleRichEdit::readRtf(const QString &rtf, QTextDocument &target) const
{
    if (looksLikeRtf(rtf))
        return RtfReader::readText(rtf, target).flattenedDeepGroups;
    insertPlainText(target, rtf);
    return false;
}

QString TEasyOleRichEdit::GetRTF() const
{
    return RtfWriter::writeText(*m_document);
}

void TEasyOleRichEdit::SetRTF(const QString &rtf)
{
    if (rtf.trimmed().isEmpty())
        Clear();
    else
        m_flattenedDeepGroups = readRtf(rtf, *m_document);
    m_formatter->invalidate();
}

QString TEasyOleRichEdit::GetSelectedRTF() const
{
    QTextDocument part;
    part.setDefaultFont(m_document->defaultFont());
    QTextCursor(&part).insertFragment(m_cursor.selection());
    copyImageResources(*m_document, part);
    return RtfWriter::writeText(part);
}

void TEasyOleRichEdit::SetSelectedRTF(const QString &rtf)
{
    const int start = GetSelStart();
    const int length = GetSelLength();
    QTextDocument part;
    part.setDefaultFont(m_document->defaultFont());
    readRtf(rtf, part);
    InsertDocument(part);
    const int end = m_document->characterCount() - 1;
    m_cursor.setPosition(std::min(start, end));
    m_cursor.setPosition(std::min(start + length, end), QTextCursor::KeepAnchor);
}

void TEasyOleRichEdit::InsertDocument(QTextDocument &part)
{
    adoptImages(part);
    const auto insert = [&part](QTextCursor &cursor) {
        copyImageResources(part, *cursor.document());
        cursor.insertFragment(QTextDocumentFragment(&part));
    };
    RichTextBudget::CheckChange(*m_document, m_cursor, insert);
    insert(m_cursor);
}

void TEasyOleRichEdit::InsertRtfParagraphs(const QString &rtf)
{
    QTextDocument part;
    part.setDefaultFont(m_document->defaultFont());
    readRtf(rtf, part);
    adoptImages(part);
    const auto insert = [&part](QTextCursor &cursor) {
        copyImageResources(part, *cursor.document());
        insertAsParagraphs(part, cursor);
    };
    RichTextBudget::CheckChange(*m_document, m_cursor, insert);
    insert(m_cursor);
}

// Pictures are named resources of their document; names from another
// document may already stand for other pictures here: they get names of
// their own, under which `from` holds them.
void TEasyOleRichEdit::adoptImages(QTextDocument &from)
{
    struct Renamed
    {
        int start;
        int length;
        QTextImageFormat format;
    };
    std::vector<Renamed> renamed;
    for (QTextBlock block = from.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat format = fragment.charFormat().toImageFormat();
            const QVariant image = from.resource(QTextDocument::ImageResource, QUrl(format.name()));
            const QString name = QStringLiteral("qvpart%1").arg(++m_adoptedImages);
            from.addResource(QTextDocument::ImageResource, QUrl(name), image);
            format.setName(name);
            renamed.push_back({fragment.position(), fragment.length(), format});
        }
    }
    QTextCursor cursor(&from);
    for (const Renamed &r : renamed) {
        cursor.setPosition(r.start);
        cursor.setPosition(r.start + r.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(r.format);
    }
}

int TEasyOleRichEdit::GetLineSpace() const
{
    const QTextBlockFormat block = m_document->findBlock(m_cursor.selectionStart()).blockFormat();
    const int type = block.lineHeightType();
    if (type == QTextBlockFormat::FixedHeight || type == QTextBlockFormat::MinimumHeight) {
        const int pixels = RtfFormat::pixelsToTwips(block.lineHeight()) / RtfFormat::TwipsPerPixel;
        if (pixels != 0)
            return pixels;
    }
    // The control reports its font's height in whole points turned into pixels.
    const QTextCharFormat format = selectionCharFormat(m_cursor);
    const qreal points = format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize()
                                                                        : m_document->defaultFont().pointSizeF();
    return LedText::pointsToPixels(int(points)) + 4;
}

void TEasyOleRichEdit::SetLineSpace(int value)
{
    if (value <= 0 || !m_cursor.hasSelection())
        return;
    QTextBlockFormat format;
    format.setLineHeight(value, QTextBlockFormat::FixedHeight);
    m_cursor.mergeBlockFormat(format);
}

int TEasyOleRichEdit::GetWordSpace() const
{
    const int start = m_cursor.selectionStart();
    const int end = m_cursor.selectionEnd();
    for (QTextBlock block = m_document->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.position() + fragment.length() <= start)
                continue;
            if (fragment.position() >= end)
                return 0;
            const QTextCharFormat format = fragment.charFormat();
            if (format.fontLetterSpacingType() != QFont::AbsoluteSpacing || format.fontLetterSpacing() == 0)
                continue;
            const int twips = RtfFormat::pixelsToTwips(format.fontLetterSpacing());
            return std::max(0, twips) / TwipsPerPoint;
        }
    }
    return 0;
}

void TEasyOleRichEdit::SetWordSpace(int value)
{
    if (!m_cursor.hasSelection())
        return;
    QTextCharFormat format;
    format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    format.setFontLetterSpacing(RtfFormat::twipsToPixels(value * TwipsPerPoint));
    m_cursor.mergeCharFormat(format);
}

void TEasyOleRichEdit::SetSelection(int start, int length)
{
    const int end = m_document->characterCount() - 1;
    const int anchor = std::clamp(start, 0, end);
    const int position = std::clamp(anchor + std::max(0, length), 0, end);
    if (anchor == m_cursor.anchor() && position == m_cursor.position())
        return;
    m_cursor.setPosition(anchor);
    m_cursor.setPosition(position, QTextCursor::KeepAnchor);
    if (OnSelectionRealChange)
        OnSelectionRealChange();
}

QString TEasyOleRichEdit::GetText() const
{
    return m_document->toPlainText();
}

void TEasyOleRichEdit::LoadFromFile(const QString &fileName)
{
    QByteArray bytes;
    try {
        bytes = SafeFile::read(fileName, RtfReader::MaxFileSize);
    } catch (const QvError &error) {
        throw MessageError("Comm.OpenRtfFail", "读取RTF文件失败！", {}, error.message());
    }
    Clear();
    if (looksLikeRtf(QString::fromLatin1(bytes.left(64))))
        m_flattenedDeepGroups = RtfReader::read(bytes, *m_document).flattenedDeepGroups;
    else
        insertPlainText(*m_document, AnsiCodec::decode(bytes));
    m_formatter->invalidate();
}

int TEasyOleRichEdit::FormatRange(TFormatRange &range, bool render)
{
    const QPointF origin(range.Rect.x() - range.SurfaceLeft, range.Rect.y());
    const RichTextFormatter::Result result = m_formatter->format(
        range.First, range.End, range.Rect.width(), range.Rect.height(), render ? range.Surface : nullptr, origin);
    // Whole pixels, truncated as the control's twips were.
    range.Rect.setWidth(int(result.UsedWidth));
    range.Rect.setHeight(int(result.UsedHeight));
    return result.Next;
}

// ---------------------------------------------------------------------------

namespace {

// Probing lasts for one search and ends however the search ends.
class ProbingScope
{
public:
    explicit ProbingScope(bool &probing) : m_probing(probing) { m_probing = true; }
    ~ProbingScope() { m_probing = false; }
    ProbingScope(const ProbingScope &) = delete;
    ProbingScope &operator=(const ProbingScope &) = delete;

private:
    bool &m_probing;
};

[[noreturn]] void failPageTooLarge()
{
    throw MessageError("Comm.PageImageTooLarge", "页面图像太大，无法生成！");
}

// A width of screens side by side, computed where it cannot overflow: a
// strip wider than the largest int is a page no image could hold.
int stripWidth(std::int64_t pixels)
{
    if (pixels > std::numeric_limits<int>::max())
        failPageTooLarge();
    return int(pixels);
}

TLedBitmap newPage(int width, int height, QRgb fill)
{
    TLedBitmap page(width, height);
    if (page.isNull())
        failPageTooLarge();
    page.image().fill(fill);
    return page;
}

} // namespace

int TRichTextBoxConveter::GetMaxPageHeight() const
{
    int tallest = 0;
    for (const TRtfPageInfo &info : Pages)
        tallest = std::max(tallest, info.Height);
    return tallest;
}

int TRichTextBoxConveter::verticalOffset(const TRtfPageInfo &info, int surfaceHeight) const
{
    const int height = info.SingleLine ? GetMaxPageHeight() : info.Height;
    switch (info.VertAlignment) {
    case vaTop:
        return 0;
    case vaCenter:
        return (surfaceHeight - height) / 2;
    case vaBottom:
        return surfaceHeight - height;
    }
    throw MessageError("Comm.TextVerticalAlignmentInvalid", "TextVerticalAlignment不存在的值。");
}

TFormatRange TRichTextBoxConveter::MakeFormatRange(QImage *surface, int width, int height, const TRtfPageInfo *info,
                                                   int first, int end) const
{
    const int offset = info ? verticalOffset(*info, height) : 0;
    TFormatRange range;
    range.Surface = surface;
    range.Rect = QRect(0, offset, width, height - offset);
    range.First = first;
    range.End = end;
    return range;
}

int TRichTextBoxConveter::Paginate(TEasyOleRichEdit &Edit, int Width, bool SingleLine, int Height)
{
    if (Width <= 0 || Height <= 0)
        return 0;
    if (!Probing)
        Pages.clear();
    // One pixel high, a request holds exactly one line: it always lays out one.
    TFormatRange range = MakeFormatRange(nullptr, Width, SingleLine ? 1 : Height, nullptr, 0, -1);
    const QRect target = range.Rect;
    int count = 0;
    for (int start = 0;;) {
        range.First = start;
        range.Rect = target;
        const int next = Edit.FormatRange(range, false);
        if (next <= start)
            break;
        ++count;
        if (!Probing)
            Pages.push_back({count, start, next, range.Rect.height(), range.Rect.width(), vaTop, SingleLine});
        start = next;
    }
    return Probing ? count : int(Pages.size());
}

bool TRichTextBoxConveter::onOneLine(TEasyOleRichEdit &Edit, int width, int height)
{
    // A search tries widths just below the text's own width; each layout
    // of the whole text that is spared also keeps the one to be drawn.
    if (width <= 0 || Edit.Formatter().knownToWrap(width))
        return false;
    return Paginate(Edit, width, true, height) == 1;
}

// The first of the widths `from`, `from` − `step`, `from` − 2 × `step`, …
// at which the text is not one line; a width of 0 or less never holds it.
// Being one line only gets truer as the width grows, so halving finds the
// width that stepping would, with a layout of the text for each halving
// instead of each step: a long text is one line at hundreds of steps.
int TRichTextBoxConveter::firstWidthNotOneLine(TEasyOleRichEdit &Edit, int from, int step, int height)
{
    if (!onOneLine(Edit, from, height))
        return from;
    // From a step known to hold the text on one line to the first step at a width ≤ 0.
    std::int64_t holds = 0;
    std::int64_t fails = (std::int64_t(from) + step - 1) / step;
    while (fails - holds > 1) {
        const std::int64_t middle = holds + (fails - holds) / 2;
        if (onOneLine(Edit, int(from - middle * step), height))
            holds = middle;
        else
            fails = middle;
    }
    return int(from - fails * step);
}

int TRichTextBoxConveter::PaginateSingleLine(TEasyOleRichEdit &Edit, int Width, int Height)
{
    const int lines = Paginate(Edit, Width, true, Height);
    if (lines <= 1)
        return lines;
    int screens;
    {
        ProbingScope probing(Probing);
        // The text as one line, at the width of all its lines, tells which
        // narrower widths it wraps at without a layout of each.
        if (std::int64_t(lines) * Width <= std::numeric_limits<int>::max())
            onOneLine(Edit, int(std::int64_t(lines) * Width), Height);
        const int width = firstWidthNotOneLine(Edit, stripWidth(std::int64_t(lines - 1) * Width), Width, Height);
        screens = int((std::int64_t(width) + Width) / Width);
    }
    if (int(Pages.size()) > screens)
        Pages.resize(std::size_t(screens));
    return screens;
}

// The narrowest width at which the text is one line, searched below `lines`
// page widths; `lines` page widths when no width holds it on one line.
int TRichTextBoxConveter::narrowestOneLineWidth(TEasyOleRichEdit &Edit, int lines, int Width, int Height)
{
    int width = firstWidthNotOneLine(Edit, stripWidth(std::int64_t(lines - 1) * Width), Width, Height);
    width = stripWidth(std::int64_t(width) + Width);
    if (!onOneLine(Edit, width, Height))
        return width;
    // Below `width` by less than a page width; being one line only gets
    // truer as the width grows, so halving finds the pixel that stepping would.
    int tooNarrow = width - Width;
    // Nearly always the line's own width and one pixel less decide it: they
    // are tried first, each try a layout of the whole text.
    const int natural = Edit.Formatter().firstLineWidth(width);
    for (const int guess : {natural, natural - 1}) {
        if (guess <= tooNarrow || guess >= width)
            continue;
        if (onOneLine(Edit, guess, Height))
            width = guess;
        else
            tooNarrow = guess;
    }
    while (width - tooNarrow > 1) {
        const int middle = tooNarrow + (width - tooNarrow) / 2;
        if (onOneLine(Edit, middle, Height))
            width = middle;
        else
            tooNarrow = middle;
    }
    return width;
}

int TRichTextBoxConveter::MeasureTrailingBlank(TEasyOleRichEdit &Edit, int Width, int Height, int &MaxCharHeight)
{
    const int screens = PaginateSingleLine(Edit, Width, Height);
    if (screens <= 0)
        return 0;
    const int lines = Paginate(Edit, Width, true, Height);
    if (lines <= 0)
        return 0;
    MaxCharHeight = Edit.Formatter().maxFontHeight();
    int textWidth;
    {
        ProbingScope probing(Probing);
        // One character is one line at any width: its own width is the text's.
        if (lines == 1 && Edit.Formatter().plainText().size() == 1)
            textWidth = Edit.Formatter().firstLineWidth(Width);
        else
            textWidth = narrowestOneLineWidth(Edit, lines, Width, Height);
    }
    // The screens keep the records of the scroll line, so that a measured
    // maker draws the very pages that an unmeasured one draws.
    if (int(Pages.size()) > screens)
        Pages.resize(std::size_t(screens));
    return std::max(0, stripWidth(std::int64_t(screens) * Width) - textWidth);
}

const TRtfPageInfo *TRichTextBoxConveter::page(int PageNo) const
{
    if (PageNo < 1 || PageNo > int(Pages.size()))
        return nullptr;
    return &Pages[std::size_t(PageNo - 1)];
}

TLedBitmap TRichTextBoxConveter::GetPage(TEasyOleRichEdit &Edit, int Width, TVertAlignment VertAlignment, int PageNo,
                                         int Height)
{
    if (!page(PageNo))
        return {};
    TRtfPageInfo &info = Pages[std::size_t(PageNo - 1)];
    info.VertAlignment = VertAlignment;
    TLedBitmap image = newPage(Width, Height, qRgb(0, 0, 0));
    TFormatRange range = MakeFormatRange(&image.image(), Width, Height, &info, info.StartPos, info.EndPos);
    Edit.FormatRange(range, true);
    return image;
}

TLedBitmap TRichTextBoxConveter::GetScrollPage(TEasyOleRichEdit &Edit, int Width, TVertAlignment VertAlignment,
                                               int PageNo, int Height)
{
    if (!page(PageNo))
        return {};
    TRtfPageInfo &info = Pages[std::size_t(PageNo - 1)];
    info.VertAlignment = VertAlignment;
    // The screen is the window of the whole strip (every screen side by side)
    // that starts at its own left edge; only that window is drawn.
    TLedBitmap image = newPage(Width, Height, BackgroundColor);
    const int strip = stripWidth(std::int64_t(Pages.size()) * Width);
    TFormatRange range = MakeFormatRange(&image.image(), strip, Height, &info, 0, -1);
    range.SurfaceLeft = (PageNo - 1) * Width;
    Edit.FormatRange(range, true);
    return image;
}

void TRichTextBoxConveter::drawPage(TEasyOleRichEdit &Edit, QImage &surface, int PageNo, int top)
{
    const TRtfPageInfo *info = page(PageNo);
    if (!info)
        return;
    TFormatRange range = MakeFormatRange(&surface, surface.width(), surface.height(), nullptr, info->StartPos,
                                         info->EndPos);
    range.Rect = QRect(0, top, surface.width(), std::max(info->Height, surface.height() - top));
    Edit.FormatRange(range, true);
}
