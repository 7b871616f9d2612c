#include "uTextRegionInfo.h"

#include "ByteStream.h"
#include "QvError.h"

TTextRegionInfo::TTextRegionInfo(QObject *owner, const TRegionBaseInfo *templ, ITreeNode *node, int width,
                                 int height)
    : TRegionInfo(owner, templ, node, width, height), RtfInfo(taLeftJustify, vaCenter)
{
    Kind = rtText;
    Empty = false;
    m_maker.SetBackgroundColor(RegionKind::UnlitArgb());
    m_maker.SetCharacterLimit(RegionKind::PreviewCharacterLimit);
    RtfInfo.OnChange = [this](void *sender) { Notify(OnChange(), sender); };
    m_loaded = true;
    Repaint();
}

void TTextRegionInfo::SetRtfText(const QString &text)
{
    if (text != m_rtf)
        Notify(OnChange(), this);
    m_rtf = text;
    m_plainText = text;
    UpdateContent(nullptr);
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
    if (m_plainText.isEmpty() || m_layoutPages <= 0)
        return {};
    try {
        return m_maker.GetScrollPage(Page, TVertAlignment(RtfInfo.VertAlignment()), true);
    } catch (const QvError &error) {
        RegionKind::LogContentError(*this, error.message());
        return {};
    }
}

void TTextRegionInfo::SetPage(int page)
{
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
    layOut();
    PageChanged();
    Repaint();
}

void TTextRegionInfo::layOut()
{
    m_layoutPending = false;
    const QSize size = GetContentRect().GetSize();
    // The layout already depends on the sign's colours (a limited palette
    // draws yellow as blue), so they are taken here.
    m_maker.SetColorFilter(SignColors().Filter());
    try {
        m_layoutPages = m_maker.SetRtfText(m_rtf, size.width(), size.height());
        if (m_maker.IsCut())
            RegionKind::LogPreviewCut(*this);
    } catch (const QvError &error) {
        RegionKind::LogContentError(*this, error.message());
        m_layoutPages = 0;
    }
    PageCount = std::max(1, m_layoutPages);
    Page = 1;
}

void TTextRegionInfo::layOutIfPending()
{
    if (!m_layoutPending)
        return;
    layOut();
    PageChanged();
}

std::unique_ptr<TRegionInfo> TTextRegionInfo::Clone() const
{
    return RegionKind::CloneThroughRecord(*this);
}

qsizetype TTextRegionInfo::GetDataSize() const
{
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
    m_layoutPages = 0;
    PageCount = 1;
    Page = 1;
    m_layoutPending = true;
    PageChanged();
}
