#include "MatrixWords.h"

#include "uQuorvelHelper.h"

#include <QImage>

#include <array>

// The packer never builds a list of single bits: it works on one group of 16
// pixels of a row at a time, ORs each pixel's bit into the word of every plane
// (and level bit) it lights, and stores those words straight into the result.

namespace {

constexpr int GroupPixels = 16;
constexpr int MaxPlanes = 3;
constexpr int MaxSampleBits = 8;

// The mask of pixel m of a group inside its word. Bit 16i + m of the stream is
// bit 7 − (m mod 8) of byte 2i + m div 8; byte 2i is the low byte of word i,
// or its high byte for byte-sample models.
std::array<std::uint16_t, GroupPixels> pixelMasks(bool highByteFirst)
{
    std::array<std::uint16_t, GroupPixels> masks{};
    for (int m = 0; m < GroupPixels; ++m) {
        const int bitInByte = 7 - m % 8;
        const bool firstByte = m < 8;
        const bool highByte = firstByte == highByteFirst;
        masks[std::size_t(m)] = std::uint16_t(1u << (bitInByte + (highByte ? 8 : 0)));
    }
    return masks;
}

// The planes a palette colour lights, by palette index.
constexpr std::array<std::uint8_t, 3> DoublePlanes{0b001, 0b011, 0b010};
constexpr std::array<std::uint8_t, 7> FullPlanes{0b001, 0b011, 0b010, 0b100, 0b101, 0b110, 0b111};

// The planes lit by one pixel colour of a sign without grey levels; the last
// colour looked up is remembered, since pages hold long runs of one colour.
class PlaneLookup
{
public:
    explicit PlaneLookup(int colorCount)
    {
        if (colorCount == 2)
            addPalette(QuorvelHelper::GetDoubleColors(), DoublePlanes.data());
        else if (colorCount == 3)
            addPalette(QuorvelHelper::GetFullColors(), FullPlanes.data());
        m_anyColor = colorCount == 1;
    }

    std::uint8_t planes(std::uint32_t argb)
    {
        if (argb != m_lastArgb) {
            m_lastArgb = argb;
            m_lastPlanes = lookUp(argb);
        }
        return m_lastPlanes;
    }

private:
    void addPalette(const TLedColorList &palette, const std::uint8_t *planes)
    {
        for (qsizetype i = 0; i < palette.size(); ++i)
            m_entries.append({palette[i].Argb, planes[i]});
    }

    std::uint8_t lookUp(std::uint32_t argb) const
    {
        if (m_anyColor)
            return 1;
        for (const Entry &entry : m_entries) {
            if (entry.argb == argb)
                return entry.planes;
        }
        return 0;
    }

    struct Entry
    {
        std::uint32_t argb;
        std::uint8_t planes;
    };
    QList<Entry> m_entries;
    bool m_anyColor = false;
    std::uint32_t m_lastArgb = 0;
    std::uint8_t m_lastPlanes = 0;
};

// The 8 × 8 bit matrix of byte r, bit c transposed: bit c of byte r becomes
// bit r of byte c.
std::uint64_t transposeBits(std::uint64_t x)
{
    x = (x & 0xAA55AA55AA55AA55ull) | ((x & 0x00AA00AA00AA00AAull) << 7) | ((x >> 7) & 0x00AA00AA00AA00AAull);
    x = (x & 0xCCCC3333CCCC3333ull) | ((x & 0x0000CCCC0000CCCCull) << 14) | ((x >> 14) & 0x0000CCCC0000CCCCull);
    x = (x & 0xF0F0F0F00F0F0F0Full) | ((x & 0x00000000F0F0F0F0ull) << 28) | ((x >> 28) & 0x00000000F0F0F0F0ull);
    return x;
}

// Image rows as ARGB values, whatever the image's format.
QImage argbRows(const TLedBitmap &image)
{
    const QImage &source = image.image();
    if (source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32)
        return source;
    return source.convertToFormat(QImage::Format_ARGB32);
}

class Packer
{
public:
    Packer(const QImage &rows, std::uint32_t offArgb, const MatrixWordLayout &layout)
        : m_rows(rows), m_offArgb(offArgb), m_layout(layout), m_width(rows.width()), m_height(rows.height()),
          m_rowBits(QuorvelHelper::RoundUpTo16(m_width)), m_planeBits(qsizetype(m_height) * m_rowBits),
          m_masks(pixelMasks(layout.ByteSamples)),
          // An RGB32 image is opaque whatever its unused byte holds.
          m_opaqueBits(rows.format() == QImage::Format_RGB32 ? 0xFF000000u : 0)
    {
        m_words.resize(layout.wordCount(m_width, m_height));
    }

    TUInt16DynArray run()
    {
        if (m_words.isEmpty())
            return {};
        if (!m_layout.hasGreyLevels())
            packPlanes();
        else if (m_layout.ByteSamples)
            packByteSamples();
        else
            packLevelBlocks();
        return std::move(m_words);
    }

private:
    int litPlanes() const { return std::min(m_layout.ColorCount, MaxPlanes); }

    // The first word of row y of plane c in the block starting at bit blockBits.
    std::uint16_t *rowWords(qsizetype blockBits, int plane, int y)
    {
        return m_words.data() + (blockBits + plane * m_planeBits + qsizetype(y) * m_rowBits) / GroupPixels;
    }

    const std::uint32_t *row(int y) const { return reinterpret_cast<const std::uint32_t *>(m_rows.constScanLine(y)); }

    int groupEnd(int group) const { return std::min(GroupPixels, m_width - group * GroupPixels); }

    void packPlanes()
    {
        PlaneLookup lookup(m_layout.ColorCount);
        const int planes = litPlanes();
        for (int y = 0; y < m_height; ++y) {
            const std::uint32_t *pixels = row(y);
            std::array<std::uint16_t *, MaxPlanes> targets{};
            for (int c = 0; c < planes; ++c)
                targets[std::size_t(c)] = rowWords(0, c, y);
            for (int group = 0; group * GroupPixels < m_width; ++group) {
                std::array<std::uint16_t, MaxPlanes> acc{};
                const int end = groupEnd(group);
                for (int m = 0; m < end; ++m) {
                    const std::uint32_t argb = pixels[group * GroupPixels + m] | m_opaqueBits;
                    if (argb == m_offArgb)
                        continue;
                    const std::uint8_t lit = lookup.planes(argb);
                    for (int c = 0; c < planes; ++c) {
                        if (lit & (1u << c))
                            acc[std::size_t(c)] |= m_masks[std::size_t(m)];
                    }
                }
                for (int c = 0; c < planes; ++c)
                    targets[std::size_t(c)][group] = acc[std::size_t(c)];
            }
        }
    }

    // The levels of one pixel's colour planes.
    std::array<int, MaxPlanes> levels(std::uint32_t argb, const QuorvelHelper::GammaTable &gamma) const
    {
        const std::array<int, MaxPlanes> channels{int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF)};
        const int mask = m_layout.GreyLevels - 1;
        std::array<int, MaxPlanes> result{};
        for (int c = 0; c < litPlanes(); ++c)
            result[std::size_t(c)] = gamma[std::size_t(channels[std::size_t(c)])] & mask;
        return result;
    }

    const QuorvelHelper::GammaTable &gammaTable() const
    {
        return QuorvelHelper::GetGammaTable(m_layout.GreyLevels - 1, m_layout.Gamma);
    }

    // Bit k of a level goes to block k, each block holding every plane. The
    // levels of eight pixels are one 8 × 8 bit matrix (pixel m in byte 7 − m);
    // transposed, byte k holds bit k of each level with pixel m at bit 7 − m,
    // which is the stream's byte of those pixels in block k.
    void packLevelBlocks()
    {
        const QuorvelHelper::GammaTable &gamma = gammaTable();
        const int planes = litPlanes();
        const int bits = m_layout.sampleBits();
        const qsizetype blockBits = m_planeBits * m_layout.ColorCount;
        for (int y = 0; y < m_height; ++y) {
            const std::uint32_t *pixels = row(y);
            std::array<std::array<std::uint16_t *, MaxSampleBits>, MaxPlanes> targets{};
            for (int c = 0; c < planes; ++c) {
                for (int k = 0; k < bits; ++k)
                    targets[std::size_t(c)][std::size_t(k)] = rowWords(k * blockBits, c, y);
            }
            for (int group = 0; group * GroupPixels < m_width; ++group) {
                // Per plane: pixels 0 … 7 and 8 … 15 of the group.
                std::array<std::array<std::uint64_t, 2>, MaxPlanes> halves{};
                const int end = groupEnd(group);
                for (int m = 0; m < end; ++m) {
                    const std::uint32_t argb = pixels[group * GroupPixels + m] | m_opaqueBits;
                    if (argb == m_offArgb)
                        continue;
                    const auto sample = levels(argb, gamma);
                    const int shift = 8 * (7 - m % 8);
                    for (int c = 0; c < planes; ++c)
                        halves[std::size_t(c)][std::size_t(m / 8)] |= std::uint64_t(sample[std::size_t(c)]) << shift;
                }
                for (int c = 0; c < planes; ++c) {
                    const std::uint64_t low = transposeBits(halves[std::size_t(c)][0]);
                    const std::uint64_t high = transposeBits(halves[std::size_t(c)][1]);
                    for (int k = 0; k < bits; ++k) {
                        const auto lowByte = std::uint16_t((low >> (8 * k)) & 0xFF);
                        const auto highByte = std::uint16_t((high >> (8 * k)) & 0xFF);
                        targets[std::size_t(c)][std::size_t(k)][group] = std::uint16_t(lowByte | highByte << 8);
                    }
                }
            }
        }
    }

    // Sample s is byte s of the stream: the high byte of word s / 2 when s is
    // even. Rows and planes start at even samples, so the column decides.
    void packByteSamples()
    {
        const QuorvelHelper::GammaTable &gamma = gammaTable();
        const int shift = MaxSampleBits - m_layout.sampleBits();
        std::uint16_t *words = m_words.data();
        for (int y = 0; y < m_height; ++y) {
            const std::uint32_t *pixels = row(y);
            for (int x = 0; x < m_width; ++x) {
                const std::uint32_t argb = pixels[x] | m_opaqueBits;
                if (argb == m_offArgb)
                    continue;
                const auto sample = levels(argb, gamma);
                for (int c = 0; c < litPlanes(); ++c) {
                    const auto byte = std::uint16_t((sample[std::size_t(c)] << shift) & 0xFF);
                    const qsizetype index = (c * m_planeBits + qsizetype(y) * m_rowBits + x) / 2;
                    words[index] = std::uint16_t(words[index] | (x % 2 == 0 ? byte << 8 : byte));
                }
            }
        }
    }

    const QImage &m_rows;
    std::uint32_t m_offArgb;
    MatrixWordLayout m_layout;
    int m_width;
    int m_height;
    int m_rowBits;
    qsizetype m_planeBits;
    std::array<std::uint16_t, GroupPixels> m_masks;
    std::uint32_t m_opaqueBits;
    TUInt16DynArray m_words;
};

} // namespace

int MatrixWordLayout::sampleBits() const
{
    return GreyLevels == 32 ? 5 : GreyLevels == 256 ? 8 : 1;
}

qsizetype MatrixWordLayout::wordCount(int width, int height) const
{
    if (width <= 0 || height <= 0 || ColorCount <= 0)
        return 0;
    const qsizetype bits = qsizetype(QuorvelHelper::RoundUpTo16(width)) * height * ColorCount;
    // Byte samples take eight bits each, also with 32 levels, so that every
    // sample has its byte.
    const int bitsPerSample = hasGreyLevels() && ByteSamples ? MaxSampleBits : sampleBits();
    return bits * bitsPerSample / GroupPixels;
}

TUInt16DynArray PackMatrixWords(const TLedBitmap &image, std::uint32_t offArgb, const MatrixWordLayout &layout)
{
    const QImage rows = argbRows(image);
    return Packer(rows, offArgb, layout).run();
}
