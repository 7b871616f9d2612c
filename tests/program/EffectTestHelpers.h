#pragma once

#include "uAnimateType.h"
#include "uEffect.h"

#include <QColor>

#include <memory>

namespace EffectTest {

// The unlit-LED colour every frame starts from.
inline constexpr QRgb Off = 0xFF444444u;

// A picture whose every pixel has its own colour, none of them the unlit one.
inline TLedBitmap distinctPicture(int width, int height, int page = 0)
{
    TLedBitmap picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.image().setPixel(x, y, qRgb(20 + 25 * (x % 8), 20 + 30 * (y % 6), 100 + 50 * page));
    return picture;
}

// The effect of that number set up as the player sets it up.
inline std::unique_ptr<Effect> makeEffect(AnimateType type, const TLedBitmap &picture, int tag = -1,
                                          Effect::TGetNextImageEvent next = {})
{
    std::unique_ptr<Effect> effect = CreateEffect(AnimateTypeName(type));
    effect->SetImages({picture});
    effect->Tag = tag;
    effect->OnGetNextImage = std::move(next);
    return effect;
}

// Frames delivered before the end, counting at most `limit`.
inline int countFrames(Effect &effect, int limit)
{
    int frames = 0;
    while (frames < limit && effect.GetOutputBitmap())
        ++frames;
    return frames;
}

// Frame n of the effect, or nullptr when it ended before.
inline const TLedBitmap *playTo(Effect &effect, int n)
{
    const TLedBitmap *frame = nullptr;
    for (int i = 1; i <= n; ++i) {
        frame = effect.GetOutputBitmap();
        if (!frame)
            return nullptr;
    }
    return frame;
}

} // namespace EffectTest
