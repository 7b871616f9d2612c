/*
 * Produces picture frames, one per GetOutputBitmap call, with nullptr as the end of an effect.
 * Each call first advances the frame counter through NextFrame, and the blinking effects choose
 * what to show by whether it is odd or even. Painted frames go into OutputBitmap, so the next
 * painted frame overwrites what an earlier pointer showed.
 */
#include "uMoveEffects.h"

const TLedBitmap *Animator01::GetOutputBitmap()
{
    NextFrame();
    if (!OnGetNextImage)
        return nullptr;
    FramePainter frame = paintFrame();
    const TLedBitmap page = OnGetNextImage(Tag);
    if (!page.isNull())
        frame.drawImage(page, {0, 0});
    return &OutputBitmap;
}

const TLedBitmap *ConsecutiveMove::GetOutputBitmap()
{
    const int n = NextFrame();
    if (m_ended)
        return nullptr;
    // Returns before advance(), so blinking pages move one pixel in two frames. Frame 1 is odd, so
    // start() still runs.
    if (Blinking && n % 2 == 0) {
        paintFrame();
        return &OutputBitmap;
    }
    if (n == 1)
        start();
    if (!advance()) {
        m_ended = true;
        return nullptr;
    }
    FramePainter frame = paintFrame();
    draw(frame, CurrentImage, CurrentOffset + Step);
    if (!NextImage.isNull())
        draw(frame, NextImage, NextOffset + Step);
    return &OutputBitmap;
}

void ConsecutiveMove::start()
{
    CurrentImage = picture();
    NextImage = TLedBitmap();
    // With size 64 and step +1, Span is −64, the side pages come in from. A region starts at −64
    // and −128, a border strip at −1 and −65: the pages stay 64 apart.
    Span = -size() * Step;
    if (Tag >= 0) {
        // A border side's strip starts in place.
        CurrentOffset = -Step;
        NextOffset = Span - Step;
    } else {
        // A region's first page starts just outside the area.
        CurrentOffset = Span;
        NextOffset = 2 * Span;
    }
}

// Moves both pages one pixel and fetches a page when one is needed; false when
// the owner has no further page.
bool ConsecutiveMove::advance()
{
    CurrentOffset += Step;
    NextOffset += Step;
    // Runs once, for the first follower, which then stands at Span and shows its first pixel in
    // this frame because drawing adds Step. If there is no page, the effect ends after the frame
    // that had the current one exactly in place.
    if (CurrentOffset == 0 && NextImage.isNull()) {
        NextImage = nextPage();
        if (NextImage.isNull())
            return false;
    } else if (CurrentOffset == -Span) {
        // Past the far edge (64 in the example) the slot wraps to −64 and takes a new page, while
        // the other page is at 0.
        CurrentOffset = Span;
        CurrentImage = nextPage();
        if (CurrentImage.isNull())
            return false;
    }
    if (NextOffset == -Span) {
        NextOffset = Span;
        NextImage = nextPage();
        if (NextImage.isNull())
            return false;
    }
    return true;
}

TLedBitmap ConsecutiveMove::nextPage()
{
    return OnGetNextImage ? OnGetNextImage(Tag) : picture();
}

void ConsecutiveMove::draw(FramePainter &frame, const TLedBitmap &page, int offset)
{
    frame.drawImage(page, horizontal() ? QPoint(offset, 0) : QPoint(0, offset));
}

const TLedBitmap *Blink::GetOutputBitmap()
{
    const int n = NextFrame();
    // The picture shows on frames 1, 3, 5, 7 and 9, so the blink ends lit.
    if (Mode == NineFrames && n > 9)
        return nullptr;
    FramePainter frame = paintFrame(FramePainter::Start::AsIs);
    if (n % 2 == 1)
        frame.drawPicture();
    else
        frame.fill(offColor());
    return &OutputBitmap;
}

const TLedBitmap *Animator34::GetOutputBitmap()
{
    const int n = NextFrame();
    // Ten frames end on the plain picture, since even frames return it untouched.
    if (n > BlinkCount)
        return nullptr;
    if (n % 2 == 0)
        return &Images.front();
    drawInverted();
    return &OutputBitmap;
}

void Animator34::drawInverted()
{
    const QRgb off = offColor().rgb() & RGB_MASK;
    const QImage source = picture().image().convertToFormat(QImage::Format_RGB32);
    QImage &target = OutputBitmap.image();
    for (int y = 0; y < Height; ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(target.scanLine(y));
        for (int x = 0; x < Width; ++x) {
            const QRgb rgb = in[x] & RGB_MASK;
            // Tested first, so the unlit colour turns yellow even if it is black. Alpha is masked
            // off on both sides of the comparison.
            if (rgb == off)
                out[x] = qRgb(255, 255, 0);
            else if (rgb == 0xFF0000)
                out[x] = qRgb(0, 255, 0);
            // The palette's green (0, 255, 0) turns red as well as the dark
            // green (0, 128, 0), or green text would vanish on every odd frame.
            else if (rgb == 0x00FF00 || rgb == 0x008000)
                out[x] = qRgb(255, 0, 0);
            else
                out[x] = qRgb(0, 0, 0);
        }
    }
}
