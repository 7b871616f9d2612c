#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// Records store dates as the Windows day count: days since 1899-12-30 as a
// double, the fraction being the time of day. For dates before the epoch the
// whole part counts back while the fraction still counts forward (−1.25 is
// 1899-12-29 06:00), as the Windows date type does.
namespace DayCount {

inline constexpr double Zero = 0.0; // 1899-12-30 00:00:00

QDate epoch();
double fromDateTime(const QDate &date, const QTime &time);
double fromDateTime(const QDateTime &dateTime);
QDate toDate(double dayCount);
QTime toTime(double dayCount);
QDateTime toDateTime(double dayCount);

} // namespace DayCount
