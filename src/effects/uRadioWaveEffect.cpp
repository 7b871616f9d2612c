/*
 * Gives each character its own four-frame slot, hidden before it, with three shapes drawn to the
 * glyph's size followed by the glyph itself. The shapes come from a static function that needs no
 * effect object, which lets FlashBulbEffect use them too.
 */
#include "uRadioWaveEffect.h"

#include "LedText.h"

#include <QPainter>

RadioWaveEffect::RadioWaveEffect(const TFlashTextRegionInfo &region) : DynamicTextEffectBase(region)
{
    FrameCount = Cycle * CharCount();
}

void RadioWaveEffect::MakeCharBinary(const TLedBitmap &glyph, int x, int y)
{
    // CharIndex counts from 1: character 3 is hidden for frames 0 to 7 and plays frames 8 to 11.
    const int first = Cycle * (CharIndex - 1);
    CharScript script(*this, {x, y});
    script.Hide(0, first);
    TLedBitmapDynArray images = WaveShapes(glyph.size(), FontArgb());
    // The glyph makes the fourth image; the loop below reads exactly Cycle of them, so the number
    // of shapes and Cycle must change together.
    images.append(glyph);
    for (int i = 0; i < Cycle; ++i)
        script.Show(first + i, AddIcon(images.at(i)));
    script.Finish();
}

namespace {

// Draws on an unlit image of `size` with a painter set up for LED pixels.
template <typename Draw>
TLedBitmap drawShape(QSize size, Draw draw)
{
    TLedBitmap image = DynamicEffect::MakeUnlitImage(size);
    QPainter painter(&image.image());
    LedText::preparePainter(painter);
    draw(painter);
    // Painting has to end before the image is handed out.
    painter.end();
    return image;
}

} // namespace

TLedBitmapDynArray RadioWaveEffect::WaveShapes(QSize size, std::uint32_t argb)
{
    const int w = size.width();
    const int h = size.height();
    const int d = std::min(w, h);
    // A 12 × 16 glyph gives d 12 and top 2: the disc fills (0, 2, 12, 12), the ellipse (3, 2, 6,
    // 12).
    const int top = (h - d) / 2;
    const QColor color = QColor::fromRgba(argb);
    const auto fill = [&](QPainter &painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
    };
    return {
        drawShape(size, [&](QPainter &painter) {
            fill(painter);
            painter.drawEllipse(QRect(0, top, d, d));
        }),
        drawShape(size, [&](QPainter &painter) {
            fill(painter);
            painter.drawEllipse(QRectF(d / 4.0, top, d / 2.0, d));
        }),
        drawShape(size,
                  [&](QPainter &painter) {
                      painter.setPen(QPen(color, 2));
                      painter.drawLine(QPointF(w / 2, 0), QPointF(w / 2, h));
                  }),
    };
}
