#pragma once

#include "uDynamicTextEffectBase.h"

// All characters turn together like a card seen edge on: the glyph narrows
// (icons 2 … 5), comes back mirrored (icons 6 … 10), and the second half of
// the twenty frames plays icons 9 … 1 backwards. Each step moves the
// character by half the change of the icon's size.
class WaltzEffect : public DynamicTextEffectBase
{
public:
    static constexpr int IconsPerCharacter = 10;

    explicit WaltzEffect(const TFlashTextRegionInfo &region);

    void MakeCharBinary(const TLedBitmap &glyph, int x, int y) override;

    // The width change of icon `icon` (2 … 10) of a glyph `width` wide:
    // −Trunc(w × i / 5 − 2) up to 5, then −Trunc(w × (10 − i) / 5).
    static int WidthChange(int width, int icon);
};
