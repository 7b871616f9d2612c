#pragma once

#include "RegionKindSupport.h"
#include "uRegionInfo.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

// The three region kinds that show the time: the digital clock, the watch dial
// and the count-down or count-up timer. Their common part adds a font, an
// optional fixed text and a time difference to the region.
//
// Each setter stores its value and, when it changed, reports OnChange and
// repaints, unless its comment says otherwise. Reading a record sets the
// fields directly, without events.

// Where the watch dial draws the fixed text, in clicks of the watch frame's
// arrow buttons.
struct TTextOffset
{
    std::int32_t Left = 0;
    std::int32_t Up = 0;
    std::int32_t Right = 0;
    std::int32_t Down = 0;

    friend bool operator==(const TTextOffset &, const TTextOffset &) = default;
};

class TTimerRegionInfo : public TRegionInfo
{
public:
    // The size of the timer part of the record without its text.
    static constexpr qsizetype TimerPartSize = 208;

    const TLedFontRecord &Font() const { return m_font; }
    const QString &Text() const { return m_text; }
    std::uint8_t EnabledText() const { return m_enabledText; }
    const TTextOffset &TextOffset() const { return m_textOffset; }
    // 1 adds the difference to the time, 0 subtracts it.
    std::uint8_t DeltType() const { return m_deltType; }
    int DeltHour() const { return m_deltHour; }
    int DeltMinute() const { return m_deltMinute; }

    // Stores the font without comparing (the frames edit a copy of the
    // region's font and pass it back).
    void SetFont(const TLedFontRecord &font);
    void SetText(const QString &text);
    void SetEnabledText(std::uint8_t value);
    void SetTextOffset(const TTextOffset &offset);
    void SetDeltType(std::uint8_t value);
    void SetDeltHour(int value);
    void SetDeltMinute(int value);

    // Now (the model's clock), moved by the time difference.
    QDateTime GetShowTime() const;

    void Repaint() override;
    void UpdateContent(const IRichTextEditor *editor) override;
    TLedBitmap GetCurrentFrame() override;
    TLedBitmap NextFrame() override;

    qsizetype GetDataSize() const override;
    void SaveToWriter(ByteWriter &writer) const override;
    void LoadFromReader(ByteReader &reader) override;

protected:
    TTimerRegionInfo(QObject *owner, const TRegionBaseInfo *templ, ITreeNode *node, int width, int height);
    // Ends a kind's constructor: from now on the region draws.
    void finishConstruction();
    bool isLoaded() const { return m_loaded; }

private:
    bool m_loaded = false;
    TLedFontRecord m_font;
    QString m_text;
    std::uint8_t m_enabledText = 0;
    TTextOffset m_textOffset;
    std::uint8_t m_deltType = 1;
    std::int32_t m_deltHour = 0;
    std::int32_t m_deltMinute = 0;
};

// The digital clock: an optional fixed text, the date, the week day and the
// time, each on a line of its own or side by side.
class TClockRegionInfo : public TTimerRegionInfo
{
public:
    static constexpr qsizetype ClockPartSize = 193;
    static constexpr qsizetype FormatSize = 80;
    static constexpr int WeekFormatCount = 3;
    // The option frame's date formats: "YYYY/MM/DD", "MM/DD/YYYY",
    // "DD/MM/YYYY", "YYYY年MM月DD日".
    static constexpr int DateFormatCount = 4;
    // The option frame's time formats: "HH:MM:SS", "HH:MM", "HH时MM分SS秒",
    // "HH时MM分", "HH時MM分SS秒", "HH時MM分".
    static constexpr int TimeFormatCount = 6;

    TClockRegionInfo(QObject *owner, const TRegionBaseInfo *templ, ITreeNode *node, int width, int height);

    // The colour of each line of the display text (four lists of one colour).
    TLedColorLists Colors;
    // The option frame's list positions of the two formats; written directly.
    // A stored position outside its list reads as 0.
    std::int32_t DateFormatIndex = 0;
    std::int32_t TimeFormatIndex = 0;

    // The two format indexes, 0 for one outside its list.
    int DateFormatListIndex() const;
    int TimeFormatListIndex() const;

    std::uint8_t MultiLine() const { return m_multiLine; }
    int FieldSpace() const { return m_fieldSpace; }
    // 1: the week day before the date.
    std::uint8_t DateWeekExchange() const { return m_dateWeekExchange; }
    std::uint8_t ShowDate() const { return m_showDate; }
    const QString &DateFormat() const { return m_dateFormat; }
    std::int32_t DateColor() const { return m_dateColor; }
    std::uint8_t ShowWeek() const { return m_showWeek; }
    // 0 Chinese, 1 short English, 2 long English week-day names; any other
    // value means 0.
    std::uint8_t WeekFormat() const { return m_weekFormat; }
    std::int32_t WeekColor() const { return m_weekColor; }
    std::uint8_t ShowTime() const { return m_showTime; }
    const QString &TimeFormat() const { return m_timeFormat; }
    std::int32_t TimeColor() const { return m_timeColor; }

    void SetMultiLine(std::uint8_t value);
    void SetFieldSpace(int value);
    void SetDateWeekExchange(std::uint8_t value);
    void SetShowDate(std::uint8_t value);
    void SetDateFormat(const QString &value);
    void SetDateColor(std::int32_t value);
    void SetShowWeek(std::uint8_t value);
    void SetWeekFormat(std::uint8_t value);
    void SetWeekColor(std::int32_t value);
    void SetShowTime(std::uint8_t value);
    void SetTimeFormat(const QString &value);
    void SetTimeColor(std::int32_t value);

    QString FormatDate(const QDateTime &time) const;
    QString FormatTime(const QDateTime &time) const;
    QString FormatWeek(const QDateTime &time) const;
    // The seven names of the week format, Sunday first; the Chinese names
    // shortened to their last character ("日" for Sunday).
    QStringList GetWeekNames() const;
    // The fixed text, date, week day and time of the show time, one per line;
    // sets the line colours in Colors. Empty until the region is constructed.
    QString GetDisplayText();

    // A date-time format: YYYY (YY) year, MM (M) month or, after an hour
    // field, minutes, DD (D) day, HH (H) hour of 24, NN (N) minutes, SS (S)
    // seconds. Every other character is copied: "/" and ":" stay a slash and
    // a colon whatever the system's separators are, as the card's background
    // shows them. Letters are not case-sensitive.
    static QString FormatDateTime(const QString &format, const QDateTime &time);
    // The seven week-day names of a group (0 … 2; any other means 0),
    // Sunday first.
    static QStringList WeekDayNames(int group);

    void DrawContent(TLedBitmap &bitmap) override;
    std::unique_ptr<TRegionInfo> Clone() const override;

    qsizetype GetDataSize() const override;
    void SaveToWriter(ByteWriter &writer) const override;
    void LoadFromReader(ByteReader &reader) override;

private:
    int weekGroup() const;

    std::uint8_t m_multiLine = 1;
    std::int32_t m_fieldSpace = 0;
    std::uint8_t m_dateWeekExchange = 0;
    std::uint8_t m_showDate = 1;
    QString m_dateFormat = QStringLiteral("YYYY/MM/DD");
    std::int32_t m_dateColor = 255;
    std::uint8_t m_showWeek = 1;
    std::uint8_t m_weekFormat = 0;
    std::int32_t m_weekColor = 255;
    std::uint8_t m_showTime = 1;
    QString m_timeFormat = QStringLiteral("HH:MM:SS");
    std::int32_t m_timeColor = 255;
};

// One line of the watch dial: width in pixels and Windows colour value.
struct TWatchPen
{
    std::int32_t Width = 1;
    std::int32_t Color = 255;

    friend bool operator==(const TWatchPen &, const TWatchPen &) = default;
};

// The watch dial with its ticks and hands.
class TWatchRegionInfo : public TTimerRegionInfo
{
public:
    static constexpr qsizetype WatchPartSize = 52;

    TWatchRegionInfo(QObject *owner, const TRegionBaseInfo *templ, ITreeNode *node, int width, int height);

    // 0, the only dial style.
    std::uint8_t Style() const { return m_style; }
    // Ticks at the hours other than 12, 3, 6 and 9.
    const TWatchPen &HourTick() const { return m_hourTick; }
    // Ticks at 12, 3, 6 and 9.
    const TWatchPen &Tick369() const { return m_tick369; }
    const TWatchPen &MinuteTick() const { return m_minuteTick; }
    const TWatchPen &HourLine() const { return m_hourLine; }
    const TWatchPen &MinuteLine() const { return m_minuteLine; }
    const TWatchPen &SecondLine() const { return m_secondLine; }

    // Stores and repaints without comparing and without OnChange.
    void SetStyle(std::uint8_t value);
    void SetHourTick(const TWatchPen &pen);
    void Set369Tick(const TWatchPen &pen);
    void SetMinuteTick(const TWatchPen &pen);
    void SetHourLine(const TWatchPen &pen);
    void SetMinuteLine(const TWatchPen &pen);
    void SetSecondLine(const TWatchPen &pen);

    void DrawContent(TLedBitmap &bitmap) override;
    std::unique_ptr<TRegionInfo> Clone() const override;

    qsizetype GetDataSize() const override;
    void SaveToWriter(ByteWriter &writer) const override;
    // The second hand is one pixel wide whatever was stored.
    void LoadFromReader(ByteReader &reader) override;

private:
    std::uint8_t m_style = 0;
    TWatchPen m_hourTick{2, 255};
    TWatchPen m_tick369{2, 255};
    TWatchPen m_minuteTick{0, 255};
    TWatchPen m_hourLine{1, 255};
    TWatchPen m_minuteLine{1, 255};
    TWatchPen m_secondLine{1, 255};
};

// A span of time in whole units, as the timer shows it.
struct TTimeSpanParts
{
    std::int64_t Days = 0;
    std::int64_t Hours = 0;
    std::int64_t Minutes = 0;
    std::int64_t Seconds = 0;

    friend bool operator==(const TTimeSpanParts &, const TTimeSpanParts &) = default;
};

// Counts down to, or up from, a moment.
class TTimingRegionInfo : public TTimerRegionInfo
{
public:
    static constexpr qsizetype TimingPartSize = 25;
    static constexpr int TextPartCount = 8;

    TTimingRegionInfo(QObject *owner, const TRegionBaseInfo *templ, ITreeNode *node, int width, int height);

    // Line 0: the fixed text; line 1: number and unit colours of the shown
    // units (two lists of nine colours).
    TLedColorLists Colors;

    // 0 counts down to DestDateTime, 1 counts up from it.
    std::uint8_t CountMode() const { return m_countMode; }
    // A Windows day count (days since 1899-12-30).
    double DestDateTime() const { return m_destDateTime; }
    std::uint8_t ShowDay() const { return m_showDay; }
    std::uint8_t ShowHour() const { return m_showHour; }
    std::uint8_t ShowMinute() const { return m_showMinute; }
    std::uint8_t ShowSecond() const { return m_showSecond; }
    std::int32_t NumberColor() const { return m_numberColor; }
    std::int32_t UnitColor() const { return m_unitColor; }
    // 1: the fixed text on a line of its own.
    std::uint8_t TwoLine() const { return m_twoLine; }

    void SetCountMode(std::uint8_t value);
    void SetDestDateTime(double value);
    void SetShowDay(std::uint8_t value);
    void SetShowHour(std::uint8_t value);
    void SetShowMinute(std::uint8_t value);
    void SetShowSecond(std::uint8_t value);
    void SetNumberColor(std::int32_t value);
    void SetUnitColor(std::int32_t value);
    void SetTwoLine(std::uint8_t value);

    // The span between now and DestDateTime in the direction of the count,
    // all zero when it is not positive.
    TTimeSpanParts GetTimeSpan() const;
    // Decimal, at least two digits.
    static QString FormatNumber(std::int64_t value);
    // "number\tlabel" of each shown unit, separated by "\t", below the fixed
    // text when it is shown; a shown unit also holds the hidden larger units.
    // With `parts`, it becomes 8 entries: number and label of days, hours,
    // minutes and seconds (empty for hidden units). Sets the colours in
    // Colors. Empty until the region is constructed.
    QString GetDisplayText(QStringList *parts = nullptr);

    void DrawContent(TLedBitmap &bitmap) override;
    std::unique_ptr<TRegionInfo> Clone() const override;

    qsizetype GetDataSize() const override;
    void SaveToWriter(ByteWriter &writer) const override;
    void LoadFromReader(ByteReader &reader) override;

private:
    std::uint8_t m_countMode = 0;
    double m_destDateTime = 0;
    std::uint8_t m_showDay = 1;
    std::uint8_t m_showHour = 1;
    std::uint8_t m_showMinute = 1;
    std::uint8_t m_showSecond = 1;
    std::int32_t m_numberColor = 255;
    std::int32_t m_unitColor = 255;
    std::uint8_t m_twoLine = 0;
};
