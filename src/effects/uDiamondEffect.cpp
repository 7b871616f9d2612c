/*
 * Joins the points step away from Centre() on both axes; addPolygon leaves the outline open, so
 * closeSubpath adds the last edge.
 */
#include "uDiamondEffect.h"

QPainterPath DiamondEffect::GetTileShape(int step) const
{
    QPainterPath path;
    path.addPolygon(QPolygonF({QPointF(Centre(), Centre() - step), QPointF(Centre() - step, Centre()),
                               QPointF(Centre(), Centre() + step), QPointF(Centre() + step, Centre())}));
    path.closeSubpath();
    return path;
}
