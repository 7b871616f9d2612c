/*
 * Passes raw bytes through unchanged in both directions and sets the payload length along with
 * them.
 */
#include "uBinaryProtocol.h"

BinaryProtocol::BinaryProtocol(std::uint16_t code, const QByteArray &bytes) : ProtocolBase(code)
{
    SetServerFrame(true);
    setData(bytes, int(bytes.size()));
}

void BinaryProtocol::setData(const QByteArray &bytes, int payloadLength)
{
    m_data = bytes;
    // The length is a separate argument because FileProtocol adds its 20 header bytes to the data
    // size.
    SetPayloadLength(payloadLength);
}

void BinaryProtocol::ReadPayload(IBuffer &buffer)
{
    const QByteArray bytes = buffer.GetBytes(buffer.Remaining());
    setData(bytes, int(bytes.size()));
}

void BinaryProtocol::WritePayload(IBuffer &buffer)
{
    buffer.PutBytes(m_data, 0, false, int(m_data.size()));
}
