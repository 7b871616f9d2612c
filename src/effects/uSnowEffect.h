#pragma once

#include "uDynamicBackgroundEffectBase.h"

// Red flakes appear at random places, drift left four pixels a frame and
// turn, melting until they vanish; then they appear elsewhere.
class SnowEffect : public DynamicBackgroundEffectBase
{
public:
    SnowEffect(const TLedRect &area, std::uint32_t seed);

    // The turn of the next flake drawn, in degrees; one more for every flake
    // and pass, back to 0 once it has reached 360.
    int Angle = 0;

protected:
    void InitElements() override;

private:
    struct Flake
    {
        float Scale = 0;
        QPoint Position;
        DirectionRun Direction;
    };
};
