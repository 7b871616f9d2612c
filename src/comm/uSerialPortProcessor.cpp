#include "uSerialPortProcessor.h"

#include "QvError.h"
#include "uLogHandler.h"
#include "uSerialPortParameterInfo.h"
#include "MessageText.h"

#include <QDeadlineTimer>
#include <QSerialPort>
#include <QSerialPortInfo>

#include <algorithm>
#include <mutex>

namespace {

// How long one look at the port for received bytes lasts, so that a cancel
// or a reply handled elsewhere is seen soon.
constexpr int ReadSliceMs = 5;

std::optional<QStringList> presentPortNames()
{
    QStringList names;
    for (const QSerialPortInfo &port : QSerialPortInfo::availablePorts())
        names.append(port.portName());
    return names;
}

std::mutex listerLock;

SerialPortLister &currentLister()
{
    static SerialPortLister lister = presentPortNames;
    return lister;
}

} // namespace

SerialPortProcessor::SerialPortProcessor(const TSerialPortParameterInfo &parameters, int timeoutMs)
    : ProcessorBase(timeoutMs)
{
    TLogHandler::LogText(QStringLiteral("TComm.Create"));
    m_port = std::make_unique<QSerialPort>();
    m_port->setPortName(parameters.PortName());
    m_port->setBaudRate(parameters.BaudRate());
    TLogHandler::LogText(QStringLiteral("TComm.Create end"));
}

SerialPortProcessor::~SerialPortProcessor()
{
    Close();
}

namespace {

// Why a port did not open, in the user's language where Qt's own reason is
// a system text: the two reasons a user can mend, the others as Qt says them.
QString openFailureOf(const QSerialPort &port)
{
    switch (port.error()) {
    case QSerialPort::PermissionError:
        return MessageText("Comm.SerialPortNoPermission", "没有使用它的权限，或它正被另一个程序使用");
    case QSerialPort::DeviceNotFoundError:
        return MessageText("Comm.SerialPortNotFound", "没有这个设备");
    default:
        return port.errorString();
    }
}

} // namespace

bool SerialPortProcessor::Open()
{
    if (!m_port->open(QIODevice::ReadWrite)) {
        // Typically a port that another program holds, or one the user may not
        // use (outside the dialout group): the user needs the name and the reason.
        TLogHandler::Log(
            QStringLiteral("Cannot open serial port %1: %2").arg(m_port->portName(), m_port->errorString()));
        SetFailure(rcSendError, MessageText("Comm.SerialPortNotOpened", "无法打开串口%s：%s",
                                            {m_port->portName(), openFailureOf(*m_port)}));
        return false;
    }
    m_port->setDataBits(QSerialPort::Data8);
    m_port->setParity(QSerialPort::NoParity);
    m_port->setStopBits(QSerialPort::OneStop);
    m_port->setFlowControl(QSerialPort::NoFlowControl);
    // A line without modem lines (a pseudo-terminal, some adapters) refuses
    // these; the frames still pass.
    m_port->setDataTerminalReady(false);
    m_port->setRequestToSend(false);
    m_port->clearError();
    m_port->clear();
    return true;
}

void SerialPortProcessor::Close()
{
    if (m_port->isOpen())
        m_port->close();
}

void SerialPortProcessor::Transmit(const QByteArray &frame)
{
    ProcessorBase::Transmit(frame);
    if (Cancelled())
        return;
    if (!m_port->isOpen() && !Open())
        return;
    m_port->write(frame);
    m_port->waitForBytesWritten(Timeout());
    TLogHandler::LogBytes(frame);
}

bool SerialPortProcessor::WaitForReply(int timeoutMs)
{
    if (!m_port->isOpen())
        return ProcessorBase::WaitForReply(timeoutMs);
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (ReplySignalled())
            return true;
        if (deadline.hasExpired())
            return false;
        const int slice = int(std::min<qint64>(deadline.remainingTime(), ReadSliceMs));
        if (m_port->bytesAvailable() > 0 || m_port->waitForReadyRead(slice)) {
            CommReceiveData(m_port->readAll());
        } else if (m_port->error() == QSerialPort::ResourceError) {
            // The device went away: no reply can come any more.
            SetFailure(rcNotSent, m_port->errorString());
            SignalReply();
        }
    }
}

void SerialPortProcessor::CommReceiveData(const QByteArray &bytes)
{
    TLogHandler::LogBytes(bytes);
    try {
        if (DataReceived(bytes) != FrameParser::Outcome::NeedMoreBytes)
            SignalReply();
    } catch (...) {
        const QString reason = DescribeCurrentException();
        SetFailure(rcNotSent, reason);
        SignalReply();
    }
}

void GetSerialPortNames(QStringList &names)
{
    SerialPortLister lister;
    {
        std::lock_guard lock(listerLock);
        lister = currentLister();
    }
    std::optional<QStringList> present = lister();
    if (!present)
        return;
    present->sort(Qt::CaseInsensitive);
    names = *present;
}

SerialPortLister SetSerialPortLister(SerialPortLister lister)
{
    std::lock_guard lock(listerLock);
    std::swap(currentLister(), lister);
    return lister;
}
