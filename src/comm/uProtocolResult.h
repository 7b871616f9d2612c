#pragma once

#include <QByteArray>
#include <QString>
#include <any>
#include <cstdint>
#include <memory>
#include <vector>

// How an exchange with a card or the group server ended.
enum ResultCode : std::uint8_t {
    rcSuccess = 0,        // a valid reply arrived (and, where read as a status, it was 0)
    rcNotSent = 1,        // nothing sent yet, or an error while received bytes were handled
    rcNoReply = 2,        // sent; no valid reply came in time
    rcSendError = 3,      // sending raised an error, or no transport could be made
    rcProcessorError = 5, // making the transport raised an error
    rcConnectFail = 6,    // the GPRS server was unreachable, or the UDP receiver failed
    rcDtuNotExist = 7,    // GPRS server: the terminal does not exist
    rcDtuOffline = 8,     // GPRS server: the terminal is not online
    rcDtuBusy = 9,        // GPRS server: the terminal's data link is congested
    rcServerClosed = 10,  // GPRS server: it closed the connection during the exchange
};

// The outcome of one exchange, with the reply's payload and what the caller
// needs to match it to its request.
class TProtocolResult
{
public:
    // A target name and number the caller gave with the frame.
    QString Text;
    std::int32_t Number = 0;
    std::uint8_t Status = rcNotSent;
    // The accepted reply's code: the request's code + 5000.
    std::uint16_t ReplyCode = 0;
    QByteArray Payload;
    QString ErrorText;
    // Objects the protocol manager attaches for the caller (not owned): the
    // sign, or the connection kind and its parameter object.
    std::vector<std::any> Context;

    std::unique_ptr<TProtocolResult> Clone() const { return std::make_unique<TProtocolResult>(*this); }
};
