#pragma once

#include "uEffect.h"

// The effects that show whole pictures: the immediate display, the moving
// pages and the blinks.

// Shows each page the owner supplies, one per frame, without end (a clock
// region refreshes on every tick). Without a page source it ends at once.
class Animator01 : public Effect
{
public:
    explicit Animator01(const EffectParameters &) {}
    const TLedBitmap *GetOutputBitmap() override;
};

// Pages that follow each other without a gap, one pixel per frame, toward +x
// (+y) for step +1 and the other way for −1. A region's first page comes in
// from outside the area, a border side's strip starts in place. Without a page
// source the start picture repeats endlessly; a missing page ends the effect.
// Blinking members show an empty frame on every even frame.
class ConsecutiveMove : public DirectionalEffect
{
public:
    explicit ConsecutiveMove(const EffectParameters &p) : DirectionalEffect(p), Blinking(p.Blinking) {}
    const TLedBitmap *GetOutputBitmap() override;

private:
    void start();
    bool advance();
    TLedBitmap nextPage();
    void draw(FramePainter &frame, const TLedBitmap &page, int offset);

    bool Blinking;
    TLedBitmap CurrentImage;
    TLedBitmap NextImage;
    int CurrentOffset = 0;
    int NextOffset = 0;
    int Span = 0;
    bool m_ended = false;
};

// The picture on odd frames, an empty frame on even ones: nine frames (mode 0)
// or without end (mode 1, all four sides of a blinking flash border).
class Blink : public Effect
{
public:
    enum : std::uint8_t { NineFrames = 0, Endless = 1 };
    explicit Blink(const EffectParameters &p) : Mode(p.Mode) {}
    const TLedBitmap *GetOutputBitmap() override;

private:
    std::uint8_t Mode;
};

// Alternates the picture with a recoloured copy of it: unlit LEDs light up
// yellow, red turns green, green turns red, everything else goes dark.
class Animator34 : public Effect
{
public:
    explicit Animator34(const EffectParameters &) {}
    const TLedBitmap *GetOutputBitmap() override;

private:
    void drawInverted();

    int BlinkCount = 10;
};
