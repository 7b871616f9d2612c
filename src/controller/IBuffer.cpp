/*
 * Implements a byte buffer over a shared array, with one position serving both reads and writes.
 * Reads go through readAt, bounded by Size, and writes through writeAt, bounded by Capacity; both
 * check before the position moves, so a refused call changes nothing. Typical use is to write,
 * Flip, then read. The state keeps mark <= position <= size <= capacity, where a mark of -1 means
 * none. Views share the array through a shared pointer but have their own position, size and
 * flags.
 */
#include "IBuffer.h"

#include "AnsiCodec.h"
#include "BufferFactory.h"
#include "HugePages.h"

#include <QByteArrayView>
#include <QStringList>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace {

const char *const CapacityErrorText = "Capacity容量应该大于零。";
const char *const SizeErrorText = "Capacity,最大可读内容应该大于等于零且小于其容量。";
const char *const PositionErrorText = "Fposition,读写位置应该大于等于零且小于等于其可读内容。";
const char *const CountErrorText = "IndexOutofRange";

[[noreturn]] void fail(const char *text)
{
    throw QvError(QString::fromUtf8(text));
}

[[noreturn]] void failRange()
{
    throw QvError(IBuffer::rangeErrorText());
}

void storeWord(char *p, std::uint16_t w, bool bigEndian)
{
    const char high = char(w >> 8);
    const char low = char(w & 0xFF);
    p[0] = bigEndian ? high : low;
    p[1] = bigEndian ? low : high;
}

// Splits the value into two words and places the high one first for big endian, last for little
// endian. 0x01020304 is stored as 01 02 03 04 or as 04 03 02 01.
void storeInt(char *p, std::int32_t v, bool bigEndian)
{
    const auto u = std::uint32_t(v);
    storeWord(p + (bigEndian ? 0 : 2), std::uint16_t(u >> 16), bigEndian);
    storeWord(p + (bigEndian ? 2 : 0), std::uint16_t(u & 0xFFFF), bigEndian);
}

std::uint16_t loadWord(const char *p, bool bigEndian)
{
    const auto first = std::uint8_t(p[0]);
    const auto second = std::uint8_t(p[1]);
    return bigEndian ? std::uint16_t(first << 8 | second) : std::uint16_t(second << 8 | first);
}

// The halves are joined unsigned, so a set top bit is shifted without touching a sign; the cast at
// the end restores negative values.
std::int32_t loadInt(const char *p, bool bigEndian)
{
    const std::uint32_t high = loadWord(p + (bigEndian ? 0 : 2), bigEndian);
    const std::uint32_t low = loadWord(p + (bigEndian ? 2 : 0), bigEndian);
    return std::int32_t(high << 16 | low);
}

// One line of HexDump: offset, 16 byte places with their markers, the text.
QString hexDumpLine(const char *bytes, int lineStart, int count, int position, int size)
{
    QString line = QStringLiteral("%1H:").arg(lineStart, 8, 16, QLatin1Char('0')).toUpper();
    for (int place = 0; place < 16; ++place) {
        const int i = lineStart + place;
        // The star stands before the byte at the position and before the first byte after the
        // content. With position 0 and size 3 it precedes bytes 0 and 3.
        line += (i == position || i == size) ? QLatin1Char('*') : QLatin1Char(' ');
        // Places past count are padded to keep the text column aligned. They are not read, so
        // bytes may be null when count is 0.
        line += place < count
            ? QStringLiteral("%1").arg(std::uint8_t(bytes[place]), 2, 16, QLatin1Char('0')).toUpper()
            : QStringLiteral("  ");
    }
    QString text = AnsiCodec::decode(bytes, count);
    for (QChar &c : text) {
        // A control character such as a line feed would break up the dump line.
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('.');
    }
    return line + QStringLiteral(" : ") + text;
}

} // namespace

QString IBuffer::rangeErrorText()
{
    return QStringLiteral("指定的相对位置或长度超出可用容量范围。");
}

IBuffer::IBuffer(int capacity)
{
    if (capacity < 0)
        fail(CapacityErrorText);
    m_data = std::make_shared<QByteArray>(HugePages::zeroFilled(capacity));
    m_capacity = capacity;
}

// Skips the zero fill, so a caller must write each byte before reading it.
IBuffer::IBuffer(int capacity, Qt::Initialization)
{
    if (capacity < 0)
        fail(CapacityErrorText);
    m_data = std::make_shared<QByteArray>(HugePages::unfilled(capacity));
    m_capacity = capacity;
}

IBuffer::IBuffer(Storage storage, int offset, int capacity)
    : m_data(std::move(storage)), m_capacity(capacity), m_offset(offset)
{
}

// The view starts with position 0, size 0 and no mark; Duplicate copies those over afterwards.
// Byte order and the read-only flag are taken over as they are now, and later changes to the
// source's flags don't reach the view. Retained is not passed on.
std::unique_ptr<IBuffer> IBuffer::makeView(int offset, int capacity) const
{
    checkNotReleased();
    std::unique_ptr<IBuffer> view(new IBuffer(m_data, offset, capacity));
    view->m_bigEndian = m_bigEndian;
    view->m_readOnly = m_readOnly;
    return view;
}

// Release drops the array pointer, so this check has to come before m_data is dereferenced.
void IBuffer::checkNotReleased() const
{
    if (m_released)
        throw BufferReleasedException();
}

void IBuffer::checkWritable() const
{
    checkNotReleased();
    if (m_readOnly)
        throw BufferReadOnlyException();
}

const char *IBuffer::readAt(std::int64_t n) const
{
    checkNotReleased();
    // n is 64 bits wide, so the sum can't wrap for a large length. A read of 0 bytes at the end of
    // the content is allowed.
    if (n < 0 || m_position + n > m_size)
        failRange();
    return m_data->constData() + m_offset + m_position;
}

char *IBuffer::writeAt(std::int64_t n)
{
    checkWritable();
    if (n < 0 || m_position + n > m_capacity)
        failRange();
    // data() detaches the array if a copy from GetArray still shares it, so that copy keeps its
    // old bytes. Views hold the same QByteArray object and still see the write.
    return m_data->data() + m_offset + m_position;
}

// A write may overwrite bytes before Size (a placeholder filled in later); the
// content then still ends where it ended, so bytes never written stay unexposed.
void IBuffer::advanceWrite(int n)
{
    m_position += n;
    m_size = std::max(m_size, m_position);
}

void IBuffer::SetCapacity(int n)
{
    if (n < 0)
        fail(CapacityErrorText);
    // The backing bytes never grow, so the capacity can only cover what exists.
    const qsizetype available = m_data ? m_data->size() - m_offset : 0;
    // For a view at offset 40 of a 100-byte array the limit is 60. After a release it is 0.
    if (n > available)
        failRange();
    m_capacity = n;
    // Shrinking cuts the content to the new capacity, and SetSize pulls the position and mark
    // along.
    SetSize(std::min(m_size, n));
}

void IBuffer::SetSize(int n)
{
    if (n < 0 || n > m_capacity)
        fail(SizeErrorText);
    m_size = n;
    m_position = std::min(m_position, n);
    // Pulling the position back may leave the mark beyond it, and Reset would then jump forward,
    // so the mark is dropped.
    if (m_mark > m_position)
        m_mark = -1;
}

void IBuffer::SetPosition(int n)
{
    if (n < 0 || n > m_size)
        fail(PositionErrorText);
    m_position = n;
    if (n < m_mark)
        m_mark = -1;
}

void IBuffer::SetRetained(bool retained)
{
    checkNotReleased();
    m_retained = retained;
}

QByteArray IBuffer::GetArray() const
{
    return m_data ? *m_data : QByteArray();
}

// Resets the state without erasing the bytes; the whole capacity can be written again.
void IBuffer::Clear()
{
    m_position = 0;
    m_size = 0;
    m_mark = -1;
}

void IBuffer::Compact()
{
    checkWritable();
    const int remaining = Remaining();
    char *start = m_data->data() + m_offset;
    // The two ranges may overlap, which memmove allows. Views of the same array see the moved
    // bytes, since the move happens in the shared storage.
    std::memmove(start, start + m_position, size_t(remaining));
    m_position = 0;
    m_size = remaining;
    m_mark = -1;
}

QString IBuffer::HexDump() const
{
    QStringList lines{QStringLiteral("[IBuffer, Position = %1, Size = %2, Capacity = %3]")
                          .arg(m_position)
                          .arg(m_size)
                          .arg(m_capacity)};
    const char *bytes = m_data ? m_data->constData() + m_offset : nullptr;
    for (int lineStart = 0; lineStart < m_capacity; lineStart += 16) {
        const int count = bytes ? std::min(16, m_capacity - lineStart) : 0;
        lines << hexDumpLine(bytes ? bytes + lineStart : nullptr, lineStart, count, m_position, m_size);
    }
    return lines.join(QStringLiteral("\r\n"));
}

std::unique_ptr<IBuffer> IBuffer::Duplicate() const
{
    std::unique_ptr<IBuffer> view = makeView(m_offset, m_capacity);
    view->m_size = m_size;
    view->m_position = m_position;
    view->m_mark = m_mark;
    return view;
}

// What was written before the position becomes the content to read. Calling it twice in a row
// leaves a size of 0, because the second call takes the position already set to 0.
void IBuffer::Flip()
{
    m_size = m_position;
    m_position = 0;
    m_mark = -1;
}

int IBuffer::IndexOf(const QByteArray &pattern) const
{
    const char *rest = readAt(0);
    const qsizetype found = QByteArrayView(rest, Remaining()).indexOf(pattern);
    // The search ran from the position, so it is added back to give an index from byte 0 of the
    // buffer.
    return found < 0 ? -1 : m_position + int(found);
}

void IBuffer::Reset()
{
    if (m_mark < 0)
        throw BufferInvalidMarkException();
    // The mark stays, so Reset can return to it repeatedly.
    m_position = m_mark;
}

void IBuffer::Rewind()
{
    m_position = 0;
    m_mark = -1;
}

void IBuffer::Release()
{
    // The lock makes concurrent Release calls on one buffer drop the array once; the other methods
    // don't take it. A retained buffer is left as it is and can be released after
    // SetRetained(false).
    std::lock_guard guard(m_lock);
    if (m_retained || m_released)
        return;
    m_data.reset();
    m_released = true;
}

void IBuffer::Skip(int n)
{
    if (m_size == 0)
        return;
    // A negative n moves back. The sum is formed in 64 bits so that it can't wrap before the range
    // check.
    const std::int64_t target = std::int64_t(m_position) + n;
    if (target < 0 || target > m_size)
        fail(PositionErrorText);
    SetPosition(int(target));
}

std::unique_ptr<IBuffer> IBuffer::Slice() const
{
    return makeView(m_offset + m_position, Remaining());
}

// With size 10, position 2 and n 3, the part receives bytes 2 to 4. Bytes 5 to 9 then move to the
// start, leaving position 0 and size 5; the bytes before the old position are dropped too.
std::unique_ptr<IBuffer> IBuffer::Split(int n)
{
    checkWritable();
    if (n < 0 || n > Remaining())
        fail(CountErrorText);
    std::unique_ptr<IBuffer> part = BufferFactory::Allocate(n);
    part->SetBigEndian(m_bigEndian);
    part->PutBufferCount(*this, n);
    Compact();
    return part;
}

std::uint8_t IBuffer::GetByte()
{
    const auto b = std::uint8_t(*readAt(1));
    m_position += 1;
    return b;
}

QByteArray IBuffer::readBytes(int n)
{
    QByteArray bytes(readAt(n), n);
    m_position += n;
    return bytes;
}

// The length prefix of GetBytesWithLength and GetStringWithLength, checked
// against the content behind it before anything moves.
std::int32_t IBuffer::peekLength() const
{
    const std::int32_t n = loadInt(readAt(4), m_bigEndian);
    // The prefix counts the bytes after itself. With 10 bytes remaining, a length of 6 passes and
    // 7 fails.
    if (n < 0 || std::int64_t(n) + 4 > Remaining())
        failRange();
    return n;
}

QByteArray IBuffer::GetBytesWithLength()
{
    const std::int32_t n = peekLength();
    m_position += 4;
    return readBytes(n);
}

QByteArray IBuffer::GetBytes(int n)
{
    return readBytes(n);
}

// The index counts from the buffer's first byte, not from the position, which stays where it is.
std::uint8_t IBuffer::GetByteAt(int index) const
{
    checkNotReleased();
    if (index < 0 || index >= m_size)
        failRange();
    return std::uint8_t(m_data->at(m_offset + index));
}

std::uint16_t IBuffer::GetWord()
{
    const std::uint16_t w = loadWord(readAt(2), m_bigEndian);
    m_position += 2;
    return w;
}

std::int32_t IBuffer::GetInt()
{
    const std::int32_t v = loadInt(readAt(4), m_bigEndian);
    m_position += 4;
    return v;
}

QString IBuffer::GetStringWithLength()
{
    return QString::fromUtf8(GetBytesWithLength());
}

// n counts UTF-8 bytes, not characters.
QString IBuffer::GetString(int n)
{
    return QString::fromUtf8(readBytes(n));
}

void IBuffer::PutBuffer(IBuffer &source)
{
    PutBufferCount(source, source.Remaining());
}

void IBuffer::PutBufferCount(IBuffer &source, int n)
{
    if (&source == this || n < 0 || n > source.Remaining())
        fail(CountErrorText);
    // Both ranges are checked before a byte is copied or either position moves. The write pointer
    // comes first because taking it may detach the array, and a source sharing that array must be
    // read at its new place.
    char *to = writeAt(n);
    const char *from = source.readAt(n);
    std::memmove(to, from, size_t(n)); // a view may share the bytes
    source.m_position += n;
    advanceWrite(n);
}

void IBuffer::writeBytes(const char *data, int n)
{
    char *to = writeAt(n);
    if (n > 0)
        std::memcpy(to, data, size_t(n));
    advanceWrite(n);
}

void IBuffer::writeWithLength(const QByteArray &bytes)
{
    const auto n = int(bytes.size());
    // Room for prefix and bytes is checked together, so a length is never left behind without its
    // content.
    char *to = writeAt(std::int64_t(n) + 4);
    storeInt(to, n, m_bigEndian);
    std::memcpy(to + 4, bytes.constData(), size_t(n));
    advanceWrite(n + 4);
}

void IBuffer::PutByte(std::uint8_t b)
{
    const char c = char(b);
    writeBytes(&c, 1);
}

void IBuffer::PutBytes(const QByteArray &bytes, int offset, bool withLength, int count)
{
    if (offset < 0 || count < 0 || std::int64_t(offset) + count > bytes.size())
        failRange();
    if (withLength)
        writeWithLength(bytes.mid(offset, count));
    else
        writeBytes(bytes.constData() + offset, count);
}

void IBuffer::PutWord(std::uint16_t w)
{
    char bytes[2];
    storeWord(bytes, w, m_bigEndian);
    writeBytes(bytes, 2);
}

void IBuffer::PutWords(const std::uint16_t *words, int count, bool bigEndian)
{
    if (count < 0)
        failRange();
    char *to = PutUnfilled(2 * count);
    if (count > 0 && bigEndian)
        qToBigEndian<std::uint16_t>(words, count, to);
    else if (count > 0)
        qToLittleEndian<std::uint16_t>(words, count, to);
}

// The bytes count as content at once, so the caller must fill all n before they are read. The
// pointer refers to the shared array and must not outlive it.
char *IBuffer::PutUnfilled(int n)
{
    char *to = writeAt(n);
    advanceWrite(n);
    return to;
}

void IBuffer::PutInt(std::int32_t v)
{
    char bytes[4];
    storeInt(bytes, v, m_bigEndian);
    writeBytes(bytes, 4);
}

void IBuffer::PutString(const QString &text, bool withLength)
{
    const QByteArray utf8 = text.toUtf8();
    if (withLength)
        writeWithLength(utf8);
    else
        writeBytes(utf8.constData(), int(utf8.size()));
}
