#pragma once

#include "uDynamicBackgroundEffectBase.h"

// Red rings appear at random places and sizes, wander three pixels a frame
// and shrink until they vanish; a vanished ring comes back elsewhere.
class CirqueEffect : public DynamicBackgroundEffectBase
{
public:
    CirqueEffect(const TLedRect &area, std::uint32_t seed);

protected:
    void InitElements() override;

private:
    struct Ring
    {
        int Radius = 0;
        QPoint Centre;
        DirectionRun Direction;
    };

    void restartSpent(QList<Ring> &rings);
};
