#pragma once

#include "PictureCanvas.h"

// The drawings the picture library is made of. Each motif is described in its
// own square [-1, 1] × [-1, 1] (v pointing down) and placed on the canvas by a
// centre, a scale and a clockwise rotation, so that animations only move,
// grow or turn a placement.
namespace Pictures {

enum class Motif {
    Arrow, Circle, Ring, Square, SquareOutline, Triangle, Diamond, Star, Heart, Hexagon, Plus, XMark,
    Check, Moon, Sun, Smile, Bolt, Warning, NoEntry, Note, House, Clock, Drop, Tree, Digit,
};

// Digit motifs draw 0 … 9 as seven segments; this value draws a colon.
inline constexpr int ColonGlyph = 10;

enum class Style { Filled, Outline };

struct Placement
{
    double cx = Canvas::Size / 2.0;
    double cy = Canvas::Size / 2.0;
    double scale = 52; // pixels per motif unit
    double angle = 0;  // degrees, clockwise
};

struct MotifDrawing
{
    Motif motif = Motif::Circle;
    int glyph = 0; // the digit of a Digit motif
    Colour colour = Red;
    Colour detail = Black; // eyes, doors and other marks inside a motif
    Style style = Style::Filled;
    Placement at;
};

void drawMotif(Canvas &canvas, const MotifDrawing &drawing);

} // namespace Pictures
