#pragma once

#include <QString>

#include <cstdint>

// How the program reaches the group server. The group-server dialogs edit the
// settings store's instance and ask the store to save it.
struct ColonyClientInfo
{
    QString Ip;
    std::int32_t Port = 0;
    QString Password;
    // The reply delay of exchanges with the group server; not stored.
    std::int32_t TimeoutSeconds = 6;
};
