#include "BorderStrips.h"

#include <QRegularExpression>
#include <QTransform>

#include <cstdlib>

namespace BorderStrips {

namespace {

// The first index of each thickness 1 … 8, and the end of the last.
constexpr int FirstIndexOfHeight[] = {0, 8, 18, 30, 41, 46, 51, 56, CountPerFamily};

// Exact palette colours: red, yellow, green, and black for the gaps.
constexpr QRgb Gap = 0xFF000000;
constexpr QRgb PaletteColours[] = {0xFFFF0000, 0xFFFFFF00, 0xFF00FF00};

enum Shape {
    // Patterns along the strip, for every thickness.
    Solid, Dashes, Dots, LongDashes, DashDot, LongShort, SparseDots, Ramp,
    // Patterns that use the thickness.
    Chevrons, Diagonals, Checks, Rails, Zigzag, Arrows,
    ShapeCount
};

// Thin strips take the patterns along the strip in order; thicker ones start
// at the patterns that use their thickness, each thickness at another one.
Shape shapeOf(int height, int index)
{
    const int variant = index - FirstIndexOfHeight[height - 1];
    if (height == 1)
        return Shape(variant);
    return Shape((Chevrons + variant + (height - 2) * 3) % ShapeCount);
}

// The segment a pixel belongs to (which colour a flashing strip gives it), or
// −1 for a gap.
int segmentAt(Shape shape, int x, int y, int h)
{
    const int fromMiddle = std::abs(2 * y - (h - 1));
    switch (shape) {
    case Solid: return x / 8;
    case Dashes: return x % 8 < 4 ? x / 8 : -1;
    case Dots: return x % 2 == 0 ? x / 2 : -1;
    case LongDashes: return x % 16 < 8 ? x / 16 : -1;
    case DashDot: return x % 16 < 8 ? 2 * (x / 16) : (x % 16 >= 10 && x % 16 < 12) ? 2 * (x / 16) + 1 : -1;
    case LongShort: return x % 32 < 16 ? 2 * (x / 32) : (x % 32 >= 20 && x % 32 < 24) ? 2 * (x / 32) + 1 : -1;
    case SparseDots: return x % 4 == 0 ? x / 4 : -1;
    case Ramp: return x % 8 <= (x / 8) ? x / 8 : -1; // dashes growing from 1 to 8 pixels
    case Chevrons: return (x + fromMiddle) % 8 < 4 ? (x + fromMiddle) / 8 : -1;
    case Diagonals: return (x + y) % 8 < 4 ? (x + y) / 8 : -1;
    case Checks: return (x / 2 + y) % 2 == 0 ? x / 4 : -1;
    case Rails:
        if (y == 0 || y == h - 1)
            return x % 8 < 6 ? x / 8 : -1;
        return x % 8 == 7 ? x / 8 + 1 : -1;
    case Zigzag: {
        if (h == 1)
            return x / 8;
        const int period = 2 * (h - 1), t = x % period;
        return y == (t < h ? t : period - t) ? x / 8 : -1;
    }
    case Arrows: return (x % 8) >= fromMiddle / 2 && (x % 8) < fromMiddle / 2 + 3 ? x / 8 : -1;
    case ShapeCount: break;
    }
    return -1;
}

TLedBitmap drawStrip(bool oneColour, int height, int index)
{
    TLedBitmap strip(Width, height);
    const Shape shape = shapeOf(height, index);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const int segment = segmentAt(shape, x, y, height);
            // One-colour strips keep one colour throughout; flashing strips
            // change colour from segment to segment.
            const int colour = oneColour ? index % 3 : (segment + index) % 3;
            strip.image().setPixel(x, y, segment < 0 ? Gap : PaletteColours[colour]);
        }
    }
    return strip;
}

} // namespace

int heightOfIndex(int index)
{
    for (int h = 1; h <= 8; ++h) {
        if (index >= FirstIndexOfHeight[h - 1] && index < FirstIndexOfHeight[h])
            return h;
    }
    return 0;
}

QString resourceName(int kind, int index)
{
    const int height = heightOfIndex(index);
    if (height == 0)
        return {};
    return QStringLiteral("wb%1_%2_%3").arg(kind == 1 ? 1 : 2).arg(height).arg(index);
}

TLedBitmap load(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^wb([12])_[1-8]_(\\d{1,2})$"));
    const QString wanted = name.toLower();
    const QRegularExpressionMatch match = pattern.match(wanted);
    if (!match.hasMatch())
        return {};
    const int kind = match.captured(1).toInt();
    const int index = match.captured(2).toInt();
    // The one name each strip has: this rejects a wrong height and a leading zero.
    if (resourceName(kind, index) != wanted)
        return {};
    return drawStrip(kind == 1, heightOfIndex(index), index);
}

TLedBitmap bitmap(int kind, int index)
{
    const QString name = resourceName(kind, index);
    return name.isEmpty() ? TLedBitmap() : load(name);
}

TLedBitmapDynArray fourSides(const TLedBitmap &strip)
{
    const auto turned = [&](int degrees) { return TLedBitmap(strip.image().transformed(QTransform().rotate(degrees))); };
    return {strip, turned(180), turned(270), turned(90)};
}

} // namespace BorderStrips
