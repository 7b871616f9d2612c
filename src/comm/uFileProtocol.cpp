/*
 * Puts a 20-byte header of name and offset before the chunk that BinaryProtocol holds, and takes
 * it apart again on reading. The payload length counts both, while the stored data is the chunk
 * alone.
 */
#include "uFileProtocol.h"

#include <QtEndian>

FileProtocol::FileProtocol(std::uint16_t code, std::int32_t offset, const QByteArray &bytes, const QString &fileName)
    : BinaryProtocol(code, bytes), m_fileName(fileName), m_offset(offset)
{
    // UTF-8 bytes count, not characters: six Chinese characters of three bytes each make 18 and
    // are refused.
    if (fileName.toUtf8().size() > NameFieldLength)
        throw QvError(QStringLiteral("文件名 %1 超过 %2 字节。").arg(fileName).arg(NameFieldLength));
    // The base constructor has set the server flag and a length without the header; both are
    // replaced here, so a 5-byte chunk gives 25.
    SetServerFrame(false);
    setData(bytes, int(bytes.size()) + PacketHeaderLength);
}

// The offset is little-endian whatever byte order the buffer was given.
void FileProtocol::WritePayload(IBuffer &buffer)
{
    QByteArray header = m_fileName.toUtf8().leftJustified(NameFieldLength, '\0');
    char offset[4];
    qToLittleEndian(m_offset, offset);
    header.append(offset, 4);
    buffer.PutBytes(header, 0, false, PacketHeaderLength);
    BinaryProtocol::WritePayload(buffer);
}

void FileProtocol::ReadPayload(IBuffer &buffer)
{
    // Exactly 20 bytes pass and give an empty chunk.
    if (buffer.Remaining() < PacketHeaderLength)
        throw QvError(IBuffer::rangeErrorText());
    QByteArray nameField = buffer.GetBytes(NameFieldLength);
    const QByteArray offset = buffer.GetBytes(4);
    const QByteArray chunk = buffer.GetBytes(buffer.Remaining());
    // A name that fills all 16 bytes has no zero after it and is taken whole.
    if (const qsizetype end = nameField.indexOf('\0'); end >= 0)
        nameField.truncate(end);
    m_fileName = QString::fromUtf8(nameField);
    m_offset = qFromLittleEndian<std::int32_t>(offset.constData());
    setData(chunk, int(chunk.size()) + PacketHeaderLength);
}
