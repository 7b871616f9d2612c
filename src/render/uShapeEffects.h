#pragma once

#include "uEffect.h"

// The effects that uncover or cover the picture with polygons.

// A page corner folding away: mode 1 from the lower left, mode 0 from the lower right.
class PageTurning : public ModeEffect
{
public:
    explicit PageTurning(const EffectParameters &p) : ModeEffect(p) {}
    const TLedBitmap *GetOutputBitmap() override;

private:
    int EdgeY = 0;
    int EdgeX = 0;
};

// A fan: mode 1 opens upward from the bottom centre, mode 0 closes toward the centre line.
class Scallops : public ModeEffect
{
public:
    explicit Scallops(const EffectParameters &p) : ModeEffect(p) {}
    const TLedBitmap *GetOutputBitmap() override;

private:
    const TLedBitmap *opening();
    const TLedBitmap *closing();

    int EdgeY = 0;
    int EdgeX = 0;
};

// Two figures fanning out from the centre whose outer points run along the
// border: mode 0 clockwise, mode 1 anticlockwise.
class Sweep : public ModeEffect
{
public:
    explicit Sweep(const EffectParameters &p) : ModeEffect(p) {}
    const TLedBitmap *GetOutputBitmap() override;

private:
    QPainterPath clockwise(int n) const;
    QPainterPath anticlockwise(int n) const;
};

// A diamond around the centre: growing (mode 1) or closing in (mode 0).
class Rhombus : public ModeEffect
{
public:
    explicit Rhombus(const EffectParameters &p) : ModeEffect(p) {}
    const TLedBitmap *GetOutputBitmap() override;
};

// A plus-shaped cross around the centre: growing (mode 1) or shrinking (mode 0).
class Cross : public ModeEffect
{
public:
    explicit Cross(const EffectParameters &p) : ModeEffect(p) {}
    const TLedBitmap *GetOutputBitmap() override;
};

// A shape growing from one corner until it covers the area. The mode names the
// corner.
class CornerCover : public ModeEffect
{
public:
    enum : std::uint8_t { LowerLeft = 0, UpperLeft = 1, LowerRight = 2, UpperRight = 3 };
    const TLedBitmap *GetOutputBitmap() override;

protected:
    explicit CornerCover(const EffectParameters &p) : ModeEffect(p) {}
    // The shape at scale s (0 < s ≤ 1) placed in its corner.
    virtual QPainterPath shape(double s) const = 0;
    // The corner, and the directions from it into the area (±1 each).
    QPointF corner() const;
    QPointF inward() const;

private:
    bool atRight() const;
    bool atBottom() const;
};

class CornerRectangle : public CornerCover
{
public:
    explicit CornerRectangle(const EffectParameters &p) : CornerCover(p) {}

private:
    QPainterPath shape(double s) const override;
};

class CornerTriangle : public CornerCover
{
public:
    explicit CornerTriangle(const EffectParameters &p) : CornerCover(p) {}

private:
    QPainterPath shape(double s) const override;
};
