#pragma once

#include "uEffect.h"

// The effects that uncover or cover the picture in whole-pixel rectangles.

// Uncovers the picture from one edge, one line per frame.
class Overlap : public DirectionalEffect
{
public:
    explicit Overlap(const EffectParameters &p) : DirectionalEffect(p) {}
    const TLedBitmap *GetOutputBitmap() override;
};

// Like Overlap, with each line's colour at the moving edge brushed over the
// part still hidden.
class Laser : public DirectionalEffect
{
public:
    explicit Laser(const EffectParameters &p) : DirectionalEffect(p) {}
    const TLedBitmap *GetOutputBitmap() override;

private:
    void brushLine(FramePainter &frame, int line, int n);
};

// Opens from the centre line outward: mode 1 left and right, mode 0 up and down.
class CurtainUp : public ModeEffect
{
public:
    explicit CurtainUp(const EffectParameters &p) : ModeEffect(p) {}
    const TLedBitmap *GetOutputBitmap() override;
};

// Closes from the outer edges toward the centre: mode 1 across, mode 0 down.
class CurtainFall : public ModeEffect
{
public:
    explicit CurtainFall(const EffectParameters &p) : ModeEffect(p) {}
    const TLedBitmap *GetOutputBitmap() override;
};

// Twenty slats that open together.
class Blind : public DirectionalEffect
{
public:
    explicit Blind(const EffectParameters &p) : DirectionalEffect(p) {}
    const TLedBitmap *GetOutputBitmap() override;
};

// Twenty bands that open from alternate sides: mode 0 rows, mode 1 columns.
class Intersperse : public ModeEffect
{
public:
    explicit Intersperse(const EffectParameters &p) : ModeEffect(p) {}
    const TLedBitmap *GetOutputBitmap() override;
};

// Bands that each open from their top (mode 0) or left (mode 1) edge, every
// band one step after the one before it.
class RollingBlind : public ModeEffect
{
public:
    explicit RollingBlind(const EffectParameters &p) : ModeEffect(p) {}
    const TLedBitmap *GetOutputBitmap() override;
};

// A grid of stripes that narrow by two pixels a frame.
class Animator33 : public Effect
{
public:
    explicit Animator33(const EffectParameters &) {}
    const TLedBitmap *GetOutputBitmap() override;

private:
    int CellWidth = 0;
    int CellHeight = 0;
    int Gap = 0;
};

// A rectangle around the centre: growing (mode 1) or closing in (mode 0).
class Box : public ModeEffect
{
public:
    explicit Box(const EffectParameters &p) : ModeEffect(p) {}
    const TLedBitmap *GetOutputBitmap() override;
};
