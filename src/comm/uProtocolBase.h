#pragma once

#include "IBuffer.h"

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <memory>

// Command codes of the transfer protocol. A reply carries the code of its
// request plus ReplyCodeOffset.
enum ProtocolCode : std::uint16_t {
    pcScreenParamFile = 0,
    pcReadScreenParamFile = 1,
    pcProgramFile = 4,
    pcClearContent = 20,
    pcSaveContent = 21,
    pcSetDisplay = 50,
    pcQueryDisplay = 51,
    pcSaveDisplay = 52,
    pcQueryControlCard = 54,
    pcColonyCardList = 82,
    pcColonyVerify = 84,
};

inline constexpr int ReplyCodeOffset = 5000;

// The codes a frame may carry, requests and replies alike; some are accepted
// on receipt though the system never sends them.
bool IsValidCommandCode(int code);

// The frame: "QVB", two four-digit address fields, the four-digit code and
// payload length, the payload, "QVE" and a two-digit hexadecimal checksum.
namespace Frame {

inline constexpr QByteArrayView StartMarker("QVB");
inline constexpr QByteArrayView EndMarker("QVE");
// Address fields of a frame to a card, and of a frame to the group server
// (which is also what every reply carries).
inline constexpr QByteArrayView CardAddress("00010000");
inline constexpr QByteArrayView ServerAddress("00000001");
inline constexpr int HeaderLength = 19;
inline constexpr int Overhead = 24;
inline constexpr int MaxPayloadLength = 9999;

// The sum of the bytes modulo 256 as two upper-case hexadecimal digits.
QByteArray checksumText(QByteArrayView bytes);

} // namespace Frame

// The frame writer. A subclass supplies the payload; ToBuffer wraps it.
class ProtocolBase
{
public:
    explicit ProtocolBase(std::uint16_t code);
    virtual ~ProtocolBase() = default;

    std::uint16_t Code() const { return m_code; }
    // False: a frame to a card; true: a frame to the group server.
    bool ServerFrame() const { return m_serverFrame; }
    void SetServerFrame(bool serverFrame) { m_serverFrame = serverFrame; }
    int PayloadLength() const { return m_payloadLength; }

    // The finished frame, exactly PayloadLength + 24 bytes. Refuses a payload
    // of more than 9999 bytes, which the four-digit length field cannot carry.
    std::unique_ptr<IBuffer> ToBuffer();

    // A little-endian frame buffer of `size` bytes; refuses more than
    // BufferFactory::MaxCapacity.
    static std::unique_ptr<IBuffer> AllocateFrame(std::int64_t size);

    // Reads a payload back from the buffer's position; nothing in the base.
    virtual void ReadPayload(IBuffer &buffer) {}

protected:
    virtual std::unique_ptr<IBuffer> CreateBuffer();
    virtual void WritePayload(IBuffer &buffer) = 0;
    void WriteHeader(IBuffer &buffer) const;
    void WriteTrailer(IBuffer &buffer) const;

    void SetCode(std::uint16_t code) { m_code = code; }
    void SetPayloadLength(int length) { m_payloadLength = length; }

private:
    bool m_serverFrame = false;
    int m_payloadLength = 0;
    std::uint16_t m_code;
};
