#pragma once

#include "uIProcessor.h"

#include <QString>
#include <functional>
#include <memory>

class ProtocolParameterInfo;

// Makes a transport from the parameter object of its connection kind and the
// length of each wait. Raises QvError when it cannot be made.
using ProcessorFactory = std::function<std::unique_ptr<IProcessor>(ProtocolParameterInfo *parameters, int timeoutMs)>;

// The transports by class name. A connection kind names its transport
// "<kind>Processor" ("SerialPortProcessor", "UdpProcessor", …); the serial,
// network, direct-network and GPRS transports are registered from the start.
class ProcessorRegistry
{
public:
    // The transport class of a connection kind; empty for a number that is no kind.
    static QString ClassNameOf(int kind);

    // Registers `factory` under `className` and returns the factory it replaces
    // (empty when there was none), so that a test can put it back.
    static ProcessorFactory Register(const QString &className, ProcessorFactory factory);
    static void Unregister(const QString &className);

    // The factory registered under the name; raises "Class %s not found"
    // when there is none.
    static ProcessorFactory Find(const QString &className);
    // A new transport of the registered class.
    static std::unique_ptr<IProcessor> Create(const QString &className, ProtocolParameterInfo *parameters,
                                              int timeoutMs);
};
