// Sending a program of 1 MB to a card over loopback UDP with 1024-byte frames,
// beside the bare floor of the same traffic: the same frames as datagrams,
// each answered by a short reply from a minimal responder, without transports,
// frame reading, logging or waits. The program prints how many times the bare
// round trips the program send takes.
#include "BufferManager.h"
#include "SimulatedCard.h"
#include "uLogHandler.h"
#include "uMonitorInfo.h"
#include "uProtocolManager.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

constexpr int ProgramSize = 1024 * 1024;
constexpr int FrameLength = 1024;

QByteArray program()
{
    QByteArray bytes(ProgramSize, '\0');
    QRandomGenerator generator(1);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double programSendSeconds = 0;
double bareRoundTripSeconds = 0;

void BM_SendProgram1MB(benchmark::State &state)
{
    SimulatedCard card;
    TMonitorInfo monitor;
    TCommunicationParameter &connection = monitor.CommunicationParameter();
    connection.SetCommunicationType(TProtocolType::Udp);
    connection.SetFrameLength(FrameLength);
    connection.NetWorkParameter().SetIp(QStringLiteral("127.0.0.1"));
    connection.NetWorkParameter().SetPort(card.startUdp());
    const QByteArray file = program();
    double total = 0;
    for (auto _ : state) {
        ProtocolManager manager;
        const auto start = std::chrono::steady_clock::now();
        const auto result = manager.SendProgram(4, monitor, {file}, {QStringLiteral("s_p1.pcf")});
        total += secondsSince(start);
        if (result->Status != rcSuccess)
            state.SkipWithError("the program send failed");
    }
    programSendSeconds = total / double(state.iterations());
    state.SetBytesProcessed(state.iterations() * qint64(ProgramSize));
}

// Answers every datagram with a short reply until stopped.
class Responder
{
public:
    Responder() : m_socket(::socket(AF_INET, SOCK_DGRAM, 0))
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
    ~Responder()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_socket);
    }
    quint16 port() const { return m_port; }

private:
    void serve()
    {
        const QByteArray reply = SimulatedCard::replyFrame(5004, "0");
        char buffer[2048];
        while (!m_stop) {
            pollfd watch{m_socket, POLLIN, 0};
            if (::poll(&watch, 1, 10) <= 0)
                continue;
            sockaddr_in sender{};
            socklen_t length = sizeof sender;
            if (::recvfrom(m_socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&sender), &length) > 0)
                ::sendto(m_socket, reply.constData(), reply.size(), 0, reinterpret_cast<sockaddr *>(&sender), length);
        }
    }

    int m_socket;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

void BM_BareUdpRoundTrips1MB(benchmark::State &state)
{
    Responder responder;
    QList<QByteArray> frames;
    for (const auto &frame : ProtocolManager::SplitFile(program(), QStringLiteral("s_p1.pcf"), false, FrameLength, 4))
        frames.append(BufferManager::BufferToBytes(*frame));
    const int client = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    target.sin_port = htons(responder.port());
    char reply[2048];
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const QByteArray &frame : frames) {
            ::sendto(client, frame.constData(), frame.size(), 0, reinterpret_cast<sockaddr *>(&target), sizeof target);
            ::recv(client, reply, sizeof reply, 0);
        }
        total += secondsSince(start);
    }
    ::close(client);
    bareRoundTripSeconds = total / double(state.iterations());
    state.SetBytesProcessed(state.iterations() * qint64(ProgramSize));
}

} // namespace

BENCHMARK(BM_SendProgram1MB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareUdpRoundTrips1MB)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The transports log every frame; keep that out of the build folder.
    QTemporaryDir logFolder;
    TLogHandler::Install(std::make_shared<TLogHandler>(logFolder.path()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TLogHandler::Install(nullptr);
    if (programSendSeconds > 0 && bareRoundTripSeconds > 0)
        std::printf("Program send / bare UDP round trips: %.1f\n", programSendSeconds / bareRoundTripSeconds);
    return 0;
}
