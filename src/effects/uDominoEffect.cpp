/*
 * Gives each character thirteen successive icons, delayed by two frames per character, and lets
 * the table of angle steps decide the turn.
 */
#include "uDominoEffect.h"

#include "uDynamicImageMaker.h"

namespace {

// Multiples of the angle step, by k.
constexpr int AngleSteps[DominoEffect::Cycle] = {0, 0, 1, 2, 3, 2, 1, 0, -1, -2, -3, -2, -1};

} // namespace

DominoEffect::DominoEffect(const TFlashTextRegionInfo &region) : DynamicTextEffectBase(region)
{
    // The last character starts at frame 2 × (CharCount() − 1) and needs 13: three characters give
    // 4 + 13 = 17 frames.
    FrameCount = 2 * CharCount() + Cycle - 2;
}

float DominoEffect::Angle(int k)
{
    return float(AngleSteps[k]) * AngleStep;
}

void DominoEffect::MakeCharBinary(const TLedBitmap &glyph, int x, int y)
{
    const int first = 2 * (CharIndex - 1);
    CharScript script(*this, {x, y});
    for (int i = 1; i <= Cycle; ++i) {
        // i = 13 wraps to k = 0, so the last icon is upright.
        const float angle = Angle(i % Cycle);
        const int icon = AddIcon(angle == 0 ? glyph : DynamicImageMaker::RotateGlyph(glyph, angle));
        // Frame 0 needs an icon too, or a later character would be missing until its turn.
        if (i == 1)
            script.Show(0, icon);
        script.Show(first + i - 1, icon);
    }
    script.Finish();
}
