#pragma once

#include "uDynamicTextEffectBase.h"

// The characters rock like falling dominoes, each two frames after the one
// before: turned by 15°, 30°, 45° one way, back, the same the other way, and
// upright again, in thirteen frames. A character stands upright until its
// turn.
class DominoEffect : public DynamicTextEffectBase
{
public:
    static constexpr int Cycle = 13;
    static constexpr float AngleStep = 15.0f;

    explicit DominoEffect(const TFlashTextRegionInfo &region);

    void MakeCharBinary(const TLedBitmap &glyph, int x, int y) override;

    // The angle in degrees at step k = i mod 13: 0, 0, 15, 30, 45, 30, 15, 0,
    // −15, −30, −45, −30, −15 for k = 0 … 12.
    static float Angle(int k);
};
