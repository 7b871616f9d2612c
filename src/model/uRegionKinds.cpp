/*
 * Fills the kind registry with one factory per region kind, so that a region can be made from its
 * kind value alone.
 */
#include "uRegionKinds.h"

#include "RegionKindRegistry.h"
#include "uFlashTextRegionInfo.h"
#include "uPictureRegionInfo.h"
#include "uTempretureRegionInfo.h"
#include "uTextRegionInfo.h"
#include "uTimerRegionInfo.h"

namespace {

template <typename Kind>
void registerKind(RegionType kind)
{
    // The lambda captures nothing: the class is fixed by the template argument, the key by kind.
    // The two must be paired correctly in the list below, since nothing here compares them.
    RegionKindRegistry::Register(kind, [](QObject *owner, const TRegionBaseInfo *templ, ITreeNode *node, int width,
                                          int height) -> std::unique_ptr<TRegionInfo> {
        return std::make_unique<Kind>(owner, templ, node, width, height);
    });
}

} // namespace

void RegisterRegionKinds()
{
    registerKind<TTextRegionInfo>(rtText);
    registerKind<TPictureRegionInfo>(rtPicture);
    registerKind<TClockRegionInfo>(rtClock);
    registerKind<TWatchRegionInfo>(rtWatch);
    registerKind<TFlashTextRegionInfo>(rtFlashText);
    registerKind<TTimingRegionInfo>(rtTiming);
    registerKind<TTempretureRegionInfo>(rtTempreture);
}
