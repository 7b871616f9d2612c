#pragma once

#include "uDynamicTextEffectBase.h"

// The characters spring one after another, each one frame after the one
// before: the glyph is stretched to three times, twice and one and a half
// times its height about its middle, then stands as before. Characters wait
// hidden for their turn.
class SpringEffect : public DynamicTextEffectBase
{
public:
    static constexpr int Cycle = 5;

    explicit SpringEffect(const TFlashTextRegionInfo &region);

    void MakeCharBinary(const TLedBitmap &glyph, int x, int y) override;

    // The height change at step k = i mod 5 of a glyph `height` high: 2h, h,
    // Trunc(0.5 × h) for k = 2, 3, 4, else 0.
    static int HeightChange(int height, int k);
};
