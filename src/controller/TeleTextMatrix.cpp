#include "TeleTextMatrix.h"

#include "BuildContext.h"
#include "ClassCast.h"
#include "uAnimateType.h"
#include "uPictureRegionInfo.h"

namespace {

// An animation frame enters at once, and its stay time is the item's speed
// as it is, not in fifths.
SHOWPARADCB animationFrameOf(const TEntrySettings &settings)
{
    return InitShowPara(int(AnimateType::Animator01), 0, settings.Speed);
}

} // namespace

std::unique_ptr<BinaryMatrixInfo> TeleTextMatrix::MakeMatrixInfo(DataBase &source, int colorCount, const TLedRect &)
{
    const TPictureRegionInfo &region = *ClassCast<TPictureRegionInfo>(&source);
    std::unique_ptr<HyperTextMatrixInfo> info = startPages(region, colorCount);
    const TLedRect content = GetRegionContentRect(region);

    for (const TRtfRegion *item : region.Items) {
        const SHOWPARADCB show = item->IsAnimated() ? animationFrameOf(item->Settings) : showParaOf(item->Settings);
        for (const TLedBitmap &page : item->MakePages(content.Width, content.Height, context().ColorFilter()))
            appendPage(*info, page, colorCount, show, InitShowParaEx(page.width(), page.height()));
    }
    finishPages(*info);
    return info;
}
