#include "uFlashTextRegionInfo.h"

#include "ByteStream.h"

namespace {

// Frame `page` of the region's text effect, which also gives the effect's
// frame count. This is where the card-side text effects
// (EffectsManager::GetTextEffectFrame) plug in; until they do there is no frame.
TLedBitmap textEffectFrame(TFlashTextRegionInfo &, int, int &)
{
    return {};
}

} // namespace

TFlashTextRegionInfo::TFlashTextRegionInfo(QObject *owner, const TRegionBaseInfo *templ, ITreeNode *node,
                                           int width, int height)
    : TRegionInfo(owner, templ, node, width, height), m_font(RegionKind::DefaultFont())
{
    Kind = rtFlashText;
    DisplayInfo().SetDisplayStyle(0);
    DisplayInfo().SetSpeed(1);
    DisplayInfo().SetStayTime(2);
}

void TFlashTextRegionInfo::SetFont(const TLedFontRecord &font)
{
    RegionKind::ReplaceField(*this, m_font, font);
}

void TFlashTextRegionInfo::SetText(const QString &text)
{
    RegionKind::ChangeField(*this, m_text, text);
}

void TFlashTextRegionInfo::Repaint()
{
    IRegionCanvas *canvas = Canvas();
    if (!canvas)
        return;
    TLedBitmap &content = canvas->contentBitmap();
    RegionKind::FillUnlit(content);
    RegionKind::DrawRegionText(content, m_text, {}, false, 0, m_font);
    canvas->repaint();
}

void TFlashTextRegionInfo::UpdateContent(const IRichTextEditor *)
{
    Repaint();
}

TLedBitmap TFlashTextRegionInfo::NextFrame()
{
    if (Page > PageCount)
        Page = 1;
    TLedBitmap frame = textEffectFrame(*this, Page, PageCount);
    ++Page;
    return frame;
}

std::unique_ptr<TRegionInfo> TFlashTextRegionInfo::Clone() const
{
    return RegionKind::CloneThroughRecord(*this);
}

qsizetype TFlashTextRegionInfo::GetDataSize() const
{
    return TRegionInfo::GetDataSize() + OwnPartSize + RegionKind::AnsiLength(m_text);
}

void TFlashTextRegionInfo::SaveToWriter(ByteWriter &writer) const
{
    TRegionInfo::SaveToWriter(writer);
    RegionKind::WriteFontAndText(writer, m_font, m_text);
}

void TFlashTextRegionInfo::LoadFromReader(ByteReader &reader)
{
    TRegionInfo::LoadFromReader(reader);
    RegionKind::ReadFontAndText(reader, m_font, m_text);
}
