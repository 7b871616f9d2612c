/*
 * Converts between Qt dates and times and a signed count of days, in which the sign belongs to the
 * whole days and the fraction is a time of day. The conversions back all go through split, so a
 * date and a time taken from one count agree about rounding.
 */
#include "DayCount.h"

#include <cmath>

namespace {
constexpr double MsecsPerDay = 86400000.0;
}

namespace DayCount {

QDate epoch()
{
    return QDate(1899, 12, 30);
}

double fromDateTime(const QDate &date, const QTime &time)
{
    // daysTo gives 0 for an invalid date, so a null date and time becomes 0.0, the same count as
    // the epoch at midnight.
    const double days = double(epoch().daysTo(date));
    const double fraction = (time.isValid() ? time.msecsSinceStartOfDay() : 0) / MsecsPerDay;
    return days >= 0 ? days + fraction : days - fraction;
}

double fromDateTime(const QDateTime &dateTime)
{
    return fromDateTime(dateTime.date(), dateTime.time());
}

// Splits a day count into whole days and milliseconds of the day, rounding to
// the nearest millisecond and carrying a rounded-up full day.
static void split(double dayCount, qint64 &days, qint64 &msecs)
{
    // Infinities and NaN have no whole part to convert, so they read as the epoch at midnight.
    if (!std::isfinite(dayCount)) {
        days = 0;
        msecs = 0;
        return;
    }
    days = qint64(std::trunc(dayCount));
    msecs = std::llround(std::fabs(dayCount - std::trunc(dayCount)) * MsecsPerDay);
    // Rounding can reach 86400000, which QTime would not take as a time of day.
    if (msecs >= qint64(MsecsPerDay)) {
        msecs -= qint64(MsecsPerDay);
        days += dayCount >= 0 ? 1 : -1;
    }
}

QDate toDate(double dayCount)
{
    qint64 days, msecs;
    split(dayCount, days, msecs);
    return epoch().addDays(days);
}

QTime toTime(double dayCount)
{
    qint64 days, msecs;
    split(dayCount, days, msecs);
    return QTime::fromMSecsSinceStartOfDay(int(msecs));
}

QDateTime toDateTime(double dayCount)
{
    return QDateTime(toDate(dayCount), toTime(dayCount));
}

} // namespace DayCount
