#pragma once

#include "FakeDataCentre.h"
#include "SimulatedCard.h"
#include "TestSupport.h"
#include "uConnunicationParameter.h"
#include "uGprsHelper.h"
#include "uMonitorInfo.h"

#include <QDir>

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
