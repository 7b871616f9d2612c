/*
 * Gathers the bytes of one embedded picture and turns them into a QImage. Hex digits or raw bytes
 * go one at a time into a single buffer; when it is complete, decoding picks a decoder by the
 * picture's kind, or by the leading bytes when the kind is unknown. The size is checked before any
 * pixels are produced, and the size query runs the PNG, JPEG and DIB decoders with an output
 * pointer that makes them stop after that check. Data over the byte limit gives a null image,
 * whatever its kind.
 */
#include "RtfPicture.h"

#include "ByteStream.h"
#include "QvError.h"
#include "RtfFormat.h"
#include "uImageMaker.h"

#include <QBuffer>
#include <QColor>
#include <QtEndian>
#include <QImageReader>

#include <algorithm>
#include <climits>

namespace {

constexpr qsizetype MaxPictureBytes = 32 << 20;
constexpr int MaxImageSide = PictureLimits::MaxSide;
constexpr int MaxPlaceholderSide = 2000;

// Pictures that the editor inserts pass the same limits, so a saved
// document reads back with every picture it showed.
bool acceptableSize(const QSize &size)
{
    return size.width() > 0 && size.height() > 0 && PictureLimits::Fits(size);
}

// The size and, when asked for, the image of data in `format`: the size is
// read from the header alone.
QImage decodeWithQt(const QByteArray &data, const char *format, QSize *sizeOnly = nullptr)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // With both kinds of detection off, only the decoder named by `format` is tried, so the data
    // cannot select another one.
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    // The size is judged before read() allocates the pixels. On refusal *sizeOnly is left as the
    // caller set it, which is how an invalid size comes back.
    const QSize size = reader.size();
    if (!acceptableSize(size))
        return {};
    if (sizeOnly) {
        *sizeOnly = size;
        return {};
    }
    return reader.read();
}

// Whether PNG data holds every chunk up to the closing IEND chunk. A picture
// cut short (a document cut off inside its data) never reaches the PNG
// decoder, whose library reports such data on the error stream.
bool isWholePng(const QByteArray &data)
{
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (!data.startsWith(signature))
        return false;
    constexpr qsizetype ChunkFrame = 12; // length, type, and CRC after the data
    for (qsizetype pos = signature.size(); pos + ChunkFrame <= data.size();) {
        const quint32 length = qFromBigEndian<quint32>(data.constData() + pos);
        // The loop condition keeps the right side from going negative. Checking here also keeps
        // the step below from running past the data: an IHDR chunk of 13 bytes at 8 moves on to 8
        // + 12 + 13 = 33.
        if (length > quint32(data.size() - pos - ChunkFrame))
            return false;
        if (data.sliced(pos + 4, 4) == "IEND")
            return true;
        pos += ChunkFrame + qsizetype(length);
    }
    return false;
}

QImage decodePng(const QByteArray &data, QSize *sizeOnly = nullptr)
{
    return isWholePng(data) ? decodeWithQt(data, "png", sizeOnly) : QImage();
}

// A DIB is a BMP file without its 14-byte file header.
QImage decodeDib(const QByteArray &dib, QSize *sizeOnly = nullptr)
{
    try {
        ByteReader reader(dib, QString());
        const quint32 headerSize = reader.u32();
        const qint32 width = reader.i32();
        const qint32 height = reader.i32();
        reader.u16(); // planes
        const quint16 bitCount = reader.u16();
        const quint32 compression = reader.u32();
        reader.u32(); // image size
        reader.i32();
        reader.i32(); // resolution
        const quint32 colorsUsed = reader.u32();
        // INT_MIN is refused because std::abs cannot represent its positive value. Other negative
        // heights pass, since in a DIB they mark rows stored top first.
        if (headerSize < 40 || headerSize > 1024 || height == INT_MIN || colorsUsed > 256 ||
            !acceptableSize(QSize(width, std::abs(height))))
            return {};
        // Zero colours used means the full palette of the bit depth: 16 entries at 4 bits, 256 at
        // 8, none above 8.
        const quint32 paletteEntries = colorsUsed > 0 ? colorsUsed : (bitCount <= 8 ? (1u << bitCount) : 0u);
        const quint32 masks = (compression == 3 && headerSize == 40) ? 12 : 0; // BI_BITFIELDS
        ByteWriter file;
        file.u8('B');
        file.u8('M');
        file.u32(quint32(14 + dib.size()));
        file.u32(0);
        // Header, palette and masks lie between the file header and the pixels. An 8-bit picture
        // with a 40-byte header and a full palette gives 14 + 40 + 1024 = 1078.
        file.u32(14 + headerSize + paletteEntries * 4 + masks); // where the pixels start
        file.bytes(dib);
        return decodeWithQt(file.data(), "bmp", sizeOnly);
    } catch (const QvError &) {
        return {};
    }
}

int himetricToPixels(int himetric)
{
    // There are 2540 units of 0.01 mm in an inch, so 2540 becomes 96 pixels. The product is taken
    // in 64 bits because it can exceed an int.
    return int(qint64(himetric) * 96 / 2540);
}

qreal drawnPixels(int goalTwips, int naturalPixels, int scalePercent)
{
    // A goal of 1440 twips at 50 percent gives 720. A scale of zero or less counts as 100, and the
    // result is kept between one twip and the largest image side.
    qint64 twips = goalTwips > 0 ? goalTwips : qint64(naturalPixels) * RtfFormat::TwipsPerPixel;
    twips = twips * std::clamp(scalePercent > 0 ? scalePercent : 100, 1, 10000) / 100;
    return RtfFormat::twipsToPixels(
        int(std::clamp<qint64>(twips, 1, qint64(MaxImageSide) * RtfFormat::TwipsPerPixel)));
}

} // namespace

void RtfPicture::addHexDigit(char digit)
{
    const int value = RtfFormat::hexDigitValue(digit);
    if (value < 0)
        return; // line breaks and blanks between the digits
    // The first digit of a pair waits in m_highNibble, across calls and skipped blanks, until the
    // second arrives: '4' then 'A' adds 0x4A. A last digit without a partner adds nothing.
    if (m_highNibble < 0) {
        m_highNibble = value;
    } else {
        addByte(char(m_highNibble * 16 + value));
        m_highNibble = -1;
    }
}

void RtfPicture::addByte(char byte)
{
    // The flag is never reset, so one byte over the limit rejects the whole picture instead of
    // decoding a truncated one.
    if (m_data.size() >= MaxPictureBytes)
        m_tooLarge = true;
    else
        m_data.append(byte);
}

QImage RtfPicture::decode() const
{
    if (m_tooLarge)
        return {};
    switch (kind) {
    case Kind::Png: return decodePng(m_data);
    case Kind::Jpeg: return decodeWithQt(m_data, "jpeg");
    case Kind::Dib: return decodeDib(m_data);
    case Kind::Ddb: return decodeDdb();
    case Kind::Metafile: return placeholder();
    case Kind::Unknown: break;
    }
    if (m_data.startsWith("\x89PNG"))
        return decodePng(m_data);
    if (m_data.startsWith("\xFF\xD8"))
        return decodeWithQt(m_data, "jpeg");
    return {};
}

qint64 RtfPicture::decodedPixels() const
{
    const QSize size = decodedSize();
    // A size that no decoder filled in is still the invalid default, and counts as 0 pixels.
    return size.isValid() ? qint64(size.width()) * size.height() : 0;
}

QSize RtfPicture::decodedSize() const
{
    if (m_tooLarge)
        return {};
    QSize size;
    switch (kind) {
    case Kind::Png: decodePng(m_data, &size); return size;
    case Kind::Jpeg: decodeWithQt(m_data, "jpeg", &size); return size;
    case Kind::Dib: decodeDib(m_data, &size); return size;
    case Kind::Ddb: return acceptableSize(QSize(width, height)) ? QSize(width, height) : QSize();
    case Kind::Metafile: return placeholderSize();
    case Kind::Unknown: break;
    }
    if (m_data.startsWith("\x89PNG"))
        decodePng(m_data, &size);
    else if (m_data.startsWith("\xFF\xD8"))
        decodeWithQt(m_data, "jpeg", &size);
    return size;
}

QSizeF RtfPicture::drawnSize(const QImage &image) const
{
    return {drawnPixels(goalWidth, image.width(), scaleX), drawnPixels(goalHeight, image.height(), scaleY)};
}

// A device-dependent bitmap: rows of raw pixels, top row first.
QImage RtfPicture::decodeDdb() const
{
    const QSize size(width, height);
    if (!acceptableSize(size))
        return {};
    QImage::Format format;
    switch (bitsPerPixel) {
    case 1: format = QImage::Format_Mono; break;
    case 24: format = QImage::Format_BGR888; break;
    case 32: format = QImage::Format_RGB32; break;
    default: return {};
    }
    // Rows are padded to 16 bits unless the document gives their length. At 24 bits a width of 3
    // uses 9 bytes and is stored in 10.
    const qint64 usedBytes = (qint64(width) * bitsPerPixel + 7) / 8;
    const qint64 wordAligned = (qint64(width) * bitsPerPixel + 15) / 16 * 2;
    const qint64 stride = widthBytes > 0 ? widthBytes : wordAligned;
    if (stride < usedBytes || stride * height > m_data.size())
        return {};
    QImage image(size, format);
    if (image.isNull())
        return {};
    if (format == QImage::Format_Mono)
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // Row by row, because QImage pads its lines to 32 bits while the source uses its own stride;
    // only the used bytes are copied.
    for (int y = 0; y < height; ++y)
        std::copy_n(m_data.constData() + y * stride, usedBytes, image.scanLine(y));
    return image;
}

QSize RtfPicture::placeholderSize() const
{
    // The goal size in twips wins over the metafile's extent in 0.01 mm. When the chosen one comes
    // to less than a pixel, the side becomes 32.
    auto side = [](int goal, int extent) {
        const int pixels = goal > 0 ? goal / RtfFormat::TwipsPerPixel : himetricToPixels(extent);
        return std::clamp(pixels > 0 ? pixels : 32, 1, MaxPlaceholderSide);
    };
    return {side(goalWidth, width), side(goalHeight, height)};
}

QImage RtfPicture::placeholder() const
{
    QImage image(placeholderSize(), QImage::Format_RGB32);
    image.fill(QColor(192, 192, 192));
    return image;
}
