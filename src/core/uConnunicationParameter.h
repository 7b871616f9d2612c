#pragma once

#include "uDataBase.h"
#include "uGprsParameterInfo.h"
#include "uNetWorkParameterInfo.h"
#include "uProtocolParameterInfo.h"
#include "uSerialPortParameterInfo.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class ByteReader;

// How a sign's card is reached: the connection kind, the wait for each reply,
// the frame length of file transfers, and the parameters of each kind of line
// (all three kept, so switching kinds loses nothing).
class TCommunicationParameter
{
public:
    static constexpr qsizetype HeaderSize = 12;
    static constexpr qsizetype BinarySize = HeaderSize + TSerialPortParameterInfo::BinarySize
        + TNetWorkParameterInfo::BinarySize + TGprsParameterInfo::BinarySize;

    TCommunicationParameter();
    TCommunicationParameter(const TCommunicationParameter &) = delete;
    TCommunicationParameter &operator=(const TCommunicationParameter &) = delete;

    // Seconds to wait for each reply.
    std::int32_t Delay() const { return m_delay; }
    // Bytes per frame: the packet size of file transfers.
    std::int32_t FrameLength() const { return m_frameLength; }
    TProtocolType CommunicationType() const { return m_communicationType; }
    void SetDelay(std::int32_t value);
    void SetFrameLength(std::int32_t value);
    void SetCommunicationType(TProtocolType value);

    TSerialPortParameterInfo &SerialPortParameter() { return m_serialPortParameter; }
    const TSerialPortParameterInfo &SerialPortParameter() const { return m_serialPortParameter; }
    TNetWorkParameterInfo &NetWorkParameter() { return m_netWorkParameter; }
    const TNetWorkParameterInfo &NetWorkParameter() const { return m_netWorkParameter; }
    TGprsParameterInfo &GprsParameter() { return m_gprsParameter; }
    const TGprsParameterInfo &GprsParameter() const { return m_gprsParameter; }

    const TNotifyEvent &OnChange() const { return m_onChange; }
    // The handler of this object and of its three parameter objects.
    void SetOnChange(const TNotifyEvent &handler);

    // The direct connection's presets: the broadcast address, a delay of 6
    // seconds and 512-byte frames (only the address is reported as a change).
    void ResetNetworkDefaults();
    // The port of the active kind as the information line shows it: the serial
    // port's name, the network or GPRS port number, '' for an unknown kind.
    QString GetPortText() const;
    // Where the card is reached, as the user checks it: the serial port's
    // name, the card's or the GPRS server's address with its port
    // ("192.168.1.100:5005"), '' for an unknown kind.
    QString GetAddressText() const;

    qsizetype GetBinarySize() const { return BinarySize; }
    QByteArray SaveToBytes() const;
    void LoadFromBytes(const QByteArray &data, qsizetype offset, qsizetype size);
    void LoadFromReader(ByteReader &reader);
    // The values through the setters, then those of the parameter objects.
    void Assign(const TCommunicationParameter &source);

private:
    std::int32_t m_delay = 6;
    std::int32_t m_frameLength = 512;
    TProtocolType m_communicationType = TProtocolType::SerialPort;
    TSerialPortParameterInfo m_serialPortParameter;
    TNetWorkParameterInfo m_netWorkParameter;
    TGprsParameterInfo m_gprsParameter;
    TNotifyEvent m_onChange;
};
