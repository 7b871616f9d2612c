/*
 * Keeps a rich text as RTF source, lays it out as pages of the region's width and hands them to
 * the preview one at a time. A new text passes through layOut, which uses the region's own maker
 * for a cheap layout and a worker for a costly one; currentPage then draws from whichever of the
 * two holds the pages. Page, PageCount, m_layoutPages and m_pages describe the same layout and
 * change together. A load just marks the layout as pending, so code that needs pages has to call
 * layOutIfPending first.
 */
#include "uTextRegionInfo.h"

#include "ByteStream.h"
#include "QvError.h"
#include "RichTextBudget.h"
#include "MessageText.h"
#include "RtfReader.h"
#include "RtfWriter.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>

TTextRegionInfo::TTextRegionInfo(QObject *owner, const TRegionBaseInfo *templ, ITreeNode *node, int width,
                                 int height)
    : TRegionInfo(owner, templ, node, width, height), RtfInfo(taLeftJustify, vaCenter)
{
    Kind = rtText;
    Empty = false;
    m_maker.SetBackgroundColor(RegionKind::UnlitArgb());
    // Changes of alignment are passed on as the region's own. Nothing is laid out here:
    // currentPage notices a new vertical alignment when it next draws.
    RtfInfo.OnChange = [this](void *sender) { Notify(OnChange(), sender); };
    m_loaded = true;
    Repaint();
}

void TTextRegionInfo::SetRtfText(const QString &text)
{
    // Reported before the new text is stored, so a handler that reads Rtf() at this point still
    // gets the old one.
    if (text != m_rtf)
        Notify(OnChange(), this);
    m_rtf = text;
    m_plainText = text;
    UpdateContent(nullptr);
}

QString TTextRegionInfo::RtfWithText(const QString &text) const
{
    QTextDocument document;
    RtfReader::readText(m_rtf, document);
    QTextCursor first(&document);
    first.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    // A cursor's character format is that of the character before it, hence the step over the
    // first character. An empty document has none, and its block's format is used. Both formats
    // are copied before the text is removed, as they could not be read afterwards.
    const QTextCharFormat charFormat = document.isEmpty() ? first.block().charFormat() : first.charFormat();
    const QTextBlockFormat blockFormat = document.firstBlock().blockFormat();
    QTextCursor all(&document);
    all.select(QTextCursor::Document);
    all.removeSelectedText();
    all.setBlockFormat(blockFormat);
    all.setBlockCharFormat(charFormat);
    // "a\nb" becomes two paragraphs, and an empty text gives one empty line, so the loop runs at
    // least once.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            all.insertBlock(blockFormat, charFormat);
        all.insertText(lines.at(i), charFormat);
    }
    return RtfWriter::writeText(document);
}

QString TTextRegionInfo::TextOfLines() const
{
    QTextDocument document;
    RtfReader::readText(m_rtf, document);
    return document.toPlainText();
}

void TTextRegionInfo::CheckLayout(const QString &rtf) const
{
    // A maker of its own checks the text, so the layout that the preview is showing in m_maker
    // stays as it is.
    RtfMaker(true, false).CheckRtfText(rtf, GetContentRect().GetSize().width());
}

namespace {

bool frameHoldsTable(const QTextFrame &frame)
{
    const QList<QTextFrame *> children = frame.childFrames();
    // A table is itself a frame in Qt, so the child's type is tested first; the recursion finds
    // tables inside nested frames.
    return std::any_of(children.cbegin(), children.cend(), [](const QTextFrame *child) {
        return qobject_cast<const QTextTable *>(child) || frameHoldsTable(*child);
    });
}

} // namespace

bool TTextRegionInfo::HoldsTable(const QTextDocument &document)
{
    return frameHoldsTable(*document.rootFrame());
}

bool TTextRegionInfo::BreaksLines(const QTextDocument &document)
{
    QString text = document.toPlainText();
    // "a\n" does not break lines, "a\nb" does, and a text of nothing but line ends does not.
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.contains(QLatin1Char('\n'));
}

bool TTextRegionInfo::IsEmpty() const
{
    // Emptiness needs the text, not its layout: a size of 0 lays out nothing.
    RtfMaker maker(true, false);
    maker.SetRtfText(m_rtf, 0, 0);
    return maker.IsEmpty();
}

TTextRegionInfo::ScrollPages TTextRegionInfo::MakeScrollPages(const QString &rtf, int width, int height,
                                                              TVertAlignment vertAlignment, const TColorFilter &filter)
{
    SafeRtfMaker maker(true, true, filter);
    maker.SetRtfText(rtf, width, height);
    ScrollPages layout;
    layout.Pages = maker.GetAllScrollPages(vertAlignment);
    layout.TrailingBlank = maker.GetTrailingBlankWidth();
    layout.LineHeight = maker.GetTextLineHeight();
    return layout;
}

TLedBitmap TTextRegionInfo::currentPage()
{
    layOutIfPending();
    if (m_plainText.isEmpty())
        return {};
    if (m_pages.InUse()) {
        // A new alignment, size or colour filter: the pages are made again,
        // and those held are shown until the new ones come.
        if (!(pageSettings() == m_pages.MadeFor()))
            startBackgroundLayout(true);
        return m_pages.Show(Page);
    }
    // The last layout gave no pages or failed, so there is nothing to ask the maker for.
    if (m_layoutPages <= 0)
        return {};
    try {
        return m_maker.GetScrollPage(Page, TVertAlignment(RtfInfo.VertAlignment()), true);
    } catch (...) {
        const QString reason = DescribeCurrentException();
        RegionKind::LogContentError(*this, reason);
        return {};
    }
}

void TTextRegionInfo::SetPage(int page)
{
    // A layout goes back to page 1, so one made after the choice would undo it.
    layOutIfPending();
    RegionKind::GoToPage(*this, page);
}

void TTextRegionInfo::Repaint()
{
    IRegionCanvas *canvas = Canvas();
    if (!m_loaded || !canvas)
        return;
    TLedBitmap &content = canvas->contentBitmap();
    RegionKind::FillUnlit(content);
    RegionKind::DrawAtOrigin(content, currentPage());
    ShowContent();
}

TLedBitmap TTextRegionInfo::NextFrame()
{
    layOutIfPending();
    if (m_pages.Awaiting(Page))
        return {};
    // Page is left one past the frame just returned. With three finished pages it becomes 4 after
    // the last, and this call starts again at 1; while page 4 is still to come from the worker,
    // the test above returns first.
    if (Page > PageCount)
        Page = 1;
    TLedBitmap frame = currentPage();
    ++Page;
    return frame;
}

void TTextRegionInfo::UpdateContent(const IRichTextEditor *editor)
{
    if (editor) {
        const QString rtf = editor->GetRTF();
        if (rtf != m_rtf)
            Notify(OnChange(), this);
        m_rtf = rtf;
        m_plainText = editor->GetPlainText();
    }
    // While the user types, a long text keeps showing its pages until the
    // new ones arrive.
    layOut(editor != nullptr);
    PageChanged();
    Repaint();
}

void TTextRegionInfo::layOut(bool keepShown)
{
    // Cleared before any work, so that the drawing and page events that follow do not start the
    // same layout again.
    m_layoutPending = false;
    Page = 1;
    if (layoutIsCostly()) {
        // Nothing of an earlier short text stays in the maker.
        m_maker.SetRtfText(QString(), 0, 0);
        m_layoutPages = 0;
        startBackgroundLayout(keepShown);
        PageCount = std::max(1, m_pages.Count());
        return;
    }
    // Puts the worker's pages out of use; otherwise currentPage would go on showing them instead
    // of the maker's.
    m_pages.Clear();
    const QSize size = GetContentRect().GetSize();
    // The layout already depends on the sign's colours (a limited palette
    // draws yellow as blue), so they are taken here.
    m_maker.SetColorFilter(SignColors().Filter());
    try {
        m_layoutPages = m_maker.SetRtfText(m_rtf, size.width(), size.height());
    } catch (const QvError &error) {
        RegionKind::LogContentError(*this, error.message());
        m_layoutPages = 0;
    }
    // PageCount stays at least 1 even when the layout failed; m_layoutPages keeps the 0 that tells
    // currentPage so.
    PageCount = std::max(1, m_layoutPages);
}

// A long text, and a short one that would be laid out tall (large fonts, many
// lines: judged as read, before any layout), is laid out on a worker: the
// window never waits for a layout of unknown cost, at the start least of all.
bool TTextRegionInfo::layoutIsCostly()
{
    // This counts characters of RTF source, markup included, and spares the GUI thread from
    // parsing a long text.
    if (m_rtf.size() >= RegionKind::BackgroundLayoutFrom)
        return true;
    try {
        m_maker.GetEdit().SetRTF(m_rtf);
    } catch (const RichTextBudget::Exceeded &) {
        return true; // the worker's layout says why
    } catch (const QvError &) {
        // A text that cannot be read is left to layOut, which logs the error when its own attempt
        // fails.
        return false;
    }
    const RichTextEstimate::Cost cost = RichTextEstimate::Estimate(
        m_maker.GetEdit().document(), {GetContentRect().GetSize().width()}, RegionKind::WindowLayoutHeight + 1);
    return cost.height > RegionKind::WindowLayoutHeight || cost.work > RegionKind::WindowLayoutWork;
}

void TTextRegionInfo::layOutIfPending()
{
    if (!m_layoutPending)
        return;
    layOut(false);
    PageChanged();
}

TPageSettings TTextRegionInfo::pageSettings() const
{
    return {GetContentRect().GetSize(), RtfInfo.VertAlignment(), SignColors().Filter()};
}

void TTextRegionInfo::startBackgroundLayout(bool keepShown)
{
    const TPageSettings settings = pageSettings();
    // The pages the card gets (MakeScrollPages), one after another.
    const auto makePages = [rtf = m_rtf, settings,
                            background = RegionKind::UnlitArgb()](TPreviewPages::Sink &sink) {
        RtfMaker maker(true, false);
        maker.SetColorFilter(settings.Filter);
        maker.SetBackgroundColor(background);
        const int count = maker.SetRtfText(rtf, settings.Size.width(), settings.Size.height());
        sink.SetPageCount(count);
        // Cancellation is checked between pages, so a replaced layout stops after the page in
        // hand.
        for (int page = 1; page <= count && !sink.Cancelled(); ++page)
            sink.AddPage(maker.GetScrollPage(page, TVertAlignment(settings.VertAlignment), true));
    };
    m_pages.Start(makePages, settings, keepShown);
}

TLayoutProgress TTextRegionInfo::GetLayoutProgress() const
{
    return m_pages.Progress();
}

std::unique_ptr<TRegionInfo> TTextRegionInfo::Clone() const
{
    return RegionKind::CloneThroughRecord(*this);
}

qsizetype TTextRegionInfo::GetDataSize() const
{
    // OwnPartSize is 12: four bytes for each of the two alignments and four for the length of the
    // text.
    return TRegionInfo::GetDataSize() + OwnPartSize + RegionKind::AnsiLength(m_rtf);
}

void TTextRegionInfo::SaveToWriter(ByteWriter &writer) const
{
    TRegionInfo::SaveToWriter(writer);
    writer.i32(RtfInfo.Alignment());
    writer.i32(RtfInfo.VertAlignment());
    RegionKind::WriteLengthText(writer, m_rtf);
}

void TTextRegionInfo::LoadFromReader(ByteReader &reader)
{
    TRegionInfo::LoadFromReader(reader);
    RtfInfo.SetAlignment(std::uint8_t(reader.i32() & 0xFF));
    RtfInfo.SetVertAlignment(std::uint8_t(reader.i32() & 0xFF));
    const QString rtf = RegionKind::ReadLengthText(reader);
    if (rtf != m_rtf)
        Notify(OnChange(), this);
    m_rtf = rtf;
    m_plainText = rtf;
    // Laid out when first drawn; no repaint here, as drawing lays it out.
    m_pages.Clear();
    m_layoutPages = 0;
    PageCount = 1;
    Page = 1;
    m_layoutPending = true;
    PageChanged();
}
