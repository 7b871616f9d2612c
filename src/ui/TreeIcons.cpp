/*
 * Paints small tree icons in code and hands them out as QIcon objects. ForImage looks up the
 * drawing function for an image number, then has it rendered at three pixel sizes. Every drawing
 * function works in the same 16-unit coordinates, and the painter's scale turns these into pixels,
 * so one drawing serves all sizes. Finished pixmaps go into Qt's global pixmap cache under a key
 * of number and size, so later calls with the same pair can skip the painting.
 */
#include "TreeIcons.h"

#include "uProjectTreeNode.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <QtMath>

namespace {

const QColor Ink(48, 48, 48);

// Each picture is drawn on a 16-unit grid.
using Drawing = void (*)(QPainter &);

void drawDisplay(QPainter &p)
{
    // An LED panel on its stand, some of its dots lit.
    p.setPen(QPen(Ink, 1));
    // The pen of 1 unit is centred on the outline, so shapes are kept at least half a unit inside
    // the grid or their edge would be cut off.
    p.setBrush(QColor(68, 68, 68));
    p.drawRoundedRect(QRectF(1, 2, 14, 10), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column) {
            // A checkerboard: columns 0 and 2 are lit in rows 0 and 2, columns 1 and 3 in row 1,
            // so 6 of the 12 dots.
            const bool lit = (row + column) % 2 == 0;
            p.setBrush(lit ? QColor(255, 60, 40) : QColor(110, 110, 110));
            // The centres run from (3.5, 4.5) to (12.5, 9.5), which with the radius of 0.9 stays
            // within the panel.
            p.drawEllipse(QPointF(3.5 + column * 3, 4.5 + row * 2.5), 0.9, 0.9);
        }
    }
    p.setBrush(Ink);
    p.drawRect(QRectF(7, 12, 2, 2));
    p.drawRect(QRectF(4.5, 14, 7, 1.2));
}

void drawProgram(QPainter &p)
{
    // A page with a play mark: a program plays on the sign.
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(70, 120, 210));
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
    QPainterPath play;
    play.moveTo(6, 4.5);
    play.lineTo(11.5, 8);
    play.lineTo(6, 11.5);
    play.closeSubpath();
    // Without a pen the triangle keeps its exact size; a dark outline would eat into so small a
    // mark.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(play);
}

void drawPicture(QPainter &p)
{
    // A framed landscape: sky, sun and a hill.
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(190, 225, 250));
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 200, 40));
    p.drawEllipse(QPointF(11, 5.5), 1.8, 1.8);
    QPainterPath hill;
    // The hill spans x 2 to 14 and ends at y 13, just where the inner edge of the frame's 1-unit
    // line lies, so the frame drawn earlier is not painted over.
    hill.moveTo(2, 13);
    hill.lineTo(6.5, 7);
    hill.lineTo(9.5, 10.5);
    hill.lineTo(11, 9);
    hill.lineTo(14, 13);
    hill.closeSubpath();
    p.setBrush(QColor(60, 160, 70));
    p.drawPath(hill);
}

void drawText(QPainter &p)
{
    // Lines of text with the arrow of a scrolling subtitle.
    p.setPen(QPen(Ink, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 4.5, 13, 10));
    // Flat caps end the lines exactly at their coordinates; the last one is shorter, like the end
    // of a paragraph.
    p.setPen(QPen(Ink, 1.4, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(3.5, 7.5), QPointF(12.5, 7.5));
    p.drawLine(QPointF(3.5, 10), QPointF(12.5, 10));
    p.drawLine(QPointF(3.5, 12.5), QPointF(9, 12.5));
    p.setPen(QPen(QColor(220, 40, 30), 1.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, 2), QPointF(13, 2));
    p.drawLine(QPointF(4, 2), QPointF(6, 0.6));
    p.drawLine(QPointF(4, 2), QPointF(6, 3.4));
}

void drawFlashText(QPainter &p)
{
    // A five-pointed star with a spark: text that moves and glitters.
    QPainterPath star;
    const QPointF centre(7.5, 8.5);
    for (int i = 0; i < 10; ++i) {
        // Ten points, 36 degrees apart, alternate between tip (6.5) and notch (2.7). Because y
        // grows downwards, -90 degrees is the top: i = 0 gives the tip (7.5, 2) and i = 5 the
        // notch (7.5, 11.2).
        const double radius = i % 2 == 0 ? 6.5 : 2.7;
        const double angle = qDegreesToRadians(-90.0 + i * 36.0);
        const QPointF point = centre + QPointF(radius * qCos(angle), radius * qSin(angle));
        // A path begun with lineTo would start at the origin and add a stray corner there.
        if (i == 0)
            star.moveTo(point);
        else
            star.lineTo(point);
    }
    star.closeSubpath();
    p.setPen(QPen(QColor(200, 100, 0), 1));
    p.setBrush(QColor(255, 190, 30));
    p.drawPath(star);
    p.setPen(QPen(QColor(230, 50, 160), 1.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(13.5, 1), QPointF(13.5, 5));
    p.drawLine(QPointF(11.5, 3), QPointF(15.5, 3));
}

void drawClock(QPainter &p)
{
    // A digital read-out: two pairs of digits and the colon between them.
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(20, 20, 20));
    p.drawRoundedRect(QRectF(0.5, 4, 15, 8), 1.5, 1.5);
    const QColor lit(80, 230, 90);
    p.setPen(QPen(lit, 1.2, Qt::SolidLine, Qt::FlatCap));
    // Each x is the left edge of a digit made of one upright and two short bars, 1.5 wide. Two
    // digits lie on either side of the colon at x = 8, and the last ends at x = 14.
    for (double x : {2.5, 5.0, 10.0, 12.5}) {
        p.drawLine(QPointF(x, 5.5), QPointF(x, 10.5));
        p.drawLine(QPointF(x, 5.5), QPointF(x + 1.5, 5.5));
        p.drawLine(QPointF(x, 10.5), QPointF(x + 1.5, 10.5));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(lit);
    p.drawEllipse(QPointF(8, 6.8), 0.7, 0.7);
    p.drawEllipse(QPointF(8, 9.2), 0.7, 0.7);
}

void drawWatch(QPainter &p)
{
    // A dial with its hour marks and two hands.
    const QPointF centre(8, 8);
    p.setPen(QPen(Ink, 1.2));
    p.setBrush(QColor(250, 250, 240));
    p.drawEllipse(centre, 6.8, 6.8);
    p.setPen(QPen(Ink, 1));
    // Steps of three hours give four marks. The angle runs clockwise from the top, hence sine for
    // x and minus cosine for y: hour 3 is 90 degrees and draws from (13.8, 8) to (12.6, 8).
    for (int hour = 0; hour < 12; hour += 3) {
        const double angle = qDegreesToRadians(hour * 30.0);
        p.drawLine(centre + QPointF(5.8 * qSin(angle), -5.8 * qCos(angle)),
                   centre + QPointF(4.6 * qSin(angle), -4.6 * qCos(angle)));
    }
    p.setPen(QPen(Ink, 1.3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre, centre + QPointF(0, -4.5));
    p.setPen(QPen(QColor(210, 40, 30), 1.1, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre, centre + QPointF(3.2, 1.5));
}

void drawTiming(QPainter &p)
{
    // An hourglass: time counted down or up.
    p.setPen(QPen(Ink, 1.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3, 1.5), QPointF(13, 1.5));
    p.drawLine(QPointF(3, 14.5), QPointF(13, 14.5));
    QPainterPath glass;
    glass.moveTo(4, 2);
    glass.lineTo(12, 2);
    // The two sides come as close as 7.2 and 8.8 at y = 8, which leaves a neck 1.6 wide.
    glass.lineTo(8.8, 8);
    glass.lineTo(12, 14);
    glass.lineTo(4, 14);
    glass.lineTo(7.2, 8);
    glass.closeSubpath();
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(220, 235, 250));
    p.drawPath(glass);
    QPainterPath sand;
    sand.moveTo(5.2, 14);
    sand.lineTo(8, 10.5);
    sand.lineTo(10.8, 14);
    sand.closeSubpath();
    // A second moveTo opens a separate triangle in the same path; the two do not overlap, so one
    // fill paints both.
    sand.moveTo(6, 4);
    sand.lineTo(10, 4);
    sand.lineTo(8, 7);
    sand.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 170, 50));
    p.drawPath(sand);
}

void drawTempreture(QPainter &p)
{
    // A thermometer with its red column and scale marks.
    p.setPen(QPen(Ink, 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(5.5, 0.8, 4, 11), 2, 2);
    p.setBrush(QColor(220, 40, 30));
    p.drawEllipse(QPointF(7.5, 12.5), 3, 3);
    p.setPen(Qt::NoPen);
    // Still filled with the red of the bulb. The column reaches down to y = 11.5, inside the bulb
    // that begins at 9.5, and so covers the bulb's outline where the two join.
    p.drawRect(QRectF(6.7, 5, 1.6, 6.5));
    p.setPen(QPen(Ink, 0.9));
    for (double y : {3.0, 5.0, 7.0, 9.0})
        p.drawLine(QPointF(10.5, y), QPointF(12.5, y));
}

// A new kind of node needs a case here to get a picture; numbers without one give nullptr, which
// ForImage must test before the pointer is called.
Drawing drawingOf(int imageIndex)
{
    switch (imageIndex) {
    case TProgramTreeNode::imDisplay: return drawDisplay;
    case TProgramTreeNode::imProgram: return drawProgram;
    case TProgramTreeNode::imPicture: return drawPicture;
    case TProgramTreeNode::imText: return drawText;
    case TProgramTreeNode::imFlashText: return drawFlashText;
    case TProgramTreeNode::imClock: return drawClock;
    case TProgramTreeNode::imWatch: return drawWatch;
    case TProgramTreeNode::imTiming: return drawTiming;
    case TProgramTreeNode::imTempreture: return drawTempreture;
    default: return nullptr;
    }
}

// The drawing itself is not part of the cache key. That works because drawingOf ties each number
// to one fixed drawing.
QPixmap picture(int imageIndex, Drawing drawing, int side)
{
    // A tree of many regions shows the same few pictures again and again.
    const QString key = QStringLiteral("qv-tree-icon-%1-%2").arg(imageIndex).arg(side);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = QPixmap(side, side);
    // A new QPixmap has undefined content, so it is cleared before shapes are drawn on it.
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is cached and returned, as a pixmap
        // should not be copied while it is painted on. Each drawing gets a fresh painter and need
        // not restore pen or brush.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // For side 24 the factor is 1.5, so a 1-unit line becomes 1.5 pixels wide.
        painter.scale(side / 16.0, side / 16.0);
        drawing(painter);
    }
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

} // namespace

namespace TreeIcons {

QIcon ForImage(int imageIndex)
{
    const Drawing drawing = drawingOf(imageIndex);
    if (!drawing)
        return {};
    QIcon icon;
    // With several sizes in the icon, Qt can take a fitting one instead of scaling a single
    // picture.
    for (int side : {16, 24, 32})
        icon.addPixmap(picture(imageIndex, drawing, side));
    return icon;
}

} // namespace TreeIcons
