#include "uTextRegionInfo.h"

#include "ByteStream.h"

namespace {

// The rich-text maker in scroll mode (RtfMaker) joins here. SetRtfText lays
// the text out as one line cut into pages of `size` and gives their number;
// GetScrollPage gives one page, vertically aligned, colours converted; IsEmpty
// tells whether the laid-out text is blank. Until the maker lands the text
// has no pages.
int layOutScrollText(const QString &, const QSize &)
{
    return 0;
}

TLedBitmap scrollPage(int, std::uint8_t)
{
    return {};
}

bool isBlankRichText(const QString &rtf)
{
    return rtf.trimmed().isEmpty();
}

} // namespace

TTextRegionInfo::TTextRegionInfo(QObject *owner, const TRegionBaseInfo *templ, ITreeNode *node, int width,
                                 int height)
    : TRegionInfo(owner, templ, node, width, height), RtfInfo(taLeftJustify, vaCenter)
{
    Kind = rtText;
    Empty = false;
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
    return isBlankRichText(m_rtf);
}

void TTextRegionInfo::SetPage(int page)
{
    RegionKind::GoToPage(*this, page);
}

void TTextRegionInfo::Repaint()
{
    IRegionCanvas *canvas = Canvas();
    if (!m_loaded || !canvas)
        return;
    TLedBitmap &content = canvas->contentBitmap();
    const TLedBitmap page = !m_plainText.isEmpty() && m_layoutPages > 0 ? scrollPage(Page, RtfInfo.VertAlignment())
                                                                        : TLedBitmap();
    if (page.isNull())
        RegionKind::FillUnlit(content);
    else
        content = page;
    canvas->repaint();
}

TLedBitmap TTextRegionInfo::NextFrame()
{
    if (Page > PageCount)
        Page = 1;
    TLedBitmap frame = scrollPage(Page, RtfInfo.VertAlignment());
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
    m_layoutPages = layOutScrollText(m_rtf, GetContentRect().GetSize());
    PageCount = std::max(1, m_layoutPages);
    Page = 1;
    PageChanged();
    Repaint();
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
    SetRtfText(RegionKind::ReadLengthText(reader));
}
