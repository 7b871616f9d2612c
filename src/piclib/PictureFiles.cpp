/*
 * Serialises finished canvases into complete in-memory files. The BMP path writes a fixed header
 * and then looks every pixel up in LedColours, while the GIF path stores the pixel indices
 * themselves and puts LedColours in the file as the global palette. giflib hands its output to
 * appendToVector, which grows the result vector, so that vector has to outlive the encoder handle.
 * The GIF calls are order-dependent: version, screen descriptor, loop extension, frames, close.
 */
#include "PictureFiles.h"

#include <gif_lib.h>

#include <cstdint>
#include <memory>

namespace Pictures {

namespace {

void putLe16(std::vector<unsigned char> &out, std::uint32_t value)
{
    out.push_back(value & 0xFF);
    out.push_back((value >> 8) & 0xFF);
}

// Low half first, so 54 becomes 36 00 00 00 in hex.
void putLe32(std::vector<unsigned char> &out, std::uint32_t value)
{
    putLe16(out, value & 0xFFFF);
    putLe16(out, value >> 16);
}

// giflib's write callback. UserData is the vector given to EGifOpen, and giflib takes a returned
// count other than `size` as a write error.
int appendToVector(GifFileType *gif, const GifByteType *data, int size)
{
    auto *out = static_cast<std::vector<unsigned char> *>(gif->UserData);
    out->insert(out->end(), data, data + size);
    return size;
}

// Closes the encoder on the early error returns. The result is ignored there because the bytes are
// dropped anyway.
struct GifCloser
{
    void operator()(GifFileType *gif) const { EGifCloseFile(gif, nullptr); }
};

struct ColorMapFreer
{
    void operator()(ColorMapObject *map) const { GifFreeMapObject(map); }
};

// Must follow the screen descriptor and precede the first frame. In the second block, 1 is the
// sub-block id and the two zero bytes are a 16-bit repeat count, where 0 means endless.
bool putLoopExtension(GifFileType *gif)
{
    static const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType loopForever[] = {1, 0, 0};
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK
        && EGifPutExtensionBlock(gif, sizeof application, application) == GIF_OK
        && EGifPutExtensionBlock(gif, sizeof loopForever, loopForever) == GIF_OK
        && EGifPutExtensionTrailer(gif) == GIF_OK;
}

// The control extension applies to the image that follows it, so it is written before the
// descriptor. Each frame covers the whole screen without transparency, so the previous one needs
// no disposal. The null colour map makes the frame use the global palette.
bool putFrame(GifFileType *gif, const Canvas &frame, int delayCentiseconds)
{
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = delayCentiseconds;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) != GIF_OK
        || EGifPutImageDesc(gif, 0, 0, Canvas::Size, Canvas::Size, false, nullptr) != GIF_OK)
        return false;
    for (int y = 0; y < Canvas::Size; ++y) {
        auto *row = const_cast<GifPixelType *>(frame.rows() + y * Canvas::Size);
        if (EGifPutLine(gif, row, Canvas::Size) != GIF_OK)
            return false;
    }
    return true;
}

} // namespace

std::vector<unsigned char> encodeBmp(const Canvas &canvas)
{
    constexpr std::uint32_t headerSize = 14 + 40;
    // Rows need no padding only while Canvas::Size is a multiple of 4; a side of 128 gives 384
    // bytes. Another size would need padding here and in the pixel loop.
    constexpr std::uint32_t rowSize = Canvas::Size * 3; // already a multiple of 4
    constexpr std::uint32_t pixelSize = rowSize * Canvas::Size;
    std::vector<unsigned char> out;
    out.reserve(headerSize + pixelSize);
    out.push_back('B');
    out.push_back('M');
    putLe32(out, headerSize + pixelSize);
    putLe32(out, 0);
    putLe32(out, headerSize);
    putLe32(out, 40);           // info header size
    putLe32(out, Canvas::Size); // width
    putLe32(out, Canvas::Size); // height, positive: bottom-up rows
    putLe16(out, 1);            // planes
    putLe16(out, 24);           // bits per pixel
    putLe32(out, 0);            // no compression
    putLe32(out, pixelSize);
    putLe32(out, 3780); // 96 dpi in pixels per metre
    putLe32(out, 3780);
    putLe32(out, 0);
    putLe32(out, 0);
    // Starts with the bottom row, as the positive height demands, and stores blue before green and
    // red.
    for (int y = Canvas::Size - 1; y >= 0; --y) {
        for (int x = 0; x < Canvas::Size; ++x) {
            const Rgb &c = LedColours[canvas.at(x, y)];
            out.push_back(c.b);
            out.push_back(c.g);
            out.push_back(c.r);
        }
    }
    return out;
}

std::vector<unsigned char> encodeGif(const std::vector<Canvas> &frames, int delayCentiseconds)
{
    // Declared before the handle and so destroyed after it: on an early return the closer may
    // still write here.
    std::vector<unsigned char> out;
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(EGifOpen(&out, appendToVector, &error));
    if (!gif)
        return {};
    GifColorType colours[ColourCount];
    for (int i = 0; i < ColourCount; ++i)
        colours[i] = {LedColours[i].r, LedColours[i].g, LedColours[i].b};
    // giflib returns null unless ColourCount is a power of two; that is tested below together with
    // the descriptor.
    std::unique_ptr<ColorMapObject, ColorMapFreer> map(GifMakeMapObject(ColourCount, colours));
    // The version is written with the screen descriptor, so it has to be chosen first.
    EGifSetGifVersion(gif.get(), true);
    if (!map || EGifPutScreenDesc(gif.get(), Canvas::Size, Canvas::Size, 8, Black, map.get()) != GIF_OK
        || !putLoopExtension(gif.get()))
        return {};
    for (const Canvas &frame : frames) {
        if (!putFrame(gif.get(), frame, delayCentiseconds))
            return {};
    }
    // Closing writes the trailer; only then is the file complete.
    if (EGifCloseFile(gif.release(), &error) != GIF_OK)
        return {};
    return out;
}

} // namespace Pictures
