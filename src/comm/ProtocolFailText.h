#pragma once

#include <QString>

class TCommunicationParameter;
class TMonitorInfo;
class TProtocolResult;

// What the user reads when the card of `sign` could not be reached: which
// serial port was tried (or that none is set), or which network address or
// GPRS terminal, since that is what there is to check; with the exchange's
// `result`, also why it failed. Any thread.
QString ProtocolFailText(const TMonitorInfo &sign, const TProtocolResult *result = nullptr);
QString ProtocolFailText(const TCommunicationParameter &connection, const TProtocolResult *result = nullptr);
// Why an exchange failed, in the user's language and without a closing stop:
// the transport's or the card's own words, that no reply came, or the status
// number. Any thread.
QString ProtocolFailureReason(const TProtocolResult &result);
// `reason` without the stops at its end, to be put inside a sentence that
// has its own.
QString WithoutClosingStop(QString reason);
