#pragma once

#include "uColorFilter.h"
#include "uDataDefines.h"

#include <QPointF>

#include <array>

class TWatchRegionInfo;
struct TWatchPen;

// Draws the analogue dial of a watch region. The preview gets the whole watch
// at a time; the card gets the empty dial and 60 cropped images of each hand
// with the rectangle each belongs to, and composes the watch itself.
//
// Angles are in degrees clockwise from 12 o'clock. Marks and hands are drawn
// by one aliased rasteriser with a fixed pixel-centre rule: the geometric
// point (x, y) is the centre of pixel (x, y), and a pixel is lit when its
// centre lies inside the shape (a polygon's left and top edges count as
// inside, its right and bottom edges do not; a disc's rim counts as inside).
// Nothing is antialiased, so every pixel is a pen's colour or unlit.
class TWatchMaker
{
public:
    // π as the dial's geometry takes it.
    static constexpr double Pi = 3.141592654;
    // Images per hand for the card.
    static constexpr int HandPositions = 60;

    // Sized to the region's content area (inside its flash border); its
    // text through `filter`, the one of the region's display.
    explicit TWatchMaker(const TWatchRegionInfo &region, const TColorFilter &filter = GetColorFilter());

    // The radius is half the smaller side; the centre is (width div 2,
    // height div 2); the hands are a third of the smaller side divided by
    // 1.25, 0.95 and 0.75.
    void SetSize(int width, int height);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int CenterX() const { return m_centerX; }
    int CenterY() const { return m_centerY; }
    int Radius() const { return m_radius; }
    float HourLength() const { return m_hourLength; }
    float MinuteLength() const { return m_minuteLength; }
    float SecondLength() const { return m_secondLength; }

    // The dial and the hands at that time, drawn into `bitmap` (which the
    // caller filled with the unlit colour); a hand whose pen has no width is
    // left out. Nothing for an empty size.
    void DrawWatch(TLedBitmap &bitmap, int hour, int minute, int second) const;
    // The dial without hands: the fixed text and the 60 marks.
    TLedBitmap MakeDialImage() const;

    // 60 images of a hand and in `rects` where each goes (entry k for image
    // k). The hour hand at each hour and minutes 0, 12, 24, 36 and 48, hour
    // after hour; the minute and the second hand at each minute. A hand pen
    // without width gives one-pixel hands in the unlit colour, and the second
    // hand is always one pixel wide, so that the card always has its images.
    TLedBitmapDynArray MakeHourLineImages(TLedRectDynArray &rects) const;
    TLedBitmapDynArray MakeMinuteLineImages(TLedRectDynArray &rects) const;
    TLedBitmapDynArray MakeSecondLineImages(TLedRectDynArray &rects) const;

    // The hand of `width` and `length` at `angle`: one side of its base, its
    // tail behind the centre, the other side, its tip.
    std::array<QPointF, 4> GetHandPoints(double width, double length, double angle) const;
    // The hand's bounding box, its corners rounded to the nearest pixel (ties
    // to even), clipped to the image: a tail behind the centre of a small
    // dial never reaches a negative position.
    TLedRect GetHandBounds(double angle, double length, double width) const;

private:
    void drawDial(QImage &image) const;
    void drawHand(QImage &image, const TWatchPen &pen, double angle, double length) const;
    TLedBitmapDynArray handImages(const QList<double> &angles, double length, const TWatchPen &pen,
                                  TLedRectDynArray &rects) const;
    QImage blankImage() const;

    const TWatchRegionInfo &m_region;
    TColorFilter m_filter;
    int m_centerX = 0;
    int m_centerY = 0;
    int m_height = 0;
    float m_hourLength = 0;
    float m_minuteLength = 0;
    int m_radius = 0;
    float m_secondLength = 0;
    int m_width = 0;
};
