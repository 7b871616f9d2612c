#include "GifWork.h"

#include <QIODevice>

#include <algorithm>
#include <array>
#include <optional>

namespace {

constexpr int MaxCodeBits = 12;
constexpr int TableSize = 1 << MaxCodeBits;

// The bytes of the device from its start, read in large pieces.
class ByteWalk
{
public:
    explicit ByteWalk(QIODevice &device) : m_device(device) {}

    std::optional<quint8> next()
    {
        if (m_at == m_piece.size()) {
            m_piece = m_device.read(64 * 1024);
            m_at = 0;
            if (m_piece.isEmpty())
                return std::nullopt;
        }
        return quint8(m_piece.at(m_at++));
    }

    bool skip(qint64 count)
    {
        for (; count > 0; --count)
            if (!next())
                return false;
        return true;
    }

    std::optional<int> word()
    {
        const auto low = next();
        const auto high = next();
        if (!low || !high)
            return std::nullopt;
        return *low | *high << 8;
    }

private:
    QIODevice &m_device;
    QByteArray m_piece;
    qsizetype m_at = 0;
};

// Follows the codes of one frame as the decoder does, keeping of its string
// table only the lengths. The decoder's own quirks are followed too: a clear
// code right after another resets nothing, the end code makes it skip the
// next 4,096 bytes of the frame and then read codes again, and a code that
// names a string not yet made stops it. Where the decoder's state cannot be
// known (codes read again after the end code), each code counts as long as
// the longest, so the count is never below the decoder's work.
class CodeLengths
{
public:
    explicit CodeLengths(int minimumCodeSize)
        : m_rootSize(std::min(minimumCodeSize, MaxCodeBits)),
          m_clear(1 << m_rootSize),
          m_stopped(minimumCodeSize > MaxCodeBits)
    {
        resetTable();
    }

    void feed(quint8 byte)
    {
        if (m_stopped)
            return;
        if (m_bits < 0) {
            m_bits += 8;
            m_unknown = true;
            return;
        }
        m_accumulator |= quint32(byte) << m_bits;
        m_bits += 8;
        while (m_bits >= m_codeSize && !m_stopped) {
            const int code = int(m_accumulator & ((1u << m_codeSize) - 1));
            m_bits -= m_codeSize;
            m_accumulator >>= m_codeSize;
            take(code);
        }
    }

    qint64 pixels() const { return m_pixels; }

private:
    void resetTable()
    {
        m_codeSize = m_rootSize + 1;
        m_codeLimit = 2 * m_clear;
        m_next = m_clear + 2;
    }

    // The length of a code's string, −1 for a code that names none yet. A
    // string made from a code that named none counts as the longest: the
    // decoder may find that code made by the time it reads the string.
    int lengthOf(int code) const
    {
        if (code < m_clear + 2)
            return 1;
        return code < m_next ? m_lengths[std::size_t(code)] : -1;
    }

    void take(int code)
    {
        if (m_unknown) {
            m_pixels += GifWork::MaxCodeExpansion;
            return;
        }
        if (code == m_clear) {
            if (!m_needFirst)
                resetTable();
            m_needFirst = true;
        } else if (code == m_clear + 1) {
            m_bits = -32768;
        } else if (m_needFirst) {
            m_previous = code;
            m_needFirst = false;
            ++m_pixels;
        } else {
            takeString(code);
        }
    }

    void takeString(int code)
    {
        const int previousLength = lengthOf(m_previous);
        const int made = previousLength < 0 ? GifWork::MaxCodeExpansion
                                            : std::min(previousLength + 1, GifWork::MaxCodeExpansion);
        if (code >= m_next && previousLength < 0) {
            // The decoder stops at a string that names none yet.
            m_stopped = true;
            return;
        }
        m_pixels += code >= m_next ? made : lengthOf(code);
        if (m_next < TableSize) {
            m_lengths[std::size_t(m_next)] = quint16(made);
            ++m_next;
            if (m_next >= m_codeLimit && m_codeLimit < TableSize) {
                m_codeLimit *= 2;
                ++m_codeSize;
            }
        }
        m_previous = code;
    }

    int m_rootSize;
    int m_clear;
    bool m_stopped;
    int m_codeSize = 0;
    int m_codeLimit = 0;
    int m_next = 0;
    bool m_needFirst = true;
    bool m_unknown = false;
    int m_previous = 0;
    quint32 m_accumulator = 0;
    int m_bits = 0;
    qint64 m_pixels = 0;
    std::array<quint16, TableSize> m_lengths{};
};

// Walks data sub-blocks up to their terminator, handing each block's size
// to `takeBlock`, which reads or skips that many bytes; false where the data
// breaks off.
template <class TakeBlock>
bool walkSubBlocks(ByteWalk &bytes, TakeBlock &&takeBlock)
{
    for (;;) {
        const auto size = bytes.next();
        if (!size)
            return false;
        if (*size == 0)
            return true;
        if (!takeBlock(int(*size)))
            return false;
    }
}

bool skipSubBlocks(ByteWalk &bytes)
{
    return walkSubBlocks(bytes, [&bytes](int size) { return bytes.skip(size); });
}

// The codes of one frame; false where the data breaks off.
bool measureCodes(ByteWalk &bytes, CodeLengths &codes)
{
    return walkSubBlocks(bytes, [&bytes, &codes](int size) {
        for (int i = 0; i < size; ++i) {
            const auto byte = bytes.next();
            if (!byte)
                return false;
            codes.feed(*byte);
        }
        return true;
    });
}

qint64 colourTableBytes(quint8 flags)
{
    return flags & 0x80 ? 3 * (qint64(1) << ((flags & 7) + 1)) : 0;
}

// One image descriptor and its data; false where the data breaks off.
bool walkFrame(ByteWalk &bytes, bool measured, GifWork::Measure &result)
{
    if (!bytes.skip(4))
        return false;
    const auto width = bytes.word();
    const auto height = bytes.word();
    const auto flags = bytes.next();
    if (!width || !height || !flags || !bytes.skip(colourTableBytes(*flags)))
        return false;
    const auto minimumCodeSize = bytes.next();
    if (!minimumCodeSize)
        return false;
    ++result.frames;
    if (!measured)
        return skipSubBlocks(bytes);
    CodeLengths codes(*minimumCodeSize);
    const bool whole = measureCodes(bytes, codes);
    const qint64 area = qint64(*width) * *height;
    result.pixels += codes.pixels();
    // A sloppy encoder may finish its last code past the frame's end.
    if (codes.pixels() > area + std::min<qint64>(area, GifWork::MaxCodeExpansion))
        result.overrun = true;
    return whole;
}

} // namespace

GifWork::Measure GifWork::measure(QIODevice &device, int frameLimit, int framesToMeasure)
{
    Measure result;
    const qint64 position = device.pos();
    if (!device.seek(0))
        return result;
    ByteWalk bytes(device);
    std::optional<quint8> flags;
    if (bytes.skip(10) && (flags = bytes.next()) && bytes.skip(2 + colourTableBytes(*flags))) {
        for (bool more = true; more && result.frames <= frameLimit;) {
            const auto introducer = bytes.next();
            if (introducer == quint8(0x2C))
                more = walkFrame(bytes, result.frames < framesToMeasure, result);
            else if (introducer == quint8(0x21))
                more = bytes.skip(1) && skipSubBlocks(bytes);
            else
                more = false; // the trailer, or data the decoder would not read either
        }
    }
    device.seek(position);
    return result;
}
