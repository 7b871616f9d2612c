#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// Little-endian record I/O. Every binary record of the system (project file,
// card-model table, sign parameters, card files) is read and written through
// these two classes, so that bounds are checked in one place.

class ByteWriter
{
public:
    ByteWriter() = default;
    explicit ByteWriter(qsizetype reserve) { m_data.reserve(reserve); }

    void u8(std::uint8_t v) { m_data.append(char(v)); }
    void i8(std::int8_t v) { u8(std::uint8_t(v)); }
    void boolean(bool v) { u8(v ? 1 : 0); }
    void u16(std::uint16_t v);
    void i16(std::int16_t v) { u16(std::uint16_t(v)); }
    void u32(std::uint32_t v);
    void i32(std::int32_t v) { u32(std::uint32_t(v)); }
    void u64(std::uint64_t v);
    void i64(std::int64_t v) { u64(std::uint64_t(v)); }
    void f32(float v);
    void f64(double v);
    void bytes(const QByteArray &b) { m_data.append(b); }
    void bytes(const char *data, qsizetype n) { m_data.append(data, n); }
    void zeros(qsizetype n) { m_data.append(n, '\0'); }
    // Code page 936 text in a field of `width` bytes, cut at a character boundary, zero-filled.
    void fixedAnsi(const QString &text, qsizetype width);
    // UTF-16 text in a field of `units` code units, cut at `units`, zero-filled.
    void fixedUtf16(const QString &text, qsizetype units);

    // Overwrites a 32-bit value already written (lengths known only at the end).
    void patchI32(qsizetype offset, std::int32_t v);

    qsizetype size() const { return m_data.size(); }
    const QByteArray &data() const { return m_data; }
    QByteArray take() { return std::move(m_data); }

private:
    QByteArray m_data;
};

class ByteReader
{
public:
    // `errorText` is the message raised when a read would pass the end: the
    // error of the file or record being read.
    ByteReader(const QByteArray &data, QString errorText);
    ByteReader(const char *data, qsizetype size, QString errorText);

    std::uint8_t u8();
    std::int8_t i8() { return std::int8_t(u8()); }
    bool boolean() { return u8() != 0; }
    std::uint16_t u16();
    std::int16_t i16() { return std::int16_t(u16()); }
    std::uint32_t u32();
    std::int32_t i32() { return std::int32_t(u32()); }
    std::uint64_t u64();
    std::int64_t i64() { return std::int64_t(u64()); }
    float f32();
    double f64();
    QByteArray bytes(qsizetype n);
    QString fixedAnsi(qsizetype width);
    QString fixedUtf16(qsizetype units);
    void skip(qsizetype n);
    void seek(qsizetype offset);

    // A length or count read from the data, checked to be ≥ 0 and to fit in
    // what remains when each entry takes `unitSize` bytes.
    qsizetype checkedCount(std::int64_t count, qsizetype unitSize = 1) const;

    qsizetype position() const { return m_pos; }
    qsizetype size() const { return m_size; }
    qsizetype remaining() const { return m_size - m_pos; }
    bool atEnd() const { return m_pos >= m_size; }
    [[noreturn]] void fail() const;
    const QString &errorText() const { return m_errorText; }

private:
    const unsigned char *take(qsizetype n);

    const unsigned char *m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
    QString m_errorText;
};
