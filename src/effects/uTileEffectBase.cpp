/*
 * Divides the sign into square tiles and plays one growing outline in all of them at once. The
 * shape comes from GetTileShape for each step, and the run ends when it is large enough.
 */
#include "uTileEffectBase.h"

#include <cmath>

TileEffectBase::TileEffectBase(const TLedRect &area, std::uint32_t seed) : DynamicBackgroundEffectBase(area, seed)
{
    Tile = W() < DefaultTile || H() < DefaultTile ? std::min(W(), H()) : DefaultTile;
    // Only whole tiles count: tiles of 16 on a width of 50 give 3 columns.
    Columns = Tile > 0 ? W() / Tile : 0;
    Rows = Tile > 0 ? H() / Tile : 0;
    ElementCount = Columns * Rows;
    ElementIcons = true;
}

int TileEffectBase::ShapeSize(const QPainterPath &path)
{
    // Bounds come from floating-point curves; a width a rounding error above
    // a whole number is that number.
    constexpr double Tolerance = 1e-6;
    return int(std::ceil(path.boundingRect().width() - Tolerance));
}

void TileEffectBase::InitElements()
{
    if (Tile <= 0)
        return;
    const int largest = Tile - Tile / 4;
    for (int step = 0; step < MaxCardCount; ++step) {
        const QPainterPath shape = GetTileShape(step);
        const int size = ShapeSize(shape);
        const auto outline = [&](int) { return OutlinedShape({Tile, Tile}, shape, 1); };
        for (int column = 0; column < Columns; ++column) {
            // Elements are numbered down the columns: with 2 rows, column 1 starts at element 2.
            for (int row = 0; row < Rows; ++row)
                RecordPass(column * Rows + row, column * Tile, row * Tile, size, outline);
        }
        // Tested after recording, so the step that reaches the limit is still shown; for a tile of
        // 16 the limit is 12.
        if (size >= largest)
            break;
    }
}
