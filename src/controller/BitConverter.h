#pragma once

#include <QByteArray>
#include <cstdint>

class BitConverter
{
public:
    // The word whose low byte is bytes[index] and high byte bytes[index + 1];
    // 0 when those two bytes are not both inside the array.
    static std::uint16_t ToUInt16(const QByteArray &bytes, int index);
};
