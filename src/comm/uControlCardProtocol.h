#pragma once

#include "CommandTextProtocol.h"

// Commands about the card itself: its facts, the GPRS status, clearing and
// saving its content.
class ControlCardProtocol : public CommandTextProtocol
{
public:
    explicit ControlCardProtocol(std::uint16_t code);

    void BuildQueryCardInfo();
    void BuildQueryGprsStatus();
    void BuildClearContent();
    void BuildSaveContent();
};
