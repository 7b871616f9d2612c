#pragma once

#include <QtGlobal>

class QIODevice;

// What decoding a GIF costs, measured before any pixel is decoded.
//
// Each LZW code of a frame stands for up to 4,096 pixels, and the decoder
// produces every one of them, also those that fall outside the frame and are
// thrown away: a 1 × 1 frame of such codes costs seconds per megabyte. What
// every code expands to follows from the lengths of the table's strings
// alone, so it is counted here by walking the blocks and following the codes
// as the decoder does, without producing a pixel.
namespace GifWork {

// The most pixels one code can stand for.
inline constexpr int MaxCodeExpansion = 4096;

struct Measure
{
    // Frames (image descriptors) found, at most the `frameLimit` + 1 asked for.
    int frames = 0;
    // Pixels the codes of the first `framesToMeasure` frames expand to.
    qint64 pixels = 0;
    // Whether a frame measured expands to more than its own area and a
    // little: the data of no sound encoder does.
    bool overrun = false;
};

// Walks the GIF from the start of `device` (seekable), which is left where
// it was. Counting stops after `frameLimit` + 1 frames; the work of the first
// `framesToMeasure` of them is counted. Data that breaks off ends the walk:
// the decoder stops there too.
Measure measure(QIODevice &device, int frameLimit, int framesToMeasure);

} // namespace GifWork
