#include "TeleTextMatrix.h"

#include "BuildContext.h"
#include "ClassCast.h"
#include "LanguageHandler.h"
#include "uMonitorInfo.h"
#include "uPictureRegionInfo.h"

#include <QFileInfo>

namespace {

[[noreturn]] void raisePictureItemNotReady(const TPictureRegionInfo &region, int index)
{
    throw QvError(TLanguageHandler::Instance().FormatMessage(
        QStringLiteral("Comm.PictureItemNotReady"),
        QStringLiteral("图文区域“%s”的第 %d 项是图片，暂不能生成控制卡数据。"), {region.GetName(), index + 1}));
}

} // namespace

std::unique_ptr<BinaryMatrixInfo> TeleTextMatrix::MakeMatrixInfo(DataBase &source, int colorCount, const TLedRect &)
{
    const TPictureRegionInfo &region = *ClassCast<TPictureRegionInfo>(&source);
    std::unique_ptr<HyperTextMatrixInfo> info = startPages(region, colorCount);
    const TLedRect content = GetRegionContentRect(region);

    for (int i = 0; i < region.Items.count(); ++i) {
        const TRtfRegion &item = *region.Items.GetItem(i);
        const bool fileExists = QFileInfo::exists(item.GetFullFileName());
        if (item.GetKind() == TRtfRegion::RichText) {
            if (!fileExists)
                continue;
            const SHOWPARADCB show = showParaOf(item.Settings);
            const auto &document = static_cast<const TRtfRtfRegion &>(item);
            for (const TLedBitmap &page : document.MakePages(content.Width, content.Height, context().ColorFilter()))
                appendPage(*info, page, colorCount, show, InitShowParaEx(page.width(), page.height()));
        } else if (fileExists || item.GetKind() == TRtfRegion::LibraryPicture) {
            raisePictureItemNotReady(region, i);
        }
    }
    finishPages(*info);
    return info;
}
