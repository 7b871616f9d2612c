/*
 * Holds a serial port's name and baud rate and converts them to and from a fixed record of 24
 * bytes, 20 for the name and 4 for the rate.
 */
#include "uSerialPortParameterInfo.h"

#include "ByteStream.h"

TSerialPortParameterInfo::TSerialPortParameterInfo()
{
    SetPortName(QStringLiteral("COM1"));
    SetBaudRate(57600);
}

void TSerialPortParameterInfo::SetPortName(const QString &value) { StoreAndNotify(m_portName, value, OnChange, this); }
void TSerialPortParameterInfo::SetBaudRate(std::int32_t value) { StoreAndNotify(m_baudRate, value, OnChange, this); }

QByteArray TSerialPortParameterInfo::SaveToBytes() const
{
    ByteWriter writer(BinarySize);
    writer.fixedAnsi(m_portName, PortNameSize);
    writer.i32(m_baudRate);
    return writer.take();
}

void TSerialPortParameterInfo::LoadFromBytes(const QByteArray &data, qsizetype offset, qsizetype size)
{
    LoadProjectRecord(*this, data, offset, size);
}

void TSerialPortParameterInfo::LoadFromReader(ByteReader &reader)
{
    // The fields are read in the order SaveToBytes writes them. They are set directly, so OnChange
    // is not raised from here, unlike in Assign.
    m_portName = reader.fixedAnsi(PortNameSize);
    m_baudRate = reader.i32();
}

void TSerialPortParameterInfo::Assign(const TSerialPortParameterInfo &source)
{
    SetPortName(source.m_portName);
    SetBaudRate(source.m_baudRate);
}
