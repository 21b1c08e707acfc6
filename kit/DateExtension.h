#pragma once

// Date helpers: arithmetic in fixed units of seconds, comparisons and calendar
// readings in the device's time zone (the "time_zone" setting), Gregorian.
//
// Day, hour and minute arithmetic adds whole multiples of 86400, 3600 or 60
// seconds to the absolute time; it is not calendar arithmetic, so across a
// daylight-saving change the local clock time shifts.

#include <cstdint>

#include "platform/core/Date.h"

// Calendar components of a date, or of the difference between two dates.
struct DateComponents {
    int64_t year = 0;
    int64_t month = 0;
    int64_t day = 0;
    int64_t hour = 0;
    int64_t minute = 0;
    int64_t second = 0;
    int64_t weekOfMonth = 0;
    int64_t weekOfYear = 0;
    int64_t weekday = 0;         // 1 = Sunday ... 7 = Saturday
    int64_t weekdayOrdinal = 0;  // the n-th such weekday of the month
    bool operator==(const DateComponents&) const = default;
};

// New dates relative to now or to a given date.
platform::Date dateWithDaysFromNow(int64_t days);
platform::Date dateWithDaysBeforeNow(int64_t days);
platform::Date dateWithDaysFromDate(platform::Date date, int64_t days);
platform::Date dateWithDaysBeforeDate(platform::Date date, int64_t days);
platform::Date dateTomorrow();
platform::Date dateYesterday();
platform::Date dateWithHoursFromNow(int64_t hours);
platform::Date dateWithHoursBeforeNow(int64_t hours);
platform::Date dateWithDaysFromDateHours(platform::Date date, int64_t hours);
platform::Date dateWithDaysBeforeDateHours(platform::Date date, int64_t hours);
platform::Date dateWithMinutesFromNow(int64_t minutes);
platform::Date dateWithMinutesBeforeNow(int64_t minutes);
platform::Date dateWithDaysFromDateMinutes(platform::Date date, int64_t minutes);
platform::Date dateWithDaysBeforeDateMinutes(platform::Date date, int64_t minutes);

// Comparisons.
bool isEqualToDateIgnoringTime(platform::Date date, platform::Date other);  // same local year, month and day
bool isToday(platform::Date date);
bool isTomorrow(platform::Date date);
bool isYesterday(platform::Date date);
bool isSameWeekAsDate(platform::Date date, platform::Date other);
bool isThisWeek(platform::Date date);
bool isNextWeek(platform::Date date);
bool isLastWeek(platform::Date date);
bool isSameYearAsDate(platform::Date date, platform::Date other);
bool isThisYear(platform::Date date);
bool isNextYear(platform::Date date);
bool isLastYear(platform::Date date);
// Both are true for equal dates.
bool isEarlierThanDate(platform::Date date, platform::Date other);
bool isLaterThanDate(platform::Date date, platform::Date other);

// Arithmetic on a date.
platform::Date dateByAddingDays(platform::Date date, int64_t days);
platform::Date dateBySubtractingDays(platform::Date date, int64_t days);
platform::Date dateByAddingHours(platform::Date date, int64_t hours);
platform::Date dateBySubtractingHours(platform::Date date, int64_t hours);
platform::Date dateByAddingMinutes(platform::Date date, int64_t minutes);
platform::Date dateBySubtractingMinutes(platform::Date date, int64_t minutes);
// Local midnight that starts the date's day.
platform::Date dateAtStartOfDay(platform::Date date);

// The calendar difference from `from` to `date`: years, months, weeks of year,
// days, hours, minutes and seconds, each after the larger units are taken off.
DateComponents componentsWithOffsetFromDate(platform::Date date, platform::Date from);
// Whole units between the dates, truncated toward zero.
int64_t minutesAfterDate(platform::Date date, platform::Date other);
int64_t hoursAfterDate(platform::Date date, platform::Date other);
int64_t daysAfterDate(platform::Date date, platform::Date other);
int64_t minutesBeforeDate(platform::Date date, platform::Date other);
int64_t hoursBeforeDate(platform::Date date, platform::Date other);
int64_t daysBeforeDate(platform::Date date, platform::Date other);

// The local hour of now plus half an hour; `date` is not read.
int64_t nearestHour(platform::Date date);

// Local calendar components of the date.
int64_t hour(platform::Date date);
int64_t minute(platform::Date date);
int64_t seconds(platform::Date date);
int64_t day(platform::Date date);
int64_t month(platform::Date date);
int64_t weekOfMonth(platform::Date date);
int64_t weekOfYear(platform::Date date);
int64_t weekday(platform::Date date);
int64_t nthWeekday(platform::Date date);
int64_t year(platform::Date date);
