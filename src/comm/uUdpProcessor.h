#pragma once

#include "UdpSocket.h"
#include "uProcessorBase.h"

#include <QString>
#include <atomic>
#include <thread>

class TNetWorkParameterInfo;

// The transport of a card on the network, and of the group server: each frame
// is one datagram to the card's address and port, or, when the address is
// "255.255.255.255", a broadcast to that port. A reader thread, started by the
// first datagram that went out, takes the replies from any sender and hands
// them to the frame reader; it keeps listening for the replies to further
// sendings of the frame. The socket is used by the sending thread and this
// reader only, and Close stops and joins the reader before the socket goes.
class UdpProcessor : public ProcessorBase
{
public:
    static constexpr const char *BroadcastAddress = "255.255.255.255";

    // Raises "Create UdpSocket fail" when the socket cannot be made.
    UdpProcessor(const TNetWorkParameterInfo &parameters, int timeoutMs);
    ~UdpProcessor() override;

    bool Open() override;
    void Close() override;

    // Where frames to the broadcast address really go. Tests point it at
    // 127.0.0.1 so that nothing leaves the machine.
    static QString BroadcastDestination();
    static void SetBroadcastDestination(const QString &address);

protected:
    void Transmit(const QByteArray &frame) override;

private:
    bool SendBytes(const QByteArray &frame);
    void readReplies();
    void stopReader();

    UdpSocket m_socket;
    QString m_destination;
    quint16 m_port = 0;
    std::thread m_reader;
    std::atomic<bool> m_stopReading{false};
};

// The transport of a card wired straight to the computer, reached by
// broadcast; the network transport under the name of its own connection kind.
class DirectUdpProcessor : public UdpProcessor
{
public:
    using UdpProcessor::UdpProcessor;
};
