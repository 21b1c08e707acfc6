#pragma once

#include <compare>

#include "platform/core/MainQueue.h"

namespace platform {

// A moment in time: seconds since 1970-01-01 UTC, as the clock counts them.
// Calendar readings (year, day, hour...) are not here; they depend on the
// device's time zone and live with the date helpers of the kit.
class Date {
public:
    constexpr Date() = default;
    constexpr explicit Date(double secondsSince1970) : seconds_(secondsSince1970) {}

    // The clock's current moment (manual in tests).
    static Date now() { return Date(Clock::now()); }

    constexpr double timeIntervalSince1970() const { return seconds_; }
    constexpr double timeIntervalSinceDate(Date other) const { return seconds_ - other.seconds_; }
    constexpr Date dateByAddingTimeInterval(double seconds) const { return Date(seconds_ + seconds); }

    // The earlier (later) of the two; the receiver when they are equal.
    constexpr Date earlierDate(Date other) const { return other.seconds_ < seconds_ ? other : *this; }
    constexpr Date laterDate(Date other) const { return other.seconds_ > seconds_ ? other : *this; }

    constexpr auto operator<=>(const Date&) const = default;

private:
    double seconds_ = 0;
};

}  // namespace platform
