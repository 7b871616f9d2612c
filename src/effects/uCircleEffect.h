#pragma once

#include "uTileEffectBase.h"

// A circle grows from the centre of every tile (step wide).
class CircleEffect : public TileEffectBase
{
public:
    using TileEffectBase::TileEffectBase;

    QPainterPath GetTileShape(int step) const override;
};
