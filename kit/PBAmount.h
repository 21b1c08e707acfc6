#pragma once

#include <cstdint>
#include <optional>

#include "platform/core/Foundation.h"

// Money as the server sends it, read one way by every screen that shows some:
// a JSON number, or text that is wholly a number (blanks around it, a sign,
// digits with at most one point, an exponent). The value must also be finite
// and fit whole cents: its cents stay below 2^53, where a double still holds
// every whole cent, so a screen may count in cents without overflow.
// Anything else (null, true, "NaN", "1e309", "12abc", "2016/13/45", 1e308) is
// no amount, and a screen shows it as it shows a missing value.
std::optional<double> PBAmountOf(const platform::Json& value);

// Whether a number already read (a stored balance) is an amount by that rule:
// finite, its cents below 2^53.
bool PBIsAmount(double value);

// An amount that PBAmountOf gave in whole cents, halves away from zero.
int64_t PBAmountCents(double amount);
