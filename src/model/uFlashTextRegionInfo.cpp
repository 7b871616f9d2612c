/*
 * Shows a text in two ways: Repaint paints it at rest on the canvas, while NextFrame plays the
 * frames of a card text effect. The effect is kept beside copies of what it was made from, so the
 * setters and loading need not drop it: the next frame compares them and makes a new one when
 * something differs. Saving, loading and the size count share one layout: the base part, the font,
 * then the text.
 */
#include "uFlashTextRegionInfo.h"

#include "ByteStream.h"
#include "QvError.h"
#include "uDynamicTextEffectBase.h"
#include "uEffectsManager.h"
#include "MessageText.h"

struct TFlashTextRegionInfo::PreviewEffect
{
    QString Text;
    TLedFontRecord Font;
    int Style = 0;
    TLedRect Area;
    TColorFilter Filter;
    std::unique_ptr<DynamicTextEffectBase> Effect;

    bool isMadeOf(const TFlashTextRegionInfo &region, const TColorFilter &filter) const
    {
        return Text == region.Text() && Font == region.Font() && Style == region.DisplayInfo().GetDisplayStyle() &&
               Area == region.GetContentRect() && Filter == filter;
    }
};

TFlashTextRegionInfo::TFlashTextRegionInfo(QObject *owner, const TRegionBaseInfo *templ, ITreeNode *node,
                                           int width, int height)
    : TRegionInfo(owner, templ, node, width, height), m_font(RegionKind::DefaultFont())
{
    Kind = rtFlashText;
    DisplayInfo().SetDisplayStyle(0);
    DisplayInfo().SetSpeed(1);
    DisplayInfo().SetStayTime(2);
}

TFlashTextRegionInfo::~TFlashTextRegionInfo() = default;

void TFlashTextRegionInfo::SetFont(const TLedFontRecord &font)
{
    RegionKind::ReplaceField(*this, m_font, font);
}

void TFlashTextRegionInfo::SetText(const QString &text)
{
    RegionKind::ChangeField(*this, m_text, text);
}

bool TFlashTextRegionInfo::TakesText(const QString &text)
{
    return !text.contains(QLatin1Char('\n'));
}

void TFlashTextRegionInfo::Repaint()
{
    IRegionCanvas *canvas = Canvas();
    if (!canvas)
        return;
    TLedBitmap &content = canvas->contentBitmap();
    RegionKind::FillUnlit(content);
    // With no colour lists passed, the text keeps the font's colour.
    RegionKind::DrawRegionText(content, m_text, {}, false, 0, m_font);
    ShowContent();
}

void TFlashTextRegionInfo::UpdateContent(const IRichTextEditor *)
{
    Repaint();
}

TLedBitmap TFlashTextRegionInfo::NextFrame()
{
    // Page was stepped past the last frame: with a PageCount of 3 it reaches 4 and wraps to 1
    // here. The effect receives PageCount by reference and can change it.
    if (Page > PageCount)
        Page = 1;
    TLedBitmap frame;
    try {
        frame = previewFrame(Page, PageCount);
    } catch (...) {
        const QString reason = DescribeCurrentException();
        // An effect the card cannot be told shows nothing; sending reports it.
        m_preview.reset();
        RegionKind::LogContentError(*this, reason);
    }
    ++Page;
    return frame;
}

TLedBitmap TFlashTextRegionInfo::previewFrame(int frame, int &frameCount)
{
    // Fetched for each frame, so changed sign colours make a new effect without any notification.
    const TColorFilter filter = SignColors().Filter();
    if (!m_preview || !m_preview->isMadeOf(*this, filter)) {
        const int style = DisplayInfo().GetDisplayStyle();
        m_preview.reset(new PreviewEffect{m_text, m_font, style, GetContentRect(), filter,
                                          GetEffectsManager().CreateTextEffect(*this, style)});
        m_preview->Effect->SetColorFilter(filter);
    }
    return m_preview->Effect->GetFrameBitmap(frame, frameCount);
}

std::unique_ptr<TRegionInfo> TFlashTextRegionInfo::Clone() const
{
    return RegionKind::CloneThroughRecord(*this);
}

qsizetype TFlashTextRegionInfo::GetDataSize() const
{
    // Counts encoded bytes, not characters: two Chinese characters add 175 + 4 = 179 to the base
    // part.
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
    // Fills the fields directly, so reading them reports no change and repaints nothing.
    RegionKind::ReadFontAndText(reader, m_font, m_text);
}
