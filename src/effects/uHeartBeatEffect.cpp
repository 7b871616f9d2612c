/*
 * Gives each character a two-frame script, the second frame shifted to keep the smaller image
 * centred.
 */
#include "uHeartBeatEffect.h"

#include "uDynamicImageMaker.h"

HeartBeatEffect::HeartBeatEffect(const TFlashTextRegionInfo &region) : DynamicTextEffectBase(region)
{
    FrameCount = 2;
}

void HeartBeatEffect::MakeCharBinary(const TLedBitmap &glyph, int x, int y)
{
    CharScript script(*this, {x, y});
    script.Show(0, AddIcon(glyph));
    // Integer halves are taken away: a glyph 15 wide loses 7 and keeps 8.
    const TLedBitmap shrunk = DynamicImageMaker::StretchGlyph(glyph, -(glyph.width() / 2), -(glyph.height() / 2));
    script.Show(1, AddIcon(shrunk), CentringOffset(glyph, shrunk));
    script.Finish();
}
