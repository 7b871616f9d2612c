#pragma once

#include "uDataDefines.h"

#include <QList>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

// The outlines of the particle backgrounds, around the origin, and the icons
// and sizes of a particle scaled by scale / 10 and turned by an angle.
namespace ParticleShapes {

// Closed figures, filled with the nonzero winding rule.
using Outline = QList<QPolygonF>;

// The five-pointed star: (9, −3), (−5, 8), (0, −10), (5, 8), (−9, −3).
const Outline &Star();
// The flake: four thin rhombi, upright, lying and on both diagonals.
const Outline &Flake();

// Scaled by scale / 10, then turned by `angle` degrees.
QTransform Transform(float scale, qreal angle);
// Trunc(Ceil(width of the transformed outline's bounds)); 0 when not positive.
int Size(const Outline &outline, const QTransform &transform);
// An unlit image of size × size with the transformed outline filled in red
// about its centre (the origin moved to (size / 2, size / 2)).
TLedBitmap Icon(const Outline &outline, const QTransform &transform, int size);

} // namespace ParticleShapes
