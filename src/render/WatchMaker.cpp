/*
 * Turns a watch region's settings into pixels, either as one finished watch in DrawWatch or as a
 * bare dial plus separately cropped hands. SetSize derives the centre, radius and hand lengths
 * that later drawing reads, so the constructor calls it before anything can be drawn. Both paths
 * share drawDial for text and marks, and take hand shapes from GetHandPoints. DialRaster then
 * decides which pixels those shapes light, so a preview and the cropped images follow the same
 * pixel rule. The drawing methods are const and leave the geometry as SetSize set it.
 */
#include "WatchMaker.h"

#include "uClockMaker.h"
#include "uTimerRegionInfo.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int MarksPerHour = 5;
constexpr double DegreesPerMark = 6;
constexpr double DegreesPerHour = 30;
// Distance within which a disc's rim counts as exact, against the rounding of
// rotated coordinates.
constexpr double RimTolerance = 1e-9;

double radians(double degrees)
{
    return degrees * TWatchMaker::Pi / 180;
}

// Pens hold their colour as a Windows colour number, while QImage::setPixel takes ARGB, so pen
// colours pass through here before they reach the raster.
QRgb argbOf(std::int32_t windowsColor)
{
    return TLedColor::Create(windowsColor).Argb;
}

// The dial's one rasteriser: lights whole pixels by the pixel-centre rule,
// in a frame whose origin is at `origin` and whose "up" points at `angle`
// degrees clockwise from 12 o'clock.
class DialRaster
{
public:
    // The sine and cosine are taken once per frame, not per point. The image is held by reference
    // and must outlive the raster.
    DialRaster(QImage &image, QPointF origin = {}, double angle = 0)
        : m_image(image), m_origin(origin), m_sin(std::sin(radians(angle))), m_cos(std::cos(radians(angle)))
    {
    }

    // A convex polygon given in image coordinates.
    void fillPolygon(const std::array<QPointF, 4> &points, QRgb color)
    {
        for (int y = 0; y < m_image.height(); ++y) {
            std::vector<double> crossings;
            for (std::size_t k = 0; k < points.size(); ++k) {
                const QPointF &a = points[k];
                const QPointF &b = points[(k + 1) % points.size()];
                // Each edge owns its upper end but not its lower one, so a corner shared by two
                // edges is not counted twice and crossings come in pairs. A horizontal edge meets
                // neither condition, which also keeps the division from having a zero divisor.
                if ((a.y() <= y && y < b.y()) || (b.y() <= y && y < a.y()))
                    crossings.push_back(a.x() + (y - a.y()) * (b.x() - a.x()) / (b.y() - a.y()));
            }
            std::sort(crossings.begin(), crossings.end());
            // Rounding both ends up gives the half-open pixel rule: crossings at 2.3 and 5 light
            // pixels 3 and 4, while a left crossing at exactly 2 lights pixel 2.
            for (std::size_t k = 0; k + 1 < crossings.size(); k += 2)
                fillRow(y, int(std::ceil(crossings[k])), int(std::ceil(crossings[k + 1])), color);
        }
    }

    // A disc whose centre is given in the frame.
    void fillDisc(QPointF centre, double radius, QRgb color)
    {
        const QPointF c = toImage(centre);
        const double limit = radius * radius + RimTolerance;
        // Rows are cut to the image here; columns are not, and rely on the test in setPixel.
        const int top = std::max(0, int(std::ceil(c.y() - radius)));
        const int bottom = std::min(m_image.height() - 1, int(std::floor(c.y() + radius)));
        for (int y = top; y <= bottom; ++y) {
            for (int x = int(std::ceil(c.x() - radius)); x <= int(std::floor(c.x() + radius)); ++x) {
                if ((x - c.x()) * (x - c.x()) + (y - c.y()) * (y - c.y()) <= limit)
                    setPixel(x, y, color);
            }
        }
    }

    // The one pixel whose centre is nearest to a point given in the frame.
    void dot(QPointF point, QRgb color)
    {
        const QPointF p = toImage(point);
        // Adding a half and taking the floor rounds to the nearest pixel on both sides of zero; a
        // plain cast would pull -0.6 to 0 instead of -1 and light an edge pixel for a point
        // outside.
        setPixel(int(std::floor(p.x() + 0.5)), int(std::floor(p.y() + 0.5)), color);
    }

private:
    QPointF toImage(QPointF p) const
    {
        // With y growing downwards this turns clockwise: the frame point (0, -30) at 90 degrees
        // lands 30 pixels right of the origin, at 3 o'clock.
        return {m_origin.x() + p.x() * m_cos - p.y() * m_sin, m_origin.y() + p.x() * m_sin + p.y() * m_cos};
    }

    // Pixels from..to − 1 of row y.
    void fillRow(int y, int from, int to, QRgb color)
    {
        for (int x = std::max(0, from); x < std::min(m_image.width(), to); ++x)
            setPixel(x, y, color);
    }

    // Dots and discs on the rim can reach past the image; those pixels are dropped here.
    void setPixel(int x, int y, QRgb color)
    {
        if (m_image.rect().contains(x, y))
            m_image.setPixel(x, y, color);
    }

    QImage &m_image;
    QPointF m_origin;
    double m_sin;
    double m_cos;
};

} // namespace

// The region is kept by reference and must outlive this object; pens and text are read from it at
// each drawing, but its size only here. The filter reaches the text alone, as pen colours go
// through argbOf.
TWatchMaker::TWatchMaker(const TWatchRegionInfo &region, const TColorFilter &filter)
    : m_region(region), m_filter(filter)
{
    const TLedRect content = region.GetContentRect();
    SetSize(content.Width, content.Height);
}

void TWatchMaker::SetSize(int width, int height)
{
    const int smaller = std::min(width, height);
    // Radius and centre use whole-number division, while the hand lengths keep their fractions. A
    // 64 by 32 area gives radius 16, centre (32, 16) and an hour hand of about 8.53.
    m_radius = smaller / 2;
    m_centerX = width / 2;
    m_centerY = height / 2;
    m_hourLength = float(smaller / 3.0 / 1.25);
    m_minuteLength = float(smaller / 3.0 / 0.95);
    m_secondLength = float(smaller / 3.0 / 0.75);
    m_width = width;
    m_height = height;
}

std::array<QPointF, 4> TWatchMaker::GetHandPoints(double width, double length, double angle) const
{
    const double theta = radians(angle);
    const auto at = [this](double direction, double distance) {
        return QPointF(m_centerX + std::sin(direction) * distance, m_centerY - std::cos(direction) * distance);
    };
    // The order runs around the outline, as fillPolygon joins neighbours. With centre (32, 32),
    // width 1, length 20 and angle 0 the corners are about (34, 32), (32, 36), (30, 32) and (32,
    // 12), so the hand is four widths across at the centre.
    return {at(theta + Pi / 2, 2 * width), at(theta, -4 * width), at(theta - Pi / 2, 2 * width), at(theta, length)};
}

TLedRect TWatchMaker::GetHandBounds(double angle, double length, double width) const
{
    const std::array<QPointF, 4> points = GetHandPoints(width, length, angle);
    double left = points[0].x(), right = left, top = points[0].y(), bottom = top;
    for (const QPointF &p : points) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    // nearbyint rounds half to even in the default rounding mode.
    const int x0 = std::clamp(int(std::nearbyint(left)), 0, m_width);
    const int x1 = std::clamp(int(std::nearbyint(right)), 0, m_width);
    const int y0 = std::clamp(int(std::nearbyint(top)), 0, m_height);
    const int y1 = std::clamp(int(std::nearbyint(bottom)), 0, m_height);
    return TLedRect::Create(x0, y0, x1 - x0, y1 - y0);
}

void TWatchMaker::drawHand(QImage &image, const TWatchPen &pen, double angle, double length) const
{
    DialRaster(image).fillPolygon(GetHandPoints(pen.Width, length, angle), argbOf(pen.Color));
}

void TWatchMaker::drawDial(QImage &image) const
{
    const TWatchRegionInfo &region = m_region;
    if (region.EnabledText() == 1 && !region.Text().isEmpty()) {
        const TLedBitmap text =
            ClockMaker::MakeTextBitmap(region.Font(), region.Font().Color, region.Text(), m_filter);
        if (!text.isNull()) {
            const TTextOffset &offset = region.TextOffset();
            // The painter lives only in this block, so it has finished with the image before the
            // marks write pixels directly. Text comes first and marks may cover it. Without
            // offsets it is centred in the lower half: radius 32 and height 16 put its top 8
            // pixels below the centre.
            QPainter painter(&image);
            painter.drawImage(m_centerX - text.width() / 2 - offset.Left + offset.Right,
                              m_centerY + (m_radius - text.height()) / 2 - offset.Up + offset.Down, text.image());
        }
    }

    const TWatchPen &hourTick = region.HourTick();
    const TWatchPen &tick369 = region.Tick369();
    // The wider of the two pens touches the rim and the other marks move in by half its width.
    // With widths 4 and 2 the inset is 2, so minute dots lie on the circle through the wide discs'
    // centres. Equal widths give both kinds the inset.
    const int inset = std::max(hourTick.Width, tick369.Width) / 2;
    const QPointF centre(m_centerX, m_centerY);
    for (int mark = 0; mark < HandPositions; ++mark) {
        // Each mark's angle from its number, so that no error adds up.
        DialRaster raster(image, centre, mark * DegreesPerMark);
        const auto thinTick = [&](QRgb color, int tickInset) { raster.dot(QPointF(0, tickInset - m_radius), color); };
        const auto tick = [&](const TWatchPen &pen, int tickInset) {
            // One pixel is drawn directly, since the disc for width 1 would get radius 1 and could
            // light up to five pixels.
            if (pen.Width == 1) {
                thinTick(argbOf(pen.Color), tickInset);
                return;
            }
            // The disc with its one-pixel outline, touching the circle of
            // radius Radius − inset from inside.
            const double radius = pen.Width / 2.0;
            raster.fillDisc(QPointF(0, tickInset - m_radius + radius), radius + 0.5, argbOf(pen.Color));
        };
        // Minute marks are sorted out first, then multiples of 15 (12, 3, 6 and 9 o'clock); what
        // remains are the other eight hours.
        if (mark % MarksPerHour != 0) {
            if (region.MinuteTick().Width > 0)
                thinTick(argbOf(region.MinuteTick().Color), inset);
        } else if (mark % (3 * MarksPerHour) == 0) {
            if (tick369.Width > 0)
                tick(tick369, tick369.Width > hourTick.Width ? 0 : inset);
        } else if (hourTick.Width > 0) {
            tick(hourTick, hourTick.Width > tick369.Width ? 0 : inset);
        }
    }
}

QImage TWatchMaker::blankImage() const
{
    return ClockMaker::MakeBlank(QSize(m_width, m_height), TLedBitmap::Format::Argb32).image();
}

// Hands are painted hour, minute, second, so a later one covers an earlier one where they cross.
// The hour hand moves with the minutes: 15:30 gives 3.5 × 30 = 105 degrees. The second pen's width
// serves as a switch, and the hand is drawn one pixel wide.
void TWatchMaker::DrawWatch(TLedBitmap &bitmap, int hour, int minute, int second) const
{
    if (m_width <= 0 || m_height <= 0 || bitmap.isNull())
        return;
    QImage &image = bitmap.image();
    drawDial(image);
    const TWatchRegionInfo &region = m_region;
    if (region.HourLine().Width > 0)
        drawHand(image, region.HourLine(), (hour % 12 + minute / 60.0) * DegreesPerHour, m_hourLength);
    if (region.MinuteLine().Width > 0)
        drawHand(image, region.MinuteLine(), minute * DegreesPerMark, m_minuteLength);
    if (region.SecondLine().Width > 0)
        drawHand(image, {1, region.SecondLine().Color}, second * DegreesPerMark, m_secondLength);
}

TLedBitmap TWatchMaker::MakeDialImage() const
{
    QImage image = blankImage();
    drawDial(image);
    return TLedBitmap(image);
}

// Rectangles are appended without clearing `rects`, so it must arrive empty for entry k to belong
// to image k.
TLedBitmapDynArray TWatchMaker::handImages(const QList<double> &angles, double length, const TWatchPen &pen,
                                          TLedRectDynArray &rects) const
{
    // A hand without width still gives the card its images: unlit ones.
    const TWatchPen drawn = pen.Width > 0 ? pen : TWatchPen{1, ClockMaker::OffColor().Color};
    TLedBitmapDynArray images;
    for (const double angle : angles) {
        const TLedRect bounds = GetHandBounds(angle, length, drawn.Width);
        rects.append(bounds);
        // The hand drawn straight into its bounds: the pixels of the whole
        // dial's image there, without making that image.
        std::array<QPointF, 4> points = GetHandPoints(drawn.Width, length, angle);
        // Moving the corners by whole pixels leaves the rounding in fillPolygon unchanged: with
        // bounds starting at (30, 12), a corner at (34, 32) becomes (4, 20).
        for (QPointF &point : points)
            point -= QPointF(bounds.X, bounds.Y);
        TLedBitmap image = ClockMaker::MakeBlank(bounds.GetSize(), TLedBitmap::Format::Argb32);
        DialRaster(image.image()).fillPolygon(points, argbOf(drawn.Color));
        images.append(image);
    }
    return images;
}

TLedBitmapDynArray TWatchMaker::MakeHourLineImages(TLedRectDynArray &rects) const
{
    QList<double> angles;
    for (int hour = 0; hour < 12; ++hour) {
        // Five steps in each of twelve hours give 60 images, 6 degrees apart, with index hour × 5
        // + minute / 12. Hour 3 and minute 24 are image 17, at 3.4 × 30 = 102 degrees.
        for (int minute = 0; minute < 60; minute += 12)
            angles.append((hour + minute / 60.0) * DegreesPerHour);
    }
    return handImages(angles, m_hourLength, m_region.HourLine(), rects);
}

TLedBitmapDynArray TWatchMaker::MakeMinuteLineImages(TLedRectDynArray &rects) const
{
    QList<double> angles;
    for (int minute = 0; minute < HandPositions; ++minute)
        angles.append(minute * DegreesPerMark);
    return handImages(angles, m_minuteLength, m_region.MinuteLine(), rects);
}

TLedBitmapDynArray TWatchMaker::MakeSecondLineImages(TLedRectDynArray &rects) const
{
    QList<double> angles;
    for (int second = 0; second < HandPositions; ++second)
        angles.append(second * DegreesPerMark);
    // The pen's colour is taken but not its width, as in DrawWatch.
    return handImages(angles, m_secondLength, {1, m_region.SecondLine().Color}, rects);
}
