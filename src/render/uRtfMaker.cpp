/*
 * Turns rich text into filtered page images. Text or a file is loaded into Edit, Layout cuts it
 * into pages and stores the size and page count, and the page getters draw from that layout, so
 * loading comes before asking for pages. For a limited palette, SetRtfText and page-mode file
 * loads swap yellow for blue before layout, and convertPage has the filter turn it back on the
 * finished image. SafeRtfMaker forwards to a maker of its own.
 */
#include "uRtfMaker.h"

#include "QvError.h"
#include "RichTextBudget.h"
#include "RichTextFormatter.h"
#include "RvfFile.h"
#include "uColorFilter.h"
#include "uSystemConfigHandler.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextTable>

#include <vector>

namespace {

const QColor Yellow(255, 255, 0);
const QColor Blue(0, 0, 255);

// Only exact 255, 255, 0 counts, whatever its alpha. A brush without a style paints nothing, so
// its stored colour is ignored.
bool isYellow(const QBrush &brush)
{
    return brush.style() != Qt::NoBrush && brush.color().rgb() == Yellow.rgb();
}

// On a sign with fewer than seven colours yellow is drawn as blue, which the
// filter's yellow-as-blue switch turns back into the palette's yellow.
void recolourText(QTextDocument &document)
{
    struct Span
    {
        int start;
        int length;
    };
    // Spans are collected before anything changes, because merging a format can split or join the
    // fragments being iterated. Recolouring moves no characters, so the stored positions stay
    // valid.
    std::vector<Span> yellowSpans;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (isYellow(it.fragment().charFormat().foreground()))
                yellowSpans.push_back({it.fragment().position(), it.fragment().length()});
        }
    }
    QTextCharFormat blue;
    blue.setForeground(Blue);
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (const Span &span : yellowSpans) {
        cursor.setPosition(span.start);
        cursor.setPosition(span.start + span.length, QTextCursor::KeepAnchor);
        // Merging sets the foreground alone; font, size and other properties of the span survive.
        cursor.mergeCharFormat(blue);
    }
    cursor.endEditBlock();
}

void recolourBorders(QTextTable &table)
{
    QTextTableFormat format = table.format();
    if (isYellow(format.borderBrush())) {
        format.setBorderBrush(Blue);
        table.setFormat(format);
    }
    for (int row = 0; row < table.rows(); ++row) {
        for (int column = 0; column < table.columns(); ++column) {
            QTextTableCell cell = table.cellAt(row, column);
            // A merged cell is returned for every grid position it covers. It is handled only at
            // its top-left one: a cell at (0, 0) spanning two columns is skipped at (0, 1).
            if (cell.row() != row || cell.column() != column)
                continue;
            QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
            bool changed = false;
            const auto recolour = [&](QTextFormat::Property property) {
                if (cellFormat.hasProperty(property) && isYellow(cellFormat.brushProperty(property))) {
                    cellFormat.setProperty(property, QBrush(Blue));
                    changed = true;
                }
            };
            recolour(QTextFormat::TableCellTopBorderBrush);
            recolour(QTextFormat::TableCellBottomBorderBrush);
            recolour(QTextFormat::TableCellLeftBorderBrush);
            recolour(QTextFormat::TableCellRightBorderBrush);
            if (changed)
                cell.setFormat(cellFormat);
        }
    }
}

void recolourFrames(QTextFrame &frame)
{
    // Tables are frames too, so the recursion also reaches tables nested in cells, and plain
    // frames are searched for tables inside them.
    for (QTextFrame *child : frame.childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(child))
            recolourBorders(*table);
        recolourFrames(*child);
    }
}

// A subtitle is one line that the sign moves across: the breaks between its
// paragraphs (and the line breaks inside them) become spaces on that line,
// so that each screen the line spans shows a part of it. The empty
// paragraph that a final paragraph mark leaves stays: it is that mark.
// Tables keep their rows.
void joinIntoOneLine(QTextDocument &document)
{
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    QTextFrame *root = document.rootFrame();
    std::vector<int> breaks; // positions of the marks between two top-level paragraphs
    QTextBlock previous;
    for (auto it = root->begin(); !it.atEnd(); ++it) {
        const QTextBlock block = it.currentBlock();
        // A block of length 1 holds nothing but its own paragraph mark.
        const bool finalMark = block.isValid() && block == document.lastBlock() && block.length() == 1;
        // The mark is the block's last position: "ab" at position 0 has length 3, so its mark is
        // at 2. An empty paragraph in the middle adds a mark of its own and so a second space.
        if (previous.isValid() && block.isValid() && !finalMark)
            breaks.push_back(previous.position() + previous.length() - 1);
        // A child frame clears the previous block, so the paragraphs before and after a table are
        // never joined across it.
        previous = it.currentFrame() ? QTextBlock() : block;
    }
    for (auto at = breaks.rbegin(); at != breaks.rend(); ++at) {
        cursor.setPosition(*at);
        // Read before the deletion, so the space takes the format of the text in front of it. One
        // character replaces one, which keeps the other stored positions right.
        const QTextCharFormat format = cursor.charFormat();
        cursor.deleteChar();
        cursor.insertText(QStringLiteral(" "), format);
    }
    // The search covers the whole document, so line breaks inside table cells become spaces too.
    // Each search goes on from behind the space just inserted.
    for (QTextCursor found = document.find(QString(QChar::LineSeparator)); !found.isNull();
         found = document.find(QString(QChar::LineSeparator), found)) {
        const QTextCharFormat format = found.charFormat();
        found.insertText(QStringLiteral(" "), format);
    }
    cursor.endEditBlock();
}

// The vertical position of a page's content of `contentHeight` on a page of
// `height`: any alignment other than top and centre counts as bottom.
int alignedTop(TVertAlignment vertAlignment, int contentHeight, int height)
{
    // Content that fills or exceeds the page starts at 0, so the offset is never negative and an
    // overflow is lost at the bottom, not the top.
    if (vertAlignment == vaTop || contentHeight >= height)
        return 0;
    // Halves round down: content of 21 on a page of 32 gets 5 above and 6 below.
    if (vertAlignment == vaCenter)
        return (height - contentHeight) / 2;
    return height - contentHeight;
}

} // namespace

RtfMaker::RtfMaker(bool ScrollMode, bool MeasureLine) : ScrollMode(ScrollMode), MeasureLine(MeasureLine)
{
    if (ScrollMode)
        Edit.SetVertAlignment(vaCenter);
}

void RtfMaker::SetBackgroundColor(std::uint32_t Argb)
{
    Converter.BackgroundColor = Argb;
}

// Stores the size and page count that the page getters use later, so it must run again after each
// change of content or size.
int RtfMaker::Layout(int Width, int Height)
{
    this->Width = Width;
    this->Height = Height;
    if (ScrollMode) {
        PageCount = Converter.PaginateSingleLine(Edit, Width, Height);
        if (MeasureLine)
            TrailingBlankWidth = Converter.MeasureTrailingBlank(Edit, Width, Height, TextLineHeight);
    } else {
        // Built once per layout as the blank page that each page-mode page is copied from.
        // Negative sizes count as 0.
        Background = TLedBitmap(std::max(0, Width), std::max(0, Height));
        Background.image().fill(TLedColor::Create(GetLedOffColor()).GetArgb());
        PageCount = Converter.Paginate(Edit, Width, false, Height);
    }
    return PageCount;
}

// Lays out the loaded content again at the new size without reading it again.
int RtfMaker::Relayout(int Width, int Height)
{
    return Layout(Width, Height);
}

int RtfMaker::SetRtfText(const QString &Text, int Width, int Height)
{
    QString text = Text;
    // Works on the RTF source before parsing, so a colour table entry changes and all text that
    // refers to it follows.
    if (limitedPalette())
        text.replace(QLatin1String("\\red255\\green255\\blue0"), QLatin1String("\\red0\\green0\\blue255"));
    Edit.SetRTF(text);
    // Must come before Layout, which in scroll mode cuts a single line into screens.
    if (ScrollMode)
        joinIntoOneLine(Edit.document());
    return Layout(Width, Height);
}

void RtfMaker::CheckRtfText(const QString &Text, int Width)
{
    // Loads and joins as SetRtfText does, so the check sees the same paragraphs. Page count and
    // size remain those of the earlier layout, so a layout must follow before pages are asked for.
    Edit.SetRTF(Text);
    if (ScrollMode)
        joinIntoOneLine(Edit.document());
    Edit.Formatter().CheckLayout(Width);
}

void RtfMaker::loadIgnoringFailure(const QString &fileName)
{
    try {
        Edit.LoadFromFile(fileName);
    } catch (const RichTextBudget::Exceeded &) {
        throw; // a document beyond its budget is refused, not shown empty
    } catch (const QvError &) {
        // A file that cannot be read leaves what could be read, possibly nothing.
    }
}

void RtfMaker::loadDocument(const QString &fileName)
{
    // Cleared first, so a failed load cannot leave the previous document showing.
    Edit.Clear();
    if (!RvfFile::readCompanionOf(fileName, Edit.document()))
        loadIgnoringFailure(fileName);
    // Recolours the loaded document, not its source, so it works for the companion and for the
    // file itself.
    if (limitedPalette()) {
        recolourText(Edit.document());
        recolourFrames(*Edit.document().rootFrame());
    }
}

int RtfMaker::LoadRtfFile(const QString &FileName, int Width, int Height)
{
    if (ScrollMode) {
        // Scroll mode reads the named file itself and does not look for a companion.
        Edit.Clear();
        loadIgnoringFailure(FileName);
        joinIntoOneLine(Edit.document());
    } else {
        loadDocument(FileName);
    }
    return Layout(Width, Height);
}

int RtfMaker::LoadRtfFileEx(const QString &FileName, int Width, int Height, int FitHeight, bool AutoFit)
{
    return LoadRtfFile(FileName, Width, Height);
}

const TColorFilter &RtfMaker::filter() const
{
    return m_filter ? *m_filter : GetColorFilter();
}

bool RtfMaker::limitedPalette() const
{
    // A disabled filter counts as unlimited, so yellow then stays yellow in the document.
    return filter().Enabled() && filter().LimitedPalette();
}

TLedBitmap RtfMaker::convertPage(TLedBitmap image, bool convertColors) const
{
    // A copy of the filter: the switch is this call's alone.
    TColorFilter pageFilter = filter();
    // Must stay a named variable: the switch has to hold until ConvertImage has returned.
    TColorFilter::YellowAsBlueGuard yellowAsBlue(pageFilter);
    return pageFilter.ConvertImage(std::move(image), true, !convertColors);
}

TLedBitmap RtfMaker::drawAlignedPage(int pageNo, TVertAlignment vertAlignment)
{
    // Relies on GetPage having checked the range: page numbers start at 1, the vector at 0.
    const TRtfPageInfo &info = Converter.Pages[std::size_t(pageNo - 1)];
    TLedBitmap page = Background;
    // QImage copies share their pixels; detaching keeps this page's text out of Background, which
    // later pages start from.
    page.image().detach();
    Converter.drawPage(Edit, page.image(), pageNo, alignedTop(vertAlignment, info.Height, Height));
    return page;
}

TLedBitmap RtfMaker::GetPage(int PageNo, TVertAlignment VertAlignment, bool ConvertColors)
{
    // Before the first layout PageCount is 0, so every number gives a null image.
    if (PageNo < 1 || PageNo > PageCount)
        return {};
    TLedBitmap page = ScrollMode ? Converter.GetPage(Edit, Width, VertAlignment, PageNo, Height)
                                       : drawAlignedPage(PageNo, VertAlignment);
    return page.isNull() ? TLedBitmap() : convertPage(std::move(page), ConvertColors);
}

TLedBitmap RtfMaker::GetScrollPage(int PageNo, TVertAlignment VertAlignment, bool ConvertColors)
{
    if (PageNo < 1 || PageNo > PageCount)
        return {};
    // Drawn by the converter in either mode, without Background.
    TLedBitmap page = Converter.GetScrollPage(Edit, Width, VertAlignment, PageNo, Height);
    return page.isNull() ? TLedBitmap() : convertPage(std::move(page), ConvertColors);
}

TLedBitmapDynArray RtfMaker::GetAllPages(TVertAlignment VertAlignment)
{
    TLedBitmapDynArray pages;
    for (int pageNo = 1; pageNo <= PageCount; ++pageNo)
        pages.append(GetPage(pageNo, VertAlignment, true));
    return pages;
}

TLedBitmapDynArray RtfMaker::GetAllScrollPages(TVertAlignment VertAlignment)
{
    TLedBitmapDynArray pages;
    for (int pageNo = 1; pageNo <= PageCount; ++pageNo)
        pages.append(GetScrollPage(pageNo, VertAlignment, true));
    return pages;
}

bool RtfMaker::IsEmpty() const
{
    // Joined paragraph breaks are spaces by now, so a scroll text of nothing but blank lines trims
    // to empty.
    return ScrollMode ? Edit.GetText().trimmed().isEmpty() : Edit.IsEmpty();
}

// ---------------------------------------------------------------------------

SafeRtfMaker::SafeRtfMaker(bool ScrollMode, bool MeasureLine, const TColorFilter &filter)
    : Maker(ScrollMode, MeasureLine)
{
    // Set before any content arrives, because loading already asks the filter whether the palette
    // is limited.
    Maker.SetColorFilter(filter);
}

// Also lays the text out, so the pages can be fetched right after it.
int SafeRtfMaker::SetRtfText(const QString &Text, int Width, int Height)
{
    return Maker.SetRtfText(Text, Width, Height);
}

TLedBitmapDynArray SafeRtfMaker::GetAllScrollPages(TVertAlignment VertAlignment)
{
    return Maker.GetAllScrollPages(VertAlignment);
}

int SafeRtfMaker::LoadRtfFile(const QString &FileName, int Width, int Height, int FitHeight, bool AutoFit)
{
    return Maker.LoadRtfFileEx(FileName, Width, Height, FitHeight, AutoFit);
}

TLedBitmapDynArray SafeRtfMaker::GetAllPages(TVertAlignment VertAlignment)
{
    return Maker.GetAllPages(VertAlignment);
}

// Stays 0 until a scroll layout has measured the line.
int SafeRtfMaker::GetTrailingBlankWidth() const
{
    return Maker.GetTrailingBlankWidth();
}

int SafeRtfMaker::GetTextLineHeight() const
{
    return Maker.GetTextLineHeight();
}
