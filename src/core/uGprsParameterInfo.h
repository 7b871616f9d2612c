#pragma once

#include "uDataBase.h"
#include "uProtocolParameterInfo.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

class ByteReader;

// A card reached through a GPRS server: the card's terminal id and the
// server's address, port and login.
class TGprsParameterInfo : public ProtocolParameterInfo
{
public:
    static constexpr qsizetype BinarySize = 165;
    static constexpr qsizetype ModemIdSize = 20;
    static constexpr qsizetype IpSize = 60;
    static constexpr qsizetype LoginSize = 40;

    TGprsParameterInfo();

    // The longest terminal id a card's GPRS terminal has.
    static constexpr int MaxModemIdLength = 15;
    // At most MaxModemIdLength characters, each a decimal digit or an ASCII
    // letter; an empty id passes.
    static bool IsValidModemId(const QString &id);

    const QString &ModemId() const { return m_modemId; }
    const QString &Ip() const { return m_ip; }
    std::int32_t Port() const { return m_port; }
    const QString &Account() const { return m_account; }
    const QString &Password() const { return m_password; }
    bool EnableAuth() const { return m_enableAuth; }
    void SetModemId(const QString &value);
    void SetIp(const QString &value);
    void SetPort(std::int32_t value);
    void SetAccount(const QString &value);
    void SetPassword(const QString &value);
    void SetEnableAuth(bool value);

    TNotifyEvent OnChange;

    // A new object with the same values and the same handler.
    std::unique_ptr<TGprsParameterInfo> Clone() const;

    qsizetype GetBinarySize() const { return BinarySize; }
    QByteArray SaveToBytes() const;
    void LoadFromBytes(const QByteArray &data, qsizetype offset, qsizetype size);
    void LoadFromReader(ByteReader &reader);
    // The values through the setters; the handler stays.
    void Assign(const TGprsParameterInfo &source);

private:
    QString m_modemId;
    QString m_ip;
    std::int32_t m_port = 0;
    QString m_account;
    QString m_password;
    bool m_enableAuth = false;
};
