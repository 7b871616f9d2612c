#include "uDynamicImageMaker.h"

#include "LedText.h"
#include "uClockMaker.h"
#include "uImageMaker.h"

#include <QPainter>

TLedBitmap DynamicImageMaker::RotateGlyph(const TLedBitmap &glyph, double angle)
{
    if (glyph.isNull())
        return {};
    const int width = glyph.width();
    const int height = glyph.height();
    QImage turned = LedText::makeImage(width, height, true);
    // The constant unlit colour, not the shared filter: regions are built on
    // several threads at once.
    turned.fill(ClockMaker::OffColor().Argb);
    QPainter painter(&turned);
    LedText::preparePainter(painter);
    painter.translate(width / 2, height / 2);
    painter.rotate(angle);
    painter.translate(-(width / 2), -(height / 2));
    painter.drawImage(0, 0, glyph.image());
    painter.end();
    return TLedBitmap(std::move(turned));
}

TLedBitmap DynamicImageMaker::StretchGlyph(const TLedBitmap &glyph, int dw, int dh)
{
    const int width = glyph.width() + dw;
    const int height = glyph.height() + dh;
    if (glyph.isNull() || width <= 0 || height <= 0)
        return {};
    // Every pixel of the new image takes one glyph pixel, alpha included, so
    // the stretched glyph lies on a transparent image as drawn over one.
    return TLedBitmap(ImageMaker::ScaleNearest(glyph.image(), width, height));
}
