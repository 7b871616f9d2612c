#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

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

    // Binds to any local address and a free port; false when that fails.
    bool open();
    void close();
    bool isOpen() const { return m_open; }
    bool enableBroadcast();

    // False when the address is no IPv4 address or the datagram did not go out.
    bool sendTo(const QByteArray &datagram, const QString &address, quint16 port);
    // One datagram of at most maxSize bytes, waiting at most timeoutMs for it;
    // none when nothing came or the wait was woken. A failure of the socket
    // raises QvError.
    std::optional<QByteArray> receive(int maxSize, int timeoutMs);
    // Ends a wait in receive at once (from another thread), so that a reader
    // being stopped need not sit out its wait.
    void wakeReceiver();

private:
    int m_descriptor = -1;
    int m_wake = -1;
    bool m_open = false;
};
