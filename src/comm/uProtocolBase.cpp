/*
 * Builds a frame front to back in one buffer: header, payload, end marker, then the checksum over
 * what precedes it. The payload length must be set before ToBuffer runs, because both the
 * allocation and the header's length field come from it, and WritePayload has to write exactly
 * that many bytes.
 */
#include "uProtocolBase.h"

#include "BufferFactory.h"

namespace {

QByteArray fourDigits(int value)
{
    // Pads but does not cut: 54 becomes "0054", while 12345 would stay five digits and shift the
    // fields after it.
    return QByteArray::number(value).rightJustified(4, '0');
}

bool isValidRequestCode(int code)
{
    return (code >= 0 && code <= 5) || code == 7 || code == 9 || code == 20 || code == 21
        || (code >= 50 && code <= 52) || code == 54 || (code >= 80 && code <= 87);
}

} // namespace

bool IsValidCommandCode(int code)
{
    // 5054 passes because 54 does; 5006 fails because 6 is no request code.
    return isValidRequestCode(code) || (code >= ReplyCodeOffset && isValidRequestCode(code - ReplyCodeOffset));
}

QByteArray Frame::checksumText(QByteArrayView bytes)
{
    // Eight bits wide, so it wraps at 256 by itself: "QVE" sums to 0xEC and gives "EC".
    std::uint8_t sum = 0;
    for (char c : bytes)
        sum += std::uint8_t(c);
    constexpr char Digits[] = "0123456789ABCDEF";
    const char text[2] = {Digits[sum >> 4], Digits[sum & 0xF]};
    return QByteArray(text, 2);
}

ProtocolBase::ProtocolBase(std::uint16_t code) : m_code(code)
{
}

std::unique_ptr<IBuffer> ProtocolBase::ToBuffer()
{
    std::unique_ptr<IBuffer> buffer = CreateBuffer();
    WriteHeader(*buffer);
    WritePayload(*buffer);
    WriteTrailer(*buffer);
    return buffer;
}

std::unique_ptr<IBuffer> ProtocolBase::AllocateFrame(std::int64_t size)
{
    return BufferFactory::allocateLittleEndian(size);
}

std::unique_ptr<IBuffer> ProtocolBase::CreateBuffer()
{
    if (m_payloadLength > Frame::MaxPayloadLength)
        throw QvError(QStringLiteral("帧数据长度 %1 字节超过所允许最大长度 %2 字节。")
                          .arg(m_payloadLength)
                          .arg(Frame::MaxPayloadLength));
    // Overhead is the 19-byte header, 3-byte end marker and 2-byte checksum; an empty payload
    // still takes 24 bytes.
    return AllocateFrame(std::int64_t(m_payloadLength) + Frame::Overhead);
}

void ProtocolBase::WriteHeader(IBuffer &buffer) const
{
    QByteArray header = Frame::StartMarker.toByteArray();
    header.append(m_serverFrame ? Frame::ServerAddress : Frame::CardAddress);
    header.append(fourDigits(m_code));
    header.append(fourDigits(m_payloadLength));
    buffer.PutBytes(header, 0, false, int(header.size()));
}

void ProtocolBase::WriteTrailer(IBuffer &buffer) const
{
    // Written before the sum is taken, so the checksum covers the end marker too.
    buffer.PutBytes(Frame::EndMarker.toByteArray(), 0, false, int(Frame::EndMarker.size()));
    // Over the buffer's own bytes, without a copy of them (the storage is
    // let go before the buffer is written again).
    QByteArray checksum;
    {
        const QByteArray storage = buffer.GetArray();
        checksum = Frame::checksumText(QByteArrayView(storage).sliced(buffer.Offset(), buffer.Size()));
    }
    buffer.PutBytes(checksum, 0, false, 2);
}
