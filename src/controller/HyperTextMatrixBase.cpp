#include "HyperTextMatrixBase.h"

#include "BuildContext.h"
#include "uRegionInfo.h"

std::unique_ptr<HyperTextMatrixInfo> HyperTextMatrixBase::startPages(const TRegionInfo &region, int colorCount) const
{
    auto info = std::make_unique<HyperTextMatrixInfo>();
    info->Rect = InitRectangularPara(region.GetX(), region.GetY(), region.GetWidth(), region.GetHeight());
    MakeBorderPattern(region.FlashBorder(), *info, colorCount);
    return info;
}

void HyperTextMatrixBase::appendPage(HyperTextMatrixInfo &info, const TLedBitmap &page, int colorCount,
                                     const SHOWPARADCB &show, const SHOWPARAEXDCB &used) const
{
    info.Pages.append(BitmapToWords(page, context().ColorFilter().OffColor(), colorCount));
    info.ShowParas.append(show);
    info.ShowParaExs.append(used);
}

SHOWPARADCB HyperTextMatrixBase::showParaOf(const TEntrySettings &settings)
{
    return InitShowPara(settings.DisplayMode, settings.Speed, std::int64_t(settings.StayTime) * 5);
}
