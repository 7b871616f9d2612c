#pragma once

#include "uDynamicBackgroundEffectBase.h"

// The sign is tiled (32-pixel tiles, or tiles as high as a sign lower or
// narrower than 32), and in every tile the same outline grows from its
// centre, one step a frame, until it is three quarters of the tile wide.
// Elements are the tiles, column by column; they do not move.
class TileEffectBase : public DynamicBackgroundEffectBase
{
public:
    static constexpr int DefaultTile = 32;

    TileEffectBase(const TLedRect &area, std::uint32_t seed);

    int Tile = 0;
    int Columns = 0;
    int Rows = 0;

    // The outline at step `step`, centred in a tile.
    virtual QPainterPath GetTileShape(int step) const = 0;

    // Trunc(Ceil(width)) of the path's bounds.
    static int ShapeSize(const QPainterPath &path);

protected:
    void InitElements() override;

    // The tile's centre (not truncated).
    double Centre() const { return Tile / 2.0; }
};
