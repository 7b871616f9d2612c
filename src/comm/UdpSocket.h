#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include <atomic>
#include <optional>
#include <vector>

// A UDP socket on the system's socket interface, bound to any free local
// port. One thread may send while another receives, which the system allows
// on one socket (a Qt socket object belongs to one thread); the owner closes
// it only once neither does any more.
class UdpSocket
{
public:
    UdpSocket();
    ~UdpSocket();
    UdpSocket(const UdpSocket &) = delete;
    UdpSocket &operator=(const UdpSocket &) = delete;

    // Binds to any local address and a free port (once: the socket keeps
    // its port when opened again); false when that fails.
    bool open();
    void close();
    bool isOpen() const { return m_open; }
    bool enableBroadcast();

    // False when the address is no IPv4 address or the datagram did not go
    // out; SendErrorText then says why.
    bool sendTo(const QByteArray &datagram, const QHostAddress &address, quint16 port);
    QString SendErrorText() const { return m_sendError; }
    // One datagram of at most maxSize bytes that arrived at `notBefore` or
    // later (a time of Now), waiting at most timeoutMs for it; none when
    // nothing came, only an earlier datagram came (it is dropped) or the wait
    // was woken. A failure of the socket raises QvError, and so does a
    // datagram sent earlier that the system reports undeliverable (nothing
    // listens at that port, the host cannot be reached), with its address.
    std::optional<QByteArray> receive(int maxSize, int timeoutMs, qint64 notBefore = 0);
    // Ends a wait in receive at once (from another thread).
    void wakeReceiver();

    // The system's time in nanoseconds, as it stamps arriving datagrams.
    static qint64 Now();

private:
    bool setReceiveTimeout(int timeoutMs);
    // Raises the error the system queued for a datagram sent earlier.
    [[noreturn]] void throwSentDatagramError(int error);

    int m_descriptor = -1;
    bool m_bound = false;
    bool m_open = false;
    // The bound port, for the wake-up datagram.
    std::atomic<quint16> m_port{0};
    int m_receiveTimeoutMs = -1;
    QString m_sendError;
    // Used by the receiving thread only.
    std::vector<char> m_receiveBuffer;
};
