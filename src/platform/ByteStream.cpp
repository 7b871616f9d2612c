/*
 * Converts between values and little-endian bytes by shifting, so the result does not depend on
 * the host's byte order. The writer appends to one growing array, with wider types built from
 * narrower ones. On the reading side, take() is the gate through which the bytes pass: it checks
 * the bounds, moves the position and throws through fail() when data runs short.
 */
#include "ByteStream.h"

#include "AnsiCodec.h"
#include "QvError.h"

#include <bit>
#include <cstring>

void ByteWriter::u16(std::uint16_t v)
{
    const char b[2] = {char(v & 0xFF), char(v >> 8)};
    m_data.append(b, 2);
}

void ByteWriter::u32(std::uint32_t v)
{
    const char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
    m_data.append(b, 4);
}

void ByteWriter::u64(std::uint64_t v)
{
    u32(std::uint32_t(v));
    u32(std::uint32_t(v >> 32));
}

// Stores the bit pattern unchanged, so even negative zero survives a round trip.
void ByteWriter::f32(float v)
{
    u32(std::bit_cast<std::uint32_t>(v));
}

void ByteWriter::f64(double v)
{
    u64(std::bit_cast<std::uint64_t>(v));
}

void ByteWriter::fixedAnsi(const QString &text, qsizetype width)
{
    m_data.append(AnsiCodec::encodeFixed(text, width));
}

// Always adds units × 2 bytes: "AB" in 4 units gives 41 00 42 00 and four zeros.
void ByteWriter::fixedUtf16(const QString &text, qsizetype units)
{
    const qsizetype n = std::min<qsizetype>(text.size(), units);
    for (qsizetype i = 0; i < n; ++i)
        u16(text.at(i).unicode());
    zeros((units - n) * 2);
}

// The size stays the same. The caller writes a placeholder first and remembers its offset; the
// range is asserted in debug builds only.
void ByteWriter::patchI32(qsizetype offset, std::int32_t v)
{
    Q_ASSERT(offset >= 0 && offset + 4 <= m_data.size());
    const auto u = std::uint32_t(v);
    for (int i = 0; i < 4; ++i)
        m_data[offset + i] = char((u >> (8 * i)) & 0xFF);
}

// Keeps a pointer, not a copy, so the array must stay alive and unchanged while the reader is
// used.
ByteReader::ByteReader(const QByteArray &data, QString errorText)
    : ByteReader(data.constData(), data.size(), std::move(errorText))
{
}

ByteReader::ByteReader(const char *data, qsizetype size, QString errorText)
    : m_data(reinterpret_cast<const unsigned char *>(data)), m_size(size), m_errorText(std::move(errorText))
{
}

void ByteReader::fail() const
{
    throw QvError(m_errorText);
}

const unsigned char *ByteReader::take(qsizetype n)
{
    // Compares with what is left instead of adding n to the position, which could overflow. With
    // 10 bytes and position 8, take(4) throws and the position stays 8.
    if (n < 0 || n > m_size - m_pos)
        fail();
    const unsigned char *p = m_data + m_pos;
    m_pos += n;
    return p;
}

std::uint8_t ByteReader::u8()
{
    return *take(1);
}

std::uint16_t ByteReader::u16()
{
    const unsigned char *p = take(2);
    return std::uint16_t(p[0] | (p[1] << 8));
}

std::uint32_t ByteReader::u32()
{
    const unsigned char *p = take(4);
    // The casts come before the shifts because a top byte of 0x80 or more would overflow an int.
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

std::uint64_t ByteReader::u64()
{
    // Read in its own statement, since the operands of | have no fixed order of evaluation.
    const std::uint64_t low = u32();
    return low | (std::uint64_t(u32()) << 32);
}

float ByteReader::f32()
{
    return std::bit_cast<float>(u32());
}

double ByteReader::f64()
{
    return std::bit_cast<double>(u64());
}

QByteArray ByteReader::bytes(qsizetype n)
{
    const unsigned char *p = take(n);
    return QByteArray(reinterpret_cast<const char *>(p), n);
}

// Consumes the whole field even when the text ends early, so the next read starts at the next
// field.
QString ByteReader::fixedAnsi(qsizetype width)
{
    const unsigned char *p = take(width);
    return AnsiCodec::decodeFixed(reinterpret_cast<const char *>(p), width);
}

QString ByteReader::fixedUtf16(qsizetype units)
{
    // The full field is taken before the scan; one without a zero unit is read to its end.
    const unsigned char *p = take(units * 2);
    QString text;
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t unit = char16_t(p[2 * i] | (p[2 * i + 1] << 8));
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

void ByteReader::skip(qsizetype n)
{
    take(n);
}

// An offset equal to the size is allowed and leaves the reader at the end.
void ByteReader::seek(qsizetype offset)
{
    if (offset < 0 || offset > m_size)
        fail();
    m_pos = offset;
}

// Divides rather than multiplies so that a huge count cannot overflow: with 100 bytes left and 12
// per entry, 8 passes and 9 throws. A unit size of 0 skips the fit test. The position does not
// move.
qsizetype ByteReader::checkedCount(std::int64_t count, qsizetype unitSize) const
{
    if (count < 0 || unitSize < 0 || (unitSize > 0 && count > remaining() / unitSize))
        fail();
    return qsizetype(count);
}
