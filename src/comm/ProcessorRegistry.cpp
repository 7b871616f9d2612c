/*
 * Keeps a process-wide table from class name to factory and builds transports from it. Create
 * looks the name up through Find and calls the factory it gets, which checks the type of the
 * parameter object before it constructs a built-in transport. Register, Unregister and Find hold
 * the same mutex while they use the table.
 */
#include "ProcessorRegistry.h"

#include "QvError.h"
#include "uGprsParameterInfo.h"
#include "uGprsProcessor.h"
#include "uProtocolParameterInfo.h"
#include "uSerialPortParameterInfo.h"
#include "uSerialPortProcessor.h"
#include "uNetWorkParameterInfo.h"
#include "uUdpProcessor.h"

#include <QHash>
#include <mutex>

namespace {

// The parameter object a transport of that kind needs, or an error.
template <typename Parameters>
const Parameters &parametersOf(ProtocolParameterInfo *parameters)
{
    // The cast gives null both for a null pointer and for an object of another type, so both end
    // in the same error.
    const auto *typed = dynamic_cast<const Parameters *>(parameters);
    if (!typed)
        throw QvError(QStringLiteral("Invalid protocol parameters"));
    return *typed;
}

template <typename Processor, typename Parameters>
ProcessorFactory factoryOf()
{
    return [](ProtocolParameterInfo *parameters, int timeoutMs) -> std::unique_ptr<IProcessor> {
        return std::make_unique<Processor>(parametersOf<Parameters>(parameters), timeoutMs);
    };
}

std::mutex registryLock;

QHash<QString, ProcessorFactory> &registry()
{
    // Built on the first call. Callers must hold registryLock, as the returned reference gives
    // direct access to the table.
    static QHash<QString, ProcessorFactory> factories{
        {QStringLiteral("SerialPortProcessor"), factoryOf<SerialPortProcessor, TSerialPortParameterInfo>()},
        {QStringLiteral("UdpProcessor"), factoryOf<UdpProcessor, TNetWorkParameterInfo>()},
        {QStringLiteral("DirectUdpProcessor"), factoryOf<DirectUdpProcessor, TNetWorkParameterInfo>()},
        {QStringLiteral("GprsProcessor"), factoryOf<GprsProcessor, TGprsParameterInfo>()},
    };
    return factories;
}

} // namespace

QString ProcessorRegistry::ClassNameOf(int kind)
{
    static const char *const kindNames[] = {"SerialPort", "Udp", "DirectUdp", "Gprs"};
    // Kind 1 gives "UdpProcessor"; -1 and 4 give an empty string.
    if (kind < 0 || kind >= int(std::size(kindNames)))
        return QString();
    return QStringLiteral("%1Processor").arg(QLatin1String(kindNames[kind]));
}

ProcessorFactory ProcessorRegistry::Register(const QString &className, ProcessorFactory factory)
{
    std::lock_guard lock(registryLock);
    // take yields an empty factory when the name is unknown. Passing an empty `factory` just
    // removes the entry.
    ProcessorFactory previous = registry().take(className);
    if (factory)
        registry().insert(className, std::move(factory));
    return previous;
}

void ProcessorRegistry::Unregister(const QString &className)
{
    std::lock_guard lock(registryLock);
    registry().remove(className);
}

ProcessorFactory ProcessorRegistry::Find(const QString &className)
{
    std::lock_guard lock(registryLock);
    ProcessorFactory factory = registry().value(className);
    if (!factory)
        throw QvError(QStringLiteral("Class %1 not found").arg(className));
    return factory;
}

std::unique_ptr<IProcessor> ProcessorRegistry::Create(const QString &className, ProtocolParameterInfo *parameters,
                                                      int timeoutMs)
{
    // Find returns a copy and has released the lock by now, so a factory may itself use the
    // registry without deadlock on the non-recursive mutex.
    return Find(className)(parameters, timeoutMs);
}
