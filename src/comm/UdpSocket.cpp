#include "UdpSocket.h"

#include "MessageText.h"
#include "QvError.h"

#include <arpa/inet.h>
#include <linux/errqueue.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <ctime>
#include <unistd.h>

namespace {

QString systemErrorText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// When the datagram of a received message arrived; 0 when the system did not say.
qint64 arrival(const msghdr &message)
{
    for (const cmsghdr *part = CMSG_FIRSTHDR(&message); part; part = CMSG_NXTHDR(const_cast<msghdr *>(&message),
                                                                                 const_cast<cmsghdr *>(part))) {
        if (part->cmsg_level == SOL_SOCKET && part->cmsg_type == SCM_TIMESTAMPNS) {
            timespec stamp{};
            std::memcpy(&stamp, CMSG_DATA(part), sizeof stamp);
            return qint64(stamp.tv_sec) * 1000000000 + stamp.tv_nsec;
        }
    }
    return 0;
}

} // namespace

UdpSocket::UdpSocket() : m_descriptor(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))
{
    if (m_descriptor < 0)
        throw QvError(QStringLiteral("Create UdpSocket fail"));
}

UdpSocket::~UdpSocket()
{
    ::close(m_descriptor);
}

bool UdpSocket::open()
{
    if (!m_bound) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_ANY);
        socklen_t length = sizeof local;
        const int on = 1;
        // IP_RECVERR: an unconnected socket hears of a datagram the system
        // could not deliver (ICMP port unreachable from a host where nothing
        // listens) only with it, and then at once instead of after every wait.
        m_bound = ::bind(m_descriptor, reinterpret_cast<const sockaddr *>(&local), sizeof local) == 0
                  && ::getsockname(m_descriptor, reinterpret_cast<sockaddr *>(&local), &length) == 0
                  && ::setsockopt(m_descriptor, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) == 0
                  && ::setsockopt(m_descriptor, SOL_IP, IP_RECVERR, &on, sizeof on) == 0;
        if (m_bound)
            m_port = ntohs(local.sin_port);
    }
    m_open = m_bound;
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

bool UdpSocket::sendTo(const QByteArray &datagram, const QHostAddress &address, quint16 port)
{
    bool isIpv4 = false;
    const quint32 ip = address.toIPv4Address(&isIpv4);
    m_sendError.clear();
    if (!m_open || !isIpv4) {
        m_sendError = MessageText("Comm.UdpNoAddress", "“%s”不是有效的网络地址。", {address.toString()});
        return false;
    }
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(ip);
    target.sin_port = htons(port);
    const ssize_t sent = ::sendto(m_descriptor, datagram.constData(), datagram.size(), 0,
                                  reinterpret_cast<const sockaddr *>(&target), sizeof target);
    if (sent == datagram.size())
        return true;
    m_sendError = sent < 0 ? systemErrorText() : QStringLiteral("%1 of %2 bytes sent").arg(sent).arg(datagram.size());
    return false;
}

// An empty datagram to the socket's own port from a socket of its own: it
// ends a wait in recv, and no card sends an empty datagram.
void UdpSocket::wakeReceiver()
{
    const quint16 port = m_port;
    if (port == 0)
        return; // not bound: nothing can be waiting
    const int waker = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (waker < 0)
        return;
    sockaddr_in self{};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    self.sin_port = htons(port);
    ::sendto(waker, nullptr, 0, 0, reinterpret_cast<const sockaddr *>(&self), sizeof self);
    ::close(waker);
}

qint64 UdpSocket::Now()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The socket's own time-out of a receive: a plain recv then waits without a
// poll before it (one system call less for every reply).
bool UdpSocket::setReceiveTimeout(int timeoutMs)
{
    if (timeoutMs == m_receiveTimeoutMs)
        return true;
    timeval timeout{};
    timeout.tv_sec = timeoutMs / 1000;
    timeout.tv_usec = (timeoutMs % 1000) * 1000;
    if (::setsockopt(m_descriptor, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0)
        return false;
    m_receiveTimeoutMs = timeoutMs;
    return true;
}

std::optional<QByteArray> UdpSocket::receive(int maxSize, int timeoutMs, qint64 notBefore)
{
    // A time-out of 0 looks once (SO_RCVTIMEO 0 would wait forever).
    const int flags = timeoutMs <= 0 ? MSG_DONTWAIT : 0;
    if (flags == 0 && !setReceiveTimeout(timeoutMs))
        throw QvError(systemErrorText());
    // Into a buffer kept for the next datagram: the reply is far shorter
    // than the most a datagram may hold, and only it is copied out.
    m_receiveBuffer.resize(std::size_t(maxSize));
    iovec part{m_receiveBuffer.data(), m_receiveBuffer.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t count = ::recvmsg(m_descriptor, &message, flags);
    if (count < 0) {
        const int error = errno;
        if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR)
            return std::nullopt;
        throwSentDatagramError(error);
    }
    if (count == 0 || arrival(message) < notBefore)
        return std::nullopt; // woken, or an answer to something sent before
    return QByteArray(m_receiveBuffer.data(), qsizetype(count));
}

void UdpSocket::throwSentDatagramError(int error)
{
    // The queued report names the address the undelivered datagram went to;
    // reading it also clears it, so the next exchange starts clean.
    sockaddr_in target{};
    char payload[64];
    iovec part{payload, sizeof payload};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(sock_extended_err) + sizeof(sockaddr_in))];
    msghdr message{};
    message.msg_name = &target;
    message.msg_namelen = sizeof target;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    bool named = false;
    while (::recvmsg(m_descriptor, &message, MSG_ERRQUEUE | MSG_DONTWAIT) >= 0) {
        named = message.msg_namelen >= sizeof target && target.sin_family == AF_INET;
        message.msg_namelen = sizeof target;
        message.msg_controllen = sizeof control;
    }
    if (!named)
        throw QvError(QString::fromLocal8Bit(std::strerror(error)));
    const QString place = QStringLiteral("%1:%2").arg(QHostAddress(ntohl(target.sin_addr.s_addr)).toString())
                              .arg(ntohs(target.sin_port));
    if (error == ECONNREFUSED)
        throw MessageError("Comm.UdpPortRefused", "%s拒绝接收：该地址的端口上没有程序在监听", {place});
    throw MessageError("Comm.UdpUndeliverable", "无法送达%s：%s", {place, QString::fromLocal8Bit(std::strerror(error))});
}
