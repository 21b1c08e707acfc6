#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "devserver/DemoData.h"

namespace devserver {

// The statement's three filters as the bill centre sends them:
//   "type"  "0" (or empty) for every kind, else codes joined by "," ("4,20,8")
//   "price" empty, or "a-b": the change's size from a to b whole P币
//   "date"  empty, or "yyyyMMdd-yyyyMMdd": the days from the first to the
//           second, both included, in the server's time zone
struct StatementFilter {
    std::set<std::string> codes;                       // empty: every kind
    std::optional<std::pair<int64_t, int64_t>> sizes;  // in hundredths
    std::optional<std::pair<int, int>> days;           // LocalTime::dayNumber()

    bool matches(const StatementEntry& entry, int localDay) const;
};

// The filter of three texts (absent ones read as empty); none when one of them
// is malformed: not digits where digits go, a range whose start passes its end,
// or a day that does not exist.
std::optional<StatementFilter> parseStatementFilter(const std::string& type, const std::string& price,
                                                    const std::string& date);

}  // namespace devserver
