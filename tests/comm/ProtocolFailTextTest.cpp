/*
 * Checks the sentences shown to the user after a failed command. ProtocolFailureReason turns a
 * result into a bare reason; ProtocolFailText puts that reason together with the sign's address
 * or, when given no result, only asks the user to check the address. The values are all set by
 * hand, so no line is opened.
 */
#include "ProtocolFailText.h"
#include "uMonitorInfo.h"
#include "uProtocolBase.h"
#include "uProtocolResult.h"

#include <gtest/gtest.h>

TEST(ProtocolFailText, AFailureReasonEndsWithoutAStopOfItsOwn)
{
    struct Case
    {
        std::uint8_t status;
        const char *errorText;
        const char *reason;
    };
    // A closing mark is dropped, be it a full-width exclamation mark or a plain full stop, so that
    // a sentence built around the reason can end in its own. With no error text the status
    // decides: rcNoReply has its own words, while 7 is shown as a number.
    const Case cases[] = {
        {rcConnectFail, "GPRS验证的账号密码不正确！", "GPRS验证的账号密码不正确"},
        {rcSendError, "Create UdpSocket fail.", "Create UdpSocket fail"},
        {rcNoReply, "", "控制卡没有回应"},
        {7, "", "错误代码7"},
    };
    for (const Case &c : cases) {
        TProtocolResult result;
        result.Status = c.status;
        result.ErrorText = QString::fromUtf8(c.errorText);
        EXPECT_EQ(ProtocolFailureReason(result), QString::fromUtf8(c.reason)) << c.errorText;
    }
}

// The main window's status bar after a failed command names where it went.
TEST(ProtocolFailText, AFailedCommandNamesTheNetworkAddressOrTheTerminal)
{
    TMonitorInfo sign;
    // This refers into the sign, so the settings made through it are what ProtocolFailText(sign)
    // sees.
    TCommunicationParameter &connection = sign.CommunicationParameter();
    connection.SetCommunicationType(TProtocolType::Udp);
    connection.NetWorkParameter().SetIp(QStringLiteral("127.0.0.1"));
    connection.NetWorkParameter().SetPort(5005);
    EXPECT_EQ(ProtocolFailText(sign), QStringLiteral("操作失败，请检查127.0.0.1:5005是否正常。"));
    // The network address stays set; the communication type alone decides which place is named.
    connection.SetCommunicationType(TProtocolType::Gprs);
    connection.GprsParameter().SetModemId(QStringLiteral("1001"));
    EXPECT_EQ(ProtocolFailText(sign), QStringLiteral("操作失败，请检查GPRS终端1001是否正常。"));
}

// The address stands once in the failure, whether the reason names it or not.
TEST(ProtocolFailText, TheAddressIsSaidOnce)
{
    TMonitorInfo sign;
    TCommunicationParameter &connection = sign.CommunicationParameter();
    connection.SetCommunicationType(TProtocolType::Udp);
    connection.NetWorkParameter().SetIp(QStringLiteral("127.0.0.1"));
    connection.NetWorkParameter().SetPort(4380);
    struct Case
    {
        const char *errorText;
        const char *shown;
    };
    // The address is added in brackets only if the reason lacks it. The last row needs more than a
    // plain text search, as port 4380 is also the start of 43801.
    const Case cases[] = {
        {"127.0.0.1:4380拒绝接收：该地址的端口上没有程序在监听",
         "操作失败：127.0.0.1:4380拒绝接收：该地址的端口上没有程序在监听。"},
        {"网络不可达", "操作失败（127.0.0.1:4380）：网络不可达。"},
        // Another port of the same address is another place.
        {"无法送达127.0.0.1:43801：网络不可达", "操作失败（127.0.0.1:4380）：无法送达127.0.0.1:43801：网络不可达。"},
    };
    for (const Case &c : cases) {
        TProtocolResult result;
        result.Status = rcSendError;
        result.ErrorText = QString::fromUtf8(c.errorText);
        EXPECT_EQ(ProtocolFailText(sign, &result), QString::fromUtf8(c.shown)) << c.errorText;
    }
}
