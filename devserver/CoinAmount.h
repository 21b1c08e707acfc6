#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace devserver {

// Amounts of the in-app coin (and of gold) as the endpoints credit, store and
// word them. Arithmetic is in whole hundredths; the JSON records hold numbers.

// An entry's "Reward" in hundredths of a coin; 0 when it has none or it is not a number.
int64_t rewardOf(const nlohmann::json& entry);

// A stored balance in hundredths: a JSON number rounded to the nearest
// hundredth; none for anything else.
std::optional<int64_t> hundredthsOf(const nlohmann::json& value);

// The JSON number a record stores for an amount: whole amounts as integers
// (120), others as the nearest double (356.5).
nlohmann::json amountJson(int64_t hundredths);

// The amount as the reply texts show it: 50 -> "0.5", 100 -> "1", 125 -> "1.25".
std::string coinText(int64_t hundredths);

// The largest whole hundred of coins not above the balance, in hundredths:
// what may be withdrawn. 35650 -> 30000; nothing below zero.
int64_t usableHundredths(int64_t balance);

}  // namespace devserver
