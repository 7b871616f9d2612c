#pragma once

#include "uDynamicTextEffectBase.h"

// The characters roll over one after another, each one frame after the one
// before: the glyph flattens about its middle, comes back upside down,
// flattens again and stands as before, in twenty frames. Characters wait
// hidden for their turn.
class RollOverEffect : public DynamicTextEffectBase
{
public:
    static constexpr int Cycle = 20;

    explicit RollOverEffect(const TFlashTextRegionInfo &region);

    void MakeCharBinary(const TLedBitmap &glyph, int x, int y) override;

    // The height change at step k = i mod 20 of a glyph `height` high:
    // 0 for k 0 and 1; −Trunc(h × k / 5 − 2) for 2 … 5; −Trunc(h × (10 − k) / 5)
    // for 6 … 10; −Trunc(h × (k − 10) / 5 − 2) for 11 … 15;
    // −Trunc(h × (20 − k) / 5) for 16 … 19.
    static int HeightChange(int height, int k);
    // Steps 6 … 15 show the glyph upside down.
    static bool UpsideDown(int k) { return k >= 6 && k <= 15; }
};
