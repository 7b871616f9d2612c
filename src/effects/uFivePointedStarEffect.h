#pragma once

#include "uDynamicBackgroundEffectBase.h"

// Red stars appear at random places and fall three pixels a frame, growing,
// until they leave the sign at the bottom; then they appear elsewhere.
class FivePointedStarEffect : public DynamicBackgroundEffectBase
{
public:
    FivePointedStarEffect(const TLedRect &area, std::uint32_t seed);

protected:
    void InitElements() override;

private:
    struct Star
    {
        float Scale = 0;
        QPoint Position;
    };
};
