#include "UdpSocket.h"

#include "QvError.h"

#include <QHostAddress>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QString systemErrorText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

UdpSocket::UdpSocket()
    : m_descriptor(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)), m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (m_descriptor < 0 || m_wake < 0) {
        ::close(m_descriptor);
        ::close(m_wake);
        throw QvError(QStringLiteral("Create UdpSocket fail"));
    }
}

UdpSocket::~UdpSocket()
{
    ::close(m_descriptor);
    ::close(m_wake);
}

bool UdpSocket::open()
{
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    m_open = ::bind(m_descriptor, reinterpret_cast<const sockaddr *>(&local), sizeof local) == 0;
    return m_open;
}

// A datagram socket cannot be unbound; closing only stops its use.
void UdpSocket::close()
{
    m_open = false;
}

bool UdpSocket::enableBroadcast()
{
    const int on = 1;
    return ::setsockopt(m_descriptor, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0;
}

bool UdpSocket::sendTo(const QByteArray &datagram, const QString &address, quint16 port)
{
    bool isIpv4 = false;
    const quint32 ip = QHostAddress(address).toIPv4Address(&isIpv4);
    if (!m_open || !isIpv4)
        return false;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(ip);
    target.sin_port = htons(port);
    const ssize_t sent = ::sendto(m_descriptor, datagram.constData(), datagram.size(), 0,
                                  reinterpret_cast<const sockaddr *>(&target), sizeof target);
    return sent == datagram.size();
}

void UdpSocket::wakeReceiver()
{
    ::eventfd_write(m_wake, 1);
}

std::optional<QByteArray> UdpSocket::receive(int maxSize, int timeoutMs)
{
    pollfd watch[2] = {{m_descriptor, POLLIN, 0}, {m_wake, POLLIN, 0}};
    const int ready = ::poll(watch, 2, timeoutMs);
    if (ready < 0 && errno != EINTR)
        throw QvError(systemErrorText());
    if (watch[1].revents & POLLIN) {
        eventfd_t wakings = 0;
        ::eventfd_read(m_wake, &wakings);
        return std::nullopt;
    }
    if (ready <= 0)
        return std::nullopt;
    QByteArray datagram(maxSize, '\0');
    const ssize_t count = ::recv(m_descriptor, datagram.data(), datagram.size(), 0);
    if (count < 0)
        throw QvError(systemErrorText());
    datagram.truncate(count);
    return datagram;
}
