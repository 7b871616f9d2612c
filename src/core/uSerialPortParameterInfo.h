#pragma once

#include "uDataBase.h"
#include "uProtocolParameterInfo.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class ByteReader;

// A serial line: the port's own name as the system lists it ("ttyUSB0"; a
// name from a Windows project, "COM1", is kept and simply not found) and the
// baud rate.
class TSerialPortParameterInfo : public ProtocolParameterInfo
{
public:
    static constexpr qsizetype BinarySize = 24;
    static constexpr qsizetype PortNameSize = 20;

    TSerialPortParameterInfo();

    const QString &PortName() const { return m_portName; }
    std::int32_t BaudRate() const { return m_baudRate; }
    void SetPortName(const QString &value);
    void SetBaudRate(std::int32_t value);

    TNotifyEvent OnChange;

    qsizetype GetBinarySize() const { return BinarySize; }
    QByteArray SaveToBytes() const;
    void LoadFromBytes(const QByteArray &data, qsizetype offset, qsizetype size);
    void LoadFromReader(ByteReader &reader);
    // The values through the setters; the handler stays.
    void Assign(const TSerialPortParameterInfo &source);

private:
    QString m_portName;
    std::int32_t m_baudRate = 0;
};
