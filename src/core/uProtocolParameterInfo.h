#pragma once

#include <cstdint>

// How a card is reached. Stored as a byte; a value outside the list (from a
// damaged file) stays as it is and selects no connection.
enum class TProtocolType : std::uint8_t {
    SerialPort = 0,
    Udp = 1,       // network
    DirectUdp = 2, // network, broadcast to a card wired to the computer
    Gprs = 3,
};

// The common type of the parameter objects of the connection kinds, as the
// protocol operations and the transports receive them.
class ProtocolParameterInfo
{
public:
    ProtocolParameterInfo() = default;
    virtual ~ProtocolParameterInfo() = default;

    ProtocolParameterInfo(const ProtocolParameterInfo &) = delete;
    ProtocolParameterInfo &operator=(const ProtocolParameterInfo &) = delete;
};
