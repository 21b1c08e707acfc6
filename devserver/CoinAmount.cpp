/*
 * Converts between JSON amounts and whole hundredths, so sums and comparisons are done on integers
 * and only the stored and shown forms are numbers or text.
 */
#include "devserver/CoinAmount.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace devserver {

namespace {

// 100 coins in hundredths: withdrawals go in whole hundreds.
constexpr int64_t kWithdrawalStep = 100 * 100;

}  // namespace

int64_t rewardOf(const nlohmann::json& entry) {
    auto it = entry.find("Reward");
    if (it == entry.end()) return 0;
    return hundredthsOf(*it).value_or(0);
}

std::optional<int64_t> hundredthsOf(const nlohmann::json& value) {
    // Beyond this a sum of amounts could overflow; no demo figure comes near it.
    constexpr int64_t kLargest = 1'000'000'000'000'000;
    // Unsigned is tried first because an unsigned JSON number also counts as an integer, and
    // reading a large one as int64_t would wrap.
    if (value.is_number_unsigned()) {
        auto whole = value.get<uint64_t>();
        if (whole > static_cast<uint64_t>(kLargest / 100)) return std::nullopt;
        return static_cast<int64_t>(whole) * 100;
    }
    if (value.is_number_integer()) {
        auto whole = value.get<int64_t>();
        if (whole > kLargest / 100 || whole < -kLargest / 100) return std::nullopt;
        return whole * 100;
    }
    if (!value.is_number_float()) return std::nullopt;
    // Rounded to the nearest hundredth: 356.5 gives 35650, and 0.1, whose product lands just above
    // 10, gives 10.
    double scaled = value.get<double>() * 100;
    if (!std::isfinite(scaled) || std::fabs(scaled) > static_cast<double>(kLargest)) return std::nullopt;
    return std::llround(scaled);
}

nlohmann::json amountJson(int64_t hundredths) {
    if (hundredths % 100 == 0) return hundredths / 100;
    return static_cast<double>(hundredths) / 100;
}

std::string coinText(int64_t hundredths) {
    char buf[64];
    long long whole = hundredths / 100;
    long long part = std::llabs(hundredths % 100);
    // Printing a whole part of 0 loses the sign, so -50 needs the sign written out to give "-0.5".
    const char* sign = hundredths < 0 && whole == 0 ? "-" : "";
    if (part == 0)
        std::snprintf(buf, sizeof buf, "%lld", whole);
    else if (part % 10 == 0)
        std::snprintf(buf, sizeof buf, "%s%lld.%lld", sign, whole, part / 10);
    else
        std::snprintf(buf, sizeof buf, "%s%lld.%02lld", sign, whole, part);
    return buf;
}

// In integer division 35650 / 10000 is 3, giving 30000.
int64_t usableHundredths(int64_t balance) { return balance <= 0 ? 0 : balance / kWithdrawalStep * kWithdrawalStep; }

}  // namespace devserver
