/*
 * Builds the page list of a hypertext region. startPages makes the description with its rectangle
 * and border, then appendPage adds the pages one by one, using the build context for the off
 * colour and word layout.
 */
#include "HyperTextMatrixBase.h"

#include "BuildContext.h"
#include "MessageText.h"
#include "QvError.h"
#include "uRegionInfo.h"

std::unique_ptr<HyperTextMatrixInfo> HyperTextMatrixBase::startPages(const TRegionInfo &region, int colorCount) const
{
    const TLedRect content = GetRegionContentRect(region);
    if (content.Width <= 0 || content.Height <= 0)
        throw MessageError("Comm.RegionWithoutContentArea", "区域“%s”的边框和区域一样宽，没有显示内容的地方。", {region.GetName()});
    // Rect covers the whole region, border included, while the pages fill the content area alone.
    auto info = std::make_unique<HyperTextMatrixInfo>();
    info->Rect = InitRectangularPara(region.GetX(), region.GetY(), region.GetWidth(), region.GetHeight());
    MakeBorderPattern(region.FlashBorder(), *info, colorCount);
    return info;
}

void HyperTextMatrixBase::appendPage(HyperTextMatrixInfo &info, const TLedBitmap &page, int colorCount,
                                     const SHOWPARADCB &show, const SHOWPARAEXDCB &used) const
{
    // The three lists run in parallel: entry i of each belongs to page i.
    info.Pages.append(MatrixPage(page, context().ColorFilter().OffColor().Argb, context().WordLayout(colorCount)));
    info.ShowParas.append(show);
    info.ShowParaExs.append(used);
}

SHOWPARADCB HyperTextMatrixBase::showParaOf(const TEntrySettings &settings)
{
    // StayTime is widened first, so the product is formed in 64 bits; 3 becomes 15.
    return InitShowPara(settings.DisplayMode, settings.Speed, std::int64_t(settings.StayTime) * 5);
}
