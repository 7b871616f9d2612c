#pragma once

#include "BufferManager.h"
#include "ProcessorRegistry.h"
#include "SimulatedCard.h"
#include "TestSupport.h"
#include "uLogHandler.h"
#include "uMonitorInfo.h"
#include "uProtocolBase.h"
#include "uProtocolManager.h"
#include "uSerialPortProcessor.h"
#include "uUdpProcessor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>

namespace CommTest {

inline QByteArray bytesOf(ProtocolBase &protocol)
{
    return BufferManager::BufferToBytes(*protocol.ToBuffer());
}

// Bytes of every value, the same for the same seed.
inline QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(size, '\0');
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

using TestSupport::waitUntil;

// The process-wide log moved to a folder of the test's own for its lifetime.
class ScopedLog
{
public:
    ScopedLog() : m_previous(TLogHandler::Install(std::make_shared<TLogHandler>(m_folder.path()))) {}
    ~ScopedLog() { TLogHandler::Install(m_previous); }

    QString text() const { return QString::fromUtf8(bytes()); }
    // The log file as it is on disk.
    QByteArray bytes() const
    {
        TLogHandler::Instance()->Flush();
        QFile file(TLogHandler::Instance()->FileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_folder;
    std::shared_ptr<TLogHandler> m_previous;
};

enum class Line { Serial, Udp };

inline const char *lineName(Line line)
{
    return line == Line::Serial ? "Serial" : "Udp";
}

// Starts the card on the line and points the connection at it (its
// pseudo-terminal, or its port on 127.0.0.1).
inline void connectToCard(TCommunicationParameter &connection, SimulatedCard &card, Line line)
{
    if (line == Line::Serial) {
        connection.SetCommunicationType(TProtocolType::SerialPort);
        connection.SerialPortParameter().SetPortName(card.startSerial());
    } else {
        connection.SetCommunicationType(TProtocolType::Udp);
        connection.NetWorkParameter().SetIp(QStringLiteral("127.0.0.1"));
        connection.NetWorkParameter().SetPort(card.startUdp());
    }
}

// A simulated card on one kind of line, and a sign whose connection reaches it.
class CardOnLine
{
public:
    explicit CardOnLine(Line line) : m_line(line) { connectToCard(monitor.CommunicationParameter(), card, line); }

    std::unique_ptr<ProcessorBase> makeTransport(int timeoutMs)
    {
        const TCommunicationParameter &connection = monitor.CommunicationParameter();
        if (m_line == Line::Serial)
            return std::make_unique<SerialPortProcessor>(connection.SerialPortParameter(), timeoutMs);
        return std::make_unique<UdpProcessor>(connection.NetWorkParameter(), timeoutMs);
    }

    SimulatedCard card;
    TMonitorInfo monitor;

private:
    Line m_line;
};

// The length of one second of protocol waits. A card that answers ends each
// wait with its reply, so tests talking to one keep the real second: a short
// wait would fail whenever the loaded machine is slower than the wait. Only a
// card that stays silent gets short waits, so that giving up on it is quick.
inline constexpr int RealSecondMs = 1000;
inline constexpr int SilentCardSecondMs = 10;

// Every protocol wait shortened (or lengthened): one second of delay lasts
// `milliseconds`, until the end of the scope.
class ScopedTimeUnit
{
public:
    explicit ScopedTimeUnit(int milliseconds) : m_previous(ProtocolManager::MillisecondsPerSecond())
    {
        ProtocolManager::SetMillisecondsPerSecond(milliseconds);
    }
    ~ScopedTimeUnit() { ProtocolManager::SetMillisecondsPerSecond(m_previous); }

private:
    int m_previous;
};

// Another transport class under a registered name for the test's lifetime.
class ScopedProcessor
{
public:
    ScopedProcessor(const QString &className, ProcessorFactory factory)
        : m_className(className), m_previous(ProcessorRegistry::Register(className, std::move(factory)))
    {
    }
    ~ScopedProcessor() { ProcessorRegistry::Register(m_className, m_previous); }

private:
    QString m_className;
    ProcessorFactory m_previous;
};

// The first port the system hands to a socket that asks for any, as every
// simulated card and every transport of the suites running at once do.
inline int firstPortHandedOut()
{
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    const int first = range.open(QIODevice::ReadOnly) ? range.readAll().simplified().split(' ').value(0).toInt() : 0;
    return first > 0 ? first : 32768;
}

// The UDP ports bound on this machine now, as the system lists them.
inline QSet<int> udpPortsInUse()
{
    QSet<int> ports;
    for (const char *table : {"/proc/net/udp", "/proc/net/udp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.readLine(); // the heading
        // "  12: 0100007F:7FFF 00000000:0000 ...": the local address, then its port in hex.
        for (QByteArray line = file.readLine(); !line.isEmpty(); line = file.readLine())
            ports.insert(line.simplified().split(' ').value(1).split(':').value(1).toInt(nullptr, 16));
    }
    return ports;
}

// A UDP port of 127.0.0.1 where nothing listens. Below the ports the system
// hands out: a port it had just freed could be handed to a socket of another
// test program before the test sends there, which would then wait for
// replies instead of hearing that nothing listens. Found without binding
// it, so that two programs looking at once never catch each other's datagram.
inline quint16 closedUdpPort()
{
    const QSet<int> inUse = udpPortsInUse();
    for (int port = firstPortHandedOut() - 1; port >= 1024; --port) {
        if (!inUse.contains(port))
            return quint16(port);
    }
    ADD_FAILURE() << "no free UDP port below " << firstPortHandedOut();
    return 0;
}

} // namespace CommTest
