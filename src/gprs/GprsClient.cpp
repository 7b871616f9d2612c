// The five entry points of the GPRS data-centre client. Handles are numbers
// that are never reused, so a late call with a closed handle fails instead of
// reaching another connection.

#include "GprsClientAbi.h"
#include "GprsConnection.h"

#include <climits>
#include <map>
#include <memory>
#include <mutex>

#define GPRS_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int ConnectTimeoutMs = 5000;
constexpr int SendTimeoutMs = 5000;
constexpr int LoginTimeoutMs = 5000;
// How long a receive waits for a message before it reports that none came.
constexpr int ReceiveWaitMs = 20;

std::mutex tableLock;
std::map<int, std::shared_ptr<GprsConnection>> connections;
int lastHandle = 0;

std::shared_ptr<GprsConnection> connectionOf(int handle)
{
    std::lock_guard lock(tableLock);
    const auto found = connections.find(handle);
    return found == connections.end() ? nullptr : found->second;
}

} // namespace

GPRS_EXPORT int dcc_init(int, int, const char *serverIp, int serverPort, int)
{
    int error = 0;
    std::shared_ptr<GprsConnection> connection(
        GprsConnection::connectTo(serverIp, serverPort, ConnectTimeoutMs, error));
    if (!connection)
        return error > 0 ? -error : 0;
    std::lock_guard lock(tableLock);
    if (lastHandle == INT_MAX)
        return 0;
    connections.emplace(++lastHandle, std::move(connection));
    return lastHandle;
}

GPRS_EXPORT int dcc_msg_send_auth(int handle, const char *account, const char *password)
{
    const std::shared_ptr<GprsConnection> connection = connectionOf(handle);
    return connection ? connection->login(account, password, LoginTimeoutMs) : -1;
}

GPRS_EXPORT int dcc_msg_send(int handle, const GprsMessage *message)
{
    const std::shared_ptr<GprsConnection> connection = connectionOf(handle);
    return connection && message ? connection->send(*message, SendTimeoutMs) : -1;
}

GPRS_EXPORT int dcc_msg_receive(int handle, GprsMessage *message)
{
    const std::shared_ptr<GprsConnection> connection = connectionOf(handle);
    return connection && message ? connection->receive(*message, ReceiveWaitMs) : -1;
}

GPRS_EXPORT int dcc_close(int handle)
{
    std::shared_ptr<GprsConnection> connection;
    {
        std::lock_guard lock(tableLock);
        const auto found = connections.find(handle);
        if (found == connections.end())
            return -1;
        connection = std::move(found->second);
        connections.erase(found);
    }
    connection->close();
    return 0;
}
