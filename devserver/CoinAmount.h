#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace devserver {

// Amounts of the in-app coin as the endpoints credit and word them.

// An entry's "Reward" in hundredths of a coin; 0 when it has none or it is not a number.
int64_t rewardOf(const nlohmann::json& entry);

// The amount as the reply texts show it: 50 -> "0.5", 100 -> "1", 125 -> "1.25".
std::string coinText(int64_t hundredths);

}  // namespace devserver
