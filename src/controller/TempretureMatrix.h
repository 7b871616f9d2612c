#pragma once

#include "GlyphMatrixBase.h"

// The maker of mtTempreture. The card writes the temperature it measures
// itself: a temperature region (TTempretureRegionInfo) becomes a background
// with the fixed text, the image of the unit sign, the digit glyphs "0" … "9",
// "." and "-", and where the value line begins.
class TempretureMatrix : public GlyphMatrixBase
{
public:
    // Raises the invalid-cast error for a source that is not a temperature
    // region; `rect` is not used.
    std::unique_ptr<BinaryMatrixInfo> MakeMatrixInfo(DataBase &source, int colorCount, const TLedRect &rect) override;
};
