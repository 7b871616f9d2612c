#pragma once

#include "uBinaryProtocol.h"

#include <QString>

// One packet of a file: a 16-byte name field, the packet's offset in the
// file as a little-endian int32, then the chunk. An empty chunk ends a file
// or asks the card for one.
class FileProtocol : public BinaryProtocol
{
public:
    static constexpr int NameFieldLength = 16;
    // Name field and offset: the payload bytes a packet spends besides its chunk.
    static constexpr int PacketHeaderLength = NameFieldLength + 4;

    // Refuses a name longer than the 16-byte field, which would be cut silently.
    FileProtocol(std::uint16_t code, std::int32_t offset, const QByteArray &bytes, const QString &fileName);

    const QString &FileName() const { return m_fileName; }
    std::int32_t Offset() const { return m_offset; }

    void ReadPayload(IBuffer &buffer) override;

protected:
    void WritePayload(IBuffer &buffer) override;

private:
    QString m_fileName;
    std::int32_t m_offset;
};
