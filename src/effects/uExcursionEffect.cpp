#include "uExcursionEffect.h"

#include <cmath>

ExcursionEffect::ExcursionEffect(const TFlashTextRegionInfo &region) : DynamicTextEffectBase(region)
{
    FrameCount = Steps;
}

void ExcursionEffect::MakeCharBinary(const TLedBitmap &glyph, int x, int y)
{
    CharScript script(*this, {x, y});
    for (int step = 1; step <= Steps; ++step)
        script.Show(step - 1, AddIcon(DriftImage(glyph, step)));
    script.Finish();
}

TLedBitmap ExcursionEffect::DriftImage(const TLedBitmap &glyph, int step)
{
    const int w = glyph.width();
    const int h = glyph.height();
    TLedBitmap image = MakeUnlitImage(glyph.size());
    const double target = step == Steps ? w : double(step) * w / Steps;
    if (target <= 0)
        return image;
    // Nearest neighbour: target pixel d takes the source pixel under its
    // centre, the source rectangle being w wide and starting at w − O.
    const QImage source = glyph.image().convertToFormat(QImage::Format_ARGB32);
    for (int d = 0; d + 0.5 < target && d < w; ++d) {
        const auto from = int(std::floor(w - target + (d + 0.5) * w / target));
        if (from < 0 || from >= w)
            continue;
        for (int row = 0; row < h; ++row)
            image.image().setPixel(d, row, source.pixel(from, row));
    }
    return image;
}
