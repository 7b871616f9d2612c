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

// The step of a movement shown in frame `f`: the first frame shows the motif
// whole in the middle, since the library browser shows it as the picture.
int wholeFirst(int f)
{
    return (f + AnimationFrames / 2) % AnimationFrames;
}

enum class Effect { SlideRight, SlideDown, Blink, Grow, Spin, Bounce, ColourCycle, Count };

std::vector<Canvas> animate(Effect effect, MotifDrawing drawing)
{
    std::vector<Canvas> frames;
    const Colour first = drawing.colour;
    for (int f = 0; f < AnimationFrames; ++f) {
        MotifDrawing d = drawing;
        switch (effect) {
        case Effect::SlideRight: d.at.scale = 40, d.at.cx = -40 + wholeFirst(f) * 26; break;
        case Effect::SlideDown: d.at.scale = 40, d.at.cy = -40 + wholeFirst(f) * 26; break;
        case Effect::Blink: break;
        case Effect::Grow: d.at.scale = 8 + (f + AnimationFrames - 1) % AnimationFrames * 6.5; break;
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

// Five interlaced rings, a medal, a torch flame, a victory star and a single
// ring, each in seven colourings.
std::vector<Canvas> olympics(int i)
{
    const int k = i / 5;
    switch (i % 5) {
    case 0: {
        Canvas canvas;
        const double centres[5][2] = {{30, 52}, {64, 52}, {98, 52}, {47, 78}, {81, 78}};
        for (int ring = 0; ring < 5; ++ring) {
            MotifDrawing d = motifIn(litColour(k + ring), Motif::Ring);
            d.at = {centres[ring][0], centres[ring][1], 19, 0};
            drawMotif(canvas, d);
        }
        return {canvas};
    }
    case 1: {
        Canvas canvas = withMotif(Black, motifIn(litColour(k), Motif::Circle));
        MotifDrawing star = motifIn(litColour(k + 3), Motif::Star);
        star.at.scale = 30;
        drawMotif(canvas, star);
        return {canvas};
    }
    case 2: return {withMotif(Black, motifIn(litColour(k), Motif::Drop))};
    case 3: return {withMotif(Black, motifIn(litColour(k), Motif::Star))};
    default: return {withMotif(Black, motifIn(litColour(k), Motif::Ring))};
    }
}

// A flag on its pole: stripes of two colours, or one colour with a star.
Canvas flag(int j)
{
    Canvas canvas;
    canvas.paint([](double x, double y) { return x >= 16 && x < 22 && y >= 12 && y < 120; }, White);
    const Colour field = litColour(j / 2), second = litColour(j / 2 + 3);
    canvas.paint([](double x, double y) { return x >= 22 && x < 112 && y >= 16 && y < 76; }, field);
    if (j % 2 == 0) {
        canvas.paint([](double x, double y) { return x >= 22 && x < 112 && y >= 36 && y < 56; }, second);
    } else {
        MotifDrawing star = motifIn(second, Motif::Star);
        star.at = {46, 40, 18, 0};
        drawMotif(canvas, star);
    }
    return canvas;
}

// Ten stars, filled and outlined in turn, then ten flags.
std::vector<Canvas> starsAndFlags(int i)
{
    if (i >= 10)
        return {flag(i - 10)};
    MotifDrawing d = motifIn(litColour(i / 2), Motif::Star);
    d.style = i % 2 ? Style::Outline : Style::Filled;
    return {withMotif(Black, d)};
}

std::vector<Canvas> movingShapes(int i)
{
    static const Motif motifs[] = {Motif::Arrow, Motif::Circle, Motif::Star, Motif::Heart,
                                   Motif::Square, Motif::Triangle, Motif::Diamond, Motif::Smile,
                                   Motif::Sun, Motif::Plus, Motif::Bolt};
    const int effects = int(Effect::Count);
    return animate(Effect(i % effects), motifIn(litColour(i), motifs[i / effects]));
}

// A face in fifteen colourings, each moved in every way.
std::vector<Canvas> movingFaces(int i)
{
    const int effects = int(Effect::Count);
    const int which = i / effects;
    MotifDrawing face = motifIn(litColour(which), Motif::Smile);
    // Dark features first, then features in a second colour and in a third.
    const int variant = which / 7;
    face.detail = variant == 0 ? Black : litColour(which + (variant == 1 ? 3 : 5));
    return animate(Effect(i % effects), face);
}

} // namespace

std::vector<Canvas> drawPicture(int category, int index)
{
    // In the order of the browser's categories: Olympics, logos, arrows,
    // static signs, stars and flags, special characters, symbols, daily life;
    // animated logos, faces.
    switch (category) {
    case 0: return olympics(index);
    case 1: return shapes(index);
    case 2: return arrows(index);
    case 3: return signs(index);
    case 4: return starsAndFlags(index);
    case 5: return digits(index);
    case 6: return framedMotifs(index);
    case 7: return tiles(index);
    case 8: return movingShapes(index);
    default: return movingFaces(index);
    }
}

} // namespace Pictures
