#pragma once

#include "uDynamicBackgroundEffectBase.h"

// Two red chevrons as high as the sign part in its middle, one pointing and
// moving left, the other right, until they reach the edges. A sign too
// narrow for them to move (about W ≤ H + 6) gets no elements.
class ArrowEffect : public DynamicBackgroundEffectBase
{
public:
    static constexpr int PenWidth = 3;

    ArrowEffect(const TLedRect &area, std::uint32_t seed);

protected:
    void InitElements() override;
};
