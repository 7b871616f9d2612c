/*
 * Scripts one six-frame turn per character: three wave shapes borrowed from RadioWaveEffect, two
 * flashes of the whole text area, then the glyph. Usually one element shows it all, jumping to the
 * area's corner for the flashes. When that jump is too long, a second element takes over the
 * flashes.
 */
#include "uFlashBulbEffect.h"

#include "uRadioWaveEffect.h"

FlashBulbEffect::FlashBulbEffect(const TFlashTextRegionInfo &region) : DynamicTextEffectBase(region)
{
    FrameCount = Cycle * CharCount();
}

void FlashBulbEffect::MakeCharBinary(const TLedBitmap &glyph, int x, int y)
{
    const int first = Cycle * (CharIndex - 1);
    // The three wave shapes come first: character 2 starts at frame 6, flashes at 9 and 10 and
    // shows its glyph from 11.
    const int flash = first + 3;
    QList<int> icons;
    for (const TLedBitmap &shape : RadioWaveEffect::WaveShapes(glyph.size(), FontArgb()))
        icons.append(AddIcon(shape));
    const int fontFlash = AddIcon(MakeFilledImage(TextAreaSize(), FontArgb()));
    const int yellowFlash = AddIcon(MakeFilledImage(TextAreaSize(), TLedColor::Create(FlashYellow).Argb));
    const int glyphIcon = AddIcon(glyph);

    CharScript script(*this, {x, y});
    script.Hide(0, first);
    for (int i = 0; i < icons.size(); ++i)
        script.Show(first + i, icons.at(i));
    const QPoint corner(-x, -y);
    // The element jumps to the corner and back again, so the offset and its opposite must both
    // fit.
    const bool cornerInReach = FitsStep(corner.x()) && FitsStep(corner.y()) && FitsStep(x) && FitsStep(y);
    if (cornerInReach) {
        script.Show(flash, fontFlash, corner);
        script.Show(flash + 1, yellowFlash, corner);
    } else {
        script.Hide(flash, flash + 2);
    }
    script.Show(flash + 2, glyphIcon);
    script.Finish();

    if (!cornerInReach) {
        CharScript flashAtCorner(*this, {0, 0});
        flashAtCorner.Hide(0, flash);
        flashAtCorner.Show(flash, fontFlash);
        flashAtCorner.Show(flash + 1, yellowFlash);
        flashAtCorner.Hide(flash + 2, FrameCount);
        flashAtCorner.Finish();
    }
}
