#pragma once

#include <string>

namespace devserver {

// The nine-character day stamp a signed request carries: two-digit year, a fixed
// digit, two-digit month, a fixed digit, two-digit day, a fixed digit; the date
// is the Gregorian one in `timeZone` at `epochSeconds`. Empty when the time zone
// is unknown or `digits` is not three characters.
std::string dayStamp(double epochSeconds, const std::string& timeZone, const std::string& digits);

}  // namespace devserver
