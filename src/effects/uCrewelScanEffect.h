#pragma once

#include "uDynamicBackgroundEffectBase.h"

// A pair of red bars (4 pixels wide, 4 apart, as high as the sign) sweeps to
// the right edge and back. A sign of 13 pixels or less has no room for a
// step and gets no elements.
class CrewelScanEffect : public DynamicBackgroundEffectBase
{
public:
    static constexpr int PairWidth = 12;

    CrewelScanEffect(const TLedRect &area, std::uint32_t seed);

protected:
    void InitElements() override;
};
