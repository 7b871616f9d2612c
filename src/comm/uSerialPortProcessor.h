#pragma once

#include "uProcessorBase.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QSerialPort;
class TSerialPortParameterInfo;

// The transport of a card on a serial line: 8 data bits, no parity, one stop
// bit, no handshake, DTR and RTS off. The port is used in blocking style on
// the thread that sends: while it waits for the reply it reads the port
// itself and feeds the frame reader.
class SerialPortProcessor : public ProcessorBase
{
public:
    // The port is the parameters' port name: the port's own name ("ttyUSB0")
    // or a device path.
    SerialPortProcessor(const TSerialPortParameterInfo &parameters, int timeoutMs);
    ~SerialPortProcessor() override;

    bool Open() override;
    void Close() override;

protected:
    void Transmit(const QByteArray &frame) override;
    bool WaitForReply(int timeoutMs) override;

private:
    void CommReceiveData(const QByteArray &bytes);

    std::unique_ptr<QSerialPort> m_port;
};

// Where the names of the serial ports present come from; none when the list
// cannot be read.
using SerialPortLister = std::function<std::optional<QStringList>()>;

// The serial port names present on the machine, sorted ignoring case ("COM10"
// before "COM2"); `names` stays as it was when the list cannot be read.
void GetSerialPortNames(QStringList &names);
// Replaces the source of the port names and returns the one before.
SerialPortLister SetSerialPortLister(SerialPortLister lister);
