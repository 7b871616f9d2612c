#pragma once

#include "uDynamicBackgroundEffectBase.h"

// Two red bars, 4 pixels wide and as high as the sign, cross it from either
// edge to the other. A sign of 5 pixels or less has no room for a step and
// gets no elements.
class SingleScanEffect : public DynamicBackgroundEffectBase
{
public:
    static constexpr int BarWidth = 4;

    SingleScanEffect(const TLedRect &area, std::uint32_t seed);

protected:
    void InitElements() override;
};
