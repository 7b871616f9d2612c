#pragma once

#include "uTileEffectBase.h"

// A diamond outline grows from the centre of every tile (2 × step wide).
class DiamondEffect : public TileEffectBase
{
public:
    using TileEffectBase::TileEffectBase;

    QPainterPath GetTileShape(int step) const override;
};
