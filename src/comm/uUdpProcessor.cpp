#include "uUdpProcessor.h"

#include "BufferFactory.h"
#include "QvError.h"
#include "uLogHandler.h"
#include "uNetWorkParameterInfo.h"

#include <mutex>

namespace {

// How long the reader waits for a datagram before it looks at its stop flag.
constexpr int ReceiveSliceMs = 3;

std::mutex broadcastLock;

QString &broadcastDestination()
{
    static QString destination = QString::fromLatin1(UdpProcessor::BroadcastAddress);
    return destination;
}

} // namespace

UdpProcessor::UdpProcessor(const TNetWorkParameterInfo &parameters, int timeoutMs)
    : ProcessorBase(timeoutMs), m_destination(parameters.Ip()), m_port(quint16(parameters.Port()))
{
    if (m_destination == QLatin1String(BroadcastAddress)) {
        m_destination = BroadcastDestination();
        if (!m_socket.enableBroadcast())
            throw QvError(QStringLiteral("Create UdpSocket fail"));
    }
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
    stopReader();
    m_socket.close();
}

void UdpProcessor::Transmit(const QByteArray &frame)
{
    ProcessorBase::Transmit(frame);
    if (Cancelled())
        return;
    // A datagram that cannot go out ends the exchange at once.
    if (!SendBytes(frame))
        Cancel();
}

bool UdpProcessor::SendBytes(const QByteArray &frame)
{
    if (!m_socket.sendTo(frame, m_destination, m_port))
        return false;
    TLogHandler::LogBytes(frame);
    if (!m_reader.joinable())
        m_reader = std::thread([this] { readReplies(); });
    return true;
}

// Listens until stopped, or until a reply ended the wait of a cancelled
// exchange. Every reply taken or refused, and every receive failure, ends the
// current wait; a failure is reported as status 6.
void UdpProcessor::readReplies()
{
    bool keepListening = true;
    while (keepListening && !m_stopReading) {
        try {
            if (const auto datagram = m_socket.receive(BufferFactory::ReceiveCapacity, ReceiveSliceMs)) {
                TLogHandler::LogBytes(*datagram);
                keepListening = DataReceived(*datagram) == FrameParser::Outcome::NeedMoreBytes;
            }
        } catch (const QvError &error) {
            keepListening = false;
            SetFailure(rcConnectFail, error.message());
        }
        if (!keepListening) {
            keepListening = !Cancelled();
            SignalReply();
        }
    }
    SignalReply();
}

void UdpProcessor::stopReader()
{
    if (!m_reader.joinable())
        return;
    m_stopReading = true;
    m_socket.wakeReceiver();
    m_reader.join();
    m_stopReading = false;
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
