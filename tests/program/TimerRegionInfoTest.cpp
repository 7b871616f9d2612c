/*
 * Checks the clock, watch and timing regions against a fixed "now", so that every expected text
 * can be written out in full. The clock tests cover date formats, week-day names, the order and
 * colours of lines and the time difference; the timing tests cover the span to or from a
 * destination and how it is split into the shown units. Further tests run tables of setters, draw
 * on fake canvases, switch the window language and step the preview by hand. The clock source is
 * installed before a region is made, since a timing region takes its first destination from it.
 */
#include "RegionKindsTestSupport.h"

#include "DayCount.h"
#include "LanguageHandler.h"
#include "ShippedLanguage.h"
#include "TestSupport.h"
#include "uAnimatorImage.h"
#include "uTempretureRegionInfo.h"
#include "uTimerRegionInfo.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <gtest/gtest.h>

using namespace RegionKindsTest;
using namespace ModelTest;

namespace {

// Tuesday, 5 March 2024, 07:08:09.
const QDateTime Tuesday(QDate(2024, 3, 5), QTime(7, 8, 9));

// Both texts are UTF-8, because some formats hold Chinese characters between the fields.
struct FormatCase
{
    const char *format;
    const char *expected;
};

class ClockFormatTest : public ::testing::TestWithParam<FormatCase>
{
};

} // namespace

TEST_P(ClockFormatTest, FormatsTheInjectedMoment)
{
    EXPECT_EQ(TClockRegionInfo::FormatDateTime(QString::fromUtf8(GetParam().format), Tuesday),
              QString::fromUtf8(GetParam().expected));
}

// Text that is no field is copied as it stands, so a format without fields comes back unchanged
// and an empty one gives an empty text.
INSTANTIATE_TEST_SUITE_P(
    Formats, ClockFormatTest,
    ::testing::Values(
        // The option frame's date and time lists.
        FormatCase{"YYYY/MM/DD", "2024/03/05"}, FormatCase{"MM/DD/YYYY", "03/05/2024"},
        FormatCase{"DD/MM/YYYY", "05/03/2024"}, FormatCase{"YYYY年MM月DD日", "2024年03月05日"},
        FormatCase{"HH:MM:SS", "07:08:09"}, FormatCase{"HH:MM", "07:08"},
        FormatCase{"HH时MM分SS秒", "07时08分09秒"}, FormatCase{"HH時MM分", "07時08分"},
        // Month or minutes: "M" means minutes only after an hour field.
        FormatCase{"MM", "03"}, FormatCase{"MM HH", "03 07"}, FormatCase{"HH-MM", "07-08"},
        // Short fields, two-digit years, lower case, "N" for minutes.
        FormatCase{"yy-m-d", "24-3-5"}, FormatCase{"h:nn", "7:08"}, FormatCase{"s", "9"},
        FormatCase{"YYY", "2024"}, FormatCase{"", ""}, FormatCase{"星期", "星期"}));

TEST(ClockWeekNames, DayByGroupFromTheTable)
{
    // Rows are the week formats 0 to 2 and columns the days from Sunday. The blanks in " Tues."
    // and " Fri." belong to the names and must be kept.
    const char *const expected[3][7] = {
        {"星期天", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"},
        {"Sun", "Mon", " Tues.", "Wed.", "Thur.", " Fri.", "Sat."},
        {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"},
    };
    auto clock = makeKind<TClockRegionInfo>();
    // A Sunday, so adding the column number gives that column's day. Qt numbers the days 1 for
    // Monday to 7 for Sunday, which makes Sunday the case where a wrong mapping to column 0 would
    // show.
    const QDate sunday(2024, 3, 3);
    for (int group = 0; group < 3; ++group) {
        clock->SetWeekFormat(std::uint8_t(group));
        for (int day = 0; day < 7; ++day) {
            SCOPED_TRACE(testing::Message() << "group " << group << " day " << day);
            EXPECT_EQ(clock->FormatWeek(QDateTime(sunday.addDays(day), QTime(12, 0))), QString::fromUtf8(expected[group][day]));
        }
    }
}

// For week format 0, GetWeekNames shortens the names to one character while FormatWeek gives them
// in full. In the other formats GetWeekNames keeps the whole name, blanks included.
TEST(ClockWeekNames, ShortChineseNamesAreTheLastCharacter)
{
    auto clock = makeKind<TClockRegionInfo>();
    EXPECT_EQ(clock->GetWeekNames(), (QStringList{"日", "一", "二", "三", "四", "五", "六"}));
    clock->SetWeekFormat(1);
    EXPECT_EQ(clock->GetWeekNames().at(2), QStringLiteral(" Tues."));
}

TEST(ClockWeekNames, AWeekFormatBeyondTheTableMeansTheFirst)
{
    auto clock = makeKind<TClockRegionInfo>();
    // The formats end at 2. With 9 both FormatWeek and GetWeekNames must fall back to format 0 and
    // not read past the table.
    clock->SetWeekFormat(9);
    EXPECT_EQ(clock->FormatWeek(Tuesday), QStringLiteral("星期二"));
    EXPECT_EQ(clock->GetWeekNames().at(0), QStringLiteral("日"));
}

TEST(ClockDisplayText, ANewClockShowsDateWeekDayAndTime)
{
    ScopedNow now(Tuesday);
    auto clock = makeKind<TClockRegionInfo>();
    EXPECT_EQ(clock->GetDisplayText(), QStringLiteral("2024/03/05\n星期二\n07:08:09"));
    EXPECT_EQ(clock->DisplayInfo().GetDisplayMode(), 1);
    EXPECT_EQ(clock->DisplayInfo().GetStayTime(), 1000);
}

TEST(ClockDisplayText, LinesAndColoursFollowTheShownParts)
{
    ScopedNow now(Tuesday);
    auto clock = makeKind<TClockRegionInfo>();
    // Only the hour, which keeps the last line of each expected text down to "07".
    clock->SetTimeFormat(QStringLiteral("HH"));
    clock->SetDateColor(0x01);
    clock->SetWeekColor(0x02);
    clock->SetTimeColor(0x03);
    // The font colour is the colour of the fixed text. With 4 here and 1, 2 and 3 for date, week
    // and time, each number in lineColors names one part.
    TLedFontRecord font = clock->Font();
    font.Color = 0x04;
    clock->SetFont(font);

    struct Case
    {
        const char *name;
        std::uint8_t enabledText, exchange, showDate, showWeek;
        QString text;
        QString expected;
        // One entry per line, compared with the first item of that line's colours.
        QList<std::int32_t> lineColors;
    };
    const Case cases[] = {
        {"date, week, time", 0, 0, 1, 1, {}, "2024/03/05\n星期二\n07", {1, 2, 3}},
        {"week before date", 0, 1, 1, 1, {}, "星期二\n2024/03/05\n07", {2, 1, 3}},
        {"no week", 0, 0, 1, 0, {}, "2024/03/05\n07", {1, 3}},
        {"fixed text first", 1, 0, 1, 1, "现在", "现在\n2024/03/05\n星期二\n07", {4, 1, 2, 3}},
        // An empty fixed text still owns line 0: the parts keep their colours.
        {"empty fixed text", 1, 0, 0, 1, {}, "星期二\n07", {4, 2, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one clock, so each sets all five values again and takes nothing over
        // from the case before.
        clock->SetEnabledText(c.enabledText);
        clock->SetDateWeekExchange(c.exchange);
        clock->SetShowDate(c.showDate);
        clock->SetShowWeek(c.showWeek);
        clock->SetText(c.text);
        // Starts every case from fresh colours, so that the ones checked below were set by this
        // case's GetDisplayText and not left by an earlier one. That call must therefore come
        // before the colours are read.
        clock->Colors = RegionKind::RedColorLists(4, 1);
        EXPECT_EQ(clock->GetDisplayText(), c.expected);
        for (int line = 0; line < c.lineColors.size(); ++line)
            EXPECT_EQ(clock->Colors[line][0].Color, c.lineColors[line]) << "line " << line;
    }
}

TEST(TimerShowTime, TheTimeDifferenceMovesNow)
{
    ScopedNow now(Tuesday);
    auto clock = makeKind<TClockRegionInfo>();
    EXPECT_EQ(clock->GetShowTime(), Tuesday);
    // A new clock adds the difference: 1 hour 30 minutes is 90 * 60 seconds ahead. Type 0
    // subtracts the same amount.
    clock->SetDeltHour(1);
    clock->SetDeltMinute(30);
    EXPECT_EQ(clock->GetShowTime(), Tuesday.addSecs(90 * 60));
    clock->SetDeltType(0);
    EXPECT_EQ(clock->GetShowTime(), Tuesday.addSecs(-90 * 60));
    clock->SetDeltHour(12);
    clock->SetDeltMinute(59);
    // Going back 12:59 from 07:08:09 passes midnight: 31:08:09 - 12:59:00 = 18:09:09 on the day
    // before.
    EXPECT_EQ(clock->GetShowTime(), QDateTime(QDate(2024, 3, 4), QTime(18, 9, 9)));
}

// --- Timing --------------------------------------------------------------

namespace {

// Thirty seconds before midnight, so that even a short span crosses into the next day: from here
// to 00:00:45 is 1 minute 15 seconds.
const QDateTime TimingNow(QDate(2024, 3, 5), QTime(23, 59, 30));

// Count mode 0 counts down to dest and 1 counts up from it. The expected parts are days, hours,
// minutes and seconds.
struct SpanCase
{
    const char *name;
    std::uint8_t countMode;
    QDateTime dest;
    TTimeSpanParts expected;
};

class TimingSpanTest : public ::testing::TestWithParam<SpanCase>
{
};

} // namespace

TEST_P(TimingSpanTest, WholeUnitsOfTheSpan)
{
    ScopedNow now(TimingNow);
    auto timing = makeKind<TTimingRegionInfo>();
    timing->SetCountMode(GetParam().countMode);
    // The destination is stored as a day count whose fraction is the time of day, so the cases
    // also show that whole seconds survive the conversion there and back.
    timing->SetDestDateTime(DayCount::fromDateTime(GetParam().dest));
    EXPECT_EQ(timing->GetTimeSpan(), GetParam().expected);
}

// A span in the wrong direction for its mode gives zeros, not negative parts, and half a second is
// cut to 0. Days have no upper limit, as the 400 shows. The last case starts at 06:00 on 29
// December 1899; up to 23:59:30 on 5 March 2024 that makes 45357 days and 17:59:30.
INSTANTIATE_TEST_SUITE_P(
    Spans, TimingSpanTest,
    ::testing::Values(
        SpanCase{"DownOverMidnight", 0, QDateTime(QDate(2024, 3, 6), QTime(0, 0, 45)), {0, 0, 1, 15}},
        SpanCase{"DownDaysAhead", 0, TimingNow.addSecs(((3 * 24 + 2) * 60 + 3) * 60 + 4), {3, 2, 3, 4}},
        SpanCase{"DownIntoThePast", 0, TimingNow.addSecs(-10), {0, 0, 0, 0}},
        SpanCase{"DownToNow", 0, TimingNow, {0, 0, 0, 0}},
        SpanCase{"DownHalfASecond", 0, TimingNow.addMSecs(500), {0, 0, 0, 0}},
        SpanCase{"DownAYearAhead", 0, TimingNow.addDays(400), {400, 0, 0, 0}},
        SpanCase{"UpFromThePast", 1, TimingNow.addSecs(-(2 * 86400 + 1)), {2, 0, 0, 1}},
        SpanCase{"UpFromTheFuture", 1, TimingNow.addSecs(60), {0, 0, 0, 0}},
        SpanCase{"UpFromBeforeTheEpoch", 1, QDateTime(QDate(1899, 12, 29), QTime(6, 0)),
                 {45357, 17, 59, 30}}),
    [](const auto &info) { return std::string(info.param.name); });

// Padding only fills up to two characters. Longer numbers are not cut, which SecondsOnly below
// needs for its 3723, and -1 already has two characters.
TEST(TimingNumbers, TwoDigitsAtLeast)
{
    EXPECT_EQ(TTimingRegionInfo::FormatNumber(0), QStringLiteral("00"));
    EXPECT_EQ(TTimingRegionInfo::FormatNumber(9), QStringLiteral("09"));
    EXPECT_EQ(TTimingRegionInfo::FormatNumber(10), QStringLiteral("10"));
    EXPECT_EQ(TTimingRegionInfo::FormatNumber(3723), QStringLiteral("3723"));
    EXPECT_EQ(TTimingRegionInfo::FormatNumber(-1), QStringLiteral("-1"));
}

namespace {

// The four flags choose the units to show. spanSeconds is added to TimingNow to get the
// destination, so a negative span lies in the past.
struct DisplayCase
{
    const char *name;
    std::uint8_t day, hour, minute, second;
    qint64 spanSeconds;
    const char *expected;
};

class TimingDisplayTest : public ::testing::TestWithParam<DisplayCase>
{
};

} // namespace

// A hidden larger unit is carried into the next smaller one that is shown, while a hidden smaller
// unit is dropped. The count mode stays at its default, counting down.
TEST_P(TimingDisplayTest, ShownUnitsHoldTheHiddenLargerOnes)
{
    ScopedNow now(TimingNow);
    auto timing = makeKind<TTimingRegionInfo>();
    timing->SetDestDateTime(DayCount::fromDateTime(TimingNow.addSecs(GetParam().spanSeconds)));
    timing->SetShowDay(GetParam().day);
    timing->SetShowHour(GetParam().hour);
    timing->SetShowMinute(GetParam().minute);
    timing->SetShowSecond(GetParam().second);
    EXPECT_EQ(timing->GetDisplayText(), QString::fromUtf8(GetParam().expected));
}

// With days hidden, 51 hours stay 51 and do not become 2 days and 3 hours. With hours hidden, the
// 2 hours and 5 minutes after the full day become 125 minutes. With minutes and seconds hidden,
// 59:59 is cut off and does not round the hour up.
INSTANTIATE_TEST_SUITE_P(
    Units, TimingDisplayTest,
    ::testing::Values(
        DisplayCase{"All", 1, 1, 1, 1, ((26 * 60) + 3) * 60 + 4, "01\t天\t02\t时\t03\t分\t04\t秒"},
        DisplayCase{"SecondsOnly", 0, 0, 0, 1, 3723, "3723\t秒"},
        DisplayCase{"DaysHidden", 0, 1, 1, 1, 51 * 3600, "51\t时\t00\t分\t00\t秒"},
        DisplayCase{"HoursHidden", 1, 0, 1, 1, 86400 + 2 * 3600 + 5 * 60, "01\t天\t125\t分\t00\t秒"},
        DisplayCase{"SmallerHiddenDropped", 1, 1, 0, 0, 86400 + 3600 + 59 * 60 + 59, "01\t天\t01\t时"},
        DisplayCase{"Past", 1, 1, 1, 1, -100, "00\t天\t00\t时\t00\t分\t00\t秒"},
        DisplayCase{"NothingShown", 0, 0, 0, 0, 100, ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TimingDisplayText, FixedTextPartsAndColours)
{
    ScopedNow now(TimingNow);
    auto timing = makeKind<TTimingRegionInfo>();
    // Two hours and seven seconds: the hidden minutes are 0, so the seconds show 07 with nothing
    // carried into them.
    timing->SetDestDateTime(DayCount::fromDateTime(TimingNow.addSecs(2 * 3600 + 7)));
    timing->SetShowDay(0);
    timing->SetShowMinute(0);
    timing->SetNumberColor(0x11);
    timing->SetUnitColor(0x22);
    TLedFontRecord font = timing->Font();
    font.Color = 0x33;
    timing->SetFont(font);
    timing->SetText(QStringLiteral("距开幕"));
    timing->SetEnabledText(1);

    QStringList parts;
    EXPECT_EQ(timing->GetDisplayText(&parts), QStringLiteral("距开幕\n02\t时\t07\t秒"));
    // parts has a fixed place for each number and unit, in the order day, hour, minute, second.
    // Hidden units leave theirs empty, and the fixed text is not among them.
    EXPECT_EQ(parts, (QStringList{"", "", "02", "时", "", "", "07", "秒"}));
    EXPECT_EQ(timing->Colors[0][0].Color, 0x33);
    // Unlike parts, the colours have no gaps: the two shown units take items 0 to 3, and the other
    // five of the nine items are 255.
    const QList<std::int32_t> line1{0x11, 0x22, 0x11, 0x22, 255, 255, 255, 255, 255};
    for (int i = 0; i < line1.size(); ++i)
        EXPECT_EQ(timing->Colors[1][i].Color, line1[i]) << "item " << i;

    // With no unit shown, the fixed text stands alone without a line break after it. The parts
    // list still holds the earlier values when it is passed in again, so the call has to empty all
    // eight places.
    timing->SetShowHour(0);
    timing->SetShowSecond(0);
    EXPECT_EQ(timing->GetDisplayText(&parts), QStringLiteral("距开幕"));
    EXPECT_EQ(parts, QStringList(8));
}

TEST(TimingDefaults, CountsDownFromTheMomentOfCreation)
{
    // Must come before makeKind, because the region takes its destination from the clock source
    // while it is being created.
    ScopedNow now(TimingNow);
    auto timing = makeKind<TTimingRegionInfo>();
    EXPECT_EQ(timing->DestDateTime(), DayCount::fromDateTime(TimingNow));
    EXPECT_EQ(timing->CountMode(), 0);
    EXPECT_EQ(timing->Colors.size(), 2);
    EXPECT_EQ(timing->Colors[1].size(), 9);
}

// --- Setters ---------------------------------------------------------------

namespace {

const TLedFontRecord OtherFont{QStringLiteral("Arial"), 30, 0x00FF00, 1, 1, 0};

// Each entry pairs a setter's name with a call that gives a new region another value. A setter
// that reports only changes would stay silent if that value were the default: a new clock adds its
// time difference, so SetDeltType uses 0, and it shows the date, so SetShowDate uses 0. Check the
// value here when a default changes.
std::vector<SetterTable> timerSetterTables()
{
    using C = TClockRegionInfo;
    using W = TWatchRegionInfo;
    using T = TTimingRegionInfo;
    return {
        {"Clock", maker<C>(),
         {setter<C>("SetText", [](C &r) { r.SetText("A"); }),
          setter<C>("SetEnabledText", [](C &r) { r.SetEnabledText(1); }),
          setter<C>("SetTextOffset", [](C &r) { r.SetTextOffset({0, 0, 0, 1}); }),
          setter<C>("SetDeltType", [](C &r) { r.SetDeltType(0); }),
          setter<C>("SetDeltHour", [](C &r) { r.SetDeltHour(2); }),
          setter<C>("SetDeltMinute", [](C &r) { r.SetDeltMinute(2); }),
          setter<C>("SetFont", [](C &r) { r.SetFont(OtherFont); }, false),
          setter<C>("SetMultiLine", [](C &r) { r.SetMultiLine(0); }),
          setter<C>("SetFieldSpace", [](C &r) { r.SetFieldSpace(4); }),
          setter<C>("SetDateWeekExchange", [](C &r) { r.SetDateWeekExchange(1); }),
          setter<C>("SetShowDate", [](C &r) { r.SetShowDate(0); }),
          setter<C>("SetDateFormat", [](C &r) { r.SetDateFormat("DD/MM/YYYY"); }),
          setter<C>("SetDateColor", [](C &r) { r.SetDateColor(1); }),
          setter<C>("SetShowWeek", [](C &r) { r.SetShowWeek(0); }),
          setter<C>("SetWeekFormat", [](C &r) { r.SetWeekFormat(2); }),
          setter<C>("SetWeekColor", [](C &r) { r.SetWeekColor(1); }),
          setter<C>("SetShowTime", [](C &r) { r.SetShowTime(0); }),
          setter<C>("SetTimeFormat", [](C &r) { r.SetTimeFormat("HH:MM"); }),
          setter<C>("SetTimeColor", [](C &r) { r.SetTimeColor(1); })}},
        {"Watch", maker<W>(),
         {setter<W>("SetStyle", [](W &r) { r.SetStyle(1); }, false, false),
          setter<W>("SetHourTick", [](W &r) { r.SetHourTick({2, 1}); }),
          setter<W>("Set369Tick", [](W &r) { r.Set369Tick({3, 255}); }),
          setter<W>("SetMinuteTick", [](W &r) { r.SetMinuteTick({1, 255}); }),
          setter<W>("SetHourLine", [](W &r) { r.SetHourLine({1, 2}); }),
          setter<W>("SetMinuteLine", [](W &r) { r.SetMinuteLine({2, 255}); }),
          setter<W>("SetSecondLine", [](W &r) { r.SetSecondLine({1, 3}); })}},
        {"Timing", maker<T>(),
         {setter<T>("SetCountMode", [](T &r) { r.SetCountMode(1); }),
          setter<T>("SetDestDateTime", [](T &r) { r.SetDestDateTime(1.5); }),
          setter<T>("SetShowDay", [](T &r) { r.SetShowDay(0); }),
          setter<T>("SetShowHour", [](T &r) { r.SetShowHour(0); }),
          setter<T>("SetShowMinute", [](T &r) { r.SetShowMinute(0); }),
          setter<T>("SetShowSecond", [](T &r) { r.SetShowSecond(0); }),
          setter<T>("SetNumberColor", [](T &r) { r.SetNumberColor(1); }),
          setter<T>("SetUnitColor", [](T &r) { r.SetUnitColor(1); }),
          setter<T>("SetTwoLine", [](T &r) { r.SetTwoLine(1); })}},
    };
}

} // namespace

TEST(TimerRegionSetters, ReportAndRepaintOnlyOnChange)
{
    for (const SetterTable &table : timerSetterTables())
        expectSettersReportAndRepaint(table);
}

// The clock is built directly on the fake panel, so that the test can reach the canvas that
// belongs to it.
TEST(TimerRegionDrawing, ContentIsUnlitUntilTheMakersDrawOnIt)
{
    ScopedNow now(Tuesday);
    FakeViews views;
    TClockRegionInfo clock(&views.Panel, nullptr, nullptr, 128, 32);
    FakeCanvas *canvas = views.last();
    // Replaces the content with a bitmap smaller than the region's 128 by 32, which shows that the
    // frame takes its size from the content. The pixels read are the last corner after Repaint and
    // the first one after NextFrame.
    canvas->Content = TLedBitmap(8, 4);
    clock.Repaint();
    EXPECT_EQ(canvas->Content.pixelArgb(7, 3), 0xFF444444u);
    const TLedBitmap frame = clock.NextFrame();
    EXPECT_EQ(frame.size(), QSize(8, 4));
    EXPECT_EQ(frame.pixelArgb(0, 0), 0xFF444444u);
}

// What the sign shows of a clock and a temperature is the region's own
// setting: the same week-day names (the English ones with their blanks) and
// the same unit of any other mode, whichever shipped language the window
// speaks.
TEST(ShippedLanguages, WeekNamesAndTheOtherTemperatureUnitAreTheRegionsOwn)
{
    // Adding 4 to this Sunday gives a Thursday, the same day as index 4 in the list of names.
    const QDate sunday(2024, 3, 3);
    for (const int systemLanguage : {1033, 2052}) {
        SCOPED_TRACE(systemLanguage);
        const TestSupport::ScopedShippedLanguage language(systemLanguage);
        ASSERT_TRUE(language.loaded());
        EXPECT_EQ(TClockRegionInfo::WeekDayNames(0).at(0), QStringLiteral("星期天"));
        EXPECT_EQ(TClockRegionInfo::WeekDayNames(1),
                  (QStringList{"Sun", "Mon", " Tues.", "Wed.", "Thur.", " Fri.", "Sat."}));
        // Made after the language is loaded, so a name taken from the language at creation would
        // show up here as well.
        auto clock = makeKind<TClockRegionInfo>();
        EXPECT_EQ(clock->GetWeekNames().at(0), QStringLiteral("日"));
        clock->SetWeekFormat(2);
        EXPECT_EQ(clock->GetWeekNames().at(4), QStringLiteral("Thursday"));
        EXPECT_EQ(clock->FormatWeek(QDateTime(sunday.addDays(4), QTime(12, 0))), QStringLiteral("Thursday"));

        auto temperature = makeKind<TTempretureRegionInfo>();
        temperature->SetMode(2);
        EXPECT_EQ(temperature->GetUnitText(), QStringLiteral("度"));
        EXPECT_TRUE(temperature->GetDisplayText().endsWith(QStringLiteral("\t度")));
    }
}

// The timing unit labels are the window language's.
TEST(ShippedEnglishTexts, TimingUnitLabels)
{
    // Loaded before the region is made and its text is read. The span below holds one day, one
    // hour, one minute and one second, so all four labels appear.
    const TestSupport::ScopedShippedLanguage english(1033);
    ASSERT_TRUE(english.loaded());
    ScopedNow now(TimingNow);
    auto timing = makeKind<TTimingRegionInfo>();
    timing->SetDestDateTime(DayCount::fromDateTime(TimingNow.addSecs(86400 + 3600 + 60 + 1)));
    EXPECT_EQ(timing->GetDisplayText(), QStringLiteral("01\td\t01\th\t01\tm\t01\ts"));
}

TEST(TimerPreview, EachSecondShowsTheModelsNowUntilThePreviewStops)
{
    QDateTime now = Tuesday;
    // The source reads the local variable by reference, so changing now is enough to move the
    // model's time.
    const ModelClock::Source previous = ModelClock::Install([&now] { return now; });
    FakeViews views;
    // Held by pointer so that the region can be destroyed further down while its preview is still
    // running.
    auto clock = std::make_unique<TClockRegionInfo>(&views.Panel, nullptr, nullptr, 128, 32);
    FakeCanvas *canvas = views.last();
    canvas->Content = TLedBitmap(64, 32);
    // Brings the frames to one pixel format, since QImages of different formats compare as
    // unequal.
    const auto lastFrame = [&] { return canvas->Frames.last().image().convertToFormat(QImage::Format_RGB32); };

    clock->SetPreviewing(true);
    // Calls the tick directly, so the test need not wait for a real second to pass.
    clock->Animator().TimerTick();
    ASSERT_EQ(canvas->Frames.size(), 1);
    const QImage first = lastFrame();
    EXPECT_EQ(first, clock->GetCurrentFrame().image());
    EXPECT_EQ(clock->Animator().timerInterval(), 1000);

    // One second later the seconds field differs, so the new frame must differ from the first and
    // still match what the region draws for the current time.
    now = now.addSecs(1);
    clock->Animator().TimerTick();
    ASSERT_EQ(canvas->Frames.size(), 2);
    EXPECT_NE(lastFrame(), first) << "the seconds moved on";
    EXPECT_EQ(lastFrame(), clock->GetCurrentFrame().image());

    clock->SetPreviewing(false);
    EXPECT_FALSE(clock->Animator().isTimerActive());
    // A tick that arrives after the stop must add no frame, so the count stays at 2.
    clock->Animator().TimerTick();
    EXPECT_EQ(canvas->Frames.size(), 2);

    // Freed while the preview runs: its timer goes with it.
    clock->SetPreviewing(true);
    // Destroys the region in the middle of a preview. Running the event loop afterwards gives a
    // timer event that is still pending the chance to be delivered.
    clock.reset();
    QCoreApplication::processEvents();
    ModelClock::Install(previous);
}
