/*
 * Checks day counts, whole days from 30 December 1899 with the time as a fraction, against dates
 * and times, in both directions for the table's values.
 */
#include "DayCount.h"

#include <gtest/gtest.h>

struct DayCase
{
    double count;
    QDate date;
    QTime time;
};

class DayCountCases : public ::testing::TestWithParam<DayCase>
{
};

TEST_P(DayCountCases, ConvertsBothWays)
{
    const DayCase &c = GetParam();
    EXPECT_EQ(DayCount::toDate(c.count), c.date);
    EXPECT_EQ(DayCount::toTime(c.count), c.time);
    EXPECT_DOUBLE_EQ(DayCount::fromDateTime(c.date, c.time), c.count);
}

// In a negative count the fraction still runs forward from midnight: -1.25 is day -1, 29 December,
// at 06:00, not 18:00 on the 28th.
INSTANTIATE_TEST_SUITE_P(Cases, DayCountCases,
                         ::testing::Values(DayCase{0.0, QDate(1899, 12, 30), QTime(0, 0)},
                                           DayCase{2.0, QDate(1900, 1, 1), QTime(0, 0)},
                                           DayCase{41172.5, QDate(2012, 9, 20), QTime(12, 0)},
                                           DayCase{-1.25, QDate(1899, 12, 29), QTime(6, 0)},
                                           DayCase{35065.75, QDate(1996, 1, 1), QTime(18, 0)}));

TEST(DayCount, RoundsToTheNearestMillisecondAndCarriesAWholeDay)
{
    // 0.2 ms short of midnight rounds to 86400000 ms, a full day, so the date must move on as the
    // time returns to zero.
    const double almostMidnight = 41172.0 + (86400000.0 - 0.2) / 86400000.0;
    EXPECT_EQ(DayCount::toDate(almostMidnight), QDate(2012, 9, 21));
    EXPECT_EQ(DayCount::toTime(almostMidnight), QTime(0, 0));
}

TEST(DayCount, NonFiniteValuesGiveTheEpoch)
{
    EXPECT_EQ(DayCount::toDate(std::numeric_limits<double>::quiet_NaN()), DayCount::epoch());
}
