#include "uUdpProcessor.h"

#include "BufferFactory.h"
#include "QvError.h"
#include "uLogHandler.h"
#include "uNetWorkParameterInfo.h"
#include "MessageText.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <mutex>

namespace {

// How long one look at the socket waits at most; a waiting thread that has
// an event loop gets back to it in between.
constexpr int ReceiveSliceMs = 10;

std::mutex broadcastLock;

QString &broadcastDestination()
{
    static QString destination = QString::fromLatin1(UdpProcessor::BroadcastAddress);
    return destination;
}

} // namespace

UdpProcessor::UdpProcessor(const TNetWorkParameterInfo &parameters, int timeoutMs)
    : ProcessorBase(timeoutMs), m_port(quint16(parameters.Port()))
{
    const bool broadcast = parameters.Ip() == QLatin1String(BroadcastAddress);
    m_destination = QHostAddress(broadcast ? BroadcastDestination() : parameters.Ip());
    if (broadcast && !m_socket.enableBroadcast())
        throw QvError(QStringLiteral("Create UdpSocket fail"));
}

UdpProcessor::~UdpProcessor()
{
    Close();
}

bool UdpProcessor::Open()
{
    return m_socket.open();
}

void UdpProcessor::Close()
{
    m_socket.close();
}

void UdpProcessor::Cancel()
{
    ProcessorBase::Cancel();
    m_socket.wakeReceiver();
}

void UdpProcessor::Transmit(const QByteArray &frame)
{
    ProcessorBase::Transmit(frame);
    if (Cancelled())
        return;
    if (Sendings() == 1)
        m_frameSentAt = UdpSocket::Now();
    // A datagram that cannot go out ends the exchange at once, saying why.
    if (!SendBytes(frame)) {
        SetFailure(rcSendError, m_socket.SendErrorText());
        Cancel();
    }
}

bool UdpProcessor::SendBytes(const QByteArray &frame)
{
    if (!m_socket.sendTo(frame, m_destination, m_port))
        return false;
    TLogHandler::LogBytes(frame);
    return true;
}

// Every reply taken or refused, every receive failure (status 6) and a
// cancel end the wait; so does the time running out, as false. Pending
// events of the waiting thread are processed only when a look at the socket
// found nothing: a reply that is there at once costs no turn of the loop.
bool UdpProcessor::WaitForReply(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (Cancelled() || receiveOnce(int(std::min<qint64>(deadline.remainingTime(), ReceiveSliceMs))))
            return true;
        if (ReplySignalled())
            return true;
        if (deadline.hasExpired())
            return false;
    }
}

bool UdpProcessor::receiveOnce(int timeoutMs)
{
    try {
        const auto datagram = m_socket.receive(BufferFactory::ReceiveCapacity, timeoutMs, m_frameSentAt);
        if (!datagram)
            return false;
        TLogHandler::LogBytes(*datagram);
        return DataReceived(*datagram) != FrameParser::Outcome::NeedMoreBytes;
    } catch (...) {
        const QString reason = DescribeCurrentException();
        SetFailure(rcConnectFail, reason);
        return true;
    }
}

QString UdpProcessor::BroadcastDestination()
{
    std::lock_guard lock(broadcastLock);
    return broadcastDestination();
}

void UdpProcessor::SetBroadcastDestination(const QString &address)
{
    std::lock_guard lock(broadcastLock);
    broadcastDestination() = address;
}
