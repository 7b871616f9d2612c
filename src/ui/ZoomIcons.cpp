/*
 * Paints the zoom icons in code instead of loading image files. Each public function picks a mark,
 * and the shared helpers draw the same glass with that mark at four sizes.
 */
#include "ZoomIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

enum class Mark { Plus, Minus, Frame };

// The glass on a 20-unit grid, drawn at `side` pixels.
QPixmap glass(int side, Mark mark)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on coordinates are grid units: at 40 pixels one unit is 2 pixels, at 16 it is 0.8.
    painter.scale(side / 20.0, side / 20.0);

    const QColor rim(48, 48, 48);
    painter.setPen(QPen(rim, 3.5, Qt::SolidLine, Qt::RoundCap));
    // The handle comes first: its inner end lies inside the lens, whose fill then covers it.
    painter.drawLine(QPointF(12.5, 12.5), QPointF(18, 18));
    painter.setPen(QPen(rim, 1.8));
    painter.setBrush(QColor(205, 228, 250));
    const QPointF centre(8.5, 8.5);
    painter.drawEllipse(centre, 6.5, 6.5);

    painter.setPen(QPen(rim, 1.8, Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    switch (mark) {
    case Mark::Plus:
        // A plus is this upright stroke and the bar of the minus below.
        painter.drawLine(QPointF(8.5, 5.5), QPointF(8.5, 11.5));
        [[fallthrough]];
    case Mark::Minus: painter.drawLine(QPointF(5.5, 8.5), QPointF(11.5, 8.5)); break;
    case Mark::Frame:
        painter.setPen(QPen(rim, 1.2));
        painter.drawRect(QRectF(6, 6, 5, 5));
        break;
    }
    return pixmap;
}

QIcon icon(Mark mark)
{
    QIcon result;
    for (int side : {16, 20, 32, 40})
        result.addPixmap(glass(side, mark));
    return result;
}

} // namespace

namespace ZoomIcons {

QIcon ZoomIn()
{
    return icon(Mark::Plus);
}

QIcon ZoomOut()
{
    return icon(Mark::Minus);
}

QIcon OriginalSize()
{
    return icon(Mark::Frame);
}

} // namespace ZoomIcons
