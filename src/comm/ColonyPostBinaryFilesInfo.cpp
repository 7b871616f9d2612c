/*
 * Builds what one card of a group send receives, and decides whether a display can serve as a
 * clone master. Build() first points the copied sign at the card, then generates the content from
 * that copy, checks its size and gathers the files as bytes. The bundle keeps a pointer to the
 * copy's sign, so the copy has to outlive it.
 */
#include "ColonyPostBinaryFilesInfo.h"

#include "BufferManager.h"
#include "MessageText.h"
#include "QvError.h"
#include "RCFBinaryFile.h"
#include "SCFBinaryFile.h"
#include "uColonyCardInfo.h"
#include "uLedFactory.h"
#include "uMonitorInfo.h"

namespace {

constexpr int ColonyDelaySeconds = 20;

void connectToCard(TMonitorInfo &sign, const TColonyCardInfo &card)
{
    TCommunicationParameter &connection = sign.CommunicationParameter();
    connection.SetCommunicationType(TProtocolType::Gprs);
    connection.GprsParameter().Assign(card.GprsParameter());
    // Set after Assign() so that the terminal id is the card's Id, whatever the assigned
    // parameters held.
    connection.GprsParameter().SetModemId(card.Id);
    // The content is built in the word order of the card's own model.
    if (!card.Model.isEmpty())
        sign.ControlCardInfo().SetModel(card.Model);
}

// All four values must match exactly; a region one unit narrower than the inner area fails.
bool fillsInnerArea(const TProgramInfo &program, const TRegionInfo &region)
{
    const TLedRect inner = TLedRect::FromRect(program.GetInnerRect());
    const TLedRect rect = region.GetRect();
    return rect.X == inner.X && rect.Y == inner.Y && rect.Width == inner.Width && rect.Height == inner.Height;
}

} // namespace

std::unique_ptr<TColonyPostBinaryFilesInfo> TColonyPostBinaryFilesInfo::Build(TLedFactory &copy,
                                                                              const TColonyCardInfo &card,
                                                                              const QStringList &cardIds)
{
    TMonitorInfo &sign = copy.MonitorInfo();
    connectToCard(sign, card);
    const RCFBinaryFile content(copy, BuildContext::CardWordOrder);
    // Content of exactly the capacity passes: with a capacity of 1000, a size of 1000 is accepted
    // and 1001 raises the error.
    if (card.Capcity < content.GetContentSize())
        throw MessageError("Comm.ColonyCommandOutofCapacity", "执行命令失败，名称为%s的屏幕生成的数据大小超出了卡容量大小。", {card.Id});

    auto bundle = std::make_unique<TColonyPostBinaryFilesInfo>();
    bundle->CardIds = cardIds;
    bundle->Monitor = &sign;
    bundle->ScfBytes = BufferManager::BufferToBytes(*MakeSignParameterBuffer(sign, true));
    bundle->FileNames = content.Names();
    bundle->LeftOutBackgrounds = content.LeftOutBackgrounds();
    for (const std::unique_ptr<IBuffer> &member : content.Members())
        bundle->FileBytes.append(BufferManager::BufferToBytes(*member));
    return bundle;
}

std::unique_ptr<TLedFactory> MakeColonyDisplayCopy(const TLedFactory &display)
{
    std::unique_ptr<TLedFactory> copy = display.Clone();
    copy->MonitorInfo().CommunicationParameter().SetDelay(ColonyDelaySeconds);
    return copy;
}

// A program without regions does not disqualify the display, and neither does a display without
// programs, for which the loop body does not run.
bool IsCloneMaster(const TLedFactory &display)
{
    for (const TProgramInfo *program : display.Programs()) {
        const TRegionList &regions = program->Regions();
        if (regions.count() > 1)
            return false;
        if (regions.count() == 1) {
            const TRegionInfo &region = *regions.GetItem(0);
            if (region.Kind != rtPicture || !fillsInnerArea(*program, region))
                return false;
        }
    }
    return true;
}
