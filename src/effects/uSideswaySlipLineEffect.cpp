/*
 * One bar icon serves all lines, which share the same rightward move and differ only in their
 * start.
 */
#include "uSideswaySlipLineEffect.h"

SideswaySlipLineEffect::SideswaySlipLineEffect(const TLedRect &area, std::uint32_t seed)
    : DynamicBackgroundEffectBase(area, seed)
{
    ElementCount = W() > 0 ? (W() + Spacing - 1) / Spacing : 0;
    FixedFrameCount = true;
    ElementIcons = true;
}

void SideswaySlipLineEffect::InitElements()
{
    if (!HasArea())
        return;
    const int line = AddIcon(MakeFilledImage({LineWidth, H()}, Red));
    // On a sign 64 wide, 8 lines start at −64 to −1; after 127 moves the first stands at 63.
    for (int i = 0; i < ElementCount; ++i)
        PlaceElement(i, Spacing * i - W(), 0, line, {ScriptLocus::move({1, 0}, 2 * W() - 1)});
    FrameCount = 2 * W();
}
