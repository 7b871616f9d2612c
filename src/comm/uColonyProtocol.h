#pragma once

#include "uControlCardProtocol.h"

// Requests to the group server that relays to GPRS cards.
class ColonyProtocol : public ControlCardProtocol
{
public:
    explicit ColonyProtocol(std::uint16_t code);

    void BuildVerify(const QString &password);
    void BuildCardListRequest(const QString &password);
};
