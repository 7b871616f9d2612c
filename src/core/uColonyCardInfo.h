#pragma once

#include "uGprsParameterInfo.h"

#include <QString>

#include <cstdint>
#include <memory>

// One card of the GPRS group, kept in config/gprsgroups.xml: its terminal id on
// the GPRS server, its group, the project display it belongs to (by name) and
// what it last reported of itself.
class TColonyCardInfo
{
public:
    TColonyCardInfo();
    ~TColonyCardInfo();
    TColonyCardInfo(const TColonyCardInfo &) = delete;
    TColonyCardInfo &operator=(const TColonyCardInfo &) = delete;

    // The card's terminal id on the GPRS server.
    QString Id;
    // 0: no group.
    std::int32_t GroupId = -1;
    // The name of the project display that is this card's.
    QString Name;
    QString Model;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t ScanSetIndex = 0;
    std::int32_t CommunicationType = 0;
    std::int32_t BrightValue = 0;
    std::int32_t IsTimingSwitchScreen = 0;
    std::int32_t Capcity = 0;
    std::uint8_t Selected = 0;

    TGprsParameterInfo &GprsParameter() { return *m_gprsParameter; }
    const TGprsParameterInfo &GprsParameter() const { return *m_gprsParameter; }

    // Reads a status reply ("PM8,W128,H32,t0,B15,A1,D2048,"): tags P (model),
    // W, H, t (scan set), B (brightness), A (timed switching), D (capacity);
    // other tags and pieces without a value are skipped. A value that is no
    // number raises the conversion error and leaves the card as it was.
    void ParseStatusText(const QString &text);

private:
    std::unique_ptr<TGprsParameterInfo> m_gprsParameter;
};
