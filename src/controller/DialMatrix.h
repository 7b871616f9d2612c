#pragma once

#include "GlyphMatrixBase.h"

// The maker of mtDial. The card turns the hands of a watch region
// (TWatchRegionInfo) itself: the region becomes the empty dial and, per hand,
// 60 cropped images with the rectangle each belongs to.
class DialMatrix : public GlyphMatrixBase
{
public:
    // Raises the invalid-cast error for a source that is not a watch region;
    // `rect` is not used.
    std::unique_ptr<BinaryMatrixInfo> MakeMatrixInfo(DataBase &source, int colorCount, const TLedRect &rect) override;
};
