/*
 * Fetches a region's display texts, which GetDisplayText writes into the list it is given.
 */
#include "uTempretureMaker.h"

#include "uTempretureRegionInfo.h"

QStringList TempretureMaker::GetTexts(TTempretureRegionInfo &region)
{
    QStringList parts;
    region.GetDisplayText(&parts);
    return parts;
}
