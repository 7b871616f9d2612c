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

    // The commands made from the display settings (which must be given).
    // "S1" on, "S0" off.
    void BuildScreenState();
    // The timed on/off text of the display settings.
    void BuildTimer();
    // The display settings' card clock.
    void BuildDateTime();
    // "l%d,L%d,": automatic brightness (1) or not (0), and the level.
    void BuildBrightness();

    void BuildQuery();
    void BuildSave();

    // The card's clock as the card takes it: "D2012-9-20-4,T8:5:3," (no
    // leading zeros; the number after the date is the weekday, 0 = Sunday).
    static QString dateTimeText(const QDateTime &cardDateTime);

private:
    const TDisplayInfo &settings() const;

    const TDisplayInfo *m_displayInfo;
};
