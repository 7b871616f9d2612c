#pragma once

#include "RegionKindSupport.h"
#include "uRegionInfo.h"

#include <QString>

#include <memory>

class DynamicTextEffectBase;

// A short text animated by one of the card-side text effects (heart beat,
// waltz and so on), chosen by the display info's DisplayStyle. The preview's
// frames are the effect's own frames.
class TFlashTextRegionInfo : public TRegionInfo
{
public:
    // The size of the kind's own record part without its text.
    static constexpr qsizetype OwnPartSize = 175;

    TFlashTextRegionInfo(QObject *owner, const TRegionBaseInfo *templ, ITreeNode *node, int width, int height);
    ~TFlashTextRegionInfo() override;

    const TLedFontRecord &Font() const { return m_font; }
    const QString &Text() const { return m_text; }

    // Takes the font's attributes without comparing; reports OnChange and repaints.
    void SetFont(const TLedFontRecord &font);
    // When the text differs: stores it, reports OnChange and repaints.
    void SetText(const QString &text);
    // The effect shows one line of plain text: false for a text of several.
    static bool TakesText(const QString &text);

    void Repaint() override;
    void UpdateContent(const IRichTextEditor *editor) override;
    // The effect's frame Page; the pages repeat.
    TLedBitmap NextFrame() override;
    std::unique_ptr<TRegionInfo> Clone() const override;

    qsizetype GetDataSize() const override;
    void SaveToWriter(ByteWriter &writer) const override;
    void LoadFromReader(ByteReader &reader) override;

private:
    struct PreviewEffect;

    TLedBitmap previewFrame(int frame, int &frameCount);

    TLedFontRecord m_font;
    QString m_text;
    // The effect the preview plays, made again only when what it is made of
    // changed: a frame then costs no more than drawing it.
    std::unique_ptr<PreviewEffect> m_preview;
};
