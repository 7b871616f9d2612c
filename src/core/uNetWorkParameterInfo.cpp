/*
 * Holds the address, port, gateway and mask of a network connection and stores them as a
 * fixed-size record. Changes made through the setters, including those of SetBroadcast and Assign,
 * pass OnChange along, while loading a record writes the members directly and reports nothing.
 */
#include "uNetWorkParameterInfo.h"

#include "ByteStream.h"

TNetWorkParameterInfo::TNetWorkParameterInfo()
    : TNetWorkParameterInfo(QStringLiteral("192.168.1.133"), 5050)
{
}

TNetWorkParameterInfo::TNetWorkParameterInfo(const QString &ip, std::int32_t port)
{
    // OnChange is still empty during construction, so these setters have no handler to call.
    SetIp(ip);
    SetPort(port);
    SetGateway(QStringLiteral("192.168.1.1"));
    SetMask(QStringLiteral("255.255.255.0"));
}

void TNetWorkParameterInfo::SetIp(const QString &value) { StoreAndNotify(m_ip, value, OnChange, this); }
void TNetWorkParameterInfo::SetPort(std::int32_t value) { StoreAndNotify(m_port, value, OnChange, this); }
void TNetWorkParameterInfo::SetGateway(const QString &value) { StoreAndNotify(m_gateway, value, OnChange, this); }
void TNetWorkParameterInfo::SetMask(const QString &value) { StoreAndNotify(m_mask, value, OnChange, this); }

void TNetWorkParameterInfo::SetBroadcast()
{
    // Gateway and mask keep their values.
    SetIp(QStringLiteral("255.255.255.255"));
    SetPort(8888);
}

QByteArray TNetWorkParameterInfo::SaveToBytes() const
{
    // Three texts of 60 bytes and a four-byte port make up the 184 bytes of BinarySize;
    // LoadFromReader must read them in this order.
    ByteWriter writer(BinarySize);
    writer.fixedAnsi(m_ip, TextSize);
    writer.i32(m_port);
    writer.fixedAnsi(m_gateway, TextSize);
    writer.fixedAnsi(m_mask, TextSize);
    return writer.take();
}

void TNetWorkParameterInfo::LoadFromBytes(const QByteArray &data, qsizetype offset, qsizetype size)
{
    LoadProjectRecord(*this, data, offset, size);
}

void TNetWorkParameterInfo::LoadFromReader(ByteReader &reader)
{
    m_ip = reader.fixedAnsi(TextSize);
    m_port = reader.i32();
    m_gateway = reader.fixedAnsi(TextSize);
    m_mask = reader.fixedAnsi(TextSize);
}

void TNetWorkParameterInfo::Assign(const TNetWorkParameterInfo &source)
{
    SetIp(source.m_ip);
    SetPort(source.m_port);
    SetGateway(source.m_gateway);
    SetMask(source.m_mask);
}
