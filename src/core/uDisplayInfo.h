#pragma once

#include "uDataBase.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>

class ByteReader;

// The settings of a card's display that single commands set or read: screen
// on or off, the card's clock, the brightness and the timed switching on and
// off. Dates are Windows day counts. Each setter stores its value and then
// reports the change, whether or not the value differs.
class TDisplayInfo
{
public:
    static constexpr qsizetype BinarySize = 36;
    // The 13 schedule flags of a default mask, bits 1 to 13.
    static constexpr std::uint16_t AllFlags = 0x3FFE;
    // The schedule flags that timed switching sets in both masks.
    static constexpr std::uint16_t TimedMask = 0x3FF0;

    // The clock a card can hold: its clock chip keeps the year in two
    // digits, 2000 to 2099. A time outside is refused before it is sent.
    static QDateTime FirstCardClockTime();
    static QDateTime LastCardClockTime();
    static bool CardClockHolds(const QDateTime &time);

    TDisplayInfo() = default;
    TDisplayInfo(const TDisplayInfo &) = delete;
    TDisplayInfo &operator=(const TDisplayInfo &) = delete;

    std::uint8_t ScreenState() const { return m_screenState; }
    double CardDateTime() const { return m_cardDateTime; }
    std::uint8_t AutoBrightness() const { return m_autoBrightness; }
    std::int32_t Brightness() const { return m_brightness; }
    std::uint8_t TimedOnEnabled() const { return m_timedOnEnabled; }
    std::uint8_t TimedOffEnabled() const { return m_timedOffEnabled; }
    double OnTime() const { return m_onTime; }
    double OffTime() const { return m_offTime; }
    std::uint16_t OnMask() const { return m_onMask; }
    std::uint16_t OffMask() const { return m_offMask; }

    void SetScreenState(std::uint8_t value);
    void SetCardDateTime(double value);
    void SetAutoBrightness(std::uint8_t value);
    void SetBrightness(std::int32_t value);
    void SetTimedOnEnabled(std::uint8_t value);
    void SetTimedOffEnabled(std::uint8_t value);
    void SetOnTime(double value);
    void SetOffTime(double value);
    void SetOnMask(std::uint16_t value);
    void SetOffMask(std::uint16_t value);

    TNotifyEvent OnChange;

    qsizetype GetBinarySize() const { return BinarySize; }
    QByteArray SaveToBytes() const;
    // The record at `offset`; `size` is the end of `data`. No change is reported.
    void LoadFromBytes(const QByteArray &data, qsizetype offset, qsizetype size);
    void LoadFromReader(ByteReader &reader);
    // Every field through its setter.
    void Assign(const TDisplayInfo &source);
    // The timed switching alone: both switches, their times and masks.
    void AssignTimedSwitching(const TDisplayInfo &source);

    // The timed on/off command: "N<flags><time>,F<flags><time>,".
    QString GetScheduleText() const;
    // A reply to the display query: comma-separated items keyed D (date),
    // T (time), S, l, L, N and F. A bad number or schedule raises the
    // conversion error; items read before it keep their new values.
    void ParseReplyText(const QString &text);
    // One schedule: "1-" then 13 flags "0"/"1" then year-month-day-hour-minute-second.
    void ParseSchedule(bool isOn, const QString &text);

private:
    std::uint8_t m_screenState = 0;
    double m_cardDateTime = 0;
    std::uint8_t m_autoBrightness = 0;
    std::int32_t m_brightness = 15;
    std::uint8_t m_timedOnEnabled = 0;
    std::uint8_t m_timedOffEnabled = 0;
    double m_onTime = 0;
    double m_offTime = 0;
    std::uint16_t m_onMask = AllFlags;
    std::uint16_t m_offMask = AllFlags;
};
