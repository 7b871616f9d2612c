#pragma once

#include "uDynamicBackgroundEffectBase.h"

// Red lines 3 pixels wide, 8 apart: the left half of them comes in from the
// left, the right half from the right, and they pass through each other.
class FaceToFaceSlipLineEffect : public DynamicBackgroundEffectBase
{
public:
    static constexpr int LineWidth = 3;

    FaceToFaceSlipLineEffect(const TLedRect &area, std::uint32_t seed);

    static constexpr int Spacing = 8;

protected:
    void InitElements() override;
};
