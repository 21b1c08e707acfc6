#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace devserver {

// Moments as the server records and tells them: seconds since 1970, told as
// Gregorian dates and times in the server's time zone.
struct LocalTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    // 20160301 for 2016-03-01: days compare in order.
    int dayNumber() const { return year * 10000 + month * 100 + day; }
};

// Tells moments in one time zone (an unknown zone tells them in UTC); one
// teller serves many moments, as a statement page needs.
class ZoneTeller {
public:
    explicit ZoneTeller(const std::string& timeZone);
    ~ZoneTeller();
    ZoneTeller(const ZoneTeller&) = delete;
    ZoneTeller& operator=(const ZoneTeller&) = delete;

    LocalTime tell(int64_t epochSeconds);

private:
    struct Calendar;
    std::unique_ptr<Calendar> calendar_;
};

// The moment in `timeZone`; an unknown zone tells it in UTC.
LocalTime localTime(int64_t epochSeconds, const std::string& timeZone);

// "2016-03-01T09:12:00+08:00" (or "...Z") as seconds since 1970; none when the
// text is not of that form or names no real moment.
std::optional<int64_t> parseIsoTime(const std::string& text);
// The moment in that form, in UTC ("2016-03-01T01:12:00Z").
std::string isoTime(int64_t epochSeconds);

// yyyyMMdd as a day that exists in the Gregorian calendar ("20160230" does not).
bool isCalendarDay(int dayNumber);

}  // namespace devserver
