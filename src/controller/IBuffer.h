#pragma once

#include "QvError.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>

// Every card file and every protocol frame is built in an IBuffer: a byte
// buffer of fixed capacity with a read/write position, a content size, an
// optional mark and a switchable byte order. A buffer never grows; a write
// beyond its capacity fails and leaves the buffer as it was.
//
// Views (Duplicate, Slice) share the backing bytes with their source: a write
// through one is seen by the other. Each holds its own reference to the bytes,
// so releasing or freeing one never takes the bytes away from the other.

class BufferReadOnlyException : public QvError
{
public:
    BufferReadOnlyException() : QvError(QStringLiteral("Buffer ReadOnly")) {}
};

class BufferReleasedException : public QvError
{
public:
    BufferReleasedException() : QvError(QStringLiteral("BufferReleasedException")) {}
};

class BufferInvalidMarkException : public QvError
{
public:
    BufferInvalidMarkException() : QvError(QStringLiteral("BufferInvalidMarkException")) {}
};

class IBuffer
{
public:
    // The message of every position or length outside the content or capacity.
    static QString rangeErrorText();

    // A zero-filled buffer of `capacity` bytes; BufferFactory::Allocate picks
    // the capacity for callers.
    explicit IBuffer(int capacity);
    // A buffer whose bytes are left as they come, for content that is written
    // from its first byte up to its capacity before any is read.
    IBuffer(int capacity, Qt::Initialization);
    IBuffer(const IBuffer &) = delete;
    IBuffer &operator=(const IBuffer &) = delete;

    int Capacity() const { return m_capacity; }
    int Size() const { return m_size; }
    int Offset() const { return m_offset; }
    int Position() const { return m_position; }
    // The saved position, -1 when there is none.
    int GetMark() const { return m_mark; }
    bool BigEndian() const { return m_bigEndian; }
    void SetBigEndian(bool bigEndian) { m_bigEndian = bigEndian; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool Retained() const { return m_retained; }
    bool Released() const { return m_released; }

    void SetCapacity(int n);
    void SetSize(int n);
    void SetPosition(int n);
    void SetRetained(bool retained);
    int Remaining() const { return m_size - m_position; }

    // The whole backing array, every byte of it, not only the content.
    QByteArray GetArray() const;

    void Clear();
    // Moves the unread bytes to the start.
    void Compact();
    // Diagnostic text: the state, then the bytes in lines of 16.
    QString HexDump() const;
    std::unique_ptr<IBuffer> Duplicate() const;
    void Flip();
    // Index of the first occurrence of `pattern` at or after Position within
    // Size; -1 when there is none.
    int IndexOf(const QByteArray &pattern) const;
    void Mark() { m_mark = m_position; }
    void Reset();
    void Rewind();
    // Frees the bytes early unless the buffer is retained; only the first call counts.
    void Release();
    void Skip(int n);
    // A view whose byte 0 is the byte at Position and whose capacity is Remaining.
    std::unique_ptr<IBuffer> Slice() const;
    // Moves the next n bytes into a new buffer and compacts this one.
    std::unique_ptr<IBuffer> Split(int n);

    std::uint8_t GetByte();
    QByteArray GetBytesWithLength();
    QByteArray GetBytes(int n);
    std::uint8_t GetByteAt(int index) const;
    std::uint16_t GetWord();
    std::int32_t GetInt();
    QString GetStringWithLength();
    QString GetString(int n);

    void PutBuffer(IBuffer &source);
    void PutBufferCount(IBuffer &source, int n);
    void PutByte(std::uint8_t b);
    void PutRawByte(std::uint8_t b) { PutByte(b); }
    // `count` bytes of `bytes` from `offset`, after their count as an int when `withLength`.
    void PutBytes(const QByteArray &bytes, int offset, bool withLength, int count);
    void PutWord(std::uint16_t w);
    // `count` words, each in the order `bigEndian` gives (not the buffer's).
    void PutWords(const std::uint16_t *words, int count, bool bigEndian);
    // Counts the next n bytes as written and returns where they start, for
    // the caller to fill in place (data made straight into the buffer).
    char *PutUnfilled(int n);
    void PutInt(std::int32_t v);
    // The text as UTF-8 without a terminator, after its byte count when `withLength`.
    void PutString(const QString &text, bool withLength);

private:
    using Storage = std::shared_ptr<QByteArray>;

    IBuffer(Storage storage, int offset, int capacity);
    std::unique_ptr<IBuffer> makeView(int offset, int capacity) const;

    void checkNotReleased() const;
    void checkWritable() const;
    // Checks a read of n bytes at Position and returns where they start in the array.
    const char *readAt(std::int64_t n) const;
    char *writeAt(std::int64_t n);
    void advanceWrite(int n);
    QByteArray readBytes(int n);
    void writeBytes(const char *data, int n);
    void writeWithLength(const QByteArray &bytes);
    std::int32_t peekLength() const;

    Storage m_data;
    bool m_bigEndian = true;
    int m_capacity = 0;
    int m_size = 0;
    int m_offset = 0;
    int m_position = 0;
    bool m_retained = false;
    bool m_readOnly = false;
    bool m_released = false;
    std::mutex m_lock;
    int m_mark = -1;
};
