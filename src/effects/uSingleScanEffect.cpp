/*
 * Two elements share one bar icon and run mirrored one-pixel moves, so both arrive in the same
 * frame.
 */
#include "uSingleScanEffect.h"

SingleScanEffect::SingleScanEffect(const TLedRect &area, std::uint32_t seed) : DynamicBackgroundEffectBase(area, seed)
{
    ElementCount = 2;
    FixedFrameCount = true;
    ElementIcons = true;
}

void SingleScanEffect::InitElements()
{
    // At width 64 this is 59 moves: one bar goes from 0 to 59, the other from 60 to 1, in 60
    // frames.
    const int repeat = W() - BarWidth - 1;
    if (!HasArea() || repeat < 1)
        return;
    const int bar = AddIcon(MakeFilledImage({BarWidth, H()}, Red));
    PlaceElement(0, 0, 0, bar, {ScriptLocus::move({1, 0}, repeat)});
    PlaceElement(1, W() - BarWidth, 0, bar, {ScriptLocus::move({-1, 0}, repeat)});
    FrameCount = W() - BarWidth;
}
