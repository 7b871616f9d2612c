#pragma once

#include "CommandTextProtocol.h"

#include <QDateTime>

class TDisplayInfo;

// Commands that set or query the card's display: screen state, clock,
// brightness, timed on/off.
class DisplayProtocol : public CommandTextProtocol
{
public:
    // `displayInfo` is the sign's display settings, not owned.
    DisplayProtocol(std::uint16_t code, const TDisplayInfo *displayInfo);

    const TDisplayInfo *DisplayInfo() const { return m_displayInfo; }

    void BuildQuery();
    void BuildSave();

    // The card's clock as the card takes it: "D2012-9-20-4,T8:5:3," (no
    // leading zeros; the number after the date is the weekday, 0 = Sunday).
    static QString dateTimeText(const QDateTime &cardDateTime);

private:
    const TDisplayInfo *m_displayInfo;
};
