/*
 * Builds a card file's image and reads one back. MakeBuffer allocates the declared body length
 * plus the header, writes the header, lets the derived kind's WriteBody add the rest and compares
 * the totals. Loading ends in LoadFromBuffer, which steps over the header and hands the buffer to
 * ReadBody. While writing, a body leaves placeholders for its tables and data, and PatchOffset
 * fills each once its target's position is reached. The word writers share m_bigEndianWords, so
 * the order must be set before MakeBuffer runs.
 */
#include "BinaryFileBase.h"

#include "BufferFactory.h"
#include "DataStructBinaryWriter.h"
#include "QvError.h"

namespace {

constexpr std::uint8_t FileVersion = 1;

} // namespace

BinaryFileBase::BinaryFileBase(const char *tag, std::int64_t length) : m_length(length), m_tag(tag, 3)
{
}

IBinaryFile &BinaryFileBase::LoadFromBuffer(IBuffer &buffer)
{
    // The position set here is absolute, so the file's header must start at position 0 of the
    // buffer.
    SkipHeader(buffer);
    ReadBody(buffer);
    return *this;
}

IBinaryFile &BinaryFileBase::LoadFromBytes(const QByteArray &bytes)
{
    const std::unique_ptr<IBuffer> buffer = AllocateBuffer();
    buffer->PutBytes(bytes, 0, false, int(bytes.size()));
    buffer->Flip();
    return LoadFromBuffer(*buffer);
}

std::unique_ptr<IBuffer> BinaryFileBase::MakeBuffer()
{
    // Every byte is written, from the header on: the size check below holds
    // only then.
    std::unique_ptr<IBuffer> buffer = BufferFactory::allocateUnfilled(m_length + HeaderSize);
    WriteHeader(*buffer);
    WriteBody(*buffer);
    if (buffer->Size() != m_length + HeaderSize)
        throw QvError(QStringLiteral("%1 file: %2 bytes written, %3 declared")
                          .arg(QString::fromLatin1(m_tag))
                          .arg(buffer->Size())
                          .arg(m_length + HeaderSize));
    return buffer;
}

std::unique_ptr<IBuffer> BinaryFileBase::AllocateBuffer() const
{
    return BufferFactory::allocateLittleEndian(m_length + HeaderSize);
}

void BinaryFileBase::SkipHeader(IBuffer &buffer)
{
    buffer.SetPosition(HeaderSize);
}

void BinaryFileBase::WriteHeader(IBuffer &buffer) const
{
    DataStructBinaryWriter::WriteAnsiChars(buffer, m_tag);
    buffer.PutByte(FileVersion);
    // The narrowing loses nothing: the allocation in MakeBuffer has already refused totals above
    // MaxCapacity. A CCF with two programs has a body of 2 + 2 * 52 = 106 bytes and stores 116.
    buffer.PutInt(std::int32_t(m_length + HeaderSize));
    buffer.PutWord(0);
}

void BinaryFileBase::PatchOffset(IBuffer &buffer, int placeholderPosition)
{
    // Every write adds to Size, so the Flip is what gives Size back its value.
    const int position = buffer.Position();
    // With the position at 500 and a placeholder at 14, bytes 14 to 17 receive 500 and writing
    // goes on at 500. The position must be the end of the written content, because Size is cut to
    // it.
    buffer.SetPosition(placeholderPosition);
    buffer.PutInt(position);
    buffer.SetPosition(position);
    buffer.Flip();
    // Flip rewinds, so the position has to be restored a second time.
    buffer.SetPosition(position);
}

void BinaryFileBase::WriteWords(IBuffer &buffer, const TUInt16DynArray &words) const
{
    // Pages are hundreds of kilobytes: their words go over in one pass,
    // turned to the file's word order on the way.
    buffer.PutWords(words.constData(), int(words.size()), m_bigEndianWords == 1);
}

void BinaryFileBase::WriteWordLists(IBuffer &buffer, const TUInt16DynArrays &lists) const
{
    for (const TUInt16DynArray &words : lists)
        WriteWords(buffer, words);
}

void BinaryFileBase::WriteWords(IBuffer &buffer, const MatrixPage &page) const
{
    page.Store(buffer.PutUnfilled(int(2 * page.size())), m_bigEndianWords == 1);
}

void BinaryFileBase::requirePageRecords(const QList<int> &offsets, const QList<SHOWPARAEXDCB> *showParaExs,
                                        qsizetype pages)
{
    // Checked before the first page is written, as WritePages indexes both lists by page. Longer
    // lists pass and their surplus entries stay unused.
    if (offsets.size() < pages || (showParaExs && showParaExs->size() < pages))
        throw QvError(QStringLiteral("Matrix pages without their page records"));
}

void BinaryFileBase::writeShowParaEx(IBuffer &buffer, const SHOWPARAEXDCB &showParaEx)
{
    DataStructBinaryWriter::WriteShowParaEx(buffer, showParaEx);
}

void BinaryFileBase::PatchAndWriteWords(IBuffer &buffer, int placeholder, const TUInt16DynArray &words) const
{
    // The patch comes first because it stores the current position; after the words it would point
    // to their end.
    PatchOffset(buffer, placeholder);
    WriteWords(buffer, words);
}

void BinaryFileBase::PatchAndWriteWords(IBuffer &buffer, int placeholder, const TUInt16DynArrays &lists) const
{
    PatchOffset(buffer, placeholder);
    WriteWordLists(buffer, lists);
}

void BinaryFileBase::raiseNotImplemented()
{
    throw QvError(QStringLiteral("NotImplemented"));
}

void BinaryFileBase::raiseSystemNotImplemented()
{
    throw QvError(QStringLiteral("System.NotImplemented"));
}
