/*
 * Builds transition frames from whole-pixel rectangles. A GetOutputBitmap call takes the next
 * frame number and either reveals a growing part of the picture or draws the picture and covers a
 * shrinking part of it, returning nullptr once the effect is over. Positions follow from the frame
 * number, except in Animator33, which narrows its stripes from call to call and so needs frame 1
 * to set them up.
 */
#include "uWipeEffects.h"

#include "uCommonFunctions.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int SlatCount = 20;

} // namespace

const TLedBitmap *Overlap::GetOutputBitmap()
{
    const int n = NextFrame();
    if (n > size() + 1)
        return nullptr;
    FramePainter frame = paintFrame();
    frame.reveal(wipeRect(n));
    return &OutputBitmap;
}

const TLedBitmap *Laser::GetOutputBitmap()
{
    const int n = NextFrame();
    // The edge pixel must lie inside the picture: at Width 64 with a positive Step, n = 63 reads
    // the last column and n = 64 would be outside.
    if (n > size() - 1)
        return nullptr;
    FramePainter frame = paintFrame();
    frame.reveal(wipeRect(n));
    const int lines = horizontal() ? Height : Width;
    for (int i = 0; i < lines; ++i)
        brushLine(frame, i, n);
    return &OutputBitmap;
}

// Line i across the axis takes the colour of its pixel at the moving edge over
// the part not yet uncovered (both ends of the line included).
void Laser::brushLine(FramePainter &frame, int i, int n)
{
    QPoint edge;
    QRect line;
    if (horizontal()) {
        edge = {Step > 0 ? n : Width - n, i};
        line = Step > 0 ? QRect(QPoint(n, i), QPoint(Width, i)) : QRect(QPoint(0, i), QPoint(Width - n, i));
    } else {
        edge = {i, Step > 0 ? n : Height - n};
        line = Step > 0 ? QRect(QPoint(i, n), QPoint(i, Height)) : QRect(QPoint(i, 0), QPoint(i, Height - n));
    }
    const QColor color = QColor::fromRgba(picture().pixelArgb(edge.x(), edge.y()));
    // A line whose edge pixel has the off colour is left as it is.
    if (color != offColor())
        frame.fillRect(line, color);
}

const TLedBitmap *CurtainUp::GetOutputBitmap()
{
    const int n = NextFrame();
    const int size = Mode == 1 ? Width : Height;
    // The extra frame serves odd sizes: at Width 65, n = 32 leaves the last column hidden and n =
    // 33 reaches it.
    if (n > size / 2 + 1)
        return nullptr;
    FramePainter frame = paintFrame();
    frame.reveal(Mode == 1 ? QRect(Width / 2 - n, 0, 2 * n, Height) : QRect(0, Height / 2 - n, Width, 2 * n));
    return &OutputBitmap;
}

const TLedBitmap *CurtainFall::GetOutputBitmap()
{
    const int n = NextFrame();
    const int size = Mode == 1 ? Width : Height;
    if (n > size / 2 + 1)
        return nullptr;
    return frameCovering(Mode == 1 ? QRect(n, 0, Width - 2 * n, Height) : QRect(0, n, Width, Height - 2 * n));
}

const TLedBitmap *Blind::GetOutputBitmap()
{
    const int n = NextFrame();
    // Rounding up makes twenty slats reach past the end: a size of 64 gives slats of 4, 80 in all.
    // At n = slat nothing is covered.
    const int slat = size() / SlatCount + 1;
    if (n > size() / 2 + 1 || n > slat)
        return nullptr;
    FramePainter frame = paintFrame();
    frame.drawPicture();
    for (int c = 0; c < SlatCount; ++c) {
        const int start = Step > 0 ? slat * c + n : slat * c;
        frame.cover(horizontal() ? QRect(start, 0, slat - n, Height) : QRect(0, start, Width, slat - n));
    }
    return &OutputBitmap;
}

const TLedBitmap *Intersperse::GetOutputBitmap()
{
    const int n = NextFrame();
    const bool columns = Mode == 1;
    // Bands open along their length, so columns need Height frames and rows need Width frames.
    if (n > (columns ? Height : Width))
        return nullptr;
    FramePainter frame = paintFrame();
    frame.drawPicture();
    const int band = (columns ? Width : Height) / SlatCount + 1;
    for (int i = 0; i < SlatCount; ++i) {
        // Odd bands open toward +y (+x), even ones the other way.
        const int start = i % 2 == 1 ? n : 0;
        frame.cover(columns ? QRect(band * i, start, band, Height - n) : QRect(start, band * i, Width - n, band));
    }
    return &OutputBitmap;
}

const TLedBitmap *RollingBlind::GetOutputBitmap()
{
    const int n = NextFrame();
    const int size = Mode == 0 ? Height : Width;
    const bool large = size / 16 > 8;
    const int bandSize = large ? 16 : size / 10 + 1;
    const int bands = large ? size / 16 + 1 : 10;
    const double framesPerStep = double(bands) / bandSize;
    // This is the loop's step count for k = bands, the last band to open, so the effect ends only
    // after that one.
    if (TruncToInt64(n / framesPerStep) > bandSize)
        return nullptr;
    FramePainter frame = paintFrame(FramePainter::Start::AsIs);
    frame.drawPicture();
    for (int k = bands; k >= 0; --k) {
        const int hidden = bandSize - int(TruncToInt64((bands + n - k) / framesPerStep));
        // Bands that opened earlier go on counting below zero and have nothing left to cover.
        if (hidden < 0)
            continue;
        // Band k ends at bandSize * k and is hidden at that end. With size 64, bandSize is 7 and
        // bands is 10; at n = 1 band 5 spans 28 to 34 and hides 32 to 34.
        const int start = bandSize * k - hidden;
        frame.cover(Mode == 0 ? QRect(0, start, Width, hidden) : QRect(start, 0, hidden, Height));
    }
    return &OutputBitmap;
}

const TLedBitmap *Animator33::GetOutputBitmap()
{
    const int n = NextFrame();
    if (n == 1) {
        CellWidth = Width / 10 + 1;
        Gap = CellWidth;
        CellHeight = Height / 10 + 1;
    }
    Gap -= 2;
    // Gap is the width of the covered stripe. Cells of 7 give 5, 3, 1, -1 and cells of 8 give 6,
    // 4, 2, 0, so either parity gets one final frame without stripes.
    if (Gap < -1)
        return nullptr;
    FramePainter frame = paintFrame();
    frame.drawPicture();
    // Stripes centred in the cells on odd rows, on the cell borders on even rows.
    const int oddShift = int(std::ceil((CellWidth - Gap) / 2.0));
    const int evenShift = -int(std::ceil(Gap / 2.0));
    // Even rows need an eleventh stripe, centred on the last cell border: at Width 69 and Gap 5 it
    // starts at 67, still inside.
    for (int b = 0; b <= 10; ++b) {
        for (int i = 0; i < 10; ++i) {
            const int x = b * CellWidth + (i % 2 == 1 ? oddShift : evenShift);
            frame.cover(QRect(x, i * CellHeight, Gap, CellHeight));
        }
    }
    return &OutputBitmap;
}

const TLedBitmap *Box::GetOutputBitmap()
{
    const int n = NextFrame();
    const int longest = std::max(Width, Height);
    if (Mode == 1) {
        // The shape is a square of side 2 * n, so the longer side decides when the area is filled.
        if (longest < 2 * n)
            return nullptr;
        QPainterPath box;
        box.addRect(QRectF(Width / 2.0 - n, Height / 2.0 - n, 2 * n, 2 * n));
        return frameShowing(box);
    }
    if (n > longest / 2.0 + 1)
        return nullptr;
    return frameCovering(QRect(n, n, Width - 2 * n, Height - 2 * n));
}
