#pragma once

#include "GlyphMatrixBase.h"

// The maker of mtDynamicText. A flash-text region (TFlashTextRegionInfo)
// reaches the card as the script of its text effect: the icons' words, the
// elements and their loci, with the region's rectangle, border, speed and
// stay time.
class DynamicTextMatrix : public GlyphMatrixBase
{
public:
    // Raises the invalid-cast error for a source that is not a flash-text
    // region, the region's content error when its border leaves no room, and
    // any error of its effect naming the region; `rect` is not used.
    std::unique_ptr<BinaryMatrixInfo> MakeMatrixInfo(DataBase &source, int colorCount, const TLedRect &rect) override;
};
