/*
 * Joins two neighbouring bytes, low one first: 0x34, 0x12 give 0x1234.
 */
#include "BitConverter.h"

std::uint16_t BitConverter::ToUInt16(const QByteArray &bytes, int index)
{
    if (index < 0 || index > bytes.size() - 2)
        return 0;
    return std::uint16_t(std::uint8_t(bytes[index]) | std::uint8_t(bytes[index + 1]) << 8);
}
