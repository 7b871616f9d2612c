#pragma once

#include "uDataBase.h"
#include "uProtocolParameterInfo.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class ByteReader;

// A network line: the card's address and port, and the gateway and mask that
// the network set-up dialog gives the card.
class TNetWorkParameterInfo : public ProtocolParameterInfo
{
public:
    static constexpr qsizetype BinarySize = 184;
    static constexpr qsizetype TextSize = 60;

    TNetWorkParameterInfo();
    // The given address (CreateWithAddress), default gateway and mask.
    TNetWorkParameterInfo(const QString &ip, std::int32_t port);

    const QString &Ip() const { return m_ip; }
    std::int32_t Port() const { return m_port; }
    const QString &Gateway() const { return m_gateway; }
    const QString &Mask() const { return m_mask; }
    void SetIp(const QString &value);
    void SetPort(std::int32_t value);
    void SetGateway(const QString &value);
    void SetMask(const QString &value);

    // The broadcast preset of the direct connection: 255.255.255.255, port 8888.
    void SetBroadcast();

    TNotifyEvent OnChange;

    qsizetype GetBinarySize() const { return BinarySize; }
    QByteArray SaveToBytes() const;
    void LoadFromBytes(const QByteArray &data, qsizetype offset, qsizetype size);
    void LoadFromReader(ByteReader &reader);
    // The values through the setters; the handler stays.
    void Assign(const TNetWorkParameterInfo &source);

private:
    QString m_ip;
    std::int32_t m_port = 0;
    QString m_gateway;
    QString m_mask;
};
