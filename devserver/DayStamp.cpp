/*
 * Builds the day stamp through ICU: a Gregorian calendar in the named zone is set to the instant,
 * and its year, month and day are interleaved with the three given characters.
 */
#include "devserver/DayStamp.h"

#include <fmt/format.h>
#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <memory>

namespace devserver {

std::string dayStamp(double epochSeconds, const std::string& timeZone, const std::string& digits) {
    if (digits.size() != 3) return {};
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZone)));
    // ICU returns the unknown zone rather than null for a name it does not know.
    if (!zone || *zone == icu::TimeZone::getUnknown()) return {};
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(zone.release(), status);
    if (U_FAILURE(status)) return {};
    calendar.setTime(epochSeconds * 1000.0, status);
    int year = calendar.get(UCAL_YEAR, status);
    // ICU counts months from 0.
    int month = calendar.get(UCAL_MONTH, status) + 1;
    int day = calendar.get(UCAL_DATE, status);
    if (U_FAILURE(status)) return {};
    return fmt::format("{:02}{}{:02}{}{:02}{}", year % 100, digits[0], month, digits[1], day, digits[2]);
}

}  // namespace devserver
