#include "devserver/CoinAmount.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace devserver {

int64_t rewardOf(const nlohmann::json& entry) {
    auto it = entry.find("Reward");
    if (it == entry.end() || !it->is_number()) return 0;
    return std::llround(it->get<double>() * 100);
}

std::string coinText(int64_t hundredths) {
    char buf[64];
    long long whole = hundredths / 100;
    long long part = std::llabs(hundredths % 100);
    if (part == 0)
        std::snprintf(buf, sizeof buf, "%lld", whole);
    else if (part % 10 == 0)
        std::snprintf(buf, sizeof buf, "%lld.%lld", whole, part / 10);
    else
        std::snprintf(buf, sizeof buf, "%lld.%02lld", whole, part);
    return buf;
}

}  // namespace devserver
