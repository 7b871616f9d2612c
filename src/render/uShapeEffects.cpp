/*
 * Builds transition frames whose visible part is bounded by polygons. A GetOutputBitmap call takes
 * the next frame number, derives an outline from it and passes that to frameShowing or
 * frameCovering; nullptr means the effect is over. PageTurning and Scallops also carry edge
 * positions from call to call, which frame 1 resets, while the other effects keep no position of
 * their own. CornerCover supplies the corner and the progress and leaves the outline to shape() in
 * its subclasses.
 */
#include "uShapeEffects.h"

#include <QTransform>

#include <algorithm>

const TLedBitmap *PageTurning::GetOutputBitmap()
{
    const int n = NextFrame();
    const int W = Width, H = Height;
    // The edges move once a call, so frame 1 must place them before the first step. At 64 by 32
    // the fold's end climbs one side for 31 frames, crosses the top for 63, and the 95th call
    // returns nullptr.
    if (n == 1) {
        EdgeY = H;
        EdgeX = Mode == 1 ? W : 0;
    }
    EdgeY -= 1;
    QPainterPath hidden;
    if (EdgeY > 0) {
        hidden = Mode == 1 ? polygonPath({{0, 0}, {qreal(W), 0}, {qreal(W), qreal(EdgeY)}, {0, qreal(H)}})
                           : polygonPath({{0, 0}, {qreal(W), 0}, {qreal(W), qreal(H)}, {0, qreal(EdgeY)}});
    } else if (Mode == 1) {
        if (--EdgeX <= 0)
            return nullptr;
        hidden = polygonPath({{0, 0}, {qreal(EdgeX), 0}, {0, qreal(H)}});
    } else {
        if (++EdgeX >= W)
            return nullptr;
        hidden = polygonPath({{qreal(EdgeX), 0}, {qreal(W), 0}, {qreal(W), qreal(H)}});
    }
    return frameCovering(hidden);
}

const TLedBitmap *Scallops::GetOutputBitmap()
{
    if (NextFrame() == 1) {
        EdgeY = Mode == 1 ? 0 : Height;
        EdgeX = Mode == 1 ? Width / 2 : 0;
    }
    return Mode == 1 ? opening() : closing();
}

// A wedge from the bottom centre opens upward, then the bottom corners fill.
const TLedBitmap *Scallops::opening()
{
    const qreal W = Width, H = Height, half = Width / 2;
    QPainterPath hidden;
    // EdgeX goes on falling below zero, so the second phase is not left again. At Width 64 the
    // wedge widens for 31 frames before EdgeY starts to count.
    if (--EdgeX > 0) {
        const qreal x = EdgeX;
        hidden = polygonsPath({QPolygonF({{0, 0}, {x, 0}, {half, H}, {0, H}}),
                               QPolygonF({{W - x, 0}, {W, 0}, {W, H}, {half, H}})});
    } else {
        if (++EdgeY >= Height)
            return nullptr;
        const qreal y = EdgeY;
        hidden = polygonsPath({QPolygonF({{0, y}, {half, H}, {0, H}}), QPolygonF({{W, y}, {W, H}, {half, H}})});
    }
    return frameCovering(hidden);
}

// The outer sides close in toward the vertical centre line.
const TLedBitmap *Scallops::closing()
{
    const qreal W = Width, H = Height, half = Width / 2;
    QPainterPath hidden;
    if (--EdgeY > 0) {
        const qreal y = EdgeY;
        hidden = polygonsPath({QPolygonF({{0, 0}, {half, 0}, {half, H}, {0, y}}),
                               QPolygonF({{half, 0}, {W, 0}, {W, y}, {half, H}})});
    } else {
        if (2 * ++EdgeX >= Width)
            return nullptr;
        const qreal x = EdgeX;
        hidden = polygonsPath({QPolygonF({{x, 0}, {half, 0}, {half, H}}), QPolygonF({{half, 0}, {W - x, 0}, {half, H}})});
    }
    return frameCovering(hidden);
}

const TLedBitmap *Sweep::GetOutputBitmap()
{
    const int n = NextFrame();
    // An outer point travels half the width, the full height and half the width again, together
    // Width + Height.
    if (n > Width + Height)
        return nullptr;
    return frameShowing(Mode == 0 ? clockwise(n) : anticlockwise(n));
}

QPainterPath Sweep::clockwise(int n) const
{
    const int W = Width, H = Height, w2 = Width / 2, h2 = Height / 2;
    QPolygon p, q;
    if (n < w2) {
        // The moving point is repeated so that p and q hold three points on each leg; the repeats
        // add no area.
        p = QList<QPoint>(3, {w2 - n, H});
        q = QList<QPoint>(3, {w2 + n, 0});
    } else if (n < w2 + H) {
        p = {{0, H}, {0, w2 + H - n}, {0, w2 + H - n}};
        q = {{W, 0}, {W, n - w2}, {W, n - w2}};
    } else {
        // At 64 by 32 this leg starts at n = 64. At n = 96 run is 32, and the figures are the left
        // and right halves of the area.
        const int run = n - w2 - H;
        p = {{0, H}, {0, 0}, {run, 0}};
        q = {{W, 0}, {W, H}, {W - run, H}};
    }
    return polygonsPath({QPolygonF(QPolygon(QList<QPoint>{{w2, h2}, {w2, H}}) + p), QPolygonF(QPolygon(QList<QPoint>{{w2, h2}, {w2, 0}}) + q)});
}

QPainterPath Sweep::anticlockwise(int n) const
{
    const qreal W = Width, H = Height, cx = Width / 2.0, cy = Height / 2.0;
    QPolygonF p, q;
    if (n < Width / 2) {
        p = QList<QPointF>(3, {cx - n, 0});
        q = QList<QPointF>(3, {cx + n, H});
    } else if (cx + H <= n) {
        const qreal run = n - cx - H;
        p = {{0, 0}, {0, H}, {run, H}};
        q = {{W, H}, {W, 0}, {W - run, 0}};
    } else {
        p = {{0, 0}, {0, n - cx}, {0, n - cx}};
        q = {{W, H}, {W, H + cx - n}, {W, H + cx - n}};
    }
    return polygonsPath({QPolygonF(QList<QPointF>{{cx, cy}, {cx, 0}}) + p, QPolygonF(QList<QPointF>{{cx, cy}, {cx, H}}) + q});
}

const TLedBitmap *Rhombus::GetOutputBitmap()
{
    const int n = NextFrame();
    const qreal cx = Width / 2.0, cy = Height / 2.0;
    if (Mode == 1) {
        if (n > std::max(Width, Height))
            return nullptr;
        return frameShowing(polygonPath({{cx - n, cy}, {cx, cy - n}, {cx + n, cy}, {cx, cy + n}}));
    }
    if (n > std::min(Width, Height))
        return nullptr;
    // The half diagonals are Width - n and Height - n. At n = 0 the sides would pass through the
    // area's corners, so frame 1 hides nearly everything.
    return frameCovering(polygonPath({{n - cx, cy}, {cx, n - cy}, {3 * cx - n, cy}, {cx, 3 * cy - n}}));
}

namespace {

// The union of two bars, 6 × 2 and 2 × 6, centred on the origin, scaled and
// moved to the centre of the area.
QPainterPath crossShape(int width, int height, qreal scale)
{
    QPainterPath cross;
    // The bars overlap in the middle, where the default odd-even rule would leave a hole.
    cross.setFillRule(Qt::WindingFill);
    cross.addRect(-3, -1, 6, 2);
    cross.addRect(-1, -3, 2, 6);
    // Qt applies the scale before the shift, so the cross grows about its own centre.
    return QTransform().translate(width / 2.0, height / 2.0).scale(scale, scale).map(cross);
}

} // namespace

const TLedBitmap *Cross::GetOutputBitmap()
{
    const int n = NextFrame();
    const int longest = std::max(Width, Height);
    if (Mode == 1) {
        if (longest < 2 * n)
            return nullptr;
        return frameShowing(crossShape(Width, Height, n));
    }
    // This limit keeps the scale from going negative: with longest 64 it falls from 20 at n = 1 to
    // 0 at n = 21.
    if (longest < 3 * n)
        return nullptr;
    return frameCovering(crossShape(Width, Height, longest / 3 - n), FramePainter::Start::AsIs);
}

const TLedBitmap *CornerCover::GetOutputBitmap()
{
    const int n = NextFrame();
    const int shortest = std::min(Width, Height);
    if (n > shortest)
        return nullptr;
    return frameShowing(shape(double(n) / shortest));
}

bool CornerCover::atRight() const
{
    return Mode == LowerRight || Mode == UpperRight;
}

bool CornerCover::atBottom() const
{
    return Mode == LowerLeft || Mode == LowerRight;
}

QPointF CornerCover::corner() const
{
    return {atRight() ? qreal(Width) : 0, atBottom() ? qreal(Height) : 0};
}

QPointF CornerCover::inward() const
{
    return {atRight() ? -1.0 : 1.0, atBottom() ? -1.0 : 1.0};
}

QPainterPath CornerRectangle::shape(double s) const
{
    const QPointF c = corner(), d = inward();
    QPainterPath rectangle;
    // From a right or bottom corner the second point lies left of or above the first, which gives
    // a negative size until normalized() swaps the edges.
    rectangle.addRect(QRectF(c, c + QPointF(d.x() * Width * s, d.y() * Height * s)).normalized());
    return rectangle;
}

// A right triangle with legs of twice the area's width and height at full
// scale, its right angle in the corner.
QPainterPath CornerTriangle::shape(double s) const
{
    const QPointF c = corner(), d = inward();
    // The doubled legs make the long side pass through the opposite corner at s = 1, so the last
    // frame covers the whole area.
    return polygonPath({c, c + QPointF(d.x() * 2 * Width * s, 0), c + QPointF(0, d.y() * 2 * Height * s)});
}
