/*
 * Scripts the whole sweep as one element with one icon and two repeated moves, so the card needs
 * no further icons. The constructor's flags keep the base from replacing the frame count set here.
 */
#include "uCrewelScanEffect.h"

#include <QPainter>

CrewelScanEffect::CrewelScanEffect(const TLedRect &area, std::uint32_t seed) : DynamicBackgroundEffectBase(area, seed)
{
    ElementCount = 1;
    FixedFrameCount = true;
    ElementIcons = true;
}

void CrewelScanEffect::InitElements()
{
    const int out = W() - PairWidth - 1;
    if (!HasArea() || out < 1)
        return;
    TLedBitmap pair = MakeUnlitImage({PairWidth, H()});
    {
        // The block ends the painter before AddIcon takes the image.
        QPainter painter(&pair.image());
        painter.fillRect(0, 0, 4, H(), QColor::fromRgba(Red));
        painter.fillRect(8, 0, 4, H(), QColor::fromRgba(Red));
    }
    PlaceElement(0, 0, 0, AddIcon(pair), {ScriptLocus::move({1, 0}, out), ScriptLocus::move({-1, 0}, out + 1)});
    // The start frame, out steps right and out + 1 back: for W = 64, 1 + 51 + 52 = 104 = 2 × (64 −
    // 12).
    FrameCount = 2 * (W() - PairWidth);
}
