/*
 * Provides the drawing operations from which the preview effects build their frames. SetImages has
 * to come first: it fixes the frame size and creates the one output bitmap that later frames
 * reuse. Each frame is then drawn through a short-lived painter on that bitmap, either cleared
 * first or continuing on what the previous frame left.
 */
#include "uEffect.h"

#include "LedText.h"
#include "uColorFilter.h"

void Effect::SetImages(TLedBitmapDynArray images)
{
    // An empty array gives a width and height of −1, the default QSize, and picture() must not be
    // called then. The frame counter is not reset here.
    Images = std::move(images);
    const QSize size = Images.isEmpty() ? QSize() : Images.front().size();
    Width = size.width();
    Height = size.height();
    // A new bitmap is transparent; the effects that do not clear their frame
    // then start from a defined picture.
    OutputBitmap = TLedBitmap(Width, Height, TLedBitmap::Format::Argb32);
    OutputBitmap.image().fill(Qt::transparent);
}

QColor Effect::offColor()
{
    return QColor::fromRgba(GetColorFilter().OffColor().GetArgb());
}

Effect::FramePainter::FramePainter(Effect &effect, Start start)
    : m_effect(effect), m_painter(&effect.OutputBitmap.image())
{
    LedText::preparePainter(m_painter);
    if (start == Start::Cleared)
        fill(offColor());
}

void Effect::FramePainter::fill(const QColor &color)
{
    m_painter.fillRect(m_effect.OutputBitmap.image().rect(), color);
}

void Effect::FramePainter::drawPicture()
{
    drawImage(m_effect.picture(), {0, 0});
}

void Effect::FramePainter::drawImage(const TLedBitmap &image, QPoint at)
{
    m_painter.drawImage(at, image.image());
}

void Effect::FramePainter::reveal(const QRect &r)
{
    if (r.width() <= 0 || r.height() <= 0)
        return;
    // One clipped rectangle serves as source and target, which keeps the picture in place: on a
    // picture 32 wide, x = −4 with width 10 leaves columns 0 to 5.
    const QRect part = r & m_effect.picture().image().rect();
    if (!part.isEmpty())
        m_painter.drawImage(part.topLeft(), m_effect.picture().image(), part);
}

void Effect::FramePainter::cover(const QRect &r)
{
    fillRect(r, offColor());
}

void Effect::FramePainter::fillRect(const QRect &r, const QColor &color)
{
    if (r.width() <= 0 || r.height() <= 0)
        return;
    m_painter.fillRect(r, color);
}

void Effect::FramePainter::cover(const QPainterPath &shape)
{
    m_painter.fillPath(shape, offColor());
}

void Effect::FramePainter::show(const QPainterPath &shape)
{
    // The texture is tiled from the origin, so the picture shows in place.
    m_painter.setBrushOrigin(0, 0);
    m_painter.fillPath(shape, QBrush(m_effect.picture().image()));
}

const TLedBitmap *Effect::frameShowing(const QPainterPath &shape)
{
    // The temporary painter ends with this statement, before the caller gets the frame.
    paintFrame().show(shape);
    return &OutputBitmap;
}

const TLedBitmap *Effect::frameCovering(const QPainterPath &shape, FramePainter::Start start)
{
    FramePainter frame = paintFrame(start);
    // The picture has to go down first, or it would paint over the covered shape.
    frame.drawPicture();
    frame.cover(shape);
    return &OutputBitmap;
}

const TLedBitmap *Effect::frameCovering(const QRect &r)
{
    FramePainter frame = paintFrame();
    frame.drawPicture();
    frame.cover(r);
    return &OutputBitmap;
}

QPainterPath polygonPath(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addPolygon(QPolygonF(points));
    path.closeSubpath();
    return path;
}

QPainterPath polygonsPath(std::initializer_list<QPolygonF> polygons)
{
    QPainterPath path;
    // Where polygons of the same direction overlap, winding fill keeps the area filled; the
    // default odd-even rule would leave a hole.
    path.setFillRule(Qt::WindingFill);
    for (const QPolygonF &polygon : polygons) {
        path.addPolygon(polygon);
        path.closeSubpath();
    }
    return path;
}

QRect DirectionalEffect::wipeRect(int n) const
{
    // Only the sign of Step counts here. With a width of 64 and n = 10, a positive step gives
    // columns 0 to 9, otherwise 54 to 63.
    if (horizontal())
        return Step > 0 ? QRect(0, 0, n, Height) : QRect(Width - n, 0, n, Height);
    return Step > 0 ? QRect(0, 0, Width, n) : QRect(0, Height - n, Width, n);
}
