#pragma once

#include "UdpSocket.h"
#include "uProcessorBase.h"

#include <QString>

class TNetWorkParameterInfo;

// The transport of a card on the network, and of the group server: each frame
// is one datagram to the card's address and port, or, when the address is
// "255.255.255.255", a broadcast to that port. The thread that waits for the
// reply reads it, from any sender, and hands it to the frame reader; a reply
// that comes late for one sending is still there for the wait of the next.
// No thread of its own: starting one for every frame cost more than the
// exchange, and far more on a busy machine, where a new thread waits for its
// first time slice. Cancel, from another thread, wakes the wait.
//
// A transport whose frame was answered at its first sending serves the next
// frame too: making a socket for every frame cost as much as the exchange.
// A reply that arrived before a frame was first sent (a duplicate of an
// earlier reply) is never taken for that frame's.
class UdpProcessor : public ProcessorBase
{
public:
    static constexpr const char *BroadcastAddress = "255.255.255.255";

    // Raises "Create UdpSocket fail" when the socket cannot be made.
    UdpProcessor(const TNetWorkParameterInfo &parameters, int timeoutMs);
    ~UdpProcessor() override;

    bool Open() override;
    void Close() override;
    void Cancel() override;
    bool Reusable() const override { return AnsweredAtFirstSending(); }

    // Where frames to the broadcast address really go. Tests point it at
    // 127.0.0.1 so that nothing leaves the machine.
    static QString BroadcastDestination();
    static void SetBroadcastDestination(const QString &address);

protected:
    void Transmit(const QByteArray &frame) override;
    bool WaitForReply(int timeoutMs) override;

private:
    bool SendBytes(const QByteArray &frame);
    // Hands one datagram, if one comes within `timeoutMs`, to the frame
    // reader; true when that ends the wait (a reply, or a receive failure).
    bool receiveOnce(int timeoutMs);

    UdpSocket m_socket;
    QHostAddress m_destination;
    quint16 m_port = 0;
    // When the current frame was first sent (UdpSocket::Now).
    qint64 m_frameSentAt = 0;
};

// The transport of a card wired straight to the computer, reached by
// broadcast; the network transport under the name of its own connection kind.
class DirectUdpProcessor : public UdpProcessor
{
public:
    using UdpProcessor::UdpProcessor;
};
