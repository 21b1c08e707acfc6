/*
 * Date helpers over platform::Date that read calendar fields through an ICU Gregorian calendar in
 * the zone named by the time-zone setting. Every reading builds a new calendar, with
 * deviceCalendar making it and calendarAt setting it to the date; components then reads all fields
 * at once, while singleField reads only one. Arithmetic goes through shifted, which adds a count
 * times a fixed number of seconds. Differences divide seconds by a unit and truncate the result.
 * An unreadable date yields zero fields, or is returned unchanged.
 */
#include "kit/DateExtension.h"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <cmath>
#include <limits>
#include <memory>

#include "platform/core/Settings.h"

using platform::Date;

namespace {

constexpr double kMinute = 60;
constexpr double kHour = 3600;
constexpr double kDay = 86400;
// Seven times kDay, used both as the shift for next and last week and as the distance limit in
// isSameWeekAsDate.
constexpr double kWeek = 604800;

// A Gregorian calendar in the device's zone. ICU calendars are not thread-safe,
// so each reading makes its own. Weeks start on Sunday and the first week of a
// year or month is the one holding its first day, whatever the process locale.
std::unique_ptr<icu::Calendar> deviceCalendar() {
    UErrorCode status = U_ZERO_ERROR;
    icu::TimeZone* zone = icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(platform::Settings::timeZone()));
    auto calendar = std::make_unique<icu::GregorianCalendar>(zone, status);  // adopts the zone
    // On failure the unique_ptr frees the calendar and, with it, the zone the calendar adopted.
    if (U_FAILURE(status)) return nullptr;
    calendar->setFirstDayOfWeek(UCAL_SUNDAY);
    calendar->setMinimalDaysInFirstWeek(1);
    return calendar;
}

// A calendar standing at the date, or nullptr when the date cannot be read.
std::unique_ptr<icu::Calendar> calendarAt(Date date) {
    // Rejects NaN and infinite times before they are scaled to milliseconds.
    if (!std::isfinite(date.timeIntervalSince1970())) return nullptr;
    auto calendar = deviceCalendar();
    if (!calendar) return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    // ICU counts milliseconds since 1970 while Date counts seconds, so 1.5 s becomes 1500 ms.
    calendar->setTime(date.timeIntervalSince1970() * 1000.0, status);
    return U_SUCCESS(status) ? std::move(calendar) : nullptr;
}

int64_t field(icu::Calendar& calendar, UCalendarDateFields which) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t value = calendar.get(which, status);
    // A failed read gives 0, the same value an unset DateComponents field holds.
    return U_SUCCESS(status) ? value : 0;
}

// All components in one reading of the calendar.
DateComponents components(Date date) {
    DateComponents c;
    auto calendar = calendarAt(date);
    // An unreadable date gives all-zero components, so two unreadable dates compare equal in
    // isEqualToDateIgnoringTime.
    if (!calendar) return c;
    c.year = field(*calendar, UCAL_YEAR);
    // ICU months run from 0 to 11, so UCAL_MONTH 0 becomes month 1, January.
    c.month = field(*calendar, UCAL_MONTH) + 1;
    c.day = field(*calendar, UCAL_DATE);
    c.hour = field(*calendar, UCAL_HOUR_OF_DAY);
    c.minute = field(*calendar, UCAL_MINUTE);
    c.second = field(*calendar, UCAL_SECOND);
    c.weekOfMonth = field(*calendar, UCAL_WEEK_OF_MONTH);
    c.weekOfYear = field(*calendar, UCAL_WEEK_OF_YEAR);
    c.weekday = field(*calendar, UCAL_DAY_OF_WEEK);
    c.weekdayOrdinal = field(*calendar, UCAL_DAY_OF_WEEK_IN_MONTH);
    return c;
}

// One field read alone (the year tests and the nearest hour ask for one unit).
int64_t singleField(Date date, UCalendarDateFields which) {
    auto calendar = calendarAt(date);
    return calendar ? field(*calendar, which) : 0;
}

// Truncates toward zero; values outside int64 (or not numbers) cannot come from
// real dates and give the nearest representable result instead of UB.
int64_t truncated(double value) {
    if (std::isnan(value)) return 0;
    double t = std::trunc(value);
    // The bound 9.2e18 lies just under 2^63 (about 9.223e18), so the cast below stays in range.
    if (t >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (t <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(t);
}

Date shifted(Date date, int64_t count, double unit) {
    // The count is turned into a double before it is multiplied: 2 days gives 172800 seconds.
    return date.dateByAddingTimeInterval(static_cast<double>(count) * unit);
}

}  // namespace

Date dateWithDaysFromNow(int64_t days) { return shifted(Date::now(), days, kDay); }
// The negative unit turns "before" into subtraction; a negative count reverses the direction of
// either form.
Date dateWithDaysBeforeNow(int64_t days) { return shifted(Date::now(), days, -kDay); }
Date dateWithDaysFromDate(Date date, int64_t days) { return shifted(date, days, kDay); }
Date dateWithDaysBeforeDate(Date date, int64_t days) { return shifted(date, days, -kDay); }
Date dateTomorrow() { return dateWithDaysFromNow(1); }
Date dateYesterday() { return dateWithDaysBeforeNow(1); }
Date dateWithHoursFromNow(int64_t hours) { return shifted(Date::now(), hours, kHour); }
Date dateWithHoursBeforeNow(int64_t hours) { return shifted(Date::now(), hours, -kHour); }
Date dateWithDaysFromDateHours(Date date, int64_t hours) { return shifted(date, hours, kHour); }
Date dateWithDaysBeforeDateHours(Date date, int64_t hours) { return shifted(date, hours, -kHour); }
Date dateWithMinutesFromNow(int64_t minutes) { return shifted(Date::now(), minutes, kMinute); }
Date dateWithMinutesBeforeNow(int64_t minutes) { return shifted(Date::now(), minutes, -kMinute); }
Date dateWithDaysFromDateMinutes(Date date, int64_t minutes) { return shifted(date, minutes, kMinute); }
Date dateWithDaysBeforeDateMinutes(Date date, int64_t minutes) { return shifted(date, minutes, -kMinute); }

bool isEqualToDateIgnoringTime(Date date, Date other) {
    DateComponents a = components(date);
    DateComponents b = components(other);
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

bool isToday(Date date) { return isEqualToDateIgnoringTime(date, Date::now()); }
bool isTomorrow(Date date) { return isEqualToDateIgnoringTime(date, dateTomorrow()); }
bool isYesterday(Date date) { return isEqualToDateIgnoringTime(date, dateYesterday()); }

bool isSameWeekAsDate(Date date, Date other) {
    // Week numbers repeat every year, so the dates must also be less than a week apart; equal week
    // numbers from different years fail this check.
    if (components(date).weekOfYear != components(other).weekOfYear) return false;
    return std::fabs(date.timeIntervalSinceDate(other)) < kWeek;
}

bool isThisWeek(Date date) { return isSameWeekAsDate(date, Date::now()); }
// Compares against the moment exactly seven days from now, not against a calendar week boundary.
bool isNextWeek(Date date) { return isSameWeekAsDate(date, Date::now().dateByAddingTimeInterval(kWeek)); }
bool isLastWeek(Date date) { return isSameWeekAsDate(date, Date::now().dateByAddingTimeInterval(-kWeek)); }

bool isSameYearAsDate(Date date, Date other) { return singleField(date, UCAL_YEAR) == singleField(other, UCAL_YEAR); }
bool isThisYear(Date date) { return isSameYearAsDate(date, Date::now()); }
// Years are read one field at a time; a failed read counts as year 0.
bool isNextYear(Date date) { return singleField(date, UCAL_YEAR) == singleField(Date::now(), UCAL_YEAR) + 1; }
bool isLastYear(Date date) { return singleField(date, UCAL_YEAR) == singleField(Date::now(), UCAL_YEAR) - 1; }

bool isEarlierThanDate(Date date, Date other) { return date.earlierDate(other) == date; }
bool isLaterThanDate(Date date, Date other) { return date.laterDate(other) == date; }

Date dateByAddingDays(Date date, int64_t days) { return shifted(date, days, kDay); }
Date dateBySubtractingDays(Date date, int64_t days) { return shifted(date, days, -kDay); }
Date dateByAddingHours(Date date, int64_t hours) { return shifted(date, hours, kHour); }
Date dateBySubtractingHours(Date date, int64_t hours) { return shifted(date, hours, -kHour); }
Date dateByAddingMinutes(Date date, int64_t minutes) { return shifted(date, minutes, kMinute); }
Date dateBySubtractingMinutes(Date date, int64_t minutes) { return shifted(date, minutes, -kMinute); }

Date dateAtStartOfDay(Date date) {
    auto calendar = calendarAt(date);
    // An unreadable date comes back unchanged rather than as a zero date.
    if (!calendar) return date;
    DateComponents c = components(date);
    // clear() resets every field, so only the year, month and day set below define the time: a
    // 15:42 reading becomes 00:00 of the same local day.
    calendar->clear();
    // The month goes back to ICU's 0-based form.
    calendar->set(static_cast<int32_t>(c.year), static_cast<int32_t>(c.month - 1), static_cast<int32_t>(c.day), 0, 0,
                  0);
    UErrorCode status = U_ZERO_ERROR;
    UDate midnight = calendar->getTime(status);
    // The result in milliseconds is turned back into seconds.
    return U_SUCCESS(status) ? Date(midnight / 1000.0) : date;
}

DateComponents componentsWithOffsetFromDate(Date date, Date from) {
    DateComponents c;
    auto calendar = calendarAt(from);
    // The calendar starts at `from`, and `date` is the target it steps toward.
    if (!calendar || !std::isfinite(date.timeIntervalSince1970())) return c;
    UDate target = date.timeIntervalSince1970() * 1000.0;
    // Largest unit first: each difference moves the calendar on by that many units.
    auto take = [&](UCalendarDateFields which) -> int64_t {
        UErrorCode status = U_ZERO_ERROR;
        // Week of year is taken before day, so days hold only the remainder under a week: 10 days
        // gives week 1 and day 3. From 10:00 to 12:30 on the next day gives day 1, hour 2 and
        // minute 30.
        int32_t n = calendar->fieldDifference(target, which, status);
        // A failed step counts as 0 for that unit, and the smaller units are still taken.
        return U_SUCCESS(status) ? n : 0;
    };
    c.year = take(UCAL_YEAR);
    c.month = take(UCAL_MONTH);
    c.weekOfYear = take(UCAL_WEEK_OF_YEAR);
    c.day = take(UCAL_DATE);
    c.hour = take(UCAL_HOUR_OF_DAY);
    c.minute = take(UCAL_MINUTE);
    c.second = take(UCAL_SECOND);
    return c;
}

// The result is date minus other in whole minutes toward zero: 90 s gives 1 and −90 s gives −1.
int64_t minutesAfterDate(Date date, Date other) { return truncated(date.timeIntervalSinceDate(other) / kMinute); }
int64_t hoursAfterDate(Date date, Date other) { return truncated(date.timeIntervalSinceDate(other) / kHour); }
int64_t daysAfterDate(Date date, Date other) { return truncated(date.timeIntervalSinceDate(other) / kDay); }
int64_t minutesBeforeDate(Date date, Date other) { return truncated(other.timeIntervalSinceDate(date) / kMinute); }
int64_t hoursBeforeDate(Date date, Date other) { return truncated(other.timeIntervalSinceDate(date) / kHour); }
int64_t daysBeforeDate(Date date, Date other) { return truncated(other.timeIntervalSinceDate(date) / kDay); }

// Adding half an hour before reading the hour rounds to the nearest hour: 14:29 gives 14 and 14:30
// gives 15.
int64_t nearestHour(Date) { return singleField(Date::now().dateByAddingTimeInterval(kMinute * 30), UCAL_HOUR_OF_DAY); }

// Each getter builds its own calendar for a full reading, so reading several fields this way
// builds one calendar per field.
int64_t hour(Date date) { return components(date).hour; }
int64_t minute(Date date) { return components(date).minute; }
int64_t seconds(Date date) { return components(date).second; }
int64_t day(Date date) { return components(date).day; }
int64_t month(Date date) { return components(date).month; }
int64_t weekOfMonth(Date date) { return components(date).weekOfMonth; }
int64_t weekOfYear(Date date) { return components(date).weekOfYear; }
int64_t weekday(Date date) { return components(date).weekday; }
int64_t nthWeekday(Date date) { return components(date).weekdayOrdinal; }
int64_t year(Date date) { return components(date).year; }
