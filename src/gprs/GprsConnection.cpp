/*
 * Moves fixed-size records over one non-blocking TCP socket, with time limits on the socket waits.
 * Outgoing records are written straight from the struct; incoming bytes pass through readSome into
 * m_reader, from which receive and login take whole records. Sending and receiving have a lock
 * each, and login takes first the one, then the other, never both at once. close() and a failed or
 * half-finished transfer end in markBroken, after which further calls return -1.
 */
#include "GprsConnection.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// One read can bring 10 whole records of 1528 bytes and 1104 bytes of the next.
constexpr std::size_t ReadChunk = 16 * 1024;

int millisecondsUntil(Clock::time_point deadline)
{
    // The cast cuts off fractions: with 0.9 ms left the result is 0, which receive and login take
    // as time up.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

// Waits until the socket is ready for `events` or the wake descriptor fires;
// 1 ready, 0 time up, -1 woken or failed.
int waitFor(int socket, short events, int wake, int timeoutMs)
{
    pollfd watched[2] = {{socket, events, 0}, {wake, POLLIN, 0}};
    int result = 0;
    do {
        result = ::poll(watched, 2, timeoutMs);
    } while (result < 0 && errno == EINTR);
    // The wake descriptor is looked at first, so closing wins even when the socket is ready too.
    if (result < 0 || (watched[1].revents & POLLIN))
        return -1;
    if (result == 0)
        return 0;
    // An error or hang-up on the socket also counts as ready; the send or recv that follows finds
    // the cause.
    return 1;
}

// A connected socket, or -1 with the reason in `error`.
int connectedSocket(const addrinfo &address, int timeoutMs, int &error)
{
    const int socket = ::socket(address.ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        error = errno;
        return -1;
    }
    if (::connect(socket, address.ai_addr, address.ai_addrlen) != 0) {
        pollfd watched{socket, POLLOUT, 0};
        // Here 0 means the connect is still under way; only then do the poll and the SO_ERROR
        // query run.
        error = errno == EINPROGRESS ? 0 : errno;
        if (error == 0 && ::poll(&watched, 1, timeoutMs) != 1)
            error = ETIMEDOUT;
        socklen_t length = sizeof error;
        // A writable socket only shows that the attempt has ended; SO_ERROR tells how, 0 meaning
        // connected.
        if (error == 0)
            ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0) {
            ::close(socket);
            return -1;
        }
    }
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return socket;
}

void copyField(std::uint8_t *field, const char *text)
{
    // A text of 64 bytes or more fills the field without a closing zero; a shorter one leaves the
    // zeros already there.
    if (text)
        std::memcpy(field, text, ::strnlen(text, GprsClient::LoginFieldSize));
}

} // namespace

GprsConnection *GprsConnection::connectTo(const char *address, int port, int timeoutMs, int &error)
{
    // Stands for a bad argument or address; connectedSocket overwrites it, so the last candidate's
    // reason remains.
    error = EINVAL;
    if (!address || port <= 0 || port > 65535)
        return nullptr;
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    // Addresses only: a name would need a look-up the contract does not promise.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo *found = nullptr;
    if (::getaddrinfo(address, std::to_string(port).c_str(), &hints, &found) != 0)
        return nullptr;
    int socket = -1;
    for (const addrinfo *candidate = found; candidate && socket < 0; candidate = candidate->ai_next)
        socket = connectedSocket(*candidate, timeoutMs, error);
    ::freeaddrinfo(found);
    if (socket < 0)
        return nullptr;
    const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        error = errno;
        ::close(socket);
        return nullptr;
    }
    error = 0;
    return new GprsConnection(socket, wake);
}

GprsConnection::GprsConnection(int socket, int wake) : m_socket(socket), m_wake(wake)
{
}

GprsConnection::~GprsConnection()
{
    ::close(m_socket);
    ::close(m_wake);
}

void GprsConnection::close()
{
    markBroken();
}

void GprsConnection::markBroken()
{
    // Only the first caller gets past this. The flag is set before the wake-up, so a woken thread
    // already finds m_closed true.
    if (m_closed.exchange(true))
        return;
    // Nothing reads the eventfd back, so it stays readable and ends later waits too.
    const std::uint64_t one = 1;
    (void)!::write(m_wake, &one, sizeof one);
    ::shutdown(m_socket, SHUT_RDWR);
}

int GprsConnection::send(const GprsMessage &message, int timeoutMs)
{
    // The server would take the bytes after the used part for data.
    if (message.DataLength > GprsClient::DataSize)
        return -1;
    // Held for the whole record, or the pieces of two senders could mix in the stream.
    std::lock_guard lock(m_sendLock);
    const char *bytes = reinterpret_cast<const char *>(&message);
    std::size_t sent = 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (sent < sizeof message) {
        if (m_closed)
            return -1;
        const ssize_t count = ::send(m_socket, bytes + sent, sizeof message - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count > 0) {
            // If 1000 of the 1528 bytes were accepted, the next round sends 528 from offset 1000.
            sent += std::size_t(count);
            continue;
        }
        if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            markBroken();
            return -1;
        }
        const int ready = waitFor(m_socket, POLLOUT, m_wake, millisecondsUntil(deadline));
        if (ready < 0)
            return -1;
        if (ready == 0) {
            // Nothing has gone out yet, so the stream is intact and the caller may try again.
            if (sent == 0)
                return 0;
            // Half a record on the wire cannot be taken back: the stream is lost.
            markBroken();
            return -1;
        }
    }
    return GprsClient::MessageSize;
}

int GprsConnection::receive(GprsMessage &message, int waitMs)
{
    std::lock_guard lock(m_receiveLock);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        if (m_closed)
            return -1;
        // Asked before the clock, so a record already complete is returned even with no time left.
        if (m_reader.next(message))
            return GprsClient::MessageSize;
        const int left = millisecondsUntil(deadline);
        if (left == 0)
            return 0;
        if (!readSome(left))
            return -1;
    }
}

bool GprsConnection::readSome(int waitMs)
{
    const int ready = waitFor(m_socket, POLLIN, m_wake, waitMs);
    if (ready < 0)
        return false;
    if (ready == 0)
        return true;
    char buffer[ReadChunk];
    const ssize_t count = ::recv(m_socket, buffer, sizeof buffer, MSG_DONTWAIT);
    if (count > 0) {
        m_reader.append(buffer, std::size_t(count));
        return true;
    }
    // Readiness may have passed by now; that counts as nothing arrived, and the caller's loop
    // decides whether to wait again.
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return true;
    // The server closed the connection, or it failed.
    markBroken();
    return false;
}

int GprsConnection::login(const char *account, const char *password, int timeoutMs)
{
    GprsMessage request{};
    request.MessageType = GprsClient::mtLogin;
    copyField(request.Data, account);
    copyField(request.Data + GprsClient::LoginFieldSize, password);
    request.DataLength = 2 * GprsClient::LoginFieldSize;
    const int sent = send(request, timeoutMs);
    // A send that timed out becomes 2, because 0 from login means accepted.
    if (sent <= 0)
        return sent < 0 ? -1 : 2;

    // Held until the answer is found, so a receive on another thread cannot take it. The answer's
    // time starts afresh here, after the send.
    std::lock_guard lock(m_receiveLock);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (m_closed)
            return -1;
        const GprsRecordReader::LoginAnswer answer = m_reader.takeLoginAnswer();
        if (answer == GprsRecordReader::laFlooded) {
            // No sound server sends so much before it has let the client in.
            markBroken();
            return -1;
        }
        // laAccepted and laRefused have the values 0 and 1 that login returns.
        if (answer != GprsRecordReader::laNone)
            return answer;
        const int left = millisecondsUntil(deadline);
        if (left == 0)
            return 2;
        if (!readSome(left))
            return -1;
    }
}
