#include "PictureDesigns.h"

#include "PictureMotifs.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace Pictures {

namespace {

constexpr int AnimationFrames = 8;
constexpr int StillMotifCount = int(Motif::Digit); // every motif but the digits

MotifDrawing motifIn(Colour colour, Motif motif, int glyph = 0)
{
    MotifDrawing drawing;
    drawing.motif = motif;
    drawing.glyph = glyph;
    drawing.colour = colour;
    return drawing;
}

Canvas withMotif(Colour background, const MotifDrawing &drawing)
{
    Canvas canvas(background);
    drawMotif(canvas, drawing);
    return canvas;
}

// A border band `width` pixels wide along the picture's edges; `on` picks
// which of its pixels are lit.
template<typename On>
void drawFrame(Canvas &canvas, int width, Colour colour, On on)
{
    const int last = Canvas::Size - 1;
    canvas.paint(
        [&](double x, double y) {
            const int px = int(x), py = int(y);
            const int edge = std::min(std::min(px, py), std::min(last - px, last - py));
            return edge < width && on(px, py, edge);
        },
        colour);
}

void drawSolidFrame(Canvas &canvas, int width, Colour colour)
{
    drawFrame(canvas, width, colour, [](int, int, int) { return true; });
}

Canvas frameDesign(int style, Colour colour)
{
    Canvas canvas;
    switch (style) {
    case 0:
        drawSolidFrame(canvas, 8, colour);
        break;
    case 1: // two thin lines
        drawFrame(canvas, 14, colour, [](int, int, int edge) { return edge < 3 || (edge >= 10 && edge < 13); });
        break;
    case 2: // dashes
        drawFrame(canvas, 8, colour, [](int x, int y, int) { return (x / 12 + y / 12) % 2 == 0; });
        break;
    case 3: // dots
        drawFrame(canvas, 10, colour, [](int x, int y, int edge) { return edge >= 3 && edge < 7 && (x + y) % 8 < 4; });
        break;
    default: // corner pieces
        drawFrame(canvas, 8, colour, [](int x, int y, int) {
            const auto nearEnd = [](int v) { return v < 32 || v >= Canvas::Size - 32; };
            return nearEnd(x) && nearEnd(y);
        });
        break;
    }
    return canvas;
}

Canvas patternDesign(int kind, Colour fg, Colour bg)
{
    Canvas canvas(bg);
    const double mid = Canvas::Size / 2.0;
    canvas.paint(
        [&](double x, double y) {
            const int px = int(x), py = int(y);
            switch (kind) {
            case 0: return (py / 8) % 2 == 0;
            case 1: return (px / 8) % 2 == 0;
            case 2: return ((px + py) / 11) % 2 == 0;
            case 3: return (px / 16 + py / 16) % 2 == 0;
            case 4: return std::hypot(px % 16 - 7.5, py % 16 - 7.5) <= 4.5;
            case 5: return px % 16 < 2 || py % 16 < 2;
            case 6: return int(std::max(std::abs(x - mid), std::abs(y - mid)) / 8) % 2 == 0;
            case 7: return int(std::hypot(x - mid, y - mid) / 8) % 2 == 0;
            case 8: return ((py + std::abs(px % 32 - 16)) / 8) % 2 == 0;
            default: return py % 16 < 2 || (px + (py / 16) % 2 * 16) % 32 < 2; // bricks
            }
        },
        fg);
    return canvas;
}

enum class Effect { SlideRight, SlideDown, Blink, Grow, Spin, Bounce, ColourCycle, Count };

std::vector<Canvas> animate(Effect effect, MotifDrawing drawing)
{
    std::vector<Canvas> frames;
    const Colour first = drawing.colour;
    for (int f = 0; f < AnimationFrames; ++f) {
        MotifDrawing d = drawing;
        switch (effect) {
        case Effect::SlideRight: d.at.scale = 40, d.at.cx = -40 + f * 26; break;
        case Effect::SlideDown: d.at.scale = 40, d.at.cy = -40 + f * 26; break;
        case Effect::Blink: break;
        case Effect::Grow: d.at.scale = 8 + f * 6.5; break;
        case Effect::Spin: d.at.angle = f * 45; break;
        case Effect::Bounce: d.at.scale = 30, d.at.cy = 96 - 56 * std::sin(f * std::numbers::pi / AnimationFrames); break;
        case Effect::ColourCycle: d.colour = litColour(first - Red + f); break;
        case Effect::Count: break;
        }
        frames.push_back(effect == Effect::Blink && f % 2 ? Canvas() : withMotif(Black, d));
    }
    return frames;
}

std::vector<Canvas> arrows(int i)
{
    MotifDrawing d = motifIn(litColour(i / 8), Motif::Arrow);
    d.at.angle = i % 8 * 45;
    d.style = (i / 8) % 2 ? Style::Outline : Style::Filled;
    return {withMotif(Black, d)};
}

std::vector<Canvas> shapes(int i)
{
    static const Motif motifs[] = {Motif::Circle, Motif::Ring, Motif::Square, Motif::SquareOutline,
                                   Motif::Triangle, Motif::Diamond, Motif::Star, Motif::Heart,
                                   Motif::Hexagon, Motif::Plus, Motif::XMark, Motif::Moon};
    return {withMotif(Black, motifIn(litColour(i), motifs[i % 12]))};
}

std::vector<Canvas> digits(int i)
{
    return {withMotif(Black, motifIn(litColour(i / 11), Motif::Digit, i % 11))};
}

std::vector<Canvas> signs(int i)
{
    static const Motif motifs[] = {Motif::Check, Motif::XMark, Motif::Warning, Motif::NoEntry,
                                   Motif::Plus, Motif::Sun, Motif::Moon, Motif::Smile,
                                   Motif::Note, Motif::House, Motif::Clock};
    return {withMotif(Black, motifIn(litColour(i / 11), motifs[i % 11]))};
}

std::vector<Canvas> patterns(int i)
{
    const int k = i / 10;
    return {patternDesign(i % 10, litColour(k), k < 4 ? Black : litColour(k + 3))};
}

// Every still motif in every colour, framed in a second colour.
std::vector<Canvas> framedMotifs(int i)
{
    const int k = i / StillMotifCount;
    MotifDrawing d = motifIn(litColour(k), Motif(i % StillMotifCount));
    d.at.scale = 46;
    Canvas canvas = withMotif(Black, d);
    drawSolidFrame(canvas, 4, litColour(k + 3));
    return {canvas};
}

// Sign-like tiles: a dark motif on a lit background, then outlines.
std::vector<Canvas> tiles(int i)
{
    static const Motif motifs[] = {Motif::Arrow, Motif::Star, Motif::Heart, Motif::Check,
                                   Motif::XMark, Motif::Warning, Motif::NoEntry, Motif::Smile,
                                   Motif::Sun, Motif::Moon, Motif::Note, Motif::House,
                                   Motif::Clock, Motif::Drop, Motif::Tree, Motif::Bolt};
    const int k = i / 16;
    MotifDrawing d = motifIn(Black, motifs[i % 16]);
    d.at.scale = 48;
    if (k < 7) {
        d.detail = litColour(k);
        return {withMotif(litColour(k), d)};
    }
    d.colour = litColour(k - 7);
    d.style = Style::Outline;
    Canvas canvas = withMotif(Black, d);
    drawSolidFrame(canvas, 3, d.colour);
    return {canvas};
}

std::vector<Canvas> movingShapes(int i)
{
    static const Motif motifs[] = {Motif::Arrow, Motif::Circle, Motif::Star, Motif::Heart,
                                   Motif::Square, Motif::Triangle, Motif::Diamond, Motif::Smile,
                                   Motif::Sun, Motif::Plus, Motif::Bolt};
    const int effects = int(Effect::Count);
    return animate(Effect(i % effects), motifIn(litColour(i), motifs[i / effects]));
}

std::vector<Canvas> movingSigns(int i)
{
    static const Motif signsAfterDigits[] = {Motif::Check, Motif::XMark, Motif::Warning, Motif::Note, Motif::Clock};
    const int effects = int(Effect::Count);
    const int which = i / effects;
    const MotifDrawing d = which < 10 ? motifIn(litColour(i), Motif::Digit, which)
                                      : motifIn(litColour(i), signsAfterDigits[which - 10]);
    return animate(Effect(i % effects), d);
}

} // namespace

std::vector<Canvas> drawPicture(int category, int index)
{
    switch (category) {
    case 0: return arrows(index);
    case 1: return shapes(index);
    case 2: return digits(index);
    case 3: return signs(index);
    case 4: return {frameDesign(index % 5, litColour(index / 5))};
    case 5: return patterns(index);
    case 6: return framedMotifs(index);
    case 7: return tiles(index);
    case 8: return movingShapes(index);
    default: return movingSigns(index);
    }
}

} // namespace Pictures
