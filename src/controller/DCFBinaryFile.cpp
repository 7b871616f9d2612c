/*
 * Packs a sign's brightness, clock and on/off times into the fixed body of a card file. The values
 * are written whether or not they are pending, so the flag word alone separates what the card
 * applies from mere filling. The monitor is held by reference and read again at each call, so it
 * must outlive this object.
 */
#include "DCFBinaryFile.h"

#include "DataStructBinaryWriter.h"
#include "DayCount.h"
#include "uDataConverts.h"
#include "uMonitorInfo.h"

namespace {

// The card's masks of which days the on and off times apply to: all of them,
// whatever the sign holds.
constexpr std::uint16_t AllDaysMask = 16368;
// The state of a setting stored for the USB export.
constexpr std::uint8_t PendingForExport = 2;

DATETIMEPARADCB timeOfDay(double dayCount)
{
    const QTime time = DayCount::toTime(dayCount);
    return InitTimePara(time.hour(), time.minute(), time.second());
}

DATETIMEPARADCB clockOf(double dayCount)
{
    const TSplitDateTime t = SplitDateTime(dayCount);
    return InitDateTimePara(t.Year, t.Month, t.Day, t.WeekDay, t.Hour, t.Minute, t.Second);
}

} // namespace

DCFBinaryFile::DCFBinaryFile(const TMonitorInfo &monitor) : BinaryFileBase("DCF", BodyLength), m_monitor(monitor)
{
}

// Brightness comes first because it assigns the word, while the other settings OR their bits in.
// The groups share no bits: manual brightness, clock and timed on/off together give 128 + 72 + 48
// = 248.
std::uint16_t DCFBinaryFile::Flags() const
{
    const TDisplayInfo &display = m_monitor.DisplayInfo();
    std::uint16_t flags = 0;
    if (m_monitor.BrightnessState == PendingForExport)
        flags = display.AutoBrightness() ? AutoBrightnessFlags : ManualBrightnessFlags;
    if (m_monitor.ClockState == PendingForExport)
        flags |= ClockFlags;
    if (m_monitor.OnOffState == PendingForExport && display.TimedOnEnabled())
        flags |= TimedOnOffFlags;
    return flags;
}

// The fields must add up to BodyLength: four words make 8 bytes and three date-times of 8 bytes
// make 24, 32 in all.
void DCFBinaryFile::WriteBody(IBuffer &buffer)
{
    const TDisplayInfo &display = m_monitor.DisplayInfo();
    buffer.PutWord(Flags());
    buffer.PutWord(narrowCardWord(display.Brightness(), "Brightness"));
    buffer.PutWord(AllDaysMask);
    buffer.PutWord(AllDaysMask);
    DataStructBinaryWriter::WriteDateTimePara(buffer, timeOfDay(display.OnTime()));
    DataStructBinaryWriter::WriteDateTimePara(buffer, timeOfDay(display.OffTime()));
    DataStructBinaryWriter::WriteDateTimePara(buffer, clockOf(display.CardDateTime()));
}

void DCFBinaryFile::ReadBody(IBuffer &)
{
    raiseSystemNotImplemented();
}
