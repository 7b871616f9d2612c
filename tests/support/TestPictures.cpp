/*
 * Builds picture files in memory and returns them as byte arrays. Frames given to gif() go through
 * giflib, whose write callback appends to the array being returned, while longCodesGif() packs its
 * own LZW codes so that it controls their exact sequence. The PNG and MNG headers are put together
 * chunk by chunk with computed checksums, and encode() leaves the format to Qt's writers. A
 * failure in giflib or in Qt's writer is a non-fatal test failure, so the caller may still receive
 * an empty or partial file.
 */
#include "TestPictures.h"

#include <QBuffer>
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <memory>

namespace TestPictures {

namespace {

// giflib's output callback. UserData is the array pointer that gif() passed to EGifOpen, so that
// array has to outlive the writer; returning the full size tells giflib that nothing was cut
// short.
int appendToArray(GifFileType *gif, const GifByteType *data, int size)
{
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), size);
    return size;
}

struct ColorMapFreer
{
    void operator()(ColorMapObject *map) const { GifFreeMapObject(map); }
};

// giflib wants a power of two colours.
int paletteSize(qsizetype colours)
{
    // Two entries are the least: 3 colours give 4, 5 give 8, and 256 stay 256.
    int size = 2;
    while (size < colours)
        size *= 2;
    return size;
}

bool putFrame(GifFileType *gif, const GifFrame &frame)
{
    // The graphics control extension applies to the image that follows it, so it is written before
    // the image descriptor. The delay counts hundredths of a second: 10 is 0.1 s.
    GraphicsControlBlock control{};
    control.DisposalMode = frame.disposal;
    control.DelayTime = 10;
    control.TransparentColor = frame.transparentIndex;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) != GIF_OK)
        return false;
    const QRect &r = frame.rect;
    // The null colour map makes the frame use the global palette.
    if (EGifPutImageDesc(gif, r.x(), r.y(), r.width(), r.height(), false, nullptr) != GIF_OK)
        return false;
    std::vector<GifPixelType> row(std::size_t(r.width()));
    for (int y = 0; y < r.height(); ++y) {
        // In a frame 3 pixels wide, pixel (1, 2) is at index 2 × 3 + 1 = 7. at() throws when the
        // frame holds fewer pixels than its rectangle needs.
        for (int x = 0; x < r.width(); ++x)
            row[std::size_t(x)] = frame.pixels.at(std::size_t(y * r.width() + x));
        if (EGifPutLine(gif, row.data(), r.width()) != GIF_OK)
            return false;
    }
    return true;
}

} // namespace

QByteArray gif(QSize size, const QList<QRgb> &palette, const QList<GifFrame> &frames)
{
    QByteArray file;
    int error = 0;
    GifFileType *gif = EGifOpen(&file, appendToArray, &error);
    // A fatal assertion cannot be used in a function that returns a value, so the test below does
    // the leaving.
    EXPECT_NE(gif, nullptr);
    if (!gif)
        return {};
    // Entries past the palette stay black: three colours fill a table of four.
    std::vector<GifColorType> colours(std::size_t(paletteSize(palette.size())), GifColorType{0, 0, 0});
    for (qsizetype i = 0; i < palette.size(); ++i)
        colours[std::size_t(i)] = {GifByteType(qRed(palette[i])), GifByteType(qGreen(palette[i])),
                                   GifByteType(qBlue(palette[i]))};
    std::unique_ptr<ColorMapObject, ColorMapFreer> map(GifMakeMapObject(int(colours.size()), colours.data()));
    // Has to come before the screen descriptor, which writes the version signature.
    EGifSetGifVersion(gif, true);
    bool written = map && EGifPutScreenDesc(gif, size.width(), size.height(), 8, 0, map.get()) == GIF_OK;
    // After the first failure the remaining frames are skipped, but the file is still closed.
    for (const GifFrame &frame : frames)
        written = written && putFrame(gif, frame);
    // Closing writes the trailer and frees the writer either way.
    written = EGifCloseFile(gif, &error) == GIF_OK && written;
    EXPECT_TRUE(written) << "giflib error " << error;
    return file;
}

namespace {

// LZW codes packed as a GIF decoder reads them: least significant bit first,
// one bit wider each time the next string's code no longer fits. Every code
// after the first one following a clear code makes a string.
class CodePacker
{
public:
    explicit CodePacker(int minimumCodeSize)
        : m_clear(1 << minimumCodeSize), m_rootSize(minimumCodeSize), m_codeSize(minimumCodeSize + 1), m_next(m_clear + 2)
    {
    }

    void put(int code)
    {
        // At most 7 bits are left from the call before and a code has at most 12, so 19 of the 32
        // bits are the most in use.
        m_accumulator |= quint32(code) << m_bits;
        m_bits += m_codeSize;
        while (m_bits >= 8) {
            m_bytes.append(char(m_accumulator & 0xFF));
            m_accumulator >>= 8;
            m_bits -= 8;
        }
        if (code == m_clear) {
            m_codeSize = m_rootSize + 1;
            m_next = m_clear + 2;
            m_first = true;
        } else if (m_first) {
            // The first code after a clear has no predecessor to extend, so m_next stays where it
            // is.
            m_first = false;
        } else if (m_next < 4096 && ++m_next == (1 << m_codeSize) && m_codeSize < 12) {
            // With a root size of 2, m_next starts at 6: codes 6 and 7 go out in 3 bits, m_next
            // reaches 8, and the next code takes 4. The width stops at 12.
            ++m_codeSize;
        }
    }

    // The codes as data sub-blocks, ended by the block terminator.
    QByteArray subBlocks()
    {
        // Zero bits fill up the last byte. The leftover bits are not cleared, so call this once,
        // after the last put().
        if (m_bits > 0)
            m_bytes.append(char(m_accumulator & 0xFF));
        QByteArray blocks;
        // A block's length has to fit one byte: 300 bytes become blocks of 255 and 45.
        for (qsizetype at = 0; at < m_bytes.size(); at += 255) {
            const QByteArray block = m_bytes.mid(at, 255);
            blocks.append(char(block.size())).append(block);
        }
        return blocks.append('\0');
    }

private:
    // Keep this declared before m_next, which is initialised from it.
    int m_clear;
    int m_rootSize;
    int m_codeSize;
    int m_next;
    bool m_first = true;
    quint32 m_accumulator = 0;
    int m_bits = 0;
    QByteArray m_bytes;
};

} // namespace

QByteArray longCodesGif(int repeats)
{
    constexpr int MinimumCodeSize = 2;
    constexpr int Clear = 1 << MinimumCodeSize;
    CodePacker codes(MinimumCodeSize);
    codes.put(Clear);
    codes.put(0);
    // Each code names the string about to be made: the one before and its first pixel.
    for (int code = Clear + 2; code < 4096; ++code)
        codes.put(code);
    // The table is full now, so each repeat costs 12 bits: 1,000 repeats take 1,500 bytes and
    // stand for 4,091,000 pixels.
    for (int i = 0; i < repeats; ++i)
        codes.put(4095);
    codes.put(Clear + 1);
    QByteArray file("GIF89a");
    // The length is explicit because the literal contains zero bytes.
    file.append("\x01\x00\x01\x00\x81\x00\x00", 7); // 1 × 1, a global palette of 4 colours
    file.append(QByteArray::fromHex("000000ff000000ff000000ff"));
    file.append(QByteArray::fromHex("2c000000000100010000")); // one 1 × 1 frame at (0, 0)
    file.append(char(MinimumCodeSize)).append(codes.subBlocks()).append(';');
    return file;
}

GifFrame solidFrame(QSize size, std::uint8_t index)
{
    return {QRect(QPoint(0, 0), size), std::vector<std::uint8_t>(std::size_t(size.width() * size.height()), index)};
}

QByteArray manyFrameGif(QSize screen, int frames)
{
    QList<GifFrame> list;
    list.reserve(frames);
    // Even frames take index 1 and odd ones index 2; index 0, black, stays unused.
    for (int i = 0; i < frames; ++i)
        list.append(solidFrame(QSize(1, 1), std::uint8_t(1 + i % 2)));
    return gif(screen, {0xFF000000, Red, Green}, list);
}

namespace {

quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFF;
    for (const char byte : bytes) {
        // Without the cast a byte above 0x7F could be sign-extended and disturb the upper bits.
        // Below, 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, which
        // applies the polynomial without a branch.
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

void appendBigEndian(QByteArray &bytes, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char(value >> shift));
}

void appendChunk(QByteArray &file, const char *type, const QByteArray &data)
{
    // The length counts the data alone, the checksum covers type and data: the 13 bytes of IHDR
    // are announced as 13 and checked as 17.
    appendBigEndian(file, quint32(data.size()));
    const QByteArray typed = QByteArray(type) + data;
    file.append(typed);
    appendBigEndian(file, crc32(typed));
}

// Signature, IHDR promising `size`, an empty IDAT and IEND.
QByteArray chunksOf(QSize size, const QByteArray &signature)
{
    QByteArray header;
    appendBigEndian(header, quint32(size.width()));
    appendBigEndian(header, quint32(size.height()));
    header.append("\x08\x02\x00\x00\x00", 5); // 8-bit RGB, deflate, no filter method, not interlaced
    QByteArray file = signature;
    appendChunk(file, "IHDR", header);
    // The reader takes the size from IHDR once it meets the first IDAT: an
    // empty zlib stream.
    appendChunk(file, "IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));
    appendChunk(file, "IEND", {});
    return file;
}

} // namespace

QByteArray pngHeader(QSize size)
{
    return chunksOf(size, QByteArray("\x89PNG\r\n\x1a\n", 8));
}

QByteArray mngHeader(QSize size)
{
    return chunksOf(size, QByteArray("\x8aMNG\r\n\x1a\n", 8));
}

QByteArray encode(const QImage &image, const char *format)
{
    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return file;
}

QImage imageOf(const QList<QList<QRgb>> &colours)
{
    const int height = int(colours.size());
    // The first row sets the width, so no other row may be shorter. An empty list gives a null
    // image.
    const int width = height > 0 ? int(colours.first().size()) : 0;
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, colours[y][x]);
    return image;
}

} // namespace TestPictures
