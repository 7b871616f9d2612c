/*
 * Keeps how a card is reached and turns it into text for display or bytes for storage. The setters
 * and Assign report each write through the stored handler, while loading writes this object's own
 * fields silently. The connection kind selects which parameter object the text getters read;
 * saving and loading go through all three in one fixed order.
 */
#include "uConnunicationParameter.h"

#include "ByteStream.h"

TCommunicationParameter::TCommunicationParameter() = default;

void TCommunicationParameter::SetDelay(std::int32_t value) { StoreAndNotify(m_delay, value, m_onChange, this); }
void TCommunicationParameter::SetFrameLength(std::int32_t value) { StoreAndNotify(m_frameLength, value, m_onChange, this); }
void TCommunicationParameter::SetCommunicationType(TProtocolType value)
{
    StoreAndNotify(m_communicationType, value, m_onChange, this);
}

void TCommunicationParameter::SetOnChange(const TNotifyEvent &handler)
{
    // Each parameter object holds its own copy of the handler, so a later replacement has to come
    // through here again to reach all four.
    m_onChange = handler;
    m_serialPortParameter.OnChange = handler;
    m_netWorkParameter.OnChange = handler;
    m_gprsParameter.OnChange = handler;
}

void TCommunicationParameter::ResetNetworkDefaults()
{
    m_netWorkParameter.SetBroadcast();
    m_delay = 6;
    m_frameLength = 512;
}

QString TCommunicationParameter::GetPortText() const
{
    switch (m_communicationType) {
    case TProtocolType::SerialPort: return m_serialPortParameter.PortName();
    case TProtocolType::Udp:
    case TProtocolType::DirectUdp: return QString::number(m_netWorkParameter.Port());
    case TProtocolType::Gprs: return QString::number(m_gprsParameter.Port());
    default: return QString();
    }
}

QString TCommunicationParameter::GetAddressText() const
{
    switch (m_communicationType) {
    case TProtocolType::SerialPort: return m_serialPortParameter.PortName();
    case TProtocolType::Udp:
    case TProtocolType::DirectUdp:
        return QStringLiteral("%1:%2").arg(m_netWorkParameter.Ip()).arg(m_netWorkParameter.Port());
    case TProtocolType::Gprs: return QStringLiteral("%1:%2").arg(m_gprsParameter.Ip()).arg(m_gprsParameter.Port());
    default: return QString();
    }
}

QByteArray TCommunicationParameter::SaveToBytes() const
{
    ByteWriter writer(BinarySize);
    // The order must match LoadFromReader. These three integers are the 12 bytes of HeaderSize.
    writer.i32(m_delay);
    writer.i32(m_frameLength);
    writer.i32(std::int32_t(m_communicationType));
    writer.bytes(m_serialPortParameter.SaveToBytes());
    writer.bytes(m_netWorkParameter.SaveToBytes());
    writer.bytes(m_gprsParameter.SaveToBytes());
    return writer.take();
}

void TCommunicationParameter::LoadFromBytes(const QByteArray &data, qsizetype offset, qsizetype size)
{
    LoadProjectRecord(*this, data, offset, size);
}

void TCommunicationParameter::LoadFromReader(ByteReader &reader)
{
    m_delay = reader.i32();
    m_frameLength = reader.i32();
    // Only the low byte of the stored integer counts: 258 (0x102) reads as 2. A kind without a
    // case in the text getters gives an empty text there.
    m_communicationType = TProtocolType(std::uint8_t(reader.i32()));
    m_serialPortParameter.LoadFromReader(reader);
    m_netWorkParameter.LoadFromReader(reader);
    m_gprsParameter.LoadFromReader(reader);
}

void TCommunicationParameter::Assign(const TCommunicationParameter &source)
{
    // The setters notify even when a value is equal, and the handler of the source is not taken
    // over.
    SetDelay(source.m_delay);
    SetFrameLength(source.m_frameLength);
    SetCommunicationType(source.m_communicationType);
    m_serialPortParameter.Assign(source.m_serialPortParameter);
    m_netWorkParameter.Assign(source.m_netWorkParameter);
    m_gprsParameter.Assign(source.m_gprsParameter);
}
