#include "uWaltzEffect.h"

#include "uDynamicImageMaker.h"

#include <cmath>

WaltzEffect::WaltzEffect(const TFlashTextRegionInfo &region) : DynamicTextEffectBase(region)
{
    FrameCount = 2 * IconsPerCharacter;
}

int WaltzEffect::WidthChange(int width, int icon)
{
    const double change = icon <= 5 ? width * icon / 5.0 - 2 : width * (10 - icon) / 5.0;
    return -int(std::trunc(change));
}

void WaltzEffect::MakeCharBinary(const TLedBitmap &glyph, int x, int y)
{
    const TLedBitmap mirrored(glyph.image().mirrored(true, false));
    TLedBitmapDynArray images{glyph};
    for (int i = 2; i <= IconsPerCharacter; ++i)
        images.append(DynamicImageMaker::StretchGlyph(i > 5 ? mirrored : glyph, WidthChange(glyph.width(), i), 0));

    QList<int> icons;
    for (const TLedBitmap &image : images)
        icons.append(AddIcon(image));
    // Each step moves by half of how much the icon shrinks from the one
    // before. The second half plays the icons back, so its steps undo those
    // of the first and the character ends where it began.
    CharScript script(*this, {x, y});
    QPoint offset;
    int previous = 1;
    const auto show = [&](int frame, int i) {
        offset += CentringOffset(images.at(previous - 1), images.at(i - 1));
        script.Show(frame, icons.at(i - 1), offset);
        previous = i;
    };
    for (int i = 1; i <= IconsPerCharacter; ++i)
        show(i - 1, i);
    for (int i = IconsPerCharacter - 1; i >= 1; --i)
        show(2 * IconsPerCharacter - 1 - i, i);
    script.Finish();
}
