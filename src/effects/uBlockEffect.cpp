/*
 * Builds each step's square by going step pixels out from Centre() both ways.
 */
#include "uBlockEffect.h"

QPainterPath BlockEffect::GetTileShape(int step) const
{
    QPainterPath path;
    path.addRect(QRectF(Centre() - step, Centre() - step, 2.0 * step, 2.0 * step));
    return path;
}
