#include "ProtocolFailText.h"

#include "MessageText.h"
#include "uConnunicationParameter.h"
#include "uMonitorInfo.h"
#include "uProtocolBase.h"
#include "uProtocolResult.h"

QString WithoutClosingStop(QString reason)
{
    while (!reason.isEmpty() && QStringLiteral(".。!！").contains(reason.back()))
        reason.chop(1);
    return reason;
}

QString ProtocolFailureReason(const TProtocolResult &result)
{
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
        return MessageText("Comm.ProtocolFailSerialPort", "操作失败，请检查串口%s是否正常。", {port});
    }
    case TProtocolType::Udp:
    case TProtocolType::DirectUdp: {
        const TNetWorkParameterInfo &network = connection.NetWorkParameter();
        place = QStringLiteral("%1:%2").arg(network.Ip()).arg(network.Port());
        break;
    }
    case TProtocolType::Gprs:
        place = MessageText("Comm.GprsTerminalPlace", "GPRS终端%s", {connection.GprsParameter().ModemId()});
        break;
    default: return MessageText("Comm.ProtocolFail", "操作失败，请检查串口或网络是否正常。");
    }
    if (!result)
        return MessageText("Comm.ProtocolFailCheck", "操作失败，请检查%s是否正常。", {place});
    return MessageText("Comm.ProtocolFailAt", "操作失败（%s）：%s。", {place, ProtocolFailureReason(*result)});
}
