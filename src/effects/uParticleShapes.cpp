/*
 * Holds the star and flake outlines and turns them into icons. A caller builds a transform from
 * scale and angle, measures the outline with it, then draws with the same transform, so that size
 * and picture agree. The outlines are built on first use and shared from then on.
 */
#include "uParticleShapes.h"

#include "uDynamicBackgroundEffectBase.h"

#include <cmath>
#include <numbers>

namespace ParticleShapes {

namespace {

// Transformed bounds are floating point; a width a rounding error above a
// whole number is that number.
constexpr double Tolerance = 1e-6;

QPolygonF rhombus(QPointF a, QPointF b, QPointF c, QPointF d)
{
    // The first corner is repeated to close the figure.
    return QPolygonF({a, b, c, d, a});
}

} // namespace

const Outline &Star()
{
    static const Outline star{QPolygonF({{9, -3}, {-5, 8}, {0, -10}, {5, 8}, {-9, -3}, {9, -3}})};
    return star;
}

const Outline &Flake()
{
    static const Outline flake = [] {
        // k puts the corners on the diagonals: (8k, −8k) lies 8 from the origin, while the upright
        // and lying rhombi reach 10.
        const double k = std::cos(std::numbers::pi / 4);
        return Outline{
            rhombus({0, 10}, {2, 0}, {0, -10}, {-2, 0}),
            rhombus({0, 2}, {10, 0}, {0, -2}, {-10, 0}),
            rhombus({-8 * k, 8 * k}, {2 * k, 2 * k}, {8 * k, -8 * k}, {-2 * k, -2 * k}),
            rhombus({-2 * k, 2 * k}, {8 * k, 8 * k}, {2 * k, -2 * k}, {-8 * k, -8 * k}),
        };
    }();
    return flake;
}

QTransform Transform(float scale, qreal angle)
{
    QTransform transform;
    transform.rotate(angle);
    transform.scale(scale / 10.0, scale / 10.0);
    return transform;
}

int Size(const Outline &outline, const QTransform &transform)
{
    double left = 0;
    double right = 0;
    // The first point sets both bounds; starting from 0 would stretch the width of an outline
    // lying wholly on one side of the origin.
    bool first = true;
    for (const QPolygonF &figure : outline) {
        for (const QPointF &point : figure) {
            const double x = transform.map(point).x();
            left = first ? x : std::min(left, x);
            right = first ? x : std::max(right, x);
            first = false;
        }
    }
    // The star is 18 wide, so at scale 5.3 it measures 9.54 and gets size 10.
    const int size = int(std::ceil(right - left - Tolerance));
    return std::max(0, size);
}

TLedBitmap Icon(const Outline &outline, const QTransform &transform, int size)
{
    QPainterPath path;
    for (const QPolygonF &figure : outline)
        path.addPolygon(transform.map(figure));
    path.translate(size / 2.0, size / 2.0);
    return DynamicBackgroundEffectBase::FilledShape({size, size}, path);
}

} // namespace ParticleShapes
