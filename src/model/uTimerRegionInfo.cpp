/*
 * Draws the three regions whose content follows the time: a clock in text, a watch dial and a
 * count to or from a moment. They share a timer part that holds the font, the fixed text and the
 * time correction, and whose Repaint and frame methods reach the kind's own DrawContent. A kind's
 * constructor ends with finishConstruction, before which nothing is drawn. Records are nested: the
 * base region's part comes first, then the timer part, then the kind's, and the size, save and
 * load methods have to agree on this.
 */
#include "uTimerRegionInfo.h"

#include "ByteStream.h"
#include "ClockLayout.h"
#include "DayCount.h"
#include "MessageText.h"
#include "WatchMaker.h"
#include "uModelClock.h"
#include "uTimingMaker.h"

#include <array>

namespace {

QString padded(int value, int digits)
{
    // Fills with zeros up to the width and cuts nothing: 7 in two digits is "07", while 123 stays
    // "123".
    return QStringLiteral("%1").arg(value, digits, 10, QLatin1Char('0'));
}

// Unpadded for a single letter, padded to two digits for more.
QString numberField(int value, qsizetype letters)
{
    return letters > 1 ? padded(value, 2) : QString::number(value);
}

constexpr int DaysPerWeek = 7;

// How many of the next smaller unit make one day, hour, minute and second.
constexpr std::array<std::int64_t, TTimingRegionInfo::UnitCount> SmallerPerUnit{24, 60, 60, 1};

// The week-day names the sign shows, per week format, Sunday first. They are
// the region's setting, not the window's language: the card's glyphs are made
// of them whichever language the editor speaks.
constexpr std::array<std::array<const char16_t *, DaysPerWeek>, TClockRegionInfo::WeekFormatCount> WeekNames{{
    {u"星期天", u"星期一", u"星期二", u"星期三", u"星期四", u"星期五", u"星期六"},
    {u"Sun", u"Mon", u" Tues.", u"Wed.", u"Thur.", u" Fri.", u"Sat."},
    {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"},
}};
// Sunday's one-character name in the Chinese week format.
constexpr char16_t ShortChineseSunday[] = u"日";

void drawWatchDial(TLedBitmap &bitmap, const TWatchRegionInfo &region, const QDateTime &time)
{
    // The maker takes its settings from the region and its size from the bitmap, so the dial fits
    // whatever it is drawn into.
    TWatchMaker maker(region, region.SignColors().Filter());
    maker.SetSize(bitmap.width(), bitmap.height());
    const QTime clock = time.time();
    maker.DrawWatch(bitmap, clock.hour(), clock.minute(), clock.second());
}

// A stored list position outside its list: the list's first entry.
std::int32_t listIndex(std::int32_t value, int count)
{
    return value >= 0 && value < count ? value : 0;
}

void writeTimingShowFlags(ByteWriter &writer, std::initializer_list<std::uint8_t> flags)
{
    for (const std::uint8_t flag : flags)
        writer.u8(flag);
}

} // namespace

// ---------------------------------------------------------------- timer part

TTimerRegionInfo::TTimerRegionInfo(QObject *owner, const TRegionBaseInfo *templ, ITreeNode *node, int width,
                                   int height)
    : TRegionInfo(owner, templ, node, width, height), m_font(RegionKind::DefaultFont())
{
    DisplayInfo().SetDisplayMode(1);
    DisplayInfo().SetStayTime(1000);
}

void TTimerRegionInfo::finishConstruction()
{
    // Called by the constructor of the finished kind and not by the timer part's: while a base
    // constructor runs, a virtual call does not reach the derived class, so Repaint could not get
    // to the kind's DrawContent.
    m_loaded = true;
    Repaint();
}

void TTimerRegionInfo::SetFont(const TLedFontRecord &font)
{
    RegionKind::ReplaceField(*this, m_font, font);
}

void TTimerRegionInfo::SetText(const QString &text)
{
    RegionKind::ChangeField(*this, m_text, text);
}

void TTimerRegionInfo::SetEnabledText(std::uint8_t value)
{
    RegionKind::ChangeField(*this, m_enabledText, value);
}

void TTimerRegionInfo::SetTextOffset(const TTextOffset &offset)
{
    RegionKind::ChangeField(*this, m_textOffset, offset);
}

void TTimerRegionInfo::SetDeltType(std::uint8_t value)
{
    RegionKind::ChangeField(*this, m_deltType, value);
}

void TTimerRegionInfo::SetDeltHour(int value)
{
    RegionKind::ChangeField(*this, m_deltHour, std::int32_t(value));
}

void TTimerRegionInfo::SetDeltMinute(int value)
{
    RegionKind::ChangeField(*this, m_deltMinute, std::int32_t(value));
}

QDateTime TTimerRegionInfo::GetShowTime() const
{
    // Type 0 sets the shown time back and any other type sets it forward. With type 0, 1 hour and
    // 30 minutes, 10:00 shows as 08:30. The sign is 64 bits wide so that the products are too, and
    // a large hour count does not overflow. The date moves along when the correction crosses
    // midnight.
    const qint64 sign = m_deltType != 0 ? 1 : -1;
    return ModelClock::Now().addSecs(sign * m_deltHour * 3600).addSecs(sign * m_deltMinute * 60);
}

void TTimerRegionInfo::Repaint()
{
    IRegionCanvas *canvas = Canvas();
    if (!m_loaded || !canvas)
        return;
    DrawContent(canvas->contentBitmap());
    ShowContent();
}

void TTimerRegionInfo::UpdateContent(const IRichTextEditor *)
{
    Repaint();
}

TLedBitmap TTimerRegionInfo::GetCurrentFrame()
{
    // The frame is made from the current time at each call. NextFrame is therefore the same call:
    // it is the clock that moves the content on, not a page number.
    return m_loaded ? RegionKind::RenderFrame(*this) : TLedBitmap();
}

TLedBitmap TTimerRegionInfo::NextFrame()
{
    return GetCurrentFrame();
}

qsizetype TTimerRegionInfo::GetDataSize() const
{
    return TRegionInfo::GetDataSize() + TimerPartSize + RegionKind::AnsiLength(m_text);
}

void TTimerRegionInfo::SaveToWriter(ByteWriter &writer) const
{
    TRegionInfo::SaveToWriter(writer);
    // LoadFromReader takes the fields in exactly this order and width. The record carries no field
    // names here, so a field moved in one method alone would shift what follows it.
    RegionKind::WriteFontAndText(writer, m_font, m_text);
    writer.u8(m_enabledText);
    writer.i32(m_textOffset.Left);
    writer.i32(m_textOffset.Up);
    writer.i32(m_textOffset.Right);
    writer.i32(m_textOffset.Down);
    writer.i32(m_deltType);
    writer.i32(m_deltHour);
    writer.i32(m_deltMinute);
    writer.i32(0); // reserved
}

void TTimerRegionInfo::LoadFromReader(ByteReader &reader)
{
    TRegionInfo::LoadFromReader(reader);
    RegionKind::ReadFontAndText(reader, m_font, m_text);
    m_enabledText = reader.u8();
    m_textOffset.Left = reader.i32();
    m_textOffset.Up = reader.i32();
    m_textOffset.Right = reader.i32();
    m_textOffset.Down = reader.i32();
    // Four bytes in the record, one in memory: the low byte is kept, so a stored 256 is read as 0.
    m_deltType = std::uint8_t(reader.i32() & 0xFF);
    m_deltHour = reader.i32();
    m_deltMinute = reader.i32();
    // The four bytes are passed over and not left unread, as the part of the derived kind starts
    // right behind them.
    reader.skip(4); // reserved
}

// ---------------------------------------------------------------- clock

TClockRegionInfo::TClockRegionInfo(QObject *owner, const TRegionBaseInfo *templ, ITreeNode *node, int width,
                                   int height)
    : TTimerRegionInfo(owner, templ, node, width, height), Colors(RegionKind::RedColorLists(4, 1))
{
    Kind = rtClock;
    DisplayInfo().SetDisplayMode(1);
    DisplayInfo().SetStayTime(1000);
    finishConstruction();
}

void TClockRegionInfo::SetMultiLine(std::uint8_t value)
{
    RegionKind::ChangeField(*this, m_multiLine, value);
}

void TClockRegionInfo::SetFieldSpace(int value)
{
    RegionKind::ChangeField(*this, m_fieldSpace, std::int32_t(value));
}

void TClockRegionInfo::SetDateWeekExchange(std::uint8_t value)
{
    RegionKind::ChangeField(*this, m_dateWeekExchange, value);
}

void TClockRegionInfo::SetShowDate(std::uint8_t value)
{
    RegionKind::ChangeField(*this, m_showDate, value);
}

void TClockRegionInfo::SetDateFormat(const QString &value)
{
    // Changes the pattern alone. DateFormatIndex is stored separately, so a caller that picks a
    // pattern from the list sets both; the time pattern and TimeFormatIndex work the same way.
    RegionKind::ChangeField(*this, m_dateFormat, value);
}

void TClockRegionInfo::SetDateColor(std::int32_t value)
{
    RegionKind::ChangeField(*this, m_dateColor, value);
}

void TClockRegionInfo::SetShowWeek(std::uint8_t value)
{
    RegionKind::ChangeField(*this, m_showWeek, value);
}

void TClockRegionInfo::SetWeekFormat(std::uint8_t value)
{
    RegionKind::ChangeField(*this, m_weekFormat, value);
}

void TClockRegionInfo::SetWeekColor(std::int32_t value)
{
    RegionKind::ChangeField(*this, m_weekColor, value);
}

void TClockRegionInfo::SetShowTime(std::uint8_t value)
{
    RegionKind::ChangeField(*this, m_showTime, value);
}

void TClockRegionInfo::SetTimeFormat(const QString &value)
{
    RegionKind::ChangeField(*this, m_timeFormat, value);
}

void TClockRegionInfo::SetTimeColor(std::int32_t value)
{
    RegionKind::ChangeField(*this, m_timeColor, value);
}

QString TClockRegionInfo::FormatDateTime(const QString &format, const QDateTime &time)
{
    // The pattern is read in runs of one repeated character, and the length of a run picks the
    // form of its field. For 5 March 2024, 14:07, "yyyy-mm-dd hh:mm" gives "2024-03-05 14:07": the
    // first "mm" follows a day and is the month, the second follows an hour and is the minute.
    const QDate date = time.date();
    const QTime clock = time.time();
    QString out;
    QChar lastLetter;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run) == c)
            ++run;
        // Letters count in either case. A character outside ASCII becomes 0 and so falls through
        // to the default branch, which copies it.
        const char16_t letter = c.unicode() < 128 ? c.toUpper().unicode() : 0;
        // "M" after an hour field means minutes.
        const char16_t token = letter == u'M' && lastLetter == QLatin1Char('H') ? u'N' : letter;
        // Separators leave the last letter alone, so the colon in "hh:mm" does not hide the hour.
        // Minutes are remembered as N, so another "mm" straight after them would be the month
        // again.
        if (token >= u'A' && token <= u'Z')
            lastLetter = QChar(token);
        switch (token) {
        case u'Y':
            // One or two letters give the last two digits of the year, three or more give four.
            out += run <= 2 ? padded(date.year() % 100, 2) : padded(date.year(), 4);
            break;
        case u'M':
            out += numberField(date.month(), run);
            break;
        case u'D':
            out += numberField(date.day(), run);
            break;
        case u'H':
            out += numberField(clock.hour(), run);
            break;
        case u'N':
            out += numberField(clock.minute(), run);
            break;
        case u'S':
            out += numberField(clock.second(), run);
            break;
        default:
            // Copies the run from the original character and not from the upper-case one, so other
            // letters keep their case.
            out += QString(run, c);
            break;
        }
        i += run;
    }
    return out;
}

int TClockRegionInfo::WeekDayIndex(const QDate &date)
{
    // Qt counts Monday as 1 and Sunday as 7. The remainder turns 7 into 0 and leaves the rest,
    // which matches the Sunday-first order of WeekNames.
    return date.dayOfWeek() % DaysPerWeek;
}

QStringList TClockRegionInfo::WeekDayNames(int group)
{
    QStringList names;
    // listIndex keeps the lookup inside the table, so a group outside it gives the first list.
    for (const char16_t *name : WeekNames[std::size_t(listIndex(group, WeekFormatCount))])
        names.append(QString::fromUtf16(name));
    return names;
}

int TClockRegionInfo::weekGroup() const
{
    return listIndex(m_weekFormat, WeekFormatCount);
}

int TClockRegionInfo::DateFormatListIndex() const
{
    return listIndex(DateFormatIndex, DateFormatCount);
}

int TClockRegionInfo::TimeFormatListIndex() const
{
    return listIndex(TimeFormatIndex, TimeFormatCount);
}

QString TClockRegionInfo::FormatDate(const QDateTime &time) const
{
    return FormatDateTime(m_dateFormat, time);
}

QString TClockRegionInfo::FormatTime(const QDateTime &time) const
{
    return FormatDateTime(m_timeFormat, time);
}

QString TClockRegionInfo::FormatWeek(const QDateTime &time) const
{
    return WeekDayNames(weekGroup()).at(WeekDayIndex(time.date()));
}

QStringList TClockRegionInfo::GetWeekNames() const
{
    QStringList names = WeekDayNames(weekGroup());
    if (weekGroup() == 0) {
        // Removing the first two characters leaves just the day's own: "星期一" becomes "一". Sunday
        // would be left as "天" and is replaced by its short name below.
        for (QString &name : names)
            name.remove(0, 2);
        names[0] = QString::fromUtf16(ShortChineseSunday);
    }
    return names;
}

QString TClockRegionInfo::GetDisplayText()
{
    if (!isLoaded())
        return {};
    // The time is taken once for the whole text; separate calls could put a date from before
    // midnight next to a time from after it.
    const QDateTime time = GetShowTime();
    QString text = EnabledText() == 1 && !Text().isEmpty() ? Text() : QString();
    int line = 0;
    if (EnabledText() == 1)
        RegionKind::SetLineColor(Colors, line++, 0, Font().Color);
    // Adds a part on a new line and gives it the next colour list. A hidden part uses up neither:
    // without the fixed text, and with the week and the time shown, the week has list 0 and the
    // time list 1. The order of the calls below is thus the order of both lines and colours.
    const auto append = [&](std::uint8_t shown, const QString &part, std::int32_t color) {
        if (shown != 1)
            return;
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += part;
        RegionKind::SetLineColor(Colors, line++, 0, color);
    };
    if (m_dateWeekExchange == 1) {
        append(m_showWeek, FormatWeek(time), m_weekColor);
        append(m_showDate, FormatDate(time), m_dateColor);
    } else {
        append(m_showDate, FormatDate(time), m_dateColor);
        append(m_showWeek, FormatWeek(time), m_weekColor);
    }
    append(m_showTime, FormatTime(time), m_timeColor);
    return text;
}

void TClockRegionInfo::DrawContent(TLedBitmap &bitmap)
{
    if (!isLoaded())
        return;
    RegionKind::FillUnlit(bitmap);
    if (bitmap.isNull())
        return;
    // As the card draws it: the week day in a cell as wide as the widest
    // name, every digit in the box of the widest digit.
    ClockLayout(*this, bitmap.size(), SignColors().Filter()).Draw(bitmap, GetShowTime());
}

std::unique_ptr<TRegionInfo> TClockRegionInfo::Clone() const
{
    return RegionKind::CloneThroughRecord(*this);
}

qsizetype TClockRegionInfo::GetDataSize() const
{
    return TTimerRegionInfo::GetDataSize() + ClockPartSize;
}

void TClockRegionInfo::SaveToWriter(ByteWriter &writer) const
{
    // The flags and numbers below come to 33 bytes, and the two patterns take a field of
    // FormatSize each, whatever their length. This is why GetDataSize adds a constant and no text
    // length.
    TTimerRegionInfo::SaveToWriter(writer);
    writer.u8(m_multiLine);
    writer.i32(m_fieldSpace);
    writer.u8(m_dateWeekExchange);
    writer.u8(m_showDate);
    writer.fixedAnsi(m_dateFormat, FormatSize);
    writer.i32(DateFormatIndex);
    writer.i32(m_dateColor);
    writer.u8(m_showWeek);
    writer.i32(m_weekFormat);
    writer.i32(m_weekColor);
    writer.u8(m_showTime);
    writer.fixedAnsi(m_timeFormat, FormatSize);
    writer.i32(TimeFormatIndex);
    writer.i32(m_timeColor);
}

void TClockRegionInfo::LoadFromReader(ByteReader &reader)
{
    TTimerRegionInfo::LoadFromReader(reader);
    m_multiLine = reader.u8();
    m_fieldSpace = reader.i32();
    m_dateWeekExchange = reader.u8();
    m_showDate = reader.u8();
    m_dateFormat = reader.fixedAnsi(FormatSize);
    // An index outside the list becomes 0 on reading, so the position held after a load is one
    // that the list has.
    DateFormatIndex = listIndex(reader.i32(), DateFormatCount);
    m_dateColor = reader.i32();
    m_showWeek = reader.u8();
    // The check comes before the value is narrowed to a byte. A stored 257 is outside the list and
    // becomes 0; narrowed first, it would pass as 1.
    m_weekFormat = std::uint8_t(listIndex(reader.i32(), WeekFormatCount));
    m_weekColor = reader.i32();
    m_showTime = reader.u8();
    m_timeFormat = reader.fixedAnsi(FormatSize);
    TimeFormatIndex = listIndex(reader.i32(), TimeFormatCount);
    m_timeColor = reader.i32();
}

// ---------------------------------------------------------------- watch

TWatchRegionInfo::TWatchRegionInfo(QObject *owner, const TRegionBaseInfo *templ, ITreeNode *node, int width,
                                   int height)
    : TTimerRegionInfo(owner, templ, node, width, height)
{
    Kind = rtWatch;
    finishConstruction();
}

void TWatchRegionInfo::SetStyle(std::uint8_t value)
{
    // Stored without going through ChangeField, so the dial is drawn again even when the style is
    // the one already held.
    m_style = value;
    Repaint();
}

void TWatchRegionInfo::SetHourTick(const TWatchPen &pen)
{
    RegionKind::ChangeField(*this, m_hourTick, pen);
}

void TWatchRegionInfo::Set369Tick(const TWatchPen &pen)
{
    RegionKind::ChangeField(*this, m_tick369, pen);
}

void TWatchRegionInfo::SetMinuteTick(const TWatchPen &pen)
{
    RegionKind::ChangeField(*this, m_minuteTick, pen);
}

void TWatchRegionInfo::SetHourLine(const TWatchPen &pen)
{
    RegionKind::ChangeField(*this, m_hourLine, pen);
}

void TWatchRegionInfo::SetMinuteLine(const TWatchPen &pen)
{
    RegionKind::ChangeField(*this, m_minuteLine, pen);
}

void TWatchRegionInfo::SetSecondLine(const TWatchPen &pen)
{
    RegionKind::ChangeField(*this, m_secondLine, pen);
}

void TWatchRegionInfo::DrawContent(TLedBitmap &bitmap)
{
    if (!isLoaded())
        return;
    // The background is filled first, as the dial is drawn over what the bitmap holds.
    RegionKind::FillUnlit(bitmap);
    drawWatchDial(bitmap, *this, GetShowTime());
}

std::unique_ptr<TRegionInfo> TWatchRegionInfo::Clone() const
{
    return RegionKind::CloneThroughRecord(*this);
}

qsizetype TWatchRegionInfo::GetDataSize() const
{
    return TTimerRegionInfo::GetDataSize() + WatchPartSize;
}

void TWatchRegionInfo::SaveToWriter(ByteWriter &writer) const
{
    TTimerRegionInfo::SaveToWriter(writer);
    writer.i32(m_style);
    // Six pens of two four-byte numbers and the style make 4 + 6 * 8 = 52 bytes. LoadFromReader
    // lists the pens in the same order; swapping two in one list alone would exchange their widths
    // and colours.
    for (const TWatchPen *pen : {&m_hourTick, &m_tick369, &m_minuteTick, &m_hourLine, &m_minuteLine, &m_secondLine}) {
        writer.i32(pen->Width);
        writer.i32(pen->Color);
    }
}

void TWatchRegionInfo::LoadFromReader(ByteReader &reader)
{
    TTimerRegionInfo::LoadFromReader(reader);
    m_style = std::uint8_t(reader.i32() & 0xFF);
    for (TWatchPen *pen : {&m_hourTick, &m_tick369, &m_minuteTick, &m_hourLine, &m_minuteLine, &m_secondLine}) {
        pen->Width = reader.i32();
        pen->Color = reader.i32();
    }
    // After a load the second line is one wide, whatever the record says. Its width is still read
    // in the loop, as the colour comes after it.
    m_secondLine.Width = 1;
}

// ---------------------------------------------------------------- timing

TTimingRegionInfo::TTimingRegionInfo(QObject *owner, const TRegionBaseInfo *templ, ITreeNode *node, int width,
                                     int height)
    : TTimerRegionInfo(owner, templ, node, width, height),
      Colors(RegionKind::RedColorLists(2, 9)),
      m_destDateTime(DayCount::fromDateTime(ModelClock::Now()))
{
    // The target starts as the moment of construction, so a new region has nothing left to count
    // down until SetDestDateTime is called.
    Kind = rtTiming;
    finishConstruction();
}

void TTimingRegionInfo::SetCountMode(std::uint8_t value)
{
    // Mode 0 counts down to the target; any other value counts the time since it.
    RegionKind::ChangeField(*this, m_countMode, value);
}

void TTimingRegionInfo::SetDestDateTime(double value)
{
    RegionKind::ChangeField(*this, m_destDateTime, value);
}

void TTimingRegionInfo::SetShowDay(std::uint8_t value)
{
    RegionKind::ChangeField(*this, m_showDay, value);
}

void TTimingRegionInfo::SetShowHour(std::uint8_t value)
{
    RegionKind::ChangeField(*this, m_showHour, value);
}

void TTimingRegionInfo::SetShowMinute(std::uint8_t value)
{
    RegionKind::ChangeField(*this, m_showMinute, value);
}

void TTimingRegionInfo::SetShowSecond(std::uint8_t value)
{
    RegionKind::ChangeField(*this, m_showSecond, value);
}

void TTimingRegionInfo::SetNumberColor(std::int32_t value)
{
    RegionKind::ChangeField(*this, m_numberColor, value);
}

void TTimingRegionInfo::SetUnitColor(std::int32_t value)
{
    RegionKind::ChangeField(*this, m_unitColor, value);
}

void TTimingRegionInfo::SetTwoLine(std::uint8_t value)
{
    RegionKind::ChangeField(*this, m_twoLine, value);
}

TTimeSpanParts TTimingRegionInfo::GetTimeSpan() const
{
    // Both moments as wall-clock times, so that a change of daylight saving
    // time between them neither adds nor removes an hour.
    const QDateTime now = ModelClock::Now();
    const QDateTime nowWall(now.date(), now.time(), Qt::UTC);
    const QDateTime dest = DayCount::toDateTime(m_destDateTime);
    const QDateTime destWall(dest.date(), dest.time(), Qt::UTC);
    // The time correction of the timer part plays no role here: the span uses the model clock
    // directly and not GetShowTime.
    const qint64 msecs = m_countMode == 0 ? nowWall.msecsTo(destWall) : destWall.msecsTo(nowWall);
    // A countdown that has run out, or a count whose start is still ahead, gives a span of zeros
    // and no negative numbers.
    if (msecs <= 0)
        return {};
    // Each total is cut to whole units, then the part already held by the larger unit is taken
    // off. 93784 seconds are 1563 minutes, 26 hours and 1 day, which leaves 1 day, 2 hours, 3
    // minutes and 4 seconds.
    const std::int64_t seconds = msecs / 1000;
    const std::int64_t minutes = seconds / 60;
    const std::int64_t hours = minutes / 60;
    const std::int64_t days = hours / 24;
    return {days, hours - 24 * days, minutes - 60 * hours, seconds - 60 * minutes};
}

QString TTimingRegionInfo::FormatNumber(std::int64_t value)
{
    // Pads single digits only: 7 becomes "07", while 10 and 123 stay as they are.
    return value >= 0 && value <= 9 ? QStringLiteral("0") + QString::number(value) : QString::number(value);
}

std::optional<std::int64_t> TTimingRegionInfo::LargestNumber(int unit) const
{
    const std::array<std::uint8_t, UnitCount> shown{m_showDay, m_showHour, m_showMinute, m_showSecond};
    // A hidden unit has no number of its own, and neither has an index outside the four units.
    if (unit < 0 || unit >= UnitCount || shown[std::size_t(unit)] != 1)
        return std::nullopt;
    std::int64_t perLarger = 1;
    // Walks up to the nearest larger unit that is shown and multiplies on the way, as a hidden
    // unit's amount is carried into this one. For minutes with the hours hidden and the days shown
    // this is 60 * 24 = 1440, so the largest number is 1439.
    for (int larger = unit - 1; larger >= 0; --larger) {
        perLarger *= SmallerPerUnit[std::size_t(larger)];
        if (shown[std::size_t(larger)] == 1)
            return perLarger - 1;
    }
    // No larger unit is shown, so this one takes up the whole span and has no upper limit. Days
    // always end here.
    return std::nullopt;
}

QString TTimingRegionInfo::GetDisplayText(QStringList *parts)
{
    // The list is filled with empty strings before the loaded check, so the caller can index it
    // even when no text is made.
    if (parts)
        *parts = QStringList(TextPartCount);
    if (!isLoaded())
        return {};

    const TTimeSpanParts span = GetTimeSpan();
    struct Unit
    {
        std::uint8_t shown;
        std::int64_t value;
        QString label;
    };
    const std::array<Unit, UnitCount> units{{
        {m_showDay, span.Days, MessageText("Comm.TimingDayLabel", "天")},
        {m_showHour, span.Hours, MessageText("Comm.TimingHourLabel", "时")},
        {m_showMinute, span.Minutes, MessageText("Comm.TimingMinuteLabel", "分")},
        {m_showSecond, span.Seconds, MessageText("Comm.TimingSecondLabel", "秒")},
    }};

    if (EnabledText() == 1)
        RegionKind::SetLineColor(Colors, 0, 0, Font().Color);
    QString shownUnits;
    std::int64_t carried = 0; // hidden larger units, in the current unit
    int colorItem = 0;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const Unit &unit = units[i];
        // What hidden larger units hold is added to the next one shown. With 2 days and 3 hours
        // and the days hidden, 2 * 24 = 48 is carried and the hours show 51; with the hours hidden
        // as well, 51 * 60 = 3060 goes to the minutes. Hidden units below the last one shown are
        // dropped, so 3 minutes and 59 seconds show as 03 minutes.
        const std::int64_t value = carried + unit.value;
        carried = unit.shown == 1 ? 0 : value * SmallerPerUnit[i];
        if (unit.shown != 1)
            continue;
        const QString number = FormatNumber(value);
        if (!shownUnits.isEmpty())
            shownUnits += QLatin1Char('\t');
        shownUnits += number + QLatin1Char('\t') + unit.label;
        // The places in the list are fixed by the unit, two for each, and a hidden unit leaves its
        // two empty.
        if (parts) {
            (*parts)[int(2 * i)] = number;
            (*parts)[int(2 * i + 1)] = unit.label;
        }
        // Colours are packed, unlike the parts: with just minutes and seconds shown they take
        // items 0 to 3, while the parts are at 4 to 7. This follows the text, which has no gaps
        // for hidden units.
        RegionKind::SetLineColor(Colors, 1, colorItem++, m_numberColor);
        RegionKind::SetLineColor(Colors, 1, colorItem++, m_unitColor);
    }

    if (EnabledText() != 1)
        return shownUnits;
    // With every unit hidden the fixed text stands alone, without a line end after it.
    return shownUnits.isEmpty() ? Text() : Text() + QLatin1Char('\n') + shownUnits;
}

void TTimingRegionInfo::DrawContent(TLedBitmap &bitmap)
{
    if (!isLoaded())
        return;
    RegionKind::FillUnlit(bitmap);
    if (bitmap.isNull())
        return;
    // As the card draws it: every number from the digit glyphs, in a place
    // as wide as the largest number it can show.
    TimingMaker::Draw(*this, bitmap, SignColors().Filter());
}

std::unique_ptr<TRegionInfo> TTimingRegionInfo::Clone() const
{
    return RegionKind::CloneThroughRecord(*this);
}

qsizetype TTimingRegionInfo::GetDataSize() const
{
    return TTimerRegionInfo::GetDataSize() + TimingPartSize;
}

void TTimingRegionInfo::SaveToWriter(ByteWriter &writer) const
{
    TTimerRegionInfo::SaveToWriter(writer);
    writer.i32(m_countMode);
    writer.f64(m_destDateTime);
    // One byte for each flag, from the day down to the second; LoadFromReader reads them back one
    // by one in this order.
    writeTimingShowFlags(writer, {m_showDay, m_showHour, m_showMinute, m_showSecond});
    writer.i32(m_numberColor);
    writer.i32(m_unitColor);
    writer.u8(m_twoLine);
}

void TTimingRegionInfo::LoadFromReader(ByteReader &reader)
{
    TTimerRegionInfo::LoadFromReader(reader);
    // Narrowed to its low byte like the other modes, so a stored 256 counts down as 0 does.
    m_countMode = std::uint8_t(reader.i32() & 0xFF);
    m_destDateTime = reader.f64();
    m_showDay = reader.u8();
    m_showHour = reader.u8();
    m_showMinute = reader.u8();
    m_showSecond = reader.u8();
    m_numberColor = reader.i32();
    m_unitColor = reader.i32();
    m_twoLine = reader.u8();
}
