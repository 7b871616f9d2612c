#include "TeleTextMatrix.h"

#include "BuildContext.h"
#include "ClassCast.h"
#include "MessageText.h"
#include "QvError.h"
#include "uAnimateType.h"
#include "uPictureRegionInfo.h"

namespace {

// An animation frame enters at once, and its stay time is the item's speed
// as it is, not in fifths.
SHOWPARADCB animationFrameOf(const TEntrySettings &settings)
{
    return InitShowPara(int(AnimateType::Animator01), 0, settings.Speed);
}

// The item's pages; an item that gives none although it should (its file is
// gone, the picture library does not deliver it) fails the build, naming it:
// left out, the card would show fewer pages than the window does.
TLedBitmapDynArray pagesOf(const TPictureRegionInfo &region, const TRtfRegion &item, const TLedRect &content,
                           const TColorFilter &filter)
{
    if (item.IsFileMissing()) {
        throw MessageError("Comm.MissingItemFile", "区域“%s”的文件“%s”不存在。", {region.GetName(), item.GetFullFileName()});
    }
    TLedBitmapDynArray pages = item.MakePages(content.Width, content.Height, filter);
    if (pages.isEmpty() && item.GetKind() == TRtfRegion::LibraryPicture) {
        throw MessageError("Comm.LibraryPictureNotDelivered", "区域“%s”的图库图片“%s”无法载入。",
                           {region.GetName(), item.FileName});
    }
    return pages;
}

} // namespace

std::unique_ptr<BinaryMatrixInfo> TeleTextMatrix::MakeMatrixInfo(DataBase &source, int colorCount, const TLedRect &)
{
    const TPictureRegionInfo &region = *ClassCast<TPictureRegionInfo>(&source);
    std::unique_ptr<HyperTextMatrixInfo> info = startPages(region, colorCount);
    const TLedRect content = GetRegionContentRect(region);

    for (const TRtfRegion *item : region.Items) {
        const SHOWPARADCB show = item->IsAnimated() ? animationFrameOf(item->Settings) : showParaOf(item->Settings);
        for (const TLedBitmap &page : pagesOf(region, *item, content, context().ColorFilter()))
            appendPage(*info, page, colorCount, show, InitShowParaEx(page.width(), page.height()));
    }
    finishPages(*info);
    return info;
}
