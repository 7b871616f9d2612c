/*
 * Turns a card's display settings into a fixed binary record and into dash- and comma-separated
 * command text, and reads both forms back. The setters, Assign and the reply parser go through
 * StoreAndNotify, so OnChange hears of each field separately, while loading a record writes the
 * fields directly and reports nothing. GetScheduleText and ParseSchedule are two halves of one
 * text format and must change together, as must SaveToBytes and LoadFromReader.
 */
#include "uDisplayInfo.h"

#include "ByteStream.h"
#include "DayCount.h"
#include "uCommonFunctions.h"
#include "uCommonHelper.h"

namespace {

// One leading "1", 13 flags and 6 time fields make 20 parts, so the year sits at index 1 + 13 =
// 14.
constexpr int ScheduleParts = 20;
constexpr int FirstTimePart = 14;

// "1-" then "1-" or "0-" for each flag value 2 … 8192 in rising order.
QString flagsText(std::uint16_t mask)
{
    // Mask 0x3FF0 gives "1-0-0-0-" and then "1-" ten times. The closing dash lets the time text
    // follow directly.
    QString text = QStringLiteral("1-");
    for (const std::uint16_t flag : CommonHelper::GetPowersOfTwo())
        text += (mask & flag) ? QStringLiteral("1-") : QStringLiteral("0-");
    return text;
}

QString timeText(double dayCount)
{
    return DayCount::toDateTime(dayCount).toString(QStringLiteral("yyyy-MM-dd-HH-mm-ss"));
}

// The time of parts 14 to 19 (year … second) of a schedule.
double scheduleTime(const QStringList &parts, const QString &text)
{
    int values[6];
    for (int i = 0; i < 6; ++i)
        values[i] = StrToInt(parts[FirstTimePart + i]);
    const QDate date(values[0], values[1], values[2]);
    const QTime time(values[3], values[4], values[5]);
    // QDate accepts negative years and years past 9999, so the year needs its own range test;
    // month 13 or hour 24 fails isValid().
    if (values[0] < 1 || values[0] > 9999 || !date.isValid() || !time.isValid())
        RaiseConvertError(text);
    return DayCount::fromDateTime(date, time);
}

// Whole seconds of a day count's time of day.
QTime wholeSeconds(double dayCount)
{
    const QTime time = DayCount::toTime(dayCount);
    return QTime(time.hour(), time.minute(), time.second());
}

} // namespace

QDateTime TDisplayInfo::FirstCardClockTime()
{
    return QDateTime(QDate(2000, 1, 1), QTime(0, 0));
}

QDateTime TDisplayInfo::LastCardClockTime()
{
    return QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59));
}

bool TDisplayInfo::CardClockHolds(const QDateTime &time)
{
    // Both ends are inclusive to the millisecond: 23:59:59.500 on the last day is already outside.
    return time.isValid() && time >= FirstCardClockTime() && time <= LastCardClockTime();
}

void TDisplayInfo::SetScreenState(std::uint8_t value) { StoreAndNotify(m_screenState, value, OnChange, this); }
void TDisplayInfo::SetCardDateTime(double value) { StoreAndNotify(m_cardDateTime, value, OnChange, this); }
void TDisplayInfo::SetAutoBrightness(std::uint8_t value) { StoreAndNotify(m_autoBrightness, value, OnChange, this); }
void TDisplayInfo::SetBrightness(std::int32_t value) { StoreAndNotify(m_brightness, value, OnChange, this); }
void TDisplayInfo::SetTimedOnEnabled(std::uint8_t value) { StoreAndNotify(m_timedOnEnabled, value, OnChange, this); }
void TDisplayInfo::SetTimedOffEnabled(std::uint8_t value) { StoreAndNotify(m_timedOffEnabled, value, OnChange, this); }
void TDisplayInfo::SetOnTime(double value) { StoreAndNotify(m_onTime, value, OnChange, this); }
void TDisplayInfo::SetOffTime(double value) { StoreAndNotify(m_offTime, value, OnChange, this); }
void TDisplayInfo::SetOnMask(std::uint16_t value) { StoreAndNotify(m_onMask, value, OnChange, this); }
void TDisplayInfo::SetOffMask(std::uint16_t value) { StoreAndNotify(m_offMask, value, OnChange, this); }

QByteArray TDisplayInfo::SaveToBytes() const
{
    // 1 + 8 + 1 + 4 + 1 + 1 + 8 + 8 + 2 + 2 = 36 bytes, in the order LoadFromReader takes them.
    ByteWriter writer(BinarySize);
    writer.u8(m_screenState);
    writer.f64(m_cardDateTime);
    writer.u8(m_autoBrightness);
    writer.i32(m_brightness);
    writer.u8(m_timedOnEnabled);
    writer.u8(m_timedOffEnabled);
    writer.f64(m_onTime);
    writer.f64(m_offTime);
    writer.u16(m_onMask);
    writer.u16(m_offMask);
    return writer.take();
}

void TDisplayInfo::LoadFromBytes(const QByteArray &data, qsizetype offset, qsizetype size)
{
    LoadProjectRecord(*this, data, offset, size);
}

void TDisplayInfo::LoadFromReader(ByteReader &reader)
{
    m_screenState = reader.u8();
    m_cardDateTime = reader.f64();
    m_autoBrightness = reader.u8();
    m_brightness = reader.i32();
    m_timedOnEnabled = reader.u8();
    m_timedOffEnabled = reader.u8();
    m_onTime = reader.f64();
    m_offTime = reader.f64();
    m_onMask = reader.u16();
    m_offMask = reader.u16();
}

void TDisplayInfo::Assign(const TDisplayInfo &source)
{
    // The handler runs after each setter, so it can see an object that is only partly copied.
    SetScreenState(source.m_screenState);
    SetCardDateTime(source.m_cardDateTime);
    SetAutoBrightness(source.m_autoBrightness);
    SetBrightness(source.m_brightness);
    AssignTimedSwitching(source);
}

void TDisplayInfo::AssignTimedSwitching(const TDisplayInfo &source)
{
    SetTimedOnEnabled(source.m_timedOnEnabled);
    SetTimedOffEnabled(source.m_timedOffEnabled);
    SetOnTime(source.m_onTime);
    SetOffTime(source.m_offTime);
    SetOnMask(source.m_onMask);
    SetOffMask(source.m_offMask);
}

QString TDisplayInfo::GetScheduleText() const
{
    // The two enable switches are not part of the text; ParseSchedule derives them from the masks
    // on the way back.
    return QStringLiteral("N%1%2,F%3%4,")
        .arg(flagsText(m_onMask), timeText(m_onTime), flagsText(m_offMask), timeText(m_offTime));
}

void TDisplayInfo::ParseReplyText(const QString &text)
{
    for (const QString &item : CommonHelper::SplitByComma(text)) {
        // at(0) below needs a character, and text that ends in a comma can yield an empty item.
        if (item.isEmpty())
            continue;
        const QChar key = item.at(0);
        const QString value = item.mid(1);
        if (key == u'D') {
            // D replaces the date and keeps the time, T does the reverse, so the two may come in
            // either order.
            const QDate date = ParseDateTime(value).date();
            SetCardDateTime(DayCount::fromDateTime(date, wholeSeconds(m_cardDateTime)));
        } else if (key == u'T') {
            const QTime time = ParseDateTime(value).time();
            SetCardDateTime(DayCount::fromDateTime(DayCount::toDate(m_cardDateTime), time));
        } else if (key == u'L') {
            // Keys are case-sensitive: capital L is the brightness, small l the automatic
            // brightness. An unknown key matches no branch and is skipped.
            SetBrightness(StrToInt(value));
        } else if (key == u'S') {
            SetScreenState(std::uint8_t(StrToInt(value)));
        } else if (key == u'l') {
            SetAutoBrightness(std::uint8_t(StrToInt(value)));
        } else if (key == u'N' || key == u'F') {
            ParseSchedule(key == u'N', value);
        }
    }
}

void TDisplayInfo::ParseSchedule(bool isOn, const QString &text)
{
    const QStringList parts = CommonHelper::SplitByDash(text);
    // Tested before any part is indexed; parts beyond the twentieth are ignored.
    if (parts.size() < ScheduleParts)
        RaiseConvertError(text);
    std::uint16_t mask = 0;
    const auto flags = CommonHelper::GetPowersOfTwo();
    for (std::size_t i = 0; i < flags.size(); ++i) {
        // Part 0 is the leading "1" and is not tested, so flag 2 is read from part 1 and flag 8192
        // from part 13.
        if (parts[qsizetype(i) + 1] == u"1")
            mask |= flags[i];
    }
    // Parsed before the first setter, so a bad time raises while this schedule's fields are still
    // unchanged.
    const double time = scheduleTime(parts, text);
    // A schedule without a single flag counts as switched off.
    const std::uint8_t enabled = mask != 0 ? 1 : 0;
    if (isOn) {
        SetOnTime(time);
        SetOnMask(mask);
        SetTimedOnEnabled(enabled);
    } else {
        SetOffTime(time);
        SetOffMask(mask);
        SetTimedOffEnabled(enabled);
    }
}
