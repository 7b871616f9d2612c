#pragma once

#include "uTileEffectBase.h"

// A square outline grows from the centre of every tile (2 × step wide).
class BlockEffect : public TileEffectBase
{
public:
    using TileEffectBase::TileEffectBase;

    QPainterPath GetTileShape(int step) const override;
};
