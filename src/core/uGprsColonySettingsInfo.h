#pragma once

#include <QList>
#include <QString>

#include <cstdint>

// The font size the group send uses for regions of one height.
struct GprsColonyFontInfo
{
    std::int32_t Height = 0;
    std::int32_t Size = 0;

    static GprsColonyFontInfo Create(std::int32_t height, std::int32_t size) { return {height, size}; }
};

// The GPRS server that the group window reaches all its cards through, kept in
// config/gcsettings.xml. One instance for the process
// (QuorvelHelper::GetGprsColonySettings), used on the GUI thread.
class GprsColonySettingsInfo
{
public:
    static constexpr std::int32_t DefaultFontSize = 11;

    QString Ip;
    std::int32_t Port = 0;
    QString Account;
    QString Password;
    bool EnableAuthen = false;
    // Kept for the group-server settings dialog; nothing else reads it.
    bool EnableAutoFillScreen = false;
    // Read from the file, never written.
    QList<GprsColonyFontInfo> FontInfos;

    // The size of the first entry for that height; DefaultFontSize without one.
    std::int32_t GetFontSize(std::int32_t height) const;
};
