/*
 * Turns the statement's three filter texts into a StatementFilter and tests entries against it.
 * parseStatementFilter splits "type" into code texts, reads "price" as a whole-unit range scaled
 * to hundredths, and reads "date" as a pair of real calendar days. Any malformed part rejects the
 * whole filter. matches then requires every filter that is present to pass, comparing the entry's
 * amount by its absolute size.
 */
#include "devserver/StatementFilter.h"

#include <algorithm>

#include "devserver/LocalTime.h"

namespace devserver {

namespace {

// Whole numbers of at most nine digits, so no sum or scale overflows.
std::optional<int64_t> wholeNumber(const std::string& text, size_t longest = 9) {
    // Digits only, with no sign; the nine-digit default keeps values under 10^9, so scaling by 100
    // stays far inside int64_t.
    if (text.empty() || text.size() > longest) return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// "a-b" as two whole numbers; none unless there is exactly one "-".
std::optional<std::pair<int64_t, int64_t>> rangeOf(const std::string& text, size_t longest) {
    auto dash = text.find('-');
    // Rejects "5" and "1-2-3". An input such as "-5" leaves an empty first part, which wholeNumber
    // refuses.
    if (dash == std::string::npos || text.find('-', dash + 1) != std::string::npos) return std::nullopt;
    auto from = wholeNumber(text.substr(0, dash), longest);
    auto to = wholeNumber(text.substr(dash + 1), longest);
    // A start above the end is refused; equal ends such as "10-10" are allowed.
    if (!from || !to || *from > *to) return std::nullopt;
    return std::make_pair(*from, *to);
}

}  // namespace

bool StatementFilter::matches(const StatementEntry& entry, int localDay) const {
    if (!codes.empty() && !codes.count(entry.code)) return false;
    // The sign is ignored, so a debit of -500 and a credit of 500 both have size 500.
    int64_t size = entry.amount < 0 ? -entry.amount : entry.amount;
    if (sizes && (size < sizes->first || size > sizes->second)) return false;
    if (days && (localDay < days->first || localDay > days->second)) return false;
    return true;
}

std::optional<StatementFilter> parseStatementFilter(const std::string& type, const std::string& price,
                                                    const std::string& date) {
    StatementFilter filter;
    if (!type.empty() && type != "0") {
        size_t start = 0;
        while (true) {
            size_t comma = type.find(',', start);
            std::string code = type.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            // Empty pieces from "4,,8" or a trailing comma fail here. Codes are kept as written,
            // so "04" and "4" are different entries in the set.
            if (!wholeNumber(code)) return std::nullopt;
            filter.codes.insert(code);
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    if (!price.empty()) {
        auto range = rangeOf(price, 9);
        if (!range) return std::nullopt;
        // "10-20" becomes 1000 to 2000 hundredths.
        filter.sizes = std::make_pair(range->first * 100, range->second * 100);
    }
    if (!date.empty()) {
        // Exactly 8 + 1 + 8 characters; rangeOf then limits each side to 8 digits, and
        // isCalendarDay rejects days that do not exist.
        if (date.size() != 17) return std::nullopt;
        auto range = rangeOf(date, 8);
        if (!range || !isCalendarDay(static_cast<int>(range->first)) || !isCalendarDay(static_cast<int>(range->second)))
            return std::nullopt;
        filter.days = std::make_pair(static_cast<int>(range->first), static_cast<int>(range->second));
    }
    return filter;
}

}  // namespace devserver
