/*
 * Decodes matrix words from a card file into an image and lays such images over each other. read
 * fetches the words' bytes, then sampleLevel collects each LED's level per colour plane through
 * WordStream, which undoes the file's byte order, and ledColor turns the levels into a pixel.
 * CardPictureFormat must match the settings the words were packed with, since the words themselves
 * do not tell them.
 */
#include "CardPicture.h"

#include "ByteStream.h"
#include "uDataConverts.h"
#include "uMonitorInfo.h"
#include "uQuorvelHelper.h"

#include <array>

namespace {

constexpr int MaxPlanes = 3;
constexpr int ByteBits = 8;

// The bit stream the words were packed from, read from the words' bytes as
// the file stores them.
class WordStream
{
public:
    // Keeps references only, so the bytes and the format must outlive the stream.
    WordStream(const QByteArray &bytes, const CardPictureFormat &format) : m_bytes(bytes), m_format(format) {}

    // Byte b of the stream: one byte of word b / 2, the first of the pair
    // being its low byte, or its high byte for byte-sample models.
    std::uint8_t byte(qsizetype b) const
    {
        const qsizetype pair = b & ~qsizetype(1);
        // A byte whose pair is not complete reads as 0, an unlit sample.
        if (pair + 1 >= m_bytes.size())
            return 0;
        const auto first = std::uint8_t(m_bytes[pair]);
        const auto second = std::uint8_t(m_bytes[pair + 1]);
        const std::uint16_t word =
            m_format.BigEndianWords ? std::uint16_t(first << 8 | second) : std::uint16_t(second << 8 | first);
        const bool highFirst = m_format.Words.ByteSamples;
        // File bytes 0x12, 0x34 in big-endian order form the word 0x1234: stream byte 0 is then
        // 0x34, or 0x12 for a byte-sample model.
        const bool wantHigh = (b % 2 == 0) == highFirst;
        return std::uint8_t(wantHigh ? word >> 8 : word & 0xFF);
    }

    // The leftmost LED is the top bit of its byte: bit 10 is found in byte 1, shifted right by 5.
    bool bit(qsizetype n) const { return (byte(n / ByteBits) >> (ByteBits - 1 - n % ByteBits)) & 1; }

private:
    const QByteArray &m_bytes;
    const CardPictureFormat &m_format;
};

// The level of one colour sample: its bit number `index` in the first block
// of planes, `planesBits` bits a block.
int sampleLevel(const WordStream &stream, const MatrixWordLayout &layout, qsizetype index, qsizetype planesBits)
{
    if (!layout.hasGreyLevels())
        return stream.bit(index) ? 1 : 0;
    const int bits = layout.sampleBits();
    // Here the index counts bytes, not bits: each sample fills a byte and its level sits in the
    // top bits. With 4 sample bits, 0xB0 gives 11.
    if (layout.ByteSamples)
        return stream.byte(index) >> (ByteBits - bits);
    int level = 0;
    // The level's bits are spread over successive blocks, lowest bit first, each block holding all
    // colour planes. With 512 bits a block, level 5 has its bits set at index and index + 1024.
    for (int k = 0; k < bits; ++k)
        level |= int(stream.bit(index + k * planesBits)) << k;
    return level;
}

int channel(int level, const MatrixWordLayout &layout)
{
    if (!layout.hasGreyLevels())
        return level ? 255 : 0;
    // Scales the top level to exactly 255; with 16 levels, level 7 becomes 7 * 255 / 15 = 119.
    return level * 255 / (layout.GreyLevels - 1);
}

} // namespace

CardPictureFormat CardPictureFormat::of(const TMonitorInfo &sign, bool bigEndianWords)
{
    CardPictureFormat format;
    format.Words.ColorCount = ScreenInfo::GetColorCount(sign);
    format.Words.GreyLevels = ScreenInfo::GetGreyLevels(sign);
    format.Words.Gamma = sign.Gamma;
    format.Words.ByteSamples = MatrixWordLayout::isByteSampleModel(sign.ControlCardInfo().Model());
    format.BigEndianWords = bigEndianWords;
    return format;
}

namespace CardPicture {

QRgb ledColor(const MatrixWordLayout &layout, const int *planeLevels)
{
    std::array<int, MaxPlanes> rgb{};
    // Channels without a plane stay 0, and planes beyond the third are ignored because a pixel has
    // no channel for them.
    for (int c = 0; c < std::min(layout.ColorCount, MaxPlanes); ++c)
        rgb[std::size_t(c)] = channel(planeLevels[c], layout);
    return qRgb(rgb[0], rgb[1], rgb[2]);
}

QImage read(ByteReader &reader, int width, int height, const CardPictureFormat &format)
{
    const MatrixWordLayout &layout = format.Words;
    const qsizetype words = layout.wordCount(width, height);
    const QByteArray bytes = reader.bytes(reader.checkedCount(words, 2) * 2);
    QImage picture(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
    // A new QImage has undefined pixels, and the early return below hands it out without drawing.
    picture.fill(Qt::black);
    if (words == 0)
        return picture;
    const WordStream stream(bytes, format);
    // Rows are padded to whole words, so a width of 20 takes 32 bits. At height 16 a plane has 512
    // bits, and the LED at x 3, y 2 of plane 1 has index 512 + 64 + 3 = 579.
    const qsizetype rowBits = QuorvelHelper::RoundUpTo16(width);
    const qsizetype planeBits = rowBits * height;
    const qsizetype planesBits = planeBits * layout.ColorCount;
    const int planes = std::min(layout.ColorCount, MaxPlanes);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            std::array<int, MaxPlanes> levels{};
            for (int c = 0; c < planes; ++c)
                levels[std::size_t(c)] = sampleLevel(stream, layout, c * planeBits + y * rowBits + x, planesBits);
            line[x] = ledColor(layout, levels.data());
        }
    }
    return picture;
}

void overlay(QImage &target, const QImage &picture, QPoint at)
{
    for (int y = 0; y < picture.height(); ++y) {
        const int ty = at.y() + y;
        if (ty < 0 || ty >= target.height())
            continue;
        const auto *from = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        auto *to = reinterpret_cast<QRgb *>(target.scanLine(ty));
        for (int x = 0; x < picture.width(); ++x) {
            const int tx = at.x() + x;
            // The mask drops the alpha byte: opaque black is 0xFF000000 and would otherwise count
            // as lit.
            if (tx >= 0 && tx < target.width() && (from[x] & RGB_MASK) != 0)
                to[tx] = from[x];
        }
    }
}

} // namespace CardPicture
