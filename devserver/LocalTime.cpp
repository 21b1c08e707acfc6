/*
 * Converts between seconds since 1970 and calendar times. ZoneTeller wraps an ICU Gregorian
 * calendar that is set up once per zone and then told many moments; a zone ICU does not know falls
 * back to GMT. If the calendar cannot be built, or a field read fails, tell() gives the default
 * LocalTime of 1970-01-01 00:00:00. parseIsoTime checks fixed-width ISO text and turns it into
 * seconds through std::chrono day counts, and isoTime formats seconds back as UTC.
 */
#include "devserver/LocalTime.h"

#include <fmt/format.h>
#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <chrono>
#include <memory>

namespace devserver {

namespace {

// Reads exactly `count` decimal digits starting at `at`; it returns false when the text ends early
// or holds a sign, space or other non-digit. For example, "2016" at 0 gives 2016.
bool readDigits(const std::string& text, size_t at, size_t count, int& out) {
    if (at + count > text.size()) return false;
    out = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

// Uses chrono's last-day-of-month, so leap years come out right: (2016, 2) gives 29 and (2015, 2)
// gives 28. The month must already be 1 to 12.
int daysInMonth(int year, int month) {
    using namespace std::chrono;
    return static_cast<int>(static_cast<unsigned>(
        year_month_day_last(std::chrono::year(year), month_day_last(std::chrono::month(static_cast<unsigned>(month))))
            .day()));
}

}  // namespace

struct ZoneTeller::Calendar {
    std::unique_ptr<icu::GregorianCalendar> gregorian;
};

ZoneTeller::ZoneTeller(const std::string& timeZone) : calendar_(std::make_unique<Calendar>()) {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZone)));
    // An unknown name gives ICU's unknown zone, or null; both become GMT.
    if (!zone || *zone == icu::TimeZone::getUnknown()) zone.reset(icu::TimeZone::getGMT()->clone());
    UErrorCode status = U_ZERO_ERROR;
    // The calendar adopts the zone, hence release(). On failure gregorian stays null and every
    // tell() returns the default LocalTime.
    auto calendar = std::make_unique<icu::GregorianCalendar>(zone.release(), status);
    if (U_SUCCESS(status)) calendar_->gregorian = std::move(calendar);
}

ZoneTeller::~ZoneTeller() = default;

LocalTime ZoneTeller::tell(int64_t epochSeconds) {
    icu::GregorianCalendar* calendar = calendar_->gregorian.get();
    if (!calendar) return LocalTime{};
    UErrorCode status = U_ZERO_ERROR;
    // ICU takes milliseconds as a double.
    calendar->setTime(static_cast<UDate>(epochSeconds) * 1000.0, status);
    LocalTime t;
    t.year = calendar->get(UCAL_YEAR, status);
    // ICU numbers BC years upward from 1, so 1 BC becomes 0 and 2 BC becomes -1, the same
    // numbering chrono uses.
    if (calendar->get(UCAL_ERA, status) == icu::GregorianCalendar::BC) t.year = 1 - t.year;
    t.month = calendar->get(UCAL_MONTH, status) + 1;
    t.day = calendar->get(UCAL_DATE, status);
    t.hour = calendar->get(UCAL_HOUR_OF_DAY, status);
    t.minute = calendar->get(UCAL_MINUTE, status);
    t.second = calendar->get(UCAL_SECOND, status);
    // Any failed get leaves status failing, and then the whole answer is the default time rather
    // than a half-filled one.
    if (U_FAILURE(status)) return LocalTime{};
    return t;
}

LocalTime localTime(int64_t epochSeconds, const std::string& timeZone) {
    // Builds a fresh calendar on every call; reuse a ZoneTeller when telling many moments.
    return ZoneTeller(timeZone).tell(epochSeconds);
}

bool isCalendarDay(int dayNumber) {
    // The && order checks the month before daysInMonth needs it. 20160230 splits into 2016, 2 and
    // 30; 30 is past 29, so it is false.
    int year = dayNumber / 10000, month = dayNumber / 100 % 100, day = dayNumber % 100;
    return year >= 1 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

std::optional<int64_t> parseIsoTime(const std::string& text) {
    int year, month, day, hour, minute, second;
    // Separators sit at fixed places 4, 7, 10, 13 and 16. The size-20 check comes before any
    // indexed access, because readDigits checks its own bounds.
    if (!readDigits(text, 0, 4, year) || text.size() < 20 || text[4] != '-' || !readDigits(text, 5, 2, month) ||
        text[7] != '-' || !readDigits(text, 8, 2, day) || text[10] != 'T' || !readDigits(text, 11, 2, hour) ||
        text[13] != ':' || !readDigits(text, 14, 2, minute) || text[16] != ':' || !readDigits(text, 17, 2, second))
        return std::nullopt;
    if (!isCalendarDay(year * 10000 + month * 100 + day) || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    int offset = 0;
    // Exactly 20 characters ending in 'Z' is UTC; anything else must be 25 characters with a
    // ±hh:mm suffix.
    if (text.size() == 20 && text[19] == 'Z') {
        offset = 0;
    } else {
        int offsetHours, offsetMinutes;
        if (text.size() != 25 || (text[19] != '+' && text[19] != '-') || !readDigits(text, 20, 2, offsetHours) ||
            text[22] != ':' || !readDigits(text, 23, 2, offsetMinutes) || offsetHours > 14 || offsetMinutes > 59)
            return std::nullopt;
        // "+08:00" gives 28800, and subtracting it below turns local seconds into UTC.
        offset = (offsetHours * 60 + offsetMinutes) * 60 * (text[19] == '-' ? -1 : 1);
    }
    using namespace std::chrono;
    auto days = sys_days(year_month_day(std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                        std::chrono::day(static_cast<unsigned>(day))));
    // For 2016-03-01T09:12:00+08:00 the day count is 16861, so local is 1456823520; minus 28800
    // gives 1456794720.
    int64_t local = days.time_since_epoch().count() * int64_t{86400} + hour * 3600 + minute * 60 + second;
    return local - offset;
}

std::string isoTime(int64_t epochSeconds) {
    using namespace std::chrono;
    auto t = sys_seconds(seconds(epochSeconds));
    // floor, not truncation, puts negative seconds on the day before: -1 gives
    // 1969-12-31T23:59:59Z.
    auto days = floor<std::chrono::days>(t);
    year_month_day date(days);
    hh_mm_ss<seconds> time(t - days);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), time.hours().count(),
                       time.minutes().count(), time.seconds().count());
}

}  // namespace devserver
