#pragma once

#include "uDynamicTextEffectBase.h"

// Every character beats once: the glyph, then the glyph shrunk to half its
// size (the halves taken away rounding toward zero) on its centre.
class HeartBeatEffect : public DynamicTextEffectBase
{
public:
    explicit HeartBeatEffect(const TFlashTextRegionInfo &region);

    void MakeCharBinary(const TLedBitmap &glyph, int x, int y) override;
};
