#pragma once

#include <QString>
#include <QStringList>

#include <algorithm>

// What a send looks like from the card's side and in the sender's status
// texts, for the tests of the send road and of the send window alike.
namespace SendExchange {

// The file bytes one packet carries.
inline constexpr int PacketData = 512 - 44;
// The query of the card's state that starts a send.
inline const QString QueryRequest = QStringLiteral("54 P,V,D,d,w,b,T,I,i,S,W,H,c,g,");

// The packets of a file as the card receives them, "code name@offset+length":
// full packets, then a shorter last one (empty when the size is a multiple).
inline QStringList packetsOf(int code, const QString &name, int size)
{
    QStringList packets;
    for (int offset = 0; offset <= size; offset += PacketData)
        packets.append(
            QStringLiteral("%1 %2@%3+%4").arg(code).arg(name).arg(offset).arg(std::min(PacketData, size - offset)));
    return packets;
}

inline const QString Connecting = QStringLiteral("正在连接控制卡，请稍候...");
inline const QString MakingSignFile = QStringLiteral("正在生成屏参文件...");
inline const QString SendingSignFile = QStringLiteral("正在发送屏参文件...");
inline const QString MakingContent = QStringLiteral("正在生成内容数据...");
inline const QString SendingContent = QStringLiteral("内容数据准备完毕，开始发送...");
inline const QString Sent = QStringLiteral("发送成功。");

} // namespace SendExchange
