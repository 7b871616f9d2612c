/*
 * Rasterises motifs by testing points instead of tracing outlines. drawMotif maps the centre of
 * each candidate pixel back into the motif's own square and asks cover() whether body, detail or
 * nothing lies there, then sets the pixel or leaves it alone. cover() builds the shapes from a few
 * point tests (box, disc, ring, segment, polygon) joined by boolean operators. Since uncovered
 * pixels are not touched, several motifs can be layered by drawing them in turn.
 */
#include "PictureMotifs.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

namespace Pictures {

namespace {

enum class Cover { None, Body, Detail };

struct Point
{
    double u, v;
};

bool inBox(Point p, double u0, double v0, double u1, double v1)
{
    return p.u >= u0 && p.u <= u1 && p.v >= v0 && p.v <= v1;
}

bool inDisc(Point p, double cu, double cv, double r)
{
    const double du = p.u - cu, dv = p.v - cv;
    return du * du + dv * dv <= r * r;
}

// The inner circle itself is outside the ring and the outer one belongs to it, because inDisc
// includes its edge.
bool inRing(Point p, double inner, double outer)
{
    return inDisc(p, 0, 0, outer) && !inDisc(p, 0, 0, inner);
}

// Projects p onto the line, clamps to the segment and measures the distance to that nearest point,
// which gives strokes round ends. For a = (0, 0), b = (0, -0.6) and p = (0.05, -0.3), t is 0.18 /
// 0.36 = 0.5 and the distance 0.05. The ends must differ, or the division is by zero.
bool nearSegment(Point p, Point a, Point b, double halfWidth)
{
    const double du = b.u - a.u, dv = b.v - a.v;
    const double t = std::clamp(((p.u - a.u) * du + (p.v - a.v) * dv) / (du * du + dv * dv), 0.0, 1.0);
    return inDisc(p, a.u + t * du, a.v + t * dv, halfWidth);
}

// Even-odd rule, so any simple polygon works.
bool inPolygon(Point p, std::initializer_list<Point> corners)
{
    bool inside = false;
    // Starting at the last corner closes the polygon; the list must not be empty.
    const Point *prev = corners.end() - 1;
    for (const Point &cur : corners) {
        // Counts the edges crossed to the right of p. Comparing both ends with the same `>` skips
        // horizontal edges, so the division below is never by zero, and counts a corner shared by
        // two edges consistently. For Motif::Triangle and p = (0, 0) the slanted edges cross at u
        // = -0.478 and 0.478; only the second is to the right, so p is inside.
        if ((cur.v > p.v) != (prev->v > p.v)) {
            const double crossU = cur.u + (p.v - cur.v) * (prev->u - cur.u) / (prev->v - cur.v);
            if (p.u < crossU)
                inside = !inside;
        }
        prev = &cur;
    }
    return inside;
}

// Holds sine and cosine so that they are computed once and not per pixel. The motif turns
// clockwise because the point is turned the other way: at 90 degrees the canvas point (0, 1),
// below the centre, maps to (1, 0), the motif's right side.
struct Rotation
{
    double c, s;
    explicit Rotation(double degrees)
        : c(std::cos(degrees * std::numbers::pi / 180)), s(std::sin(degrees * std::numbers::pi / 180))
    {
    }
    // The point in the frame of a motif turned clockwise by the angle.
    Point of(Point p) const { return {p.u * c + p.v * s, -p.u * s + p.v * c}; }
};

const Rotation Diagonal(45);

bool inPlus(Point p)
{
    return inBox(p, -0.22, -0.85, 0.22, 0.85) || inBox(p, -0.85, -0.22, 0.85, 0.22);
}

// Unit normals at 30, 90 … 330 degrees, which puts corners at the far left and right and flat
// edges at top and bottom. The apothem, the distance from centre to edge, is 0.9 × cos 30° =
// 0.779.
struct HexagonEdges
{
    static constexpr double Radius = 0.9;
    Point normals[6];
    double apothem = Radius * std::cos(std::numbers::pi / 6);
    HexagonEdges()
    {
        for (int i = 0; i < 6; ++i)
            normals[i] = {std::cos((2 * i + 1) * std::numbers::pi / 6), std::sin((2 * i + 1) * std::numbers::pi / 6)};
    }
};

// Inside when on the inner side of each of the six edges.
bool inHexagon(Point p)
{
    static const HexagonEdges hexagon;
    for (const Point &n : hexagon.normals) {
        if (p.u * n.u + p.v * n.v > hexagon.apothem)
            return false;
    }
    return true;
}

// Alternates outer and inner corners every 36 degrees. It starts at -90 degrees, which is up
// because v points down: corner 0 is (0, -0.95), corner 1 about (0.235, -0.324).
struct StarCorners
{
    Point c[10];
    StarCorners()
    {
        for (int i = 0; i < 10; ++i) {
            const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
            const double r = i % 2 ? 0.4 : 0.95;
            c[i] = {r * std::cos(a), r * std::sin(a)};
        }
    }
};

bool inStar(Point p)
{
    static const StarCorners s;
    const Point *c = s.c;
    return inPolygon(p, {c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9]});
}

// Uses the implicit curve (x² + y² - 1)³ = x²y³, negative inside. v is negated because the curve
// has y pointing up; the factor 1.3 shrinks the heart into the square and 0.15 moves it down, so
// its tip lies at v = 1.15 / 1.3 = 0.885.
bool inHeart(Point p)
{
    const double x = p.u * 1.3, y = -p.v * 1.3 + 0.15;
    const double a = x * x + y * y - 1;
    return a * a * a - x * x * y * y * y <= 0;
}

// A core disc, an empty gap from 0.42 to 0.58, then eight rays out to 0.95.
bool inSun(Point p)
{
    if (inDisc(p, 0, 0, 0.42))
        return true;
    const double r = std::hypot(p.u, p.v);
    if (r < 0.58 || r > 0.95)
        return false;
    const double ray = std::numbers::pi / 4;
    // A full turn is added because fmod keeps the sign of its argument and atan2 can be negative.
    const double a = std::atan2(p.v, p.u) + 2 * std::numbers::pi;
    // Angle to the nearest ray. At 60 degrees, (420 + 22.5) mod 45 - 22.5 = 15 degrees; times r =
    // 0.8 that is an arc of 0.21, so the point falls between rays. Multiplying by r keeps the rays
    // equally wide along their length.
    const double off = std::fmod(a + ray / 2, ray) - ray / 2;
    return std::abs(off) * r < 0.08;
}

// Segments a (top), b, c (right, top to bottom), d (bottom), e, f (left,
// bottom to top), g (middle) as bits 0 … 6.
bool inDigit(Point p, int glyph)
{
    // Tested before the table lookup, where 10 % 10 would draw a zero.
    if (glyph == ColonGlyph)
        return inBox(p, -0.12, -0.52, 0.12, -0.28) || inBox(p, -0.12, 0.28, 0.12, 0.52);
    // Indexed by digit: 0x06 sets bits 1 and 2, so segments b and c make a 1. A glyph must not be
    // negative, since % would keep the sign.
    static const int segments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    const int s = segments[glyph % 10];
    const double l = -0.55, r = 0.55, t = 0.2;
    return (s & 0x01 && inBox(p, l, -0.9, r, -0.9 + t)) || (s & 0x02 && inBox(p, r - t, -0.9, r, 0))
        || (s & 0x04 && inBox(p, r - t, 0, r, 0.9)) || (s & 0x08 && inBox(p, l, 0.9 - t, r, 0.9))
        || (s & 0x10 && inBox(p, l, 0, l + t, 0.9)) || (s & 0x20 && inBox(p, l, -0.9, l + t, 0))
        || (s & 0x40 && inBox(p, l, -t / 2, r, t / 2));
}

Cover body(bool covered)
{
    return covered ? Cover::Body : Cover::None;
}

// Detail counts only where the body is covered, so marks cannot stick out of the motif.
Cover withDetail(bool covered, bool detail)
{
    return !covered ? Cover::None : detail ? Cover::Detail : Cover::Body;
}

Cover cover(Motif motif, int glyph, Point p)
{
    switch (motif) {
    case Motif::Arrow:
        return body(inBox(p, -0.9, -0.22, 0.15, 0.22) || inPolygon(p, {{0.95, 0}, {0.1, -0.75}, {0.1, 0.75}}));
    case Motif::Circle:
        return body(inDisc(p, 0, 0, 0.85));
    case Motif::Ring:
        return body(inRing(p, 0.55, 0.9));
    case Motif::Square:
        return body(inBox(p, -0.75, -0.75, 0.75, 0.75));
    case Motif::SquareOutline:
        return body(inBox(p, -0.8, -0.8, 0.8, 0.8) && !inBox(p, -0.5, -0.5, 0.5, 0.5));
    case Motif::Triangle:
        return body(inPolygon(p, {{0, -0.85}, {0.9, 0.75}, {-0.9, 0.75}}));
    case Motif::Diamond:
        return body(std::abs(p.u) + std::abs(p.v) <= 0.9);
    case Motif::Star:
        return body(inStar(p));
    case Motif::Heart:
        return body(inHeart(p));
    case Motif::Hexagon:
        return body(inHexagon(p));
    case Motif::Plus:
        return body(inPlus(p));
    case Motif::XMark:
        return body(inPlus(Diagonal.of(p)));
    // The two segments share an end, and their round caps fill the corner.
    case Motif::Check:
        return body(nearSegment(p, {-0.75, 0}, {-0.25, 0.5}, 0.14) || nearSegment(p, {-0.25, 0.5}, {0.8, -0.6}, 0.14));
    // The second disc bites into the first from the upper right, leaving a crescent.
    case Motif::Moon:
        return body(inDisc(p, 0, 0, 0.85) && !inDisc(p, 0.38, -0.2, 0.68));
    case Motif::Sun:
        return body(inSun(p));
    case Motif::Smile:
        return withDetail(inDisc(p, 0, 0, 0.88),
                          inDisc(p, -0.3, -0.25, 0.13) || inDisc(p, 0.3, -0.25, 0.13)
                              || (inRing(p, 0.42, 0.58) && p.v > 0.15));
    case Motif::Bolt:
        return body(inPolygon(p, {{0.15, -0.95}, {-0.55, 0.1}, {-0.05, 0.1}, {-0.2, 0.95}, {0.55, -0.15}, {0.05, -0.15}}));
    // The smaller triangle is cut out to leave a frame, and the bar and dot are then added inside
    // it.
    case Motif::Warning:
        return body((inPolygon(p, {{0, -0.92}, {0.95, 0.8}, {-0.95, 0.8}})
                     && !inPolygon(p, {{0, -0.5}, {0.6, 0.6}, {-0.6, 0.6}}))
                    || inBox(p, -0.08, -0.25, 0.08, 0.25) || inDisc(p, 0, 0.42, 0.09));
    // Only the bar is tested in turned coordinates, so it runs from upper left to lower right; the
    // ring looks the same at any angle.
    case Motif::NoEntry: {
        const Point d = Diagonal.of(p);
        return body(inRing(p, 0.68, 0.92) || inBox(d, -0.75, -0.13, 0.75, 0.13));
    }
    // Dividing by 0.3 and 0.22 turns the elliptical note head into a unit disc.
    case Motif::Note:
        return body(inDisc({(p.u + 0.2) / 0.3, (p.v - 0.55) / 0.22}, 0, 0, 1) || inBox(p, 0, -0.85, 0.1, 0.55)
                    || nearSegment(p, {0.05, -0.85}, {0.5, -0.4}, 0.09));
    case Motif::House:
        return withDetail(inBox(p, -0.6, -0.05, 0.6, 0.85) || inPolygon(p, {{0, -0.85}, {0.9, -0.05}, {-0.9, -0.05}}),
                          inBox(p, -0.15, 0.35, 0.15, 0.85) || inBox(p, 0.25, 0.1, 0.45, 0.3));
    case Motif::Clock:
        return body(inRing(p, 0.75, 0.92) || nearSegment(p, {0, 0}, {0, -0.6}, 0.07)
                    || nearSegment(p, {0, 0}, {0.42, 0}, 0.07));
    // At v = 0.1 the disc is 0.512 wide on each side, just enough to hide the ends of the
    // triangle's base.
    case Motif::Drop:
        return body(inDisc(p, 0, 0.3, 0.55) || inPolygon(p, {{0, -0.95}, {0.5, 0.1}, {-0.5, 0.1}}));
    case Motif::Tree:
        return body(inPolygon(p, {{0, -0.95}, {0.5, -0.3}, {-0.5, -0.3}}) || inPolygon(p, {{0, -0.6}, {0.75, 0.35}, {-0.75, 0.35}})
                    || inBox(p, -0.12, 0.35, 0.12, 0.92));
    case Motif::Digit:
        return body(inDigit(p, glyph));
    }
    return Cover::None;
}

} // namespace

// The scale must be positive: it divides the pixel offsets and sets the size of the scanned area.
// With the default 52, a pixel 26 to the right of the centre is tested at u = 0.5.
void drawMotif(Canvas &canvas, const MotifDrawing &d)
{
    const Rotation turn(d.at.angle);
    const auto coverAt = [&](double x, double y) {
        return cover(d.motif, d.glyph, turn.of({(x - d.at.cx) / d.at.scale, (y - d.at.cy) / d.at.scale}));
    };
    // An outline is every covered pixel that has an uncovered one within the pen width.
    const double pen = 3;
    const auto onEdge = [&](double x, double y) {
        return coverAt(x - pen, y) == Cover::None || coverAt(x + pen, y) == Cover::None
            || coverAt(x, y - pen) == Cover::None || coverAt(x, y + pen) == Cover::None;
    };
    // A motif lies inside the circle round its square; only pixels there are tested.
    const double reach = d.at.scale * std::numbers::sqrt2;
    // Both limits are clipped to the canvas, so a motif partly or wholly outside it is cut off
    // without stray writes. A centre of 64 and scale of 20 give a reach of 28.3 and scan pixels 35
    // to 92.
    const auto first = [&](double centre) { return std::max(0, int(std::floor(centre - reach))); };
    const auto end = [&](double centre) { return std::min(Canvas::Size, int(std::ceil(centre + reach))); };
    for (int y = first(d.at.cy); y < end(d.at.cy); ++y) {
        for (int x = first(d.at.cx); x < end(d.at.cx); ++x) {
            // Sampling at pixel centres keeps shapes symmetric: around a centre of 64, pixels 63
            // and 64 lie at -0.5 and +0.5.
            const double px = x + 0.5, py = y + 0.5;
            const Cover here = coverAt(px, py);
            if (here == Cover::None)
                continue;
            // Only uncovered neighbours make an edge, so detail marks do not show in outlines and
            // d.detail is unused there.
            if (d.style == Style::Outline) {
                if (onEdge(px, py))
                    canvas.set(x, y, d.colour);
            } else {
                canvas.set(x, y, here == Cover::Body ? d.colour : d.detail);
            }
        }
    }
}

} // namespace Pictures
