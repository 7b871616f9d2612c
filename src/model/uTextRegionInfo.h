#pragma once

#include "RegionKindSupport.h"
#include "uRegionInfo.h"

#include <QString>

#include <memory>

// Rich text shown as a running subtitle: laid out on one line without
// wrapping and cut into pages of the region's content width, which the sign
// shows one after another.
class TTextRegionInfo : public TRegionInfo
{
public:
    // The size of the kind's own record part without its text.
    static constexpr qsizetype OwnPartSize = 12;

    TTextRegionInfo(QObject *owner, const TRegionBaseInfo *templ, ITreeNode *node, int width, int height);

    // Alignment left, vertical alignment centred; its changes are the region's.
    TRtfInfo RtfInfo;

    // The RTF source of the text.
    const QString &Rtf() const { return m_rtf; }
    // The editor's plain text after an edit, the RTF source after a load;
    // only ever tested for being empty.
    const QString &PlainText() const { return m_plainText; }

    // Reports OnChange when the text differs, then lays it out again.
    void SetRtfText(const QString &text);
    // Whether the text shows nothing (no text, or only blanks).
    bool IsEmpty() const;

    void SetPage(int page) override;
    void Repaint() override;
    TLedBitmap NextFrame() override;
    // Takes the editor's text when one is given, lays the text out again
    // (back to page 1, OnPageChange) and repaints.
    void UpdateContent(const IRichTextEditor *editor) override;
    std::unique_ptr<TRegionInfo> Clone() const override;

    qsizetype GetDataSize() const override;
    void SaveToWriter(ByteWriter &writer) const override;
    void LoadFromReader(ByteReader &reader) override;

private:
    bool m_loaded = false;
    QString m_rtf;
    QString m_plainText;
    // Pages of the last layout.
    int m_layoutPages = 0;
};
