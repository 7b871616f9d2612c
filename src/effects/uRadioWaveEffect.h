#pragma once

#include "uDynamicTextEffectBase.h"

// The characters light one after another: each starts as a disc, narrows to
// an ellipse and a line, then shows its glyph, which stays; the characters
// after it are hidden until their turn.
class RadioWaveEffect : public DynamicTextEffectBase
{
public:
    static constexpr int Cycle = 4;

    explicit RadioWaveEffect(const TFlashTextRegionInfo &region);

    void MakeCharBinary(const TLedBitmap &glyph, int x, int y) override;

    // The disc, the ellipse and the line of a glyph of `size` in `argb`, on
    // the unlit colour. With D = min(w, h) and T = (h − D) div 2: the disc
    // fills (0, T, D, D), the ellipse (D / 4, T, D / 2, D), the line is 2
    // pixels wide from (w div 2, 0) to (w div 2, h).
    static TLedBitmapDynArray WaveShapes(QSize size, std::uint32_t argb);
};
