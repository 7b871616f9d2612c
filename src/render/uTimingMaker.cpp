#include "uTimingMaker.h"

#include "uTimerRegionInfo.h"

QStringList TimingMaker::GetTexts(TTimingRegionInfo &region)
{
    QStringList parts;
    region.GetDisplayText(&parts);
    return parts;
}
