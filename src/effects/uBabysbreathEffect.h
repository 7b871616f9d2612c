#pragma once

#include "uDynamicBackgroundEffectBase.h"

// Bursts of red flakes: n groups of n flakes (n one per 64 × 64 pixels of
// the sign). A group starts at a random place in the middle of the sign; its
// flakes fly apart, each in a direction of its own, and melt at the group's
// pace. When all of a group's flakes have melted the group bursts again
// elsewhere. Every flake started counts towards the limit, so a group's new
// burst counts n.
class BabysbreathEffect : public DynamicBackgroundEffectBase
{
public:
    BabysbreathEffect(const TLedRect &area, std::uint32_t seed);

    // Flakes per group (and groups).
    int GroupSize() const { return m_groupSize; }
    // Bursts so far, the first ones included.
    int Bursts() const { return m_bursts; }

protected:
    void InitElements() override;

private:
    struct Flake
    {
        float Scale = 0;
        float Angle = 0;
        QPoint Position;
        DirectionRun Direction;
        bool Dead = false;
    };
    struct Group
    {
        int DeadCount = 0;
        int Divisor = 1;
    };

    void burst(Group &group, Flake *flakes);
    void fly(int element, Group &group, Flake &flake);

    int m_groupSize = 0;
    int m_bursts = 0;
};
