#pragma once

// A minimal card on 127.0.0.1 for the send benchmarks: it answers every
// frame at once with the success reply ("0") of its command, a card query
// with the facts of a large card, and keeps each frame it received with the
// time it arrived. No transports, frame reading, logging or retries.

#include "uProtocolBase.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace Bench {

class LoopbackCard
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int CodeOffset = 11;
    static constexpr int CodeDigits = 4;
    static constexpr int QueryCardCode = 54;

    struct Received
    {
        Clock::time_point at;
        QByteArray frame;
        int code() const { return frame.mid(CodeOffset, CodeDigits).toInt(); }
    };

    // `replyDelayMs` stands for a card that takes its time over each frame.
    explicit LoopbackCard(int replyDelayMs = 0) : m_socket(::socket(AF_INET, SOCK_DGRAM, 0)), m_replyDelayMs(replyDelayMs)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~LoopbackCard()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_socket);
    }
    LoopbackCard(const LoopbackCard &) = delete;
    LoopbackCard &operator=(const LoopbackCard &) = delete;

    quint16 port() const { return m_port; }
    // Keeps every frame received from now on (none are kept otherwise).
    void startRecording()
    {
        std::lock_guard lock(m_lock);
        m_received.clear();
        m_recording = true;
    }
    QList<Received> stopRecording()
    {
        std::lock_guard lock(m_lock);
        m_recording = false;
        return std::exchange(m_received, {});
    }

    // The card's reply frame to a command with `code`.
    static QByteArray reply(int code, const QByteArray &payload)
    {
        const QByteArray frame = Frame::StartMarker.toByteArray() + Frame::ServerAddress.toByteArray()
                                 + QByteArray::number(code + ReplyCodeOffset).rightJustified(CodeDigits, '0')
                                 + QByteArray::number(payload.size()).rightJustified(CodeDigits, '0') + payload
                                 + Frame::EndMarker.toByteArray();
        return frame + Frame::checksumText(frame);
    }

private:
    void serve()
    {
        QHash<int, QByteArray> replies;
        replies.insert(QueryCardCode,
                       reply(QueryCardCode, "PM8,V1.0,D104857600,d0,w0,b0,T0,I0,i0,S{0123456789AB,W1024,H128,c1,g5,"));
        char buffer[2048];
        while (!m_stop) {
            pollfd watch{m_socket, POLLIN, 0};
            if (::poll(&watch, 1, 10) <= 0)
                continue;
            sockaddr_in sender{};
            socklen_t length = sizeof sender;
            const ssize_t count =
                ::recvfrom(m_socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&sender), &length);
            if (count < CodeOffset + CodeDigits)
                continue;
            const Clock::time_point arrived = Clock::now();
            const int code = QByteArray(buffer + CodeOffset, CodeDigits).toInt();
            if (m_replyDelayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(m_replyDelayMs));
            auto found = replies.constFind(code);
            if (found == replies.constEnd())
                found = replies.insert(code, reply(code, "0"));
            ::sendto(m_socket, found->constData(), found->size(), 0, reinterpret_cast<sockaddr *>(&sender), length);
            std::lock_guard lock(m_lock);
            if (m_recording)
                m_received.append({arrived, QByteArray(buffer, int(count))});
        }
    }

    int m_socket;
    const int m_replyDelayMs;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_lock;
    bool m_recording = false;
    QList<Received> m_received;
};

inline double secondsBetween(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// The frames to the card one after another from one socket, each followed by
// the wait for its reply: the floor of a send's traffic. Each round trip goes
// to `perFrame`; returns the seconds of them all.
inline double bareRoundTrips(const QList<QByteArray> &frames, quint16 port, std::vector<double> &perFrame)
{
    const int client = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    target.sin_port = htons(port);
    char reply[2048];
    const auto start = std::chrono::steady_clock::now();
    for (const QByteArray &frame : frames) {
        const auto sent = std::chrono::steady_clock::now();
        ::sendto(client, frame.constData(), frame.size(), 0, reinterpret_cast<sockaddr *>(&target), sizeof target);
        ::recv(client, reply, sizeof reply, 0);
        perFrame.push_back(secondsBetween(sent, std::chrono::steady_clock::now()));
    }
    const double seconds = secondsBetween(start, std::chrono::steady_clock::now());
    ::close(client);
    return seconds;
}

} // namespace Bench
