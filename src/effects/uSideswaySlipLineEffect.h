#pragma once

#include "uDynamicBackgroundEffectBase.h"

// Red lines 3 pixels wide, 9 apart, start left of the sign and slide right
// across it.
class SideswaySlipLineEffect : public DynamicBackgroundEffectBase
{
public:
    static constexpr int LineWidth = 3;

    SideswaySlipLineEffect(const TLedRect &area, std::uint32_t seed);

    static constexpr int Spacing = 9;

protected:
    void InitElements() override;
};
