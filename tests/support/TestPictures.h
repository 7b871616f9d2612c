#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <vector>

// Picture files made by hand for the tests that read pictures: still pictures
// through Qt's writers, animated GIFs (which Qt cannot write) through giflib,
// frame by frame, so a test decides every frame's place, transparency and
// disposal.
namespace TestPictures {

// Colours of the tests' pictures, and the unlit-LED colour that shows where
// nothing lights.
inline constexpr QRgb Unlit = 0xFF444444;
inline constexpr QRgb Red = 0xFFFF0000;
inline constexpr QRgb Green = 0xFF00FF00;
inline constexpr QRgb Blue = 0xFF0000FF;
inline constexpr QRgb Yellow = 0xFFFFFF00;

struct GifFrame
{
    // Where the frame lies on the picture.
    QRect rect;
    // Palette indexes, row by row, rect.width() × rect.height() of them.
    std::vector<std::uint8_t> pixels;
    // −1: no transparent index.
    int transparentIndex = -1;
    // 1 leave in place, 2 restore to the background, 3 restore to the previous frame.
    int disposal = 1;
};

// A GIF89a file of `size` with the global palette `palette` (2 … 256 colours).
QByteArray gif(QSize size, const QList<QRgb> &palette, const QList<GifFrame> &frames);
// A frame over the whole picture of one palette index.
GifFrame solidFrame(QSize size, std::uint8_t index);
// A GIF on a screen of `screen` whose `frames` frames are one pixel each, at
// its top-left corner, red and green in turn: large in frames × size, small
// as a file (about 25 bytes a frame).
QByteArray manyFrameGif(QSize screen, int frames);
// A GIF of a 1 × 1 screen and one 1 × 1 frame whose LZW codes first fill
// the string table with ever longer strings (4,090 codes of 2 … 4,091
// pixels) and then name its longest string `repeats` times: some 4,091
// pixels for every 12 bits of data, all of them outside the frame.
QByteArray longCodesGif(int repeats);
// A PNG file that promises `size` in its header and holds no pixel data:
// its signature, the IHDR chunk, an empty IDAT chunk and IEND.
QByteArray pngHeader(QSize size);
// The same chunks under the signature of MNG, whose reader gives no size
// before it decodes.
QByteArray mngHeader(QSize size);

// `image` as a file of `format` ("BMP", "PNG", …).
QByteArray encode(const QImage &image, const char *format);
// A width × height ARGB image whose pixel (x, y) is colours[y][x].
QImage imageOf(const QList<QList<QRgb>> &colours);

} // namespace TestPictures
