/*
 * Builds one right-pointing chevron, mirrors it for the left, and slides both outward from the
 * middle one pixel a step, with the frame count fixed by the distance.
 */
#include "uArrowEffect.h"

#include <cmath>

ArrowEffect::ArrowEffect(const TLedRect &area, std::uint32_t seed) : DynamicBackgroundEffectBase(area, seed)
{
    ElementCount = 2;
    FixedFrameCount = true;
}

void ArrowEffect::InitElements()
{
    if (!HasArea())
        return;
    const int half = H() / 2;
    QPainterPath chevron(QPointF(0, 0));
    chevron.lineTo(half, half);
    chevron.lineTo(0, H());
    const QRectF bounds = chevron.boundingRect();
    const int width = int(std::ceil(bounds.width()));
    // Steps until the right icon touches the edge: W 64, H 16 give 64 - 32 - 8 - 3 = 21, and 32 +
    // 11 + 21 = 64.
    const int repeat = W() - W() / 2 - width - PenWidth;
    if (repeat < 1)
        return;
    const TLedBitmap right = OutlinedShape({width + PenWidth, int(std::ceil(bounds.height()))}, chevron, PenWidth);
    AddIcon(TLedBitmap(right.image().mirrored(true, false)));
    AddIcon(right);
    // Icons by element index: element 0 points left, element 1 right.
    PlaceElement(0, W() / 2 - width - PenWidth, 0, 0, {ScriptLocus::move({-1, 0}, repeat)});
    PlaceElement(1, W() / 2, 0, 1, {ScriptLocus::move({1, 0}, repeat)});
    FrameCount = repeat + 1;
}
