/*
 * Plays five steps per character, each character starting one frame after the one before, with
 * stretched images recentred on the glyph's place.
 */
#include "uSpringEffect.h"

#include "uDynamicImageMaker.h"

#include <cmath>

SpringEffect::SpringEffect(const TFlashTextRegionInfo &region) : DynamicTextEffectBase(region)
{
    FrameCount = CharCount() + Cycle - 1;
}

int SpringEffect::HeightChange(int height, int k)
{
    // These are rows added, not final heights: a glyph 16 high becomes 48, 32, then 24.
    switch (k) {
    case 2: return 2 * height;
    case 3: return height;
    case 4: return int(std::trunc(0.5 * height));
    default: return 0;
    }
}

void SpringEffect::MakeCharBinary(const TLedBitmap &glyph, int x, int y)
{
    const int first = CharIndex - 1;
    CharScript script(*this, {x, y});
    script.Hide(0, first);
    for (int i = 1; i <= Cycle; ++i) {
        // Step 5 wraps to 0, so the cycle both begins and ends on the plain glyph.
        const int k = i % Cycle;
        const TLedBitmap image =
            k == 0 || k == 1 ? glyph : DynamicImageMaker::StretchGlyph(glyph, 0, HeightChange(glyph.height(), k));
        script.Show(first + i - 1, AddIcon(image), CentringOffset(glyph, image));
    }
    script.Finish();
}
