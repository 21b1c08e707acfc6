/*
 * Tests the presentCoins gift endpoint on the wallet fixture. A gift from the demo user to the
 * newcomer's number moves coins and writes one statement entry on each side. Every refusal leaves
 * both balances and both statements unchanged, and concurrent gifts never overdraw. Statement
 * amounts are in hundredths, so a gift of 10 coins appears as 1000.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "WalletTestSupport.h"

namespace {

constexpr const char* kGift = "v1/user/presentCoins";

class GiftEndpointsTest : public WalletServerTest {
protected:
    nlohmann::json give(const std::string& mobile, const std::string& amount) {
        // The sender is always the demo user with the demo token; only the receiving mobile and
        // the amount vary.
        return call(kGift, {{"uid", kDemoUid}, {"mobile", mobile}, {"coins", amount}}, demo);
    }
    // Reads the statement straight from the server's data rather than through the API.
    size_t entries(const char* uid) { return server->data().statement(uid).size(); }
};

TEST_F(GiftEndpointsTest, AGiftMovesCoinsAndEntersBothStatements) {
    auto reply = give("13900139000", "10");
    ASSERT_EQ(reply["StatusCode"], 1) << reply.dump();
    EXPECT_EQ(reply["Message"], "赠送成功");
    EXPECT_DOUBLE_EQ(coins(demo), 346.5);
    EXPECT_DOUBLE_EQ(coins(newcomer, kNewUid), 10);

    auto sent = server->data().statement(kDemoUid).back();
    EXPECT_EQ(sent.code, "9");
    EXPECT_EQ(sent.title, "赠送P币");
    // 356.5 − 10 = 346.5 coins, stored as 34650 hundredths.
    EXPECT_EQ(sent.amount, -1000);
    EXPECT_EQ(sent.balanceAfter, 34650);
    auto received = server->data().statement(kNewUid);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].code, "10");
    EXPECT_EQ(received[0].title, "获赠P币");
    EXPECT_EQ(received[0].amount, 1000);
    EXPECT_EQ(received[0].balanceAfter, 1000);

    // The whole coins of the balance may go; then nothing more.
    ASSERT_EQ(give("13900139000", "346")["StatusCode"], 1);
    // 346 whole coins leave 0.5, which cannot cover a gift of 1; fractional amounts are refused
    // anyway.
    EXPECT_DOUBLE_EQ(coins(demo), 0.5);
    EXPECT_TRUE(refused(give("13900139000", "1"), "P币余额不足"));
}

TEST_F(GiftEndpointsTest, EachRefusalMovesNothing) {
    const struct {
        const char* name;
        std::string mobile, amount;
        const char* message;
    } cases[] = {
        {"unknown number", "13700000000", "10", "该手机号未注册"},
        {"no number", "", "10", "该手机号未注册"},
        {"own number", "13800138000", "10", "不能赠送给自己"},
        {"more than the balance", "13900139000", "357", "P币余额不足"},
        {"far more", "13900139000", "99999999999999999999", "P币余额不足"},
        {"zero", "13900139000", "0", nullptr},
        {"leading zero", "13900139000", "010", nullptr},
        {"decimal", "13900139000", "1.5", nullptr},
        {"negative", "13900139000", "-1", nullptr},
        {"empty", "13900139000", "", nullptr},
    };
    // The demo user's seeded statement is not empty, so the baseline count is taken once and every
    // refusal must leave it unchanged.
    size_t sent = entries(kDemoUid);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(refused(give(c.mobile, c.amount), c.message ? c.message : ""));
        EXPECT_DOUBLE_EQ(coins(demo), 356.5);
        EXPECT_DOUBLE_EQ(coins(newcomer, kNewUid), 0);
        EXPECT_EQ(entries(kDemoUid), sent);
        EXPECT_EQ(entries(kNewUid), 0u);
    }
    // The "uid" must be the token's user: the newcomer cannot send the demo user's coins.
    EXPECT_TRUE(refused(call(kGift, {{"uid", kDemoUid}, {"mobile", "13900139000"}, {"coins", "10"}}, newcomer)));
    server->tokens().expire(demo);
    // Once the demo token is expired, the request fails with HTTP 401 and moves nothing.
    EXPECT_EQ(get(kGift, {{"uid", kDemoUid}, {"mobile", "13900139000"}, {"coins", "10"}}, demo).status, 401);
    EXPECT_DOUBLE_EQ(coins(newcomer, kNewUid), 0);
}

// Gifts sent together never take more than the balance, and no coin is lost or made.
TEST_F(GiftEndpointsTest, SimultaneousGiftsStayWithinTheBalance) {
    std::atomic<int> accepted{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 6; ++i)
        threads.emplace_back([&] {
            auto reply = give("13900139000", "100");
            if (reply.is_object() && reply["StatusCode"] == 1) ++accepted;
        });
    for (auto& t : threads) t.join();
    // A balance of 356.5 covers three gifts of 100 but not a fourth, so exactly 3 of the 6
    // succeed, leaving 356.5 − 300 = 56.5.
    EXPECT_EQ(accepted.load(), 3);
    EXPECT_DOUBLE_EQ(coins(demo), 56.5);
    EXPECT_DOUBLE_EQ(coins(newcomer, kNewUid), 300);
    EXPECT_EQ(entries(kNewUid), 3u);
}

}  // namespace
