#include "FrameParser.h"

#include "uProtocolBase.h"

#include <algorithm>

namespace {

constexpr int AddressOffset = 3;
constexpr int CodeOffset = 11;
constexpr int LengthOffset = 15;

// The number in the four bytes at `offset`, or -1 unless all four are ASCII digits.
int fourDigitNumber(const QByteArray &bytes, int offset)
{
    int value = 0;
    for (int i = offset; i < offset + 4; ++i) {
        const char c = bytes[i];
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool fieldIs(const QByteArray &bytes, qsizetype offset, QByteArrayView expected)
{
    return QByteArrayView(bytes).sliced(offset, expected.size()) == expected;
}

} // namespace

FrameParser::Outcome FrameParser::parseFrames(const QByteArray &newBytes, TProtocolResult &result)
{
    m_received.append(newBytes);
    skipNoise();
    if (m_received.size() < Frame::Overhead)
        return Outcome::NeedMoreBytes;
    const Outcome outcome = examineFrame(result);
    if (outcome != Outcome::NeedMoreBytes)
        m_received.clear();
    return outcome;
}

// Drops bytes until "QVB" starts the buffer, keeping the last 23 bytes while
// no frame start with enough bytes behind it is in sight (they may hold the
// beginning of one).
void FrameParser::skipNoise()
{
    const qsizetype start = m_received.indexOf(Frame::StartMarker);
    const qsizetype keep = Frame::Overhead - 1;
    const qsizetype noise = start < 0 ? m_received.size() - keep : std::min(start, m_received.size() - keep);
    if (noise > 0)
        m_received.remove(0, noise);
}

FrameParser::Outcome FrameParser::examineFrame(TProtocolResult &result) const
{
    if (!fieldIs(m_received, AddressOffset, Frame::ServerAddress))
        return Outcome::Rejected;
    const int code = fourDigitNumber(m_received, CodeOffset);
    const int length = fourDigitNumber(m_received, LengthOffset);
    if (length < 0 || !IsValidCommandCode(code))
        return Outcome::Rejected;
    if (m_received.size() < length + Frame::Overhead)
        return Outcome::NeedMoreBytes;
    const int endMarker = Frame::HeaderLength + length;
    const int checksum = endMarker + int(Frame::EndMarker.size());
    if (!fieldIs(m_received, endMarker, Frame::EndMarker))
        return Outcome::Rejected;
    if (!fieldIs(m_received, checksum, Frame::checksumText(QByteArrayView(m_received).first(checksum))))
        return Outcome::Rejected;
    result.Payload = m_received.mid(Frame::HeaderLength, length);
    result.ReplyCode = std::uint16_t(code);
    result.Status = rcSuccess;
    return Outcome::Accepted;
}
