#pragma once

#include "HyperTextMatrixBase.h"
#include "uTextRegionInfo.h"
#include "uVertAlignment.h"

#include <functional>

// A text region's rich text laid out as one line that scrolls, cut into
// pages of the content area: the region makes them itself, on any thread.
using TextScrollPages = TTextRegionInfo::ScrollPages;

// Lays out `rtf` for a content area of width × height, the pages through `filter`.
using TextScrollPageSource = std::function<TextScrollPages(const QString &rtf, int width, int height,
                                                           TVertAlignment vertAlignment, const TColorFilter &filter)>;

// The maker of mtText: a text region (TTextRegionInfo) becomes pages, each
// shown with the region's entry effect, speed and stay time. A page's used
// width leaves out the blank after the text where the alignment puts it; its
// used height is the bottom of a vertically centred text line.
class TextMatrix : public HyperTextMatrixBase
{
public:
    // Lays the text out with the rich-text maker.
    TextMatrix();
    // Lays the text out with `pageSource` (tests hand in ready pages).
    explicit TextMatrix(TextScrollPageSource pageSource);

    // Raises the invalid-cast error for a source that is not a text region;
    // `rect` is not used.
    std::unique_ptr<BinaryMatrixInfo> MakeMatrixInfo(DataBase &source, int colorCount, const TLedRect &rect) override;

private:
    TextScrollPageSource m_pageSource;
};
