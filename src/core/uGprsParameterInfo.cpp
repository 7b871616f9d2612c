/*
 * Holds the connection values of one GPRS card and converts them to and from a fixed-size record.
 * Setters, and Assign through them, report to OnChange, while LoadFromReader stores directly and
 * reports nothing. SetModemId does not apply IsValidModemId, so a caller that needs a valid id has
 * to ask for the check itself.
 */
#include "uGprsParameterInfo.h"

#include "ByteStream.h"

#include <algorithm>

TGprsParameterInfo::TGprsParameterInfo()
{
    SetModemId(QString());
    SetIp(QStringLiteral("127.0.0.1"));
    SetPort(6060);
    SetAccount(QStringLiteral("admin"));
    SetPassword(QStringLiteral("735"));
    SetEnableAuth(false);
}

bool TGprsParameterInfo::IsValidModemId(const QString &id)
{
    if (id.size() > MaxModemIdLength)
        return false;
    // Explicit ranges keep the id to ASCII; QChar::isDigit and isLetter would also accept digits
    // and letters of other scripts.
    return std::all_of(id.begin(), id.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    });
}

void TGprsParameterInfo::SetModemId(const QString &value) { StoreAndNotify(m_modemId, value, OnChange, this); }
void TGprsParameterInfo::SetIp(const QString &value) { StoreAndNotify(m_ip, value, OnChange, this); }
void TGprsParameterInfo::SetPort(std::int32_t value) { StoreAndNotify(m_port, value, OnChange, this); }
void TGprsParameterInfo::SetAccount(const QString &value) { StoreAndNotify(m_account, value, OnChange, this); }
void TGprsParameterInfo::SetPassword(const QString &value) { StoreAndNotify(m_password, value, OnChange, this); }
void TGprsParameterInfo::SetEnableAuth(bool value) { StoreAndNotify(m_enableAuth, value, OnChange, this); }

std::unique_ptr<TGprsParameterInfo> TGprsParameterInfo::Clone() const
{
    auto copy = std::make_unique<TGprsParameterInfo>();
    copy->Assign(*this);
    // Set after Assign, so that filling the copy does not call the handler.
    copy->OnChange = OnChange;
    return copy;
}

QByteArray TGprsParameterInfo::SaveToBytes() const
{
    // 20 + 60 + 4 + 40 + 40 + 1 = 165 bytes; a changed field width must change BinarySize too.
    ByteWriter writer(BinarySize);
    writer.fixedAnsi(m_modemId, ModemIdSize);
    writer.fixedAnsi(m_ip, IpSize);
    writer.i32(m_port);
    writer.fixedAnsi(m_account, LoginSize);
    writer.fixedAnsi(m_password, LoginSize);
    writer.boolean(m_enableAuth);
    return writer.take();
}

void TGprsParameterInfo::LoadFromBytes(const QByteArray &data, qsizetype offset, qsizetype size)
{
    LoadProjectRecord(*this, data, offset, size);
}

void TGprsParameterInfo::LoadFromReader(ByteReader &reader)
{
    // Same order and widths as SaveToBytes; a field read out of turn would shift the ones after
    // it.
    m_modemId = reader.fixedAnsi(ModemIdSize);
    m_ip = reader.fixedAnsi(IpSize);
    m_port = reader.i32();
    m_account = reader.fixedAnsi(LoginSize);
    m_password = reader.fixedAnsi(LoginSize);
    m_enableAuth = reader.boolean();
}

void TGprsParameterInfo::Assign(const TGprsParameterInfo &source)
{
    SetModemId(source.m_modemId);
    SetIp(source.m_ip);
    SetPort(source.m_port);
    SetAccount(source.m_account);
    SetPassword(source.m_password);
    SetEnableAuth(source.m_enableAuth);
}
