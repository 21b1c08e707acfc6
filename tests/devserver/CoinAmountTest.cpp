/*
 * Unit tests of the coin-amount helpers, which hold amounts as int64 hundredths. coinText prints
 * an amount with the trailing zeros of its fraction dropped and keeps the sign. rewardOf and
 * hundredthsOf read JSON numbers by rounding, amountJson writes them back, and usableHundredths
 * keeps the whole hundreds of a balance.
 */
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

TEST(CoinAmountTest, UsableAmountIsTheWholeHundredsOfTheBalance) {
    const struct {
        int64_t balance, usable;
    } cases[] = {{35650, 30000}, {12000, 10000}, {10000, 10000}, {9999, 0}, {0, 0}, {-500, 0}, {1234567, 1230000}};
    // For example, a balance of 35650 (356.50) leaves 30000 (300) usable. Anything under 10000,
    // negative balances included, gives 0.
    for (const auto& c : cases) EXPECT_EQ(usableHundredths(c.balance), c.usable) << c.balance;
}

TEST(CoinAmountTest, StoredAmountsRoundTripInHundredths) {
    EXPECT_EQ(hundredthsOf(356.5), 35650);
    EXPECT_EQ(hundredthsOf(0.29), 29);  // 28.999... rounds, not cut
    EXPECT_EQ(hundredthsOf(120), 12000);
    EXPECT_EQ(hundredthsOf(-4.3), -430);
    EXPECT_FALSE(hundredthsOf("356.5"));
    EXPECT_FALSE(hundredthsOf(nullptr));
    // Values whose hundredths do not fit in an int64 are refused rather than wrapped.
    EXPECT_FALSE(hundredthsOf(1e300));
    EXPECT_FALSE(hundredthsOf(uint64_t{18446744073709551615u}));
    for (int64_t h : {int64_t{0}, int64_t{35650}, int64_t{12000}, int64_t{123456789}, int64_t{-430}, int64_t{1}})
        EXPECT_EQ(hundredthsOf(amountJson(h)), h) << h;
    // A whole amount is written as a JSON integer, so it prints as 120 rather than 120.0.
    EXPECT_TRUE(amountJson(12000).is_number_integer());
}

TEST(CoinAmountTest, TextOfSmallDebitsKeepsItsSign) {
    EXPECT_EQ(coinText(-50), "-0.5");
    EXPECT_EQ(coinText(-1025), "-10.25");
}

}  // namespace
}  // namespace devserver
