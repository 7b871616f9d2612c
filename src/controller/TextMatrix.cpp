#include "TextMatrix.h"

#include "BuildContext.h"
#include "ClassCast.h"
#include "uTextRegionInfo.h"

namespace {

// The used size of page `index` of `count` (0-based): the blank after the
// text is left out where the alignment puts it (one page is first and last),
// and the height is the bottom of a vertically centred text line.
SHOWPARAEXDCB usedSize(int index, int count, const TLedBitmap &page, std::uint8_t alignment,
                       const TextScrollPages &layout)
{
    const bool first = index == 0;
    const bool last = index == count - 1;
    int usedWidth = page.width();
    if ((alignment == taLeftJustify && last) || (alignment == taRightJustify && first))
        usedWidth -= layout.TrailingBlank;
    else if (alignment == taCenter && (first || last))
        usedWidth -= layout.TrailingBlank / 2;
    return InitShowParaEx(usedWidth, (page.height() - layout.LineHeight) / 2 + layout.LineHeight);
}

} // namespace

TextMatrix::TextMatrix() : m_pageSource(&TTextRegionInfo::MakeScrollPages)
{
}

TextMatrix::TextMatrix(TextScrollPageSource pageSource) : m_pageSource(std::move(pageSource))
{
}

std::unique_ptr<BinaryMatrixInfo> TextMatrix::MakeMatrixInfo(DataBase &source, int colorCount, const TLedRect &)
{
    const TTextRegionInfo &region = *ClassCast<TTextRegionInfo>(&source);
    std::unique_ptr<HyperTextMatrixInfo> info = startPages(region, colorCount);
    const TLedRect content = GetRegionContentRect(region);

    TextScrollPages layout = m_pageSource(region.Rtf(), content.Width, content.Height,
                                          TVertAlignment(region.RtfInfo.VertAlignment()), context().ColorFilter());
    if (layout.LineHeight <= 0)
        layout.LineHeight = content.Height;

    const TRegionDisplayInfo &display = region.DisplayInfo();
    const SHOWPARADCB show = showParaOf({display.GetDisplayMode(), display.GetStayTime(), display.GetSpeed()});
    const int count = int(layout.Pages.size());
    for (int i = 0; i < count; ++i) {
        const TLedBitmap &page = layout.Pages.at(i);
        appendPage(*info, page, colorCount, show, usedSize(i, count, page, region.RtfInfo.Alignment(), layout));
    }
    finishPages(*info);
    return info;
}
