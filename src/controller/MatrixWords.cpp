#include "MatrixWords.h"

#include "uQuorvelHelper.h"

#include <QImage>

#include <array>
#include <cstring>
#include <vector>

// The packer never builds a list of single bits. It works row by row, in
// groups of 16 pixels, each group one word of every plane (and level bit).
// Nearly every group of a page holds one or two colours (the unlit background
// and a stroke): such a group is two masks of pixels, and each of its words
// is the masks of the colours that light that plane and level bit, worked
// out for a whole row of groups at a time. A group of more colours has its
// pixels' bits ORed into its words one by one.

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

// What one pixel colour puts into each colour plane: its level through the
// sign's gamma on a sign with grey levels, else 1 for a plane it lights (on
// a one-colour sign any colour lights it; on the others the colours of the
// palette light theirs, any other colour nothing). The off colour puts in
// nothing. The colours looked up last are remembered: pages hold few.
class PlaneValues
{
public:
    using Values = std::array<std::uint8_t, MaxPlanes>;

    PlaneValues(const MatrixWordLayout &layout, std::uint32_t offArgb)
        : m_planes(std::min(layout.ColorCount, MaxPlanes)), m_offArgb(offArgb)
    {
        if (layout.hasGreyLevels()) {
            m_gamma = &QuorvelHelper::GetGammaTable(layout.GreyLevels - 1, layout.Gamma);
            m_levelMask = layout.GreyLevels - 1;
        } else if (layout.ColorCount == 2) {
            addPalette(QuorvelHelper::GetDoubleColors(), DoublePlanes.data());
        } else if (layout.ColorCount == 3) {
            addPalette(QuorvelHelper::GetFullColors(), FullPlanes.data());
        }
        m_anyColor = layout.ColorCount == 1;
    }

    Values of(std::uint32_t argb)
    {
        for (Known &known : m_known) {
            if (known.valid && known.argb == argb)
                return known.values;
        }
        Known &slot = m_known[m_next];
        m_next = (m_next + 1) % m_known.size();
        slot = {argb, lookUp(argb), true};
        return slot.values;
    }

private:
    struct Known
    {
        std::uint32_t argb = 0;
        Values values{};
        bool valid = false;
    };
    struct Entry
    {
        std::uint32_t argb;
        std::uint8_t planes;
    };

    void addPalette(const TLedColorList &palette, const std::uint8_t *planes)
    {
        for (qsizetype i = 0; i < palette.size(); ++i)
            m_entries.append({palette[i].Argb, planes[i]});
    }

    Values lookUp(std::uint32_t argb) const
    {
        Values values{};
        if (argb == m_offArgb)
            return values;
        if (m_gamma) {
            const std::array<int, MaxPlanes> channels{int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF),
                                                      int(argb & 0xFF)};
            for (int c = 0; c < m_planes; ++c)
                values[std::size_t(c)] = std::uint8_t((*m_gamma)[std::size_t(channels[std::size_t(c)])] & m_levelMask);
            return values;
        }
        const std::uint8_t lit = m_anyColor ? 1 : litPlanes(argb);
        for (int c = 0; c < m_planes; ++c)
            values[std::size_t(c)] = std::uint8_t(lit >> c & 1);
        return values;
    }

    std::uint8_t litPlanes(std::uint32_t argb) const
    {
        for (const Entry &entry : m_entries) {
            if (entry.argb == argb)
                return entry.planes;
        }
        return 0;
    }

    int m_planes;
    std::uint32_t m_offArgb;
    const QuorvelHelper::GammaTable *m_gamma = nullptr;
    int m_levelMask = 0;
    QList<Entry> m_entries;
    bool m_anyColor = false;
    std::array<Known, 4> m_known{};
    std::size_t m_next = 0;
};

// Eight words side by side in one vector register (a vector type of GCC and
// Clang; without vector instructions the compiler does it word by word).
constexpr std::size_t WordLanes = 8;
using Words = std::uint16_t __attribute__((vector_size(2 * WordLanes)));
using SignedWords = std::int16_t __attribute__((vector_size(2 * WordLanes)));

Words load(const std::uint16_t *words)
{
    Words lanes;
    std::memcpy(&lanes, words, sizeof lanes);
    return lanes;
}

// Whether the 16 pixels of a group hold one value, four pixels at a time.
bool isUniform(const std::uint32_t *pixels)
{
    using Pixels = std::uint32_t __attribute__((vector_size(16)));
    const Pixels first = Pixels{} + pixels[0];
    Pixels differing{};
    for (int m = 0; m < GroupPixels; m += 4) {
        Pixels four;
        std::memcpy(&four, pixels + m, sizeof four);
        differing |= four ^ first;
    }
    return (differing[0] | differing[1] | differing[2] | differing[3]) == 0;
}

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

// The groups of one row reduced to two colours each: per group the mask of
// each colour's pixels and the colour's value in every plane. A group of more
// colours has empty masks and is listed among the mixed ones.
struct RowGroups
{
    explicit RowGroups(int groups)
    {
        for (int colour = 0; colour < 2; ++colour) {
            pixels[colour].resize(std::size_t(groups));
            for (auto &plane : values[colour])
                plane.resize(std::size_t(groups));
        }
    }

    std::array<std::vector<std::uint16_t>, 2> pixels;
    // 16 bits wide, as the words they choose between.
    std::array<std::array<std::vector<std::uint16_t>, MaxPlanes>, 2> values;
    std::vector<int> mixed;
};

class Packer
{
public:
    Packer(const QImage &rows, std::uint32_t offArgb, const MatrixWordLayout &layout)
        : m_rows(rows), m_offArgb(offArgb), m_layout(layout), m_width(rows.width()), m_height(rows.height()),
          m_rowBits(QuorvelHelper::RoundUpTo16(m_width)), m_planeBits(qsizetype(m_height) * m_rowBits),
          m_masks(pixelMasks(layout.ByteSamples)),
          // An RGB32 image is opaque whatever its unused byte holds.
          m_opaqueBits(rows.format() == QImage::Format_RGB32 ? 0xFF000000u : 0),
          m_values(layout, offArgb)
    {
        // Zero: every bit that nothing lights.
        m_words.resize(layout.wordCount(m_width, m_height));
    }

    TUInt16DynArray run()
    {
        if (m_words.isEmpty())
            return {};
        if (m_layout.hasGreyLevels() && m_layout.ByteSamples)
            packByteSamples();
        else
            packBitPlanes();
        return std::move(m_words);
    }

private:
    int litPlanes() const { return std::min(m_layout.ColorCount, MaxPlanes); }
    // Bits of a plane's value: the level's with grey levels, else one.
    int valueBits() const { return m_layout.hasGreyLevels() ? m_layout.sampleBits() : 1; }
    // Bit k of every value goes to block k, each block holding every plane.
    qsizetype blockBits() const { return m_planeBits * m_layout.ColorCount; }

    // The first word of row y of plane c in the block starting at bit blockBits.
    std::uint16_t *rowWords(qsizetype blockBits, int plane, int y)
    {
        return m_words.data() + (blockBits + plane * m_planeBits + qsizetype(y) * m_rowBits) / GroupPixels;
    }

    const std::uint32_t *row(int y) const { return reinterpret_cast<const std::uint32_t *>(m_rows.constScanLine(y)); }

    int groupEnd(int group) const { return std::min(GroupPixels, m_width - group * GroupPixels); }

    // Every pixel of the row is of the off colour: its words stay 0. Looks
    // at 64 pixels at a time, four in each vector.
    bool isUnlitRow(const std::uint32_t *pixels) const
    {
        using Pixels = std::uint32_t __attribute__((vector_size(16)));
        constexpr int Stretch = 64;
        const Pixels opaque = Pixels{} + m_opaqueBits;
        const Pixels off = Pixels{} + m_offArgb;
        int x = 0;
        for (; x + Stretch <= m_width; x += Stretch) {
            Pixels differing{};
            for (int i = 0; i < Stretch; i += 4) {
                Pixels four;
                std::memcpy(&four, pixels + x + i, sizeof four);
                differing |= (four | opaque) ^ off;
            }
            if ((differing[0] | differing[1] | differing[2] | differing[3]) != 0)
                return false;
        }
        for (; x < m_width; ++x) {
            if ((pixels[x] | m_opaqueBits) != m_offArgb)
                return false;
        }
        return true;
    }

    void packBitPlanes()
    {
        RowGroups groups(m_rowBits / GroupPixels);
        for (int y = 0; y < m_height; ++y) {
            // The words start at 0; rows of the unlit background, most of a
            // page, are left so.
            if (isUnlitRow(row(y)))
                continue;
            reduceRow(row(y), groups);
            for (int c = 0; c < litPlanes(); ++c) {
                for (int k = 0; k < valueBits(); ++k)
                    spread(groups, c, k, rowWords(k * blockBits(), c, y));
            }
            for (const int group : groups.mixed)
                packMixedGroup(row(y) + group * GroupPixels, groupEnd(group), y, group);
        }
    }

    void reduceRow(const std::uint32_t *pixels, RowGroups &groups)
    {
        groups.mixed.clear();
        // Neighbouring groups mostly hold the same colours.
        std::array<std::uint32_t, 2> known{};
        std::array<PlaneValues::Values, 2> values{m_values.of(0), m_values.of(0)};
        for (int group = 0; group < int(groups.pixels[0].size()); ++group) {
            std::array<std::uint32_t, 2> colours{};
            std::array<std::uint16_t, 2> masks{};
            if (!twoColours(pixels + group * GroupPixels, groupEnd(group), colours, masks)) {
                groups.mixed.push_back(group);
                masks = {};
            }
            for (std::size_t colour = 0; colour < 2; ++colour) {
                if (colours[colour] != known[colour]) {
                    known[colour] = colours[colour];
                    values[colour] = m_values.of(colours[colour]);
                }
                groups.pixels[colour][std::size_t(group)] = masks[colour];
                for (std::size_t c = 0; c < MaxPlanes; ++c)
                    groups.values[colour][c][std::size_t(group)] = values[colour][c];
            }
        }
    }

    // The group's colours and the masks of their pixels; false for more than two.
    bool twoColours(const std::uint32_t *pixels, int end, std::array<std::uint32_t, 2> &colours,
                    std::array<std::uint16_t, 2> &masks) const
    {
        colours = {pixels[0] | m_opaqueBits, pixels[0] | m_opaqueBits};
        masks = {0xFFFF, 0};
        if (end < GroupPixels)
            return twoColoursOfPart(pixels, end, colours, masks);
        if (isUniform(pixels))
            return true;
        masks[0] = pixelsOf(pixels, colours[0]);
        int other = 1;
        while (other < GroupPixels && (pixels[other] | m_opaqueBits) == colours[0])
            ++other;
        if (other == GroupPixels)
            return true; // pixels that differ only in an RGB32 image's unused byte
        colours[1] = pixels[other] | m_opaqueBits;
        masks[1] = pixelsOf(pixels, colours[1]);
        return (masks[0] | masks[1]) == 0xFFFF;
    }

    // The bits of the group's word of the pixels that hold `argb`, four
    // pixels at a time.
    std::uint16_t pixelsOf(const std::uint32_t *pixels, std::uint32_t argb) const
    {
        using Pixels = std::uint32_t __attribute__((vector_size(16)));
        const Pixels opaque = Pixels{} + m_opaqueBits;
        const Pixels wanted = Pixels{} + argb;
        Pixels found{};
        for (int m = 0; m < GroupPixels; m += 4) {
            Pixels four;
            std::memcpy(&four, pixels + m, sizeof four);
            const Pixels masks{m_masks[std::size_t(m)], m_masks[std::size_t(m) + 1], m_masks[std::size_t(m) + 2],
                               m_masks[std::size_t(m) + 3]};
            found |= Pixels((four | opaque) == wanted) & masks;
        }
        return std::uint16_t(found[0] | found[1] | found[2] | found[3]);
    }

    // The last group of a row that ends inside it, pixel by pixel.
    bool twoColoursOfPart(const std::uint32_t *pixels, int end, std::array<std::uint32_t, 2> &colours,
                          std::array<std::uint16_t, 2> &masks) const
    {
        masks = {};
        for (int m = 0; m < end; ++m) {
            const std::uint32_t argb = pixels[m] | m_opaqueBits;
            if (argb == colours[0]) {
                masks[0] |= m_masks[std::size_t(m)];
            } else if (masks[1] == 0 || argb == colours[1]) {
                colours[1] = argb;
                masks[1] |= m_masks[std::size_t(m)];
            } else {
                return false;
            }
        }
        return true;
    }

    // Bit k of plane c for every group of the row: the pixels of the colours
    // whose value has that bit. The bit is shifted into the sign and spread
    // over the word by an arithmetic shift, eight groups at a time in one
    // vector (the bulk of the packing: every word of the page is made here).
    static void spread(const RowGroups &groups, int c, int k, std::uint16_t *words)
    {
        const std::uint16_t *first = groups.pixels[0].data();
        const std::uint16_t *second = groups.pixels[1].data();
        const std::uint16_t *firstValues = groups.values[0][std::size_t(c)].data();
        const std::uint16_t *secondValues = groups.values[1][std::size_t(c)].data();
        const std::size_t count = groups.pixels[0].size();
        const int toSign = 15 - k;
        std::size_t g = 0;
        for (; g + WordLanes <= count; g += WordLanes) {
            const Words firstLights = Words(SignedWords(load(firstValues + g) << toSign) >> 15);
            const Words secondLights = Words(SignedWords(load(secondValues + g) << toSign) >> 15);
            const Words lit = (firstLights & load(first + g)) | (secondLights & load(second + g));
            std::memcpy(words + g, &lit, sizeof lit);
        }
        for (; g < count; ++g) {
            const auto firstLights = std::uint16_t(std::int16_t(firstValues[g] << toSign) >> 15);
            const auto secondLights = std::uint16_t(std::int16_t(secondValues[g] << toSign) >> 15);
            words[g] = std::uint16_t((firstLights & first[g]) | (secondLights & second[g]));
        }
    }

    // A group of more than two colours: each pixel's value bits ORed into the
    // words. The values of eight pixels are one 8 × 8 bit matrix (pixel m in
    // byte 7 − m); transposed, byte k holds bit k of each value with pixel m
    // at bit 7 − m, which is the stream's byte of those pixels in block k, the
    // low byte of the word for pixels 0 … 7 (the high byte for byte-sample
    // models).
    void packMixedGroup(const std::uint32_t *pixels, int end, int y, int group)
    {
        std::array<std::array<std::uint64_t, 2>, MaxPlanes> halves{};
        for (int m = 0; m < end; ++m) {
            const PlaneValues::Values values = m_values.of(pixels[m] | m_opaqueBits);
            const int shift = 8 * (7 - m % 8);
            for (int c = 0; c < litPlanes(); ++c)
                halves[std::size_t(c)][std::size_t(m / 8)] |= std::uint64_t(values[std::size_t(c)]) << shift;
        }
        const int firstShift = m_layout.ByteSamples ? 8 : 0;
        for (int c = 0; c < litPlanes(); ++c) {
            const std::uint64_t first = transposeBits(halves[std::size_t(c)][0]);
            const std::uint64_t second = transposeBits(halves[std::size_t(c)][1]);
            for (int k = 0; k < valueBits(); ++k) {
                const auto firstByte = unsigned((first >> (8 * k)) & 0xFF);
                const auto secondByte = unsigned((second >> (8 * k)) & 0xFF);
                rowWords(k * blockBits(), c, y)[group] =
                    std::uint16_t(firstByte << firstShift | secondByte << (8 - firstShift));
            }
        }
    }

    // Sample s is byte s of the stream: the high byte of word s / 2 when s is
    // even. Rows and planes start at even samples, so the column decides.
    void packByteSamples()
    {
        const int shift = MaxSampleBits - m_layout.sampleBits();
        std::uint16_t *words = m_words.data();
        for (int y = 0; y < m_height; ++y) {
            const std::uint32_t *pixels = row(y);
            for (int x = 0; x < m_width; ++x) {
                const std::uint32_t argb = pixels[x] | m_opaqueBits;
                if (argb == m_offArgb)
                    continue;
                const PlaneValues::Values sample = m_values.of(argb);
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
    PlaneValues m_values;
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
