/*
 * Checks the display state of a card in three forms: a packed 36-byte record, the text that
 * carries the on and off schedules, and the comma-separated reply whose key letter selects the
 * field. Setters, Assign and parsed items report changes, while loading a record does not.
 * GetScheduleText writes what ParseReplyText reads, so the two must change together. Dates and
 * times are day counts, built here with dayCount.
 */
#include "uDisplayInfo.h"

#include "DayCount.h"
#include "RecordTestSupport.h"
#include "QvError.h"

#include <gtest/gtest.h>

namespace {

// "N" starts the on schedule and "F" the off schedule. Each has 20 parts: a leading 1, flags 1 to
// 13, then year, month, day, hour, minute and second. The date 1899-12-30 at midnight is day count
// 0.
const QString DefaultSchedule = QStringLiteral(
    "N1-1-1-1-1-1-1-1-1-1-1-1-1-1-1899-12-30-00-00-00,F1-1-1-1-1-1-1-1-1-1-1-1-1-1-1899-12-30-00-00-00,");

// Uses the library's own conversion, so the exact floating-point comparisons below hold. Leaving
// out the time gives midnight.
double dayCount(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return DayCount::fromDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

} // namespace

TEST(DisplayInfo, DefaultRecordHasTheDocumentedLayout)
{
    GoldenRecord golden(36);
    putDefaultDisplayInfo(golden, 0);
    const QByteArray expected = golden.bytes();
    TDisplayInfo info;
    EXPECT_EQ(info.GetBinarySize(), 36);
    EXPECT_EQ(info.SaveToBytes(), expected);
}

TEST(DisplayInfo, EveryFieldIsWrittenAtItsOffset)
{
    TDisplayInfo info;
    info.SetScreenState(1);
    info.SetCardDateTime(dayCount(2012, 9, 20, 8, 5, 3));
    info.SetAutoBrightness(1);
    info.SetBrightness(7);
    info.SetTimedOnEnabled(1);
    info.SetTimedOffEnabled(0);
    info.SetOnTime(dayCount(1899, 12, 30, 6, 30));
    info.SetOffTime(dayCount(1899, 12, 30, 22, 15));
    info.SetOnMask(0x0006);
    info.SetOffMask(0x2000);
    // The fields are packed without alignment: the first 8-byte number starts at 1 and the 4-byte
    // brightness at 10, and the two masks end the record at 36.
    const QByteArray expected = GoldenRecord(36)
                                    .u8(0, 1)
                                    .f64(1, dayCount(2012, 9, 20, 8, 5, 3))
                                    .u8(9, 1)
                                    .i32(10, 7)
                                    .u8(14, 1)
                                    .u8(15, 0)
                                    .f64(16, dayCount(1899, 12, 30, 6, 30))
                                    .f64(24, dayCount(1899, 12, 30, 22, 15))
                                    .u16(32, 0x0006)
                                    .u16(34, 0x2000)
                                    .bytes();
    EXPECT_EQ(info.SaveToBytes(), expected);

    // Read back from the middle of a larger buffer, without change reports.
    const QByteArray data = QByteArray(5, 'x') + expected + QByteArray(3, 'y');
    TDisplayInfo copy;
    ChangeLog changes;
    copy.OnChange = changes.handler();
    // The end given here is 44, past the record's end at 41: extra data after the record is
    // allowed, too little is not.
    copy.LoadFromBytes(data, 5, data.size());
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(copy.SaveToBytes(), expected);
}

TEST(DisplayInfo, TruncatedRecordRaisesTheProjectFileError)
{
    const QByteArray record = TDisplayInfo().SaveToBytes();
    TDisplayInfo info;
    expectQvError([&] { info.LoadFromBytes(record.left(35), 0, 35); }, projectDamagedText(), "short data");
    // The size argument is the end of the data, even when the array is longer.
    expectQvError([&] { info.LoadFromBytes(record, 1, 36); }, projectDamagedText(), "past size");
    // The offset lies 4 bytes past the end, so the remaining length would be negative; this must
    // give the same error, not a read outside the data.
    expectQvError([&] { info.LoadFromBytes(record, 40, 36); }, projectDamagedText(), "offset past the end");
}

TEST(DisplayInfo, SettersAndAssignReportEveryWrite)
{
    TDisplayInfo info;
    ChangeLog changes;
    info.OnChange = changes.handler();
    info.SetBrightness(15); // unchanged, still reported
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.senders.back(), &info);

    TDisplayInfo source;
    source.SetScreenState(1);
    source.SetOffMask(4);
    changes.senders.clear();
    info.Assign(source);
    // One report for each of the ten fields, although the source differs from the defaults in only
    // two.
    EXPECT_EQ(changes.count(), 10);
    EXPECT_EQ(info.SaveToBytes(), source.SaveToBytes());
}

TEST(DisplayInfo, ScheduleTextOfTheDefaults)
{
    EXPECT_EQ(TDisplayInfo().GetScheduleText(), DefaultSchedule);
}

TEST(DisplayInfo, ScheduleTextListsFlagsInRisingOrderAndPadsTheTime)
{
    TDisplayInfo info;
    // In the text, flag n is part n after the leading 1, so these give 1, 0, 1, nine zeros and 1.
    // Bit 0 has no place in it.
    info.SetOnMask(0x0002 | 0x0008 | 0x2000); // flags 1, 3 and 13
    info.SetOnTime(dayCount(2012, 9, 20, 8, 5, 3));
    info.SetOffMask(0);
    info.SetOffTime(dayCount(2013, 1, 2, 23, 59, 58));
    EXPECT_EQ(info.GetScheduleText(),
              QStringLiteral("N1-1-0-1-0-0-0-0-0-0-0-0-0-1-2012-09-20-08-05-03,"
                             "F1-0-0-0-0-0-0-0-0-0-0-0-0-0-2013-01-02-23-59-58,"));
}

TEST(DisplayInfo, ParsingTheDefaultScheduleTextSetsBothSchedules)
{
    TDisplayInfo info;
    // Masks and on time are moved off their defaults first, so the checks below prove that parsing
    // wrote them.
    info.SetOnMask(0);
    info.SetOffMask(0);
    info.SetOnTime(5);
    info.ParseReplyText(DefaultSchedule);
    // Bits 1 to 13 set, bit 0 clear: 0x3FFE. A schedule with flags also turns its timer on.
    EXPECT_EQ(info.OnMask(), 0x3FFE);
    EXPECT_EQ(info.OffMask(), 0x3FFE);
    EXPECT_EQ(info.TimedOnEnabled(), 1);
    EXPECT_EQ(info.TimedOffEnabled(), 1);
    EXPECT_EQ(info.OnTime(), 0.0);
    EXPECT_EQ(info.OffTime(), 0.0);
}

TEST(DisplayInfo, ScheduleTextRoundTrips)
{
    TDisplayInfo info;
    // This mask sets the even flags 2 to 12 and the off mask the odd flags 1 to 11, so a shift by
    // one or a swap of the two schedules would show.
    info.SetOnMask(0x1554);
    info.SetOnTime(dayCount(2012, 9, 20, 8, 5, 3));
    info.SetOffMask(0x0AAA);
    info.SetOffTime(dayCount(2031, 12, 31, 23, 0, 1));
    TDisplayInfo parsed;
    parsed.ParseReplyText(info.GetScheduleText());
    EXPECT_EQ(parsed.OnMask(), 0x1554);
    EXPECT_EQ(parsed.OffMask(), 0x0AAA);
    EXPECT_EQ(parsed.OnTime(), info.OnTime());
    EXPECT_EQ(parsed.OffTime(), info.OffTime());
}

TEST(DisplayInfo, AScheduleWithoutFlagsIsDisabled)
{
    TDisplayInfo info;
    info.SetTimedOffEnabled(1);
    // The first argument picks the schedule, false for off, and the text comes without its key
    // letter. An empty mask turns the timer off, yet the time is still stored.
    info.ParseSchedule(false, QStringLiteral("1-0-0-0-0-0-0-0-0-0-0-0-0-0-2012-09-20-08-05-03"));
    EXPECT_EQ(info.OffMask(), 0);
    EXPECT_EQ(info.TimedOffEnabled(), 0);
    EXPECT_EQ(info.OffTime(), dayCount(2012, 9, 20, 8, 5, 3));
    EXPECT_EQ(info.OnMask(), 0x3FFE); // the other schedule is untouched
}

TEST(DisplayInfo, DateAndTimeItemsEachReplaceTheirHalfOfTheClock)
{
    TDisplayInfo info;
    info.SetCardDateTime(dayCount(2012, 9, 20, 8, 5, 3));
    // A time item keeps the date and a date item keeps the time, so a reply may bring them in
    // either order. Month and day need no leading zero.
    info.ParseReplyText(QStringLiteral("T10:20:30"));
    EXPECT_EQ(info.CardDateTime(), dayCount(2012, 9, 20, 10, 20, 30));
    info.ParseReplyText(QStringLiteral("D2013-1-2,"));
    EXPECT_EQ(info.CardDateTime(), dayCount(2013, 1, 2, 10, 20, 30));
}

TEST(DisplayInfo, ReplyItemsGoThroughTheSettersAndUnknownKeysAreIgnored)
{
    TDisplayInfo info;
    ChangeLog changes;
    info.OnChange = changes.handler();
    info.ParseReplyText(QStringLiteral("L7,S1,x5,"));
    EXPECT_EQ(info.Brightness(), 7);
    EXPECT_EQ(info.ScreenState(), 1);
    // The unknown "x5" sets nothing and reports nothing.
    EXPECT_EQ(changes.count(), 2);
    // Case separates automatic brightness "l" from brightness "L", and the empty item between the
    // commas is skipped.
    info.ParseReplyText(QStringLiteral("l1,,L0"));
    EXPECT_EQ(info.AutoBrightness(), 1);
    EXPECT_EQ(info.Brightness(), 0);
}

// A reply that must be refused and the part of it that the error has to quote.
struct MalformedReply
{
    const char *text;
    const char *badValue; // what the error names
};

// Carries the malformed replies into the test below; it needs no setup of its own.
class DisplayReplyMalformed : public ::testing::TestWithParam<MalformedReply>
{
};

TEST_P(DisplayReplyMalformed, RaisesTheConversionError)
{
    const MalformedReply &c = GetParam();
    TDisplayInfo info;
    expectConversionError([&] { info.ParseReplyText(QString::fromUtf8(c.text)); }, QString::fromUtf8(c.badValue),
                          c.text);
}

// The error quotes the part that failed. Two of the long schedules have 19 parts instead of 20,
// one without seconds and one without a flag, and both name the date and time tail. Impossible
// dates such as 29 February 2013 name the date alone, hour 24 names the time, and a part that is
// not a number names only itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayReplyMalformed,
    ::testing::Values(MalformedReply{"Lx,", "x"}, MalformedReply{"S,", ""}, MalformedReply{"l1.5", "1.5"},
                      MalformedReply{"L99999999999", "99999999999"},
                      // A schedule needs 20 parts.
                      MalformedReply{"N1-1-1", "1-1-1"},
                      MalformedReply{"F1-1-1-1-1-1-1-1-1-1-1-1-1-1-2012-09-20-08-05", "2012-09-20-08-05"},
                      MalformedReply{"N1-1-1-1-1-1-1-1-1-1-1-1-1-2012-09-20-08-05-03", "2012-09-20-08-05-03"},
                      // Its date and time must be valid.
                      MalformedReply{"N1-1-1-1-1-1-1-1-1-1-1-1-1-1-2012-13-20-08-05-03", "2012-13-20"},
                      MalformedReply{"N1-1-1-1-1-1-1-1-1-1-1-1-1-1-2013-02-29-08-05-03", "2013-02-29"},
                      MalformedReply{"F1-1-1-1-1-1-1-1-1-1-1-1-1-1-2012-09-20-24-00-00", "24-00-00"},
                      MalformedReply{"F1-1-1-1-1-1-1-1-1-1-1-1-1-1-0-01-01-00-00-00", "0-01-01"},
                      MalformedReply{"F1-1-1-1-1-1-1-1-1-1-1-1-1-1-yyyy-09-20-08-05-03", "yyyy"}));

TEST(DisplayInfo, ItemsBeforeABadOneKeepTheirValues)
{
    TDisplayInfo info;
    EXPECT_THROW(info.ParseReplyText(QStringLiteral("L3,Sx,L4,")), QvError);
    // "L3" was applied before "Sx" threw, and "L4" was not reached. A caller that catches the
    // error is left with a partly updated object.
    EXPECT_EQ(info.Brightness(), 3);
}
