#pragma once

#include "uDynamicTextEffectBase.h"

// Every character drifts in from the left in ten frames: frame f draws the
// glyph's source rectangle (w − O, 0, w, h) into (0, 0, O, h) with
// O = f × w / 10. That rectangle is w wide, so its right part lies beyond
// the glyph and the early frames show only a sliver; nothing outside the
// glyph is read.
class ExcursionEffect : public DynamicTextEffectBase
{
public:
    static constexpr int Steps = 10;

    explicit ExcursionEffect(const TFlashTextRegionInfo &region);

    void MakeCharBinary(const TLedBitmap &glyph, int x, int y) override;

    // The drawing of step `step` (1 … 10) on an unlit image of the glyph's size.
    static TLedBitmap DriftImage(const TLedBitmap &glyph, int step);
};
