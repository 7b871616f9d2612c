/*
 * Plays a twenty-step roll for each character, starting one frame later than its predecessor. A
 * step picks the upright or flipped glyph, changes its height and recentres the result, so the
 * middle stays put.
 */
#include "uRollOverEffect.h"

#include "uDynamicImageMaker.h"

#include <cmath>

RollOverEffect::RollOverEffect(const TFlashTextRegionInfo &region) : DynamicTextEffectBase(region)
{
    // The last character starts at frame CharCount() − 1 and needs the full cycle: 3 characters
    // take 22 frames.
    FrameCount = CharCount() + Cycle - 1;
}

int RollOverEffect::HeightChange(int height, int k)
{
    const double h = height;
    double change = 0;
    // For height 16, step 5 removes 14 rows and step 6 removes 12, already upside down; step 10
    // removes none.
    if (k >= 2 && k <= 5)
        change = h * k / 5 - 2;
    else if (k >= 6 && k <= 10)
        change = h * (10 - k) / 5;
    else if (k >= 11 && k <= 15)
        change = h * (k - 10) / 5 - 2;
    else if (k >= 16)
        change = h * (20 - k) / 5;
    return -int(std::trunc(change));
}

void RollOverEffect::MakeCharBinary(const TLedBitmap &glyph, int x, int y)
{
    const TLedBitmap upsideDown(glyph.image().mirrored(false, true));
    const int first = CharIndex - 1;
    CharScript script(*this, {x, y});
    script.Hide(0, first);
    for (int i = 1; i <= Cycle; ++i) {
        // Step 20 wraps to 0, which ends the roll on the plain glyph.
        const int k = i % Cycle;
        const TLedBitmap image = k < 2 ? glyph
                                       : DynamicImageMaker::StretchGlyph(UpsideDown(k) ? upsideDown : glyph, 0,
                                                                         HeightChange(glyph.height(), k));
        script.Show(first + i - 1, AddIcon(image), CentringOffset(glyph, image));
    }
    script.Finish();
}
