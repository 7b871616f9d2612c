#pragma once

#include "uProtocolBase.h"

// A frame whose payload is raw bytes; by default a frame to the group server.
class BinaryProtocol : public ProtocolBase
{
public:
    BinaryProtocol(std::uint16_t code, const QByteArray &bytes);

    const QByteArray &Data() const { return m_data; }

    // Takes every remaining byte of the buffer as the data.
    void ReadPayload(IBuffer &buffer) override;

protected:
    void WritePayload(IBuffer &buffer) override;
    void setData(const QByteArray &bytes, int payloadLength);

private:
    QByteArray m_data;
};
