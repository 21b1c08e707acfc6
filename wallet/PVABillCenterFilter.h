#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "platform/core/Date.h"

// The bill centre's three filter strings as its panels build, check and show
// them: "type" (category codes), "price" (an amount range) and "date" (a range
// of days).
namespace PVABillCenterFilter {

// The categories in button order, with their codes.
inline constexpr std::array<const char*, 3> kCategoryTitles = {"点击广告", "平台提现", "感恩奖励"};
inline constexpr std::array<const char*, 3> kCategoryCodes = {"4", "20", "8"};

// A panel's check: the filter string it stores, or the alert that refuses it.
struct Checked {
    std::optional<std::string> stored;
    std::string refusal;
};

// The amount panel's fields: both empty stores "" (no filter); both filled
// store "start-end" as whole numbers when 0 <= start <= end, 0 < end and
// neither is above 500000.
Checked checkAmounts(const std::string& start, const std::string& end);
// The date panel's fields ("2016-03-01" each, as the date sheet writes them):
// both empty store ""; both filled store "20160301-20160331" unless the start
// is a later day than the end (equal days pass).
Checked checkDates(const std::string& start, const std::string& end);

// "0" when no category is chosen, else the chosen codes in button order joined by ",".
std::string typeOf(const std::array<bool, 3>& chosen);
// The categories a "type" string shows chosen: all three for "0".
std::array<bool, 3> chosenOf(const std::string& type);

// What the panels show for the stored strings: the two amounts of "7-20", the
// two days ("2016-03-01") of "20160301-20160331"; empty texts for "".
std::pair<std::string, std::string> amountFields(const std::string& price);
std::pair<std::string, std::string> dateFields(const std::string& date);

// A day as the date fields write it: "%d-%02d-%02d" of the moment's year, month
// and day in the device's time zone.
std::string dayText(platform::Date date);

}  // namespace PVABillCenterFilter
