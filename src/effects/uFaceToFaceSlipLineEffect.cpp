/*
 * The lines are placed once and given a single scripted run: the first half steps right one pixel
 * a frame, the rest step left from the right edge.
 */
#include "uFaceToFaceSlipLineEffect.h"

FaceToFaceSlipLineEffect::FaceToFaceSlipLineEffect(const TLedRect &area, std::uint32_t seed)
    : DynamicBackgroundEffectBase(area, seed)
{
    ElementCount = W() > 0 ? (W() + Spacing - 1) / Spacing : 0;
    FixedFrameCount = true;
    ElementIcons = true;
}

void FaceToFaceSlipLineEffect::InitElements()
{
    const int n = ElementCount;
    const int half = n / 2;
    const int frames = 2 * W() - 5 * (n - 1);
    // A sign 64 wide has 8 lines and 128 − 35 = 93 frames, hence 92 moves; without at least one
    // move nothing is placed.
    if (!HasArea() || frames - 1 < 1)
        return;
    const int line = AddIcon(MakeFilledImage({LineWidth, H()}, Red));
    for (int i = 0; i < n; ++i) {
        if (i < half)
            PlaceElement(i, Spacing * i + 5 - W() / 2, 0, line, {ScriptLocus::move({1, 0}, frames - 1)});
        else
            PlaceElement(i, Spacing * (i - half) + W(), 0, line, {ScriptLocus::move({-1, 0}, frames - 1)});
    }
    FrameCount = frames;
}
