/*
 * Centres a box of side step in the tile; dividing by 2.0 keeps half pixels.
 */
#include "uCircleEffect.h"

QPainterPath CircleEffect::GetTileShape(int step) const
{
    QPainterPath path;
    path.addEllipse(QRectF((Tile - step) / 2.0, (Tile - step) / 2.0, step, step));
    return path;
}
