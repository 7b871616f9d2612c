/*
 * Turns display settings into command text for SetCommand. The Build methods that send settings
 * read them through settings(), which refuses a null pointer. The object is only pointed to, so it
 * must outlive those calls, and a change made to it shows up in the next command built.
 */
#include "uDisplayProtocol.h"

#include "DayCount.h"
#include "QvError.h"
#include "uDisplayInfo.h"

DisplayProtocol::DisplayProtocol(std::uint16_t code, const TDisplayInfo *displayInfo)
    : CommandTextProtocol(code), m_displayInfo(displayInfo)
{
}

const TDisplayInfo &DisplayProtocol::settings() const
{
    // Checked on use rather than in the constructor, so BuildQuery and BuildSave work without
    // settings.
    if (!m_displayInfo)
        throw QvError(QStringLiteral("DisplayProtocol: no display settings"));
    return *m_displayInfo;
}

void DisplayProtocol::BuildScreenState()
{
    SetCommand(pcSetDisplay, QStringLiteral("S%1").arg(settings().ScreenState()));
}

void DisplayProtocol::BuildTimer()
{
    SetCommand(pcSetDisplay, settings().GetScheduleText());
}

void DisplayProtocol::BuildDateTime()
{
    SetCommand(pcSetDisplay, dateTimeText(DayCount::toDateTime(settings().CardDateTime())));
}

void DisplayProtocol::BuildBrightness()
{
    SetCommand(pcSetDisplay,
               QStringLiteral("l%1,L%2,").arg(settings().AutoBrightness()).arg(settings().Brightness()));
}

void DisplayProtocol::BuildQuery()
{
    SetCommand(pcQueryDisplay, QStringLiteral("D,T,S,l,L,N,F,"));
}

void DisplayProtocol::BuildSave()
{
    SetCommand(pcSaveDisplay, QStringLiteral("SAVE_DISPLAY_PARA"));
}

QString DisplayProtocol::dateTimeText(const QDateTime &cardDateTime)
{
    const QDate date = cardDateTime.date();
    const QTime time = cardDateTime.time();
    // Qt counts Monday as 1 and Sunday as 7; the remainder by 7 turns Sunday into 0 and leaves the
    // other days as they are.
    return QStringLiteral("D%1-%2-%3-%4,T%5:%6:%7,")
        .arg(date.year())
        .arg(date.month())
        .arg(date.day())
        .arg(date.dayOfWeek() % 7)
        .arg(time.hour())
        .arg(time.minute())
        .arg(time.second());
}
