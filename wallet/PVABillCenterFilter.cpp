/*
 * Checks the bill centre's amount and date panels into stored filter strings and turns stored
 * strings back into field texts. Each date is parsed with ICU's Gregorian calendar in the device's
 * time zone, non-lenient, so impossible days fail to parse; amounts are read as numbers. typeOf
 * and chosenOf map the three category flags to and from comma-joined codes. The functions keep no
 * state; the reverse helpers expect strings in the stored formats.
 */
#include "wallet/PVABillCenterFilter.h"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "kit/DateExtension.h"
#include "platform/core/Foundation.h"
#include "platform/core/Settings.h"

namespace PVABillCenterFilter {

namespace {

// The cap on either amount, matching the refusal text.
constexpr double kLargestAmount = 500000;

// Keeps empty pieces: "7-" gives {"7", ""} and "" gives {""}, so the result is never empty.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> out;
    size_t from = 0;
    for (;;) {
        size_t at = text.find(separator, from);
        out.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return out;
        from = at + 1;
    }
}

std::string withoutDashes(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '-') out += c;
    return out;
}

// The day of "2016-03-01" at 08:00 in the device's time zone; none when the
// text is no day of the calendar.
std::optional<platform::Date> dayAtEight(const std::string& text) {
    auto p = split(text, '-');
    // Exactly three dash-separated parts of one to four digits each; anything else, such as a sign
    // or a time suffix, gives none before ICU runs.
    if (p.size() != 3) return std::nullopt;
    for (const auto& part : p) {
        if (part.empty() || part.size() > 4) return std::nullopt;
        for (char c : part)
            if (c < '0' || c > '9') return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(platform::Settings::timeZone())), status);
    if (U_FAILURE(status)) return std::nullopt;
    // Non-lenient, so a day like 2016-02-30 makes getTime fail instead of rolling over into March.
    calendar.setLenient(false);
    // Clearing drops every field first, so the moment is exactly 08:00:00.000 on the day.
    calendar.clear();
    // ICU months are zero-based, hence the minus one.
    calendar.set(std::stoi(p[0]), std::stoi(p[1]) - 1, std::stoi(p[2]), 8, 0, 0);
    UDate at = calendar.getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    // ICU gives milliseconds; dividing by 1000 gives the seconds the Date takes.
    return platform::Date(at / 1000.0);
}

}  // namespace

// Checks run in order and the first failure wins: start "600000" with an empty end is refused for
// the missing end before the cap is tested.
Checked checkAmounts(const std::string& start, const std::string& end) {
    if (start.empty() && end.empty()) return {std::string(), {}};
    if (start.empty()) return {std::nullopt, "请输入起始额度"};
    if (end.empty()) return {std::nullopt, "请输入终止额度"};
    const double from = platform::doubleValue(start);
    const double to = platform::doubleValue(end);
    if (from > kLargestAmount || to > kLargestAmount) return {std::nullopt, "额度值不能大于50万"};
    // A zero end is refused before the order check, so "0" to "0" fails here.
    if (to == 0) return {std::nullopt, "终止额度必须大于零"};
    if (from > to) return {std::nullopt, "起始额度不能大于终止额度"};
    // The stored range uses each field's integerValue, not the doubles compared above.
    char range[64];
    std::snprintf(range, sizeof range, "%lld-%lld", static_cast<long long>(platform::integerValue(start)),
                  static_cast<long long>(platform::integerValue(end)));
    return {std::string(range), {}};
}

Checked checkDates(const std::string& start, const std::string& end) {
    if (start.empty() && end.empty()) return {std::string(), {}};
    if (start.empty()) return {std::nullopt, "请输入起始日期"};
    if (end.empty()) return {std::nullopt, "请输入终止日期"};
    auto from = dayAtEight(start);
    auto to = dayAtEight(end);
    // Equal days pass; if either text fails to parse, the order check is skipped and the range is
    // still stored.
    if (from && to && *from > *to) return {std::nullopt, "起始日期不能晚于终止日期"};
    return {withoutDashes(start) + "-" + withoutDashes(end), {}};
}

std::string typeOf(const std::array<bool, 3>& chosen) {
    std::string type;
    for (size_t i = 0; i < chosen.size(); ++i)
        if (chosen[i]) type += std::string(kCategoryCodes[i]) + ",";
    // No choice stores "0", which chosenOf reads back as all three chosen.
    if (type.empty()) return "0";
    type.pop_back();
    return type;
}

std::array<bool, 3> chosenOf(const std::string& type) {
    if (type == "0") return {true, true, true};
    std::array<bool, 3> chosen = {false, false, false};
    // Unknown codes are ignored; "20,8" sets the second and third flags.
    for (const auto& code : split(type, ','))
        for (size_t i = 0; i < kCategoryCodes.size(); ++i)
            if (code == kCategoryCodes[i]) chosen[i] = true;
    return chosen;
}

std::pair<std::string, std::string> amountFields(const std::string& price) {
    if (price.empty()) return {};
    auto p = split(price, '-');
    // A price without a dash fills only the start field.
    return {p[0], p.size() > 1 ? p[1] : std::string()};
}

std::pair<std::string, std::string> dateFields(const std::string& date) {
    if (date.empty()) return {};
    auto p = split(date, '-');
    auto day = [](const std::string& digits) {
        // Slices the digits into yyyy-mm-dd, clamping the offsets so a shorter text gives short
        // pieces instead of throwing: "201603" becomes "2016-03-".
        return digits.substr(0, 4) + "-" + digits.substr(std::min<size_t>(4, digits.size()), 2) + "-" +
               digits.substr(std::min<size_t>(6, digits.size()), 2);
    };
    return {day(p[0]), p.size() > 1 ? day(p[1]) : std::string()};
}

std::string dayText(platform::Date date) {
    char text[64];
    // Month and day are zero-padded: 1 March 2016 becomes "2016-03-01", the form dayAtEight
    // parses.
    std::snprintf(text, sizeof text, "%lld-%02lld-%02lld", static_cast<long long>(year(date)),
                  static_cast<long long>(month(date)), static_cast<long long>(day(date)));
    return text;
}

}  // namespace PVABillCenterFilter
