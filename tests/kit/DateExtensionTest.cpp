/*
 * Tests the calendar helpers, which take a platform::Date, against a fixed device zone and a clock
 * the test can set. The helpers utc and shanghai turn wall times into instants so each case can
 * name a moment on either side of a local or UTC midnight. Tests that depend on the present call
 * setNow first, so now-relative answers do not change from run to run. Most tests run a table of
 * cases, and SCOPED_TRACE tags each failure with the instant's epoch seconds.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "kit/DateExtension.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Settings.h"
#include "platform/testing/TestContext.h"

using platform::Date;

namespace {

// A UTC wall time as a date.
Date utc(int y, int mo, int d, int h, int mi, int s = 0) {
    // Zero-initialising the struct leaves tm_isdst and the other fields zero, and timegm reads the
    // fields as UTC whatever zone the process uses.
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from zero, so March 2026 becomes 126 and 2.
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    return Date(static_cast<double>(timegm(&t)));
}

// A wall time in Asia/Shanghai (UTC+8 all year), the device zone of the settings file.
Date shanghai(int y, int mo, int d, int h, int mi, int s = 0) {
    // Shanghai is eight hours ahead of UTC, so eight hours come off: shanghai(2026, 3, 15, 0, 0)
    // is 16:00 UTC on 14 March.
    return utc(y, mo, d, h, mi, s).dateByAddingTimeInterval(-8 * 3600);
}

class DateExtensionTest : public ::testing::Test {
protected:
    // Pins platform::Clock to the date's epoch seconds, which isToday, isThisWeek, nearestHour and
    // the other now-relative checks are expected to read.
    void setNow(Date date) { platform::Clock::set(date.timeIntervalSince1970()); }
    // Gives each test its own context, whose settings supply the Asia/Shanghai device zone that
    // the shanghai helper assumes.
    platform::testing::TestContext context_;
};

TEST_F(DateExtensionTest, ComponentsAreReadInTheDeviceZone) {
    struct Case {
        Date date;
        // Weekday 1 is Sunday and 7 is Saturday. The ordinal counts that weekday within the month:
        // 15 March 2026 is the third Sunday (1, 8, 15), and 29 February 2024 is the fifth
        // Thursday. The week of the month also starts on Sunday, so with 1 March a Sunday, the
        // 14th falls in week 2 and the 15th in week 3.
        DateComponents expected;  // year, month, day, hour, minute, second, weekOfMonth, weekOfYear, weekday, ordinal
    };
    std::vector<Case> cases = {
        // 16:00 UTC on Saturday 14 March is already Sunday 15 March in Shanghai.
        {utc(2026, 3, 14, 16, 0, 5), {2026, 3, 15, 0, 0, 5, 3, 12, 1, 3}},
        {utc(2026, 3, 14, 15, 59, 59), {2026, 3, 14, 23, 59, 59, 2, 11, 7, 2}},
        // New year in Shanghai while it is still the old year in UTC.
        {utc(2025, 12, 31, 16, 30), {2026, 1, 1, 0, 30, 0, 1, 1, 5, 1}},
        {shanghai(2024, 2, 29, 12, 0), {2024, 2, 29, 12, 0, 0, 5, 9, 5, 5}},
    };
    for (const auto& c : cases) {
        Date d = c.date;
        SCOPED_TRACE(d.timeIntervalSince1970());
        // Builds one struct from ten separate calls, so a single comparison checks every field and
        // prints both sides on failure.
        DateComponents got{year(d),    month(d),       day(d),        hour(d),    minute(d),
                           seconds(d), weekOfMonth(d), weekOfYear(d), weekday(d), nthWeekday(d)};
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(DateExtensionTest, SameDayComparisonFollowsLocalMidnight) {
    struct Case {
        Date a, b;
        bool sameDay;
    };
    std::vector<Case> cases = {
        {shanghai(2026, 3, 15, 0, 1), shanghai(2026, 3, 15, 23, 59), true},
        // Two minutes apart and the same UTC day, but either side of local midnight.
        {shanghai(2026, 3, 15, 23, 59), shanghai(2026, 3, 16, 0, 1), false},
        {shanghai(2026, 3, 15, 0, 0), shanghai(2026, 3, 14, 23, 59, 59), false},
        // Same local day, different UTC days.
        {shanghai(2026, 3, 15, 7, 0), shanghai(2026, 3, 15, 9, 0), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isEqualToDateIgnoringTime(c.a, c.b), c.sameDay) << c.a.timeIntervalSince1970();
        // Also checked in the reverse order, because the same-day test must not depend on which
        // argument comes first.
        EXPECT_EQ(isEqualToDateIgnoringTime(c.b, c.a), c.sameDay);
    }
}

TEST_F(DateExtensionTest, TodayTomorrowYesterdayAroundMidnight) {
    // Now is 23:30 on 15 March, local time. Tomorrow is all of 16 March, so the 17th at midnight
    // is neither tomorrow nor today.
    setNow(shanghai(2026, 3, 15, 23, 30));
    struct Case {
        Date date;
        bool today, tomorrow, yesterday;
    };
    std::vector<Case> cases = {
        {shanghai(2026, 3, 15, 0, 0), true, false, false},
        {shanghai(2026, 3, 16, 0, 10), false, true, false},
        {shanghai(2026, 3, 14, 23, 59), false, false, true},
        {shanghai(2026, 3, 17, 0, 0), false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date.timeIntervalSince1970());
        EXPECT_EQ(isToday(c.date), c.today);
        EXPECT_EQ(isTomorrow(c.date), c.tomorrow);
        EXPECT_EQ(isYesterday(c.date), c.yesterday);
    }
}

TEST_F(DateExtensionTest, StartOfDayIsLocalMidnight) {
    for (Date moment : {shanghai(2026, 3, 15, 0, 0), shanghai(2026, 3, 15, 0, 0, 1), shanghai(2026, 3, 15, 7, 59),
                        shanghai(2026, 3, 15, 8, 0), shanghai(2026, 3, 15, 23, 59, 59)}) {
        // Every moment of the local day maps to the same midnight, 16:00 UTC on the 14th. The
        // 07:59 and 08:00 cases fall on either side of 00:00 UTC.
        EXPECT_EQ(dateAtStartOfDay(moment), shanghai(2026, 3, 15, 0, 0)) << moment.timeIntervalSince1970();
    }
}

TEST_F(DateExtensionTest, FixedUnitArithmetic) {
    Date now = Date::now();
    // Tomorrow and yesterday are exactly 86400 seconds away from now, not calendar days.
    EXPECT_EQ(dateTomorrow().timeIntervalSinceDate(now), 86400);
    EXPECT_EQ(dateYesterday().timeIntervalSinceDate(now), -86400);
    EXPECT_EQ(dateByAddingDays(now, -1), dateBySubtractingDays(now, 1));
    // A negative count of days before a date moves forward, so two days before minus two equals
    // two days after.
    EXPECT_EQ(dateWithDaysBeforeDate(now, -2), dateWithDaysFromDate(now, 2));
    EXPECT_EQ(dateWithHoursFromNow(3).timeIntervalSinceDate(now), 3 * 3600);
    // These pairs assert that the first form adds two hours and the second subtracts five minutes.
    EXPECT_EQ(dateWithDaysFromDateHours(now, 2), dateByAddingHours(now, 2));
    EXPECT_EQ(dateWithDaysBeforeDateMinutes(now, 5), dateBySubtractingMinutes(now, 5));
    EXPECT_EQ(dateWithMinutesBeforeNow(1).timeIntervalSinceDate(now), -60);

    struct Case {
        double delta;  // receiver minus other, seconds
        // Results are truncated toward zero. For example, -86399 s is -1439.98 minutes and gives
        // -1439, then -23 hours and 0 days, while 2.5 days gives 3600 minutes, 60 hours and 2
        // days.
        int64_t minutes, hours, days;
    };
    std::vector<Case> cases = {
        {90, 1, 0, 0},    {-90, -1, 0, 0},         {59.9, 0, 0, 0},
        {3600, 60, 1, 0}, {-86399, -1439, -23, 0}, {86400 * 2.5, 3600, 60, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delta);
        Date receiver = now.dateByAddingTimeInterval(c.delta);
        EXPECT_EQ(minutesAfterDate(receiver, now), c.minutes);
        EXPECT_EQ(hoursAfterDate(receiver, now), c.hours);
        EXPECT_EQ(daysAfterDate(receiver, now), c.days);
        // The before-forms return the negation of the after-forms for every case.
        EXPECT_EQ(minutesBeforeDate(receiver, now), -c.minutes);
        EXPECT_EQ(hoursBeforeDate(receiver, now), -c.hours);
        EXPECT_EQ(daysBeforeDate(receiver, now), -c.days);
    }
}

TEST_F(DateExtensionTest, EarlierAndLaterAreBothTrueForEqualDates) {
    Date a = Date::now();
    Date b = a.dateByAddingTimeInterval(1);
    // An equal date counts as both earlier and later. Only when the dates differ, here by one
    // second, does exactly one of the two hold.
    EXPECT_TRUE(isEarlierThanDate(a, a));
    EXPECT_TRUE(isLaterThanDate(a, a));
    EXPECT_TRUE(isEarlierThanDate(a, b));
    EXPECT_FALSE(isLaterThanDate(a, b));
    EXPECT_TRUE(isLaterThanDate(b, a));
    EXPECT_FALSE(isEarlierThanDate(b, a));
}

TEST_F(DateExtensionTest, WeeksAndYearsRelativeToNow) {
    // Weeks start on Sunday, so this week runs from 15 to 21 March, last week ends on the 14th and
    // next week starts on the 22nd.
    setNow(shanghai(2026, 3, 18, 12, 0));  // a Wednesday
    struct Case {
        Date date;
        bool thisWeek, nextWeek, lastWeek, thisYear, nextYear, lastYear;
    };
    std::vector<Case> cases = {
        {shanghai(2026, 3, 15, 0, 0), true, false, false, true, false, false},  // Sunday starts the week
        {shanghai(2026, 3, 21, 23, 59), true, false, false, true, false, false},
        {shanghai(2026, 3, 14, 23, 59), false, false, true, true, false, false},
        {shanghai(2026, 3, 22, 0, 0), false, true, false, true, false, false},
        // Same week number a year on: too far apart to be the same week.
        {shanghai(2027, 3, 17, 12, 0), false, false, false, false, true, false},
        {shanghai(2025, 12, 31, 23, 59), false, false, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date.timeIntervalSince1970());
        EXPECT_EQ(isThisWeek(c.date), c.thisWeek);
        EXPECT_EQ(isNextWeek(c.date), c.nextWeek);
        EXPECT_EQ(isLastWeek(c.date), c.lastWeek);
        EXPECT_EQ(isThisYear(c.date), c.thisYear);
        EXPECT_EQ(isNextYear(c.date), c.nextYear);
        EXPECT_EQ(isLastYear(c.date), c.lastYear);
    }
}

TEST_F(DateExtensionTest, NearestHourReadsNowNotTheReceiver) {
    struct Case {
        Date now;
        int64_t hour;
    };
    std::vector<Case> cases = {
        {shanghai(2026, 3, 15, 10, 29, 59), 10},
        {shanghai(2026, 3, 15, 10, 30), 11},
        {shanghai(2026, 3, 15, 23, 45), 0},
    };
    for (const auto& c : cases) {
        setNow(c.now);
        // The receiver's 05:00 in the year 2000 plays no part: now's minutes round at the half
        // hour, and 23:45 wraps to hour 0.
        EXPECT_EQ(nearestHour(shanghai(2000, 1, 1, 5, 0)), c.hour);
    }
}

TEST_F(DateExtensionTest, OffsetBetweenDatesInCalendarUnits) {
    DateComponents offset =
        componentsWithOffsetFromDate(shanghai(2027, 5, 20, 13, 4, 5), shanghai(2026, 3, 15, 10, 0, 0));
    // Units are taken largest first: 15 March 10:00 to 20 May 13:04:05 a year later is 1 year, 2
    // months, 0 weeks, 5 days, 3 hours, 4 minutes and 5 seconds.
    EXPECT_EQ(offset.year, 1);
    EXPECT_EQ(offset.month, 2);
    EXPECT_EQ(offset.weekOfYear, 0);
    EXPECT_EQ(offset.day, 5);
    EXPECT_EQ(offset.hour, 3);
    EXPECT_EQ(offset.minute, 4);
    EXPECT_EQ(offset.second, 5);
    DateComponents back = componentsWithOffsetFromDate(shanghai(2026, 3, 1, 0, 0), shanghai(2026, 3, 16, 0, 0));
    // Fifteen days back is split into two whole weeks and one day, both negative.
    EXPECT_EQ(back.weekOfYear, -2);
    EXPECT_EQ(back.day, -1);
}

// Day arithmetic is in absolute seconds: across a daylight-saving change the
// local hour moves, while the calendar still finds the local midnight.
TEST_F(DateExtensionTest, FixedDaysShiftTheClockAcrossDaylightSaving) {
    // New York's clocks jump from 02:00 EST to 03:00 EDT on Sunday 8 March 2026. Adding 86400 s to
    // 17:00 UTC Saturday gives 17:00 UTC Sunday, which reads 13:00 local. The day still starts at
    // 05:00 UTC, so 04:59 UTC belongs to Saturday.
    platform::Settings::overrideValue("time_zone", "America/New_York");
    Date saturdayNoon = utc(2026, 3, 7, 17, 0);  // 12:00 EST
    Date sundayLater = dateByAddingDays(saturdayNoon, 1);
    EXPECT_EQ(hour(saturdayNoon), 12);
    EXPECT_EQ(hour(sundayLater), 13);  // 13:00 EDT
    EXPECT_EQ(day(sundayLater), 8);
    EXPECT_EQ(dateAtStartOfDay(sundayLater), utc(2026, 3, 8, 5, 0));  // 00:00 EST
    EXPECT_FALSE(isEqualToDateIgnoringTime(utc(2026, 3, 8, 4, 59), utc(2026, 3, 8, 5, 0)));
}

}  // namespace
