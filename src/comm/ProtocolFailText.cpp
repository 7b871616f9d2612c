/*
 * Turns a failed exchange into one sentence for the user. The connection type decides which place
 * is named, the reason comes from ProtocolFailureReason, and the place is added only when the
 * reason does not already hold it. An error text loses its closing stops first, because the
 * sentence around it ends in one.
 */
#include "ProtocolFailText.h"

#include "MessageText.h"
#include "uConnunicationParameter.h"
#include "uMonitorInfo.h"
#include "uProtocolBase.h"
#include "uProtocolResult.h"

QString WithoutClosingStop(QString reason)
{
    // Strips repeatedly: "Timeout.!" becomes "Timeout", and a text of stops alone becomes empty.
    while (!reason.isEmpty() && QStringLiteral(".。!！").contains(reason.back()))
        reason.chop(1);
    return reason;
}

namespace {

// Whether `text` holds `place` whole ("1.2.3.4:80" is not in "1.2.3.4:8080").
bool namesPlace(const QString &text, const QString &place)
{
    for (qsizetype at = text.indexOf(place); at >= 0; at = text.indexOf(place, at + 1)) {
        const qsizetype after = at + place.size();
        const bool digitBefore = at > 0 && text.at(at - 1).isDigit();
        if (!digitBefore && (after == text.size() || !text.at(after).isDigit()))
            return true;
    }
    return false;
}

} // namespace

QString ProtocolFailureReason(const TProtocolResult &result)
{
    // An error text takes precedence over the status, even when that is rcNoReply.
    if (!result.ErrorText.isEmpty())
        return WithoutClosingStop(result.ErrorText);
    if (result.Status == rcNoReply)
        return MessageText("Comm.NoReply", "控制卡没有回应");
    return MessageText("Comm.ProtocolErrorCode", "错误代码%d", {int(result.Status)});
}

QString ProtocolFailText(const TMonitorInfo &sign, const TProtocolResult *result)
{
    return ProtocolFailText(sign.CommunicationParameter(), result);
}

QString ProtocolFailText(const TCommunicationParameter &connection, const TProtocolResult *result)
{
    QString place;
    switch (connection.CommunicationType()) {
    case TProtocolType::SerialPort: {
        const QString port = connection.SerialPortParameter().PortName();
        if (port.isEmpty())
            return MessageText("Comm.ProtocolFailNoSerialPort", "操作失败：屏幕没有设置串口。");
        // Serial connections return before `result` is looked at, so their text names the port
        // alone.
        return MessageText("Comm.ProtocolFailSerialPort", "操作失败，请检查串口%s是否正常。", {port});
    }
    case TProtocolType::Udp:
    case TProtocolType::DirectUdp:
        place = connection.GetAddressText();
        break;
    case TProtocolType::Gprs:
        place = MessageText("Comm.GprsTerminalPlace", "GPRS终端%s", {connection.GprsParameter().ModemId()});
        break;
    default: return MessageText("Comm.ProtocolFail", "操作失败，请检查串口或网络是否正常。");
    }
    if (!result)
        return MessageText("Comm.ProtocolFailCheck", "操作失败，请检查%s是否正常。", {place});
    const QString reason = ProtocolFailureReason(*result);
    // A transport that names the address in its own words says it once.
    if (namesPlace(reason, place))
        return MessageText("Comm.ProtocolFailSaid", "操作失败：%s。", {reason});
    return MessageText("Comm.ProtocolFailAt", "操作失败（%s）：%s。", {place, reason});
}
