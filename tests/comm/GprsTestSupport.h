#pragma once

#include "FakeDataCentre.h"
#include "SimulatedCard.h"
#include "TestSupport.h"
#include "uConnunicationParameter.h"
#include "uGprsHelper.h"
#include "uMonitorInfo.h"

#include <QDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace CommTest {

// The client library of the build loaded for the test's lifetime (or the one
// of another folder), and none again afterwards.
class ScopedGprsLibrary
{
public:
    explicit ScopedGprsLibrary(const QString &folder = TestSupport::appDir())
        : m_loaded(GprsHelper2::LoadLibrary(folder))
    {
    }
    ~ScopedGprsLibrary() { GprsHelper2::UnloadLibrary(); }

    bool loaded() const { return m_loaded; }

private:
    bool m_loaded;
};

// A port of 127.0.0.1 that refuses connections while the object lives.
class ClosedPort
{
public:
    ClosedPort() : m_socket(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~ClosedPort() { ::close(m_socket); }
    ClosedPort(const ClosedPort &) = delete;
    ClosedPort &operator=(const ClosedPort &) = delete;
    quint16 port() const { return m_port; }

private:
    int m_socket;
    quint16 m_port = 0;
};

// Points a connection at the terminal `terminalId` of the centre on `port`.
inline void connectThroughCentre(TCommunicationParameter &connection, quint16 port, const QString &terminalId)
{
    connection.SetCommunicationType(TProtocolType::Gprs);
    TGprsParameterInfo &gprs = connection.GprsParameter();
    gprs.SetIp(QStringLiteral("127.0.0.1"));
    gprs.SetPort(port);
    gprs.SetModemId(terminalId);
}

// A data centre on 127.0.0.1 with one simulated card behind the terminal
// "A1", the shipped library loaded, and a sign whose connection reaches it.
class CardBehindCentre
{
public:
    static constexpr const char *TerminalId = "A1";

    CardBehindCentre()
    {
        centre.attach(TerminalId, card);
        connectThroughCentre(monitor.CommunicationParameter(), centre.start(), QLatin1String(TerminalId));
    }

    ScopedGprsLibrary library;
    SimulatedCard card;
    FakeDataCentre centre;
    TMonitorInfo monitor;
};

} // namespace CommTest
