#pragma once

#include "uDynamicTextEffectBase.h"

// The characters light one after another as with RadioWave, but between the
// line and the glyph the whole text area flashes: once in the font colour,
// once in yellow.
//
// The flash is an icon of the area's size at its top-left corner. The card
// moves an element at most 127 pixels a frame, so a character whose place is
// farther from the corner does not jump there: it hides for those two frames
// and an element of its own, placed at the corner, shows the flash.
class FlashBulbEffect : public DynamicTextEffectBase
{
public:
    static constexpr int Cycle = 6;
    // Yellow as a Windows colour value.
    static constexpr std::int32_t FlashYellow = 0x00FFFF;

    explicit FlashBulbEffect(const TFlashTextRegionInfo &region);

    void MakeCharBinary(const TLedBitmap &glyph, int x, int y) override;
};
