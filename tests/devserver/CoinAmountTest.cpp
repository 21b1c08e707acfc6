#include <gtest/gtest.h>

#include "devserver/CoinAmount.h"

namespace devserver {
namespace {

TEST(CoinAmountTest, TextDropsTrailingZerosOfTheHundredths) {
    const struct {
        int64_t hundredths;
        const char* text;
    } cases[] = {{0, "0"}, {100, "1"}, {50, "0.5"}, {125, "1.25"}, {5, "0.05"}, {1230, "12.3"}, {100000, "1000"}};
    for (const auto& c : cases) EXPECT_EQ(coinText(c.hundredths), c.text) << c.hundredths;
}

TEST(CoinAmountTest, RewardIsReadInHundredthsAndZeroWhenNotANumber) {
    EXPECT_EQ(rewardOf({{"Reward", 0.5}}), 50);
    EXPECT_EQ(rewardOf({{"Reward", 0.3}}), 30);  // rounded, not cut to 29
    EXPECT_EQ(rewardOf({{"Reward", 2}}), 200);
    EXPECT_EQ(rewardOf({{"Reward", "1"}}), 0);
    EXPECT_EQ(rewardOf({{"Name", "x"}}), 0);
    EXPECT_EQ(rewardOf(nlohmann::json::object()), 0);
}

}  // namespace
}  // namespace devserver
