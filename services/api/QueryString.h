#pragma once

#include <string>
#include <string_view>

#include "services/api/APIParameters.h"

// Percent-escapes UTF-8 text for a query: letters, digits and "-", ".", "_",
// "~" stay; every other byte becomes "%XX" (uppercase hex). In keys "[" and "]"
// stay as well.
std::string percentEscapeQueryKey(std::string_view key);
std::string percentEscapeQueryValue(std::string_view value);

// "key=value" pairs joined by "&" in ascending key order; empty for no parameters.
std::string queryString(const APIParameters& parameters);
