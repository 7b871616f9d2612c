#pragma once

#include "uDataDefines.h"

// The glyph transforms of the card-side flash-text effects: a character's
// image turned about its centre or stretched, pixel for pixel (nothing is
// blended), so the preview and the card's icons show the same pixels.
class DynamicImageMaker
{
public:
    DynamicImageMaker() = delete;

    // The glyph turned by `angle` degrees (clockwise on the screen) about
    // (width div 2, height div 2), on an image of its own size filled with
    // the unlit-LED colour: corners that leave the frame are cut, pixels the
    // glyph no longer covers stay unlit. Null for a null glyph.
    static TLedBitmap RotateGlyph(const TLedBitmap &glyph, double angle);
    // The glyph stretched over a transparent image of (width + dw) ×
    // (height + dh); negative steps shrink it. Null for a null glyph, or when
    // the new size has no pixel.
    static TLedBitmap StretchGlyph(const TLedBitmap &glyph, int dw, int dh);
};
