/*
 * Turns a flash-text region into icon pages and a script, with the region's settings narrowed to
 * the card's field sizes. The data size is computed last, once border, pages and script are in
 * place.
 */
#include "DynamicTextMatrix.h"

#include "BuildContext.h"
#include "ClassCast.h"
#include "uDynamicBinaryMatrixInfo.h"
#include "uDynamicTextEffectBase.h"
#include "uEffectsManager.h"
#include "uFlashTextRegionInfo.h"

std::unique_ptr<BinaryMatrixInfo> DynamicTextMatrix::MakeMatrixInfo(DataBase &source, int colorCount, const TLedRect &)
{
    const TFlashTextRegionInfo &region = *ClassCast<TFlashTextRegionInfo>(&source);
    auto info = std::make_unique<DynamicBinaryMatrixInfo>();
    info->Rect = regionRect(region);
    info->Speed = regionByte(region, region.DisplayInfo().GetSpeed(), "Speed");
    // The product must fit a byte: a stay time of 51 gives 255, while 52 gives 260 and raises an
    // error naming the region.
    info->StayTime = regionByte(region, std::int64_t(region.DisplayInfo().GetStayTime()) * 5, "StayTime");
    contentSize(region);
    MakeBorderPattern(region.FlashBorder(), *info, colorCount);
    inRegion(region, [&] {
        const std::unique_ptr<DynamicTextEffectBase> effect = GetEffectsManager().MakeTextEffect(region, &context().ColorFilter());
        info->IconPages = FramesToWordLists(effect->Frames, ClockMaker::OffColor(), colorCount);
        info->SetScript(*effect);
    });
    info->DataSize = info->computeDataSize();
    return info;
}
