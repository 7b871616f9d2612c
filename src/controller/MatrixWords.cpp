#include "MatrixWords.h"

#include "uQuorvelHelper.h"

#include <QImage>
#include <QtEndian>

#include <array>
#include <bit>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The packer never builds a list of single bits. It works row by row, in
// groups of 16 pixels, each group one word of every plane (and level bit).
// Nearly every group of a page holds one or two colours (the unlit background
// and a stroke), and neighbouring groups the same two: such groups form a
// run, each group two masks of pixels, and the run's words in a plane and
// level bit are the masks of the colours that light it, copied as they are.
// A group of more colours has its pixels' bits ORed into its words one by
// one. Every word is written, so the words need no zero-filling first.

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

// For each byte b of a mask in pixel order (bit m for pixel m), the word bits
// of its pixels: entries 0 … 255 for pixels 0 … 7, 256 … 511 for 8 … 15.
using ByteMasks = std::array<std::uint16_t, 512>;

const ByteMasks &byteMasks(bool highByteFirst)
{
    static const std::array<ByteMasks, 2> tables = [] {
        std::array<ByteMasks, 2> made{};
        for (bool high : {false, true}) {
            const std::array<std::uint16_t, GroupPixels> masks = pixelMasks(high);
            ByteMasks &table = made[std::size_t(high)];
            for (std::size_t b = 0; b < 256; ++b) {
                for (std::size_t m = 0; m < 8; ++m) {
                    if (b >> m & 1) {
                        table[b] = std::uint16_t(table[b] | masks[m]);
                        table[256 + b] = std::uint16_t(table[256 + b] | masks[8 + m]);
                    }
                }
            }
        }
        return made;
    }();
    return tables[std::size_t(highByteFirst)];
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

// Bit m set for each pixel m of a group of 16 that holds `argb` (with the
// bits of `opaqueBits` set).
std::uint32_t pixelOrderMask(const std::uint32_t *pixels, std::uint32_t argb, std::uint32_t opaqueBits)
{
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi32(int(argb));
    const __m128i opaque = _mm_set1_epi32(int(opaqueBits));
    // Four pixels, each 0 or all ones, narrowed to bytes in pixel order.
    const auto equal = [&](int first) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pixels + first));
        return _mm_cmpeq_epi32(_mm_or_si128(four, opaque), wanted);
    };
    const __m128i bytes = _mm_packs_epi16(_mm_packs_epi32(equal(0), equal(4)), _mm_packs_epi32(equal(8), equal(12)));
    return std::uint32_t(_mm_movemask_epi8(bytes));
#else
    std::uint32_t mask = 0;
    for (int m = 0; m < GroupPixels; ++m)
        mask |= std::uint32_t((pixels[m] | opaqueBits) == argb) << m;
    return mask;
#endif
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

// Eight words side by side in one vector register (a vector type of GCC and
// Clang; without vector instructions the compiler does it word by word).
constexpr std::size_t WordLanes = 8;
using Words = std::uint16_t __attribute__((vector_size(2 * WordLanes)));

Words load(const std::uint16_t *words)
{
    Words lanes;
    std::memcpy(&lanes, words, sizeof lanes);
    return lanes;
}

// Stores of words where the destination may lie at any byte.
void storeWord(char *to, std::uint16_t word)
{
    std::memcpy(to, &word, sizeof word);
}

// The groups of one row cut into runs that hold at most two colours, with
// per group the mask of each colour's pixels. A group of more colours has
// empty masks and is listed among the mixed ones.
struct RowRuns
{
    struct Run
    {
        int begin;
        int end;
        std::array<std::uint32_t, 2> colours;
    };

    explicit RowRuns(int groups)
    {
        for (auto &colourMasks : masks)
            colourMasks.resize(std::size_t(groups));
    }

    std::array<std::vector<std::uint16_t>, 2> masks;
    std::vector<Run> runs;
    std::vector<int> mixed;
};

class Packer
{
public:
    // `words`: room for layout.wordCount(width, height) words, in the
    // machine's byte order; every one of them is written.
    Packer(const QImage &rows, std::uint32_t offArgb, const MatrixWordLayout &layout, char *words)
        : m_rows(rows), m_offArgb(offArgb), m_layout(layout), m_width(rows.width()), m_height(rows.height()),
          m_rowBits(QuorvelHelper::RoundUpTo16(m_width)), m_planeBits(qsizetype(m_height) * m_rowBits),
          m_masks(pixelMasks(layout.ByteSamples)), m_byteMasks(byteMasks(layout.ByteSamples)),
          // An RGB32 image is opaque whatever its unused byte holds.
          m_opaqueBits(rows.format() == QImage::Format_RGB32 ? 0xFF000000u : 0),
          m_values(layout, offArgb), m_words(words)
    {
    }

    void run()
    {
        if (m_layout.hasGreyLevels() && m_layout.ByteSamples)
            packByteSamples();
        else
            packBitPlanes();
    }

private:
    int litPlanes() const { return std::min(m_layout.ColorCount, MaxPlanes); }
    // Bits of a plane's value: the level's with grey levels, else one.
    int valueBits() const { return m_layout.hasGreyLevels() ? m_layout.sampleBits() : 1; }
    // Bit k of every value goes to block k, each block holding every plane.
    qsizetype blockBits() const { return m_planeBits * m_layout.ColorCount; }
    int rowGroups() const { return m_rowBits / GroupPixels; }

    // The first word of row y of plane c in block k.
    char *rowWords(int k, int plane, int y) const
    {
        return m_words + 2 * ((k * blockBits() + plane * m_planeBits + qsizetype(y) * m_rowBits) / GroupPixels);
    }

    const std::uint32_t *row(int y) const { return reinterpret_cast<const std::uint32_t *>(m_rows.constScanLine(y)); }

    int groupEnd(int group) const { return std::min(GroupPixels, m_width - group * GroupPixels); }

    // Every pixel of the row is of the off colour. Looks at 64 pixels at a
    // time, four in each vector.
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

    // Row by row; a row's words in every plane and block are either all 0
    // (rows of the unlit background, most of a page) or chosen run by run
    // among the masks of its colours, then the mixed groups.
    void packBitPlanes()
    {
        RowRuns runs(rowGroups());
        const qsizetype rowBytes = 2 * qsizetype(rowGroups());
        // The rows of a plane follow one another: unlit rows in a row are
        // cleared at once.
        int unlitFrom = 0;
        const auto clearUnlit = [&](int end) {
            const auto bytes = std::size_t(rowBytes * (end - unlitFrom));
            if (bytes > 0)
                forEachRowOfBlocks(unlitFrom, [&](char *words, int, int) { std::memset(words, 0, bytes); });
        };
        for (int y = 0; y < m_height; ++y) {
            const std::uint32_t *pixels = row(y);
            if (isUnlitRow(pixels))
                continue;
            clearUnlit(y);
            unlitFrom = y + 1;
            cutIntoRuns(pixels, runs);
            for (const RowRuns::Run &run : runs.runs)
                writeRun(run, runs, y);
            for (const int group : runs.mixed)
                packMixedGroup(pixels + group * GroupPixels, groupEnd(group), y, group);
        }
        clearUnlit(m_height);
    }

    // Calls action(words, plane, bit) for row y of every plane and block.
    template <typename Action>
    void forEachRowOfBlocks(int y, Action &&action) const
    {
        for (int k = 0; k < valueBits(); ++k) {
            for (int c = 0; c < m_layout.ColorCount; ++c)
                action(rowWords(k, c, y), c, k);
        }
    }

    // The run's words of every plane and block: per plane and value bit the
    // masks of the colours whose value has that bit.
    void writeRun(const RowRuns::Run &run, const RowRuns &runs, int y)
    {
        const PlaneValues::Values first = m_values.of(run.colours[0]);
        const PlaneValues::Values second = m_values.of(run.colours[1]);
        const std::uint16_t *firstMasks = runs.masks[0].data() + run.begin;
        const std::uint16_t *secondMasks = runs.masks[1].data() + run.begin;
        const int count = run.end - run.begin;
        forEachRowOfBlocks(y, [&](char *words, int c, int k) {
            const bool inFirst = c < MaxPlanes && (first[std::size_t(c)] >> k & 1);
            const bool inSecond = c < MaxPlanes && (second[std::size_t(c)] >> k & 1);
            selectMasks(words + 2 * run.begin, firstMasks, secondMasks, inFirst, inSecond, count);
        });
    }

    // The words of `count` groups: the first masks where `inFirst`, ORed
    // with the second where `inSecond`. Runs are a few groups long: the
    // words are chosen eight at a time in one vector, without branches.
    static void selectMasks(char *to, const std::uint16_t *firstMasks, const std::uint16_t *secondMasks,
                            bool inFirst, bool inSecond, int count)
    {
        const auto firstLights = std::uint16_t(inFirst ? 0xFFFF : 0);
        const auto secondLights = std::uint16_t(inSecond ? 0xFFFF : 0);
        const Words firstSelect = Words{} + firstLights;
        const Words secondSelect = Words{} + secondLights;
        int g = 0;
        for (; g + int(WordLanes) <= count; g += int(WordLanes)) {
            const Words words = (load(firstMasks + g) & firstSelect) | (load(secondMasks + g) & secondSelect);
            std::memcpy(to + 2 * g, &words, sizeof words);
        }
        for (; g < count; ++g)
            storeWord(to + 2 * g, std::uint16_t((firstMasks[g] & firstLights) | (secondMasks[g] & secondLights)));
    }

    // Neighbouring groups mostly hold the same two colours (the unlit
    // background and a stroke): they form one run. A group of one colour
    // joins any run with room for it.
    void cutIntoRuns(const std::uint32_t *pixels, RowRuns &runs) const
    {
        runs.runs.clear();
        runs.mixed.clear();
        RowRuns::Run run{0, 0, {}};
        bool hasSecond = false;
        for (int group = 0; group < rowGroups(); ++group) {
            std::array<std::uint32_t, 2> colours{};
            std::array<std::uint16_t, 2> masks{};
            if (!twoColours(pixels + group * GroupPixels, groupEnd(group), colours, masks)) {
                runs.mixed.push_back(group);
                runs.masks[0][std::size_t(group)] = 0;
                runs.masks[1][std::size_t(group)] = 0;
                continue;
            }
            if (group == 0)
                run.colours[0] = colours[0];
            std::array<std::uint16_t, 2> placed{};
            if (!place(run, hasSecond, colours, masks, placed)) {
                run.end = group;
                runs.runs.push_back(run);
                run = {group, group, {colours[0], colours[0]}};
                hasSecond = false;
                place(run, hasSecond, colours, masks, placed);
            }
            runs.masks[0][std::size_t(group)] = placed[0];
            runs.masks[1][std::size_t(group)] = placed[1];
        }
        run.end = rowGroups();
        runs.runs.push_back(run);
    }

    // The group's masks under the run's colours; the run takes a second
    // colour while it has none. False when the group's colours do not fit.
    static bool place(RowRuns::Run &run, bool &hasSecond, const std::array<std::uint32_t, 2> &colours,
                      const std::array<std::uint16_t, 2> &masks, std::array<std::uint16_t, 2> &placed)
    {
        std::array<std::uint32_t, 2> runColours = run.colours;
        bool second = hasSecond;
        placed = {};
        for (std::size_t i = 0; i < 2; ++i) {
            if (masks[i] == 0)
                continue;
            if (colours[i] == runColours[0]) {
                placed[0] |= masks[i];
            } else if (!second || colours[i] == runColours[1]) {
                runColours[1] = colours[i];
                second = true;
                placed[1] |= masks[i];
            } else {
                return false;
            }
        }
        run.colours = runColours;
        hasSecond = second;
        return true;
    }

    // The group's colours and the masks of their pixels; false for more than two.
    bool twoColours(const std::uint32_t *pixels, int end, std::array<std::uint32_t, 2> &colours,
                    std::array<std::uint16_t, 2> &masks) const
    {
        colours = {pixels[0] | m_opaqueBits, pixels[0] | m_opaqueBits};
        masks = {0xFFFF, 0};
        if (end < GroupPixels)
            return twoColoursOfPart(pixels, end, colours, masks);
        const std::uint32_t first = pixelOrderMask(pixels, colours[0], m_opaqueBits);
        if (first == 0xFFFF)
            return true;
        colours[1] = pixels[std::countr_zero(~first)] | m_opaqueBits;
        const std::uint32_t second = pixelOrderMask(pixels, colours[1], m_opaqueBits);
        masks = {wordMask(first), wordMask(second)};
        return (first | second) == 0xFFFF;
    }

    // A mask of pixels in pixel order as the bits of their word.
    std::uint16_t wordMask(std::uint32_t pixelOrder) const
    {
        return std::uint16_t(m_byteMasks[pixelOrder & 0xFF] | m_byteMasks[256 + (pixelOrder >> 8 & 0xFF)]);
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
                storeWord(rowWords(k, c, y) + 2 * group,
                          std::uint16_t(firstByte << firstShift | secondByte << (8 - firstShift)));
            }
        }
    }

    // Sample s is byte s of the stream: the high byte of word s / 2 when s is
    // even. Rows and planes start at even samples; a row's padding samples
    // and every plane past the third stay 0.
    void packByteSamples()
    {
        const int shift = MaxSampleBits - m_layout.sampleBits();
        std::memset(m_words, 0, std::size_t(2 * m_layout.wordCount(m_width, m_height)));
        for (int y = 0; y < m_height; ++y) {
            const std::uint32_t *pixels = row(y);
            for (int c = 0; c < litPlanes(); ++c) {
                char *words = m_words + (c * m_planeBits + qsizetype(y) * m_rowBits);
                for (int x = 0; x + 1 < m_width; x += 2) {
                    const std::uint8_t first = sample(pixels[x], c, shift);
                    storeWord(words + x, std::uint16_t(first << 8 | sample(pixels[x + 1], c, shift)));
                }
                if (m_width % 2)
                    storeWord(words + m_width - 1, std::uint16_t(sample(pixels[m_width - 1], c, shift) << 8));
            }
        }
    }

    // The byte of plane c of one pixel.
    std::uint8_t sample(std::uint32_t pixel, int c, int shift)
    {
        const std::uint32_t argb = pixel | m_opaqueBits;
        if (argb == m_offArgb)
            return 0;
        return std::uint8_t(m_values.of(argb)[std::size_t(c)] << shift);
    }

    const QImage &m_rows;
    std::uint32_t m_offArgb;
    MatrixWordLayout m_layout;
    int m_width;
    int m_height;
    int m_rowBits;
    qsizetype m_planeBits;
    std::array<std::uint16_t, GroupPixels> m_masks;
    const ByteMasks &m_byteMasks;
    std::uint32_t m_opaqueBits;
    PlaneValues m_values;
    char *m_words;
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

namespace {

// `count` words in the machine's order from `words` to `to` (which may be
// `words`, or lie at any byte), each high byte first when `bigEndian`.
void storeInByteOrder(const void *words, qsizetype count, char *to, bool bigEndian)
{
    if (bigEndian)
        qToBigEndian<std::uint16_t>(words, count, to);
    else
        qToLittleEndian<std::uint16_t>(words, count, to);
}

} // namespace

TUInt16DynArray PackMatrixWords(const TLedBitmap &image, std::uint32_t offArgb, const MatrixWordLayout &layout)
{
    TUInt16DynArray words(layout.wordCount(image.width(), image.height()));
    if (!words.isEmpty())
        Packer(argbRows(image), offArgb, layout, reinterpret_cast<char *>(words.data())).run();
    return words;
}

void PackMatrixWords(const TLedBitmap &image, std::uint32_t offArgb, const MatrixWordLayout &layout, char *to,
                     bool bigEndian)
{
    const qsizetype count = layout.wordCount(image.width(), image.height());
    if (count == 0)
        return;
    Packer(argbRows(image), offArgb, layout, to).run();
    storeInByteOrder(to, count, to, bigEndian);
}

MatrixPage::MatrixPage(TUInt16DynArray words) : m_words(std::move(words)), m_size(m_words.size())
{
}

MatrixPage::MatrixPage(const TLedBitmap &image, std::uint32_t offArgb, const MatrixWordLayout &layout)
    : m_image(image), m_offArgb(offArgb), m_layout(layout), m_size(layout.wordCount(image.width(), image.height()))
{
}

TUInt16DynArray MatrixPage::Words() const
{
    return m_image.isNull() ? m_words : PackMatrixWords(m_image, m_offArgb, m_layout);
}

void MatrixPage::Store(char *to, bool bigEndian) const
{
    if (!m_image.isNull())
        PackMatrixWords(m_image, m_offArgb, m_layout, to, bigEndian);
    else
        storeInByteOrder(m_words.constData(), m_size, to, bigEndian);
}
