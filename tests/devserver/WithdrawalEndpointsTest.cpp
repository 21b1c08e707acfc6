/*
 * Tests withdrawals of coins (P币) and gold: the paid list, pending records, balance and statement
 * effects, refusals, concurrency, and a card removed mid-request. It uses `WalletServerTest`
 * tokens and reads the server's data directly to check the statement. `Snapshot` collects every
 * effect a withdrawal can have, so a refusal is checked by comparing snapshots before and after.
 * Withdrawals go to the demo user with card 3002 unless a test names another.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "WalletTestSupport.h"
#include "devserver/ApiRouter.h"
#include "devserver/DemoData.h"
#include "devserver/LocalTime.h"

namespace {

constexpr const char* kByCoins = "v1/userBankWithdrawals/applyCashByCoins";
constexpr const char* kByGold = "v1/userBankWithdrawals/applyCashByGold";

class WithdrawalEndpointsTest : public WalletServerTest {
protected:
    // `isGrant` "1" lists paid records and "0" pending ones. An empty `token` means the demo
    // token.
    nlohmann::json records(const char* isGrant, const std::string& token = "", const std::string& uid = kDemoUid) {
        return result(get("v1/userBankWithdrawals/withdrawalsList", {{"uid", uid}, {"isGrant", isGrant}},
                          token.empty() ? demo : token));
    }
    nlohmann::json apply(const char* path, const std::string& amount, const std::string& bankId = "3002") {
        return call(path, {{"uid", kDemoUid}, {"bankId", bankId}, {"amount", amount}}, demo);
    }
    // What a refusal must leave as it was.
    struct Snapshot {
        double coins, gold, usableCoins, usableGold;
        // The number of entries in the demo user's statement, read straight from the server's
        // data.
        size_t statement;
        nlohmann::json pending;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot snapshot() {
        return {coins(demo), gold(demo), usableCoins(demo), usableGold(demo), server->data().statement(kDemoUid).size(),
                records("0")};
    }
};

TEST_F(WithdrawalEndpointsTest, TheDemoUserHasPaidWithdrawalsAndNonePending) {
    auto paid = records("1");
    ASSERT_TRUE(paid.is_array());
    ASSERT_GE(paid.size(), 2u);
    // "9999" sorts above any four-digit year, so the first record always passes. Each later one
    // must be older than the previous, which works because fixed-width time strings compare like
    // times.
    std::string newer = "9999";
    for (const auto& record : paid) {
        for (const char* key : {"GrantType", "Amount", "BankName", "UserName", "CardNumber", "CreateTime"})
            EXPECT_TRUE(record.contains(key)) << key << record.dump();
        EXPECT_TRUE(record["Amount"].is_number());
        EXPECT_EQ(record["isGrant"], "1");
        EXPECT_FALSE(record.contains("Uid"));
        std::string time = record["CreateTime"];
        EXPECT_EQ(time.size(), 19u) << time;  // yyyy-MM-dd HH:mm:ss
        EXPECT_LT(time, newer);               // newest first
        newer = time;
    }
    // The oldest paid record must be the fixed one from the demo data.
    EXPECT_EQ(paid.back()["CreateTime"], "2016-01-18 10:00:00");
    EXPECT_TRUE(records("0").empty());
    EXPECT_TRUE(records("1", newcomer, kNewUid).empty());
}

// Each paid P币 withdrawal of the demo is in the statement at its moment.
TEST_F(WithdrawalEndpointsTest, PaidCoinWithdrawalsAgreeWithTheStatement) {
    auto statement = server->data().statement(kDemoUid);
    int coinRecords = 0;
    for (const auto& record : server->data().list("withdrawals")) {
        if (record["GrantType"] != "P币") continue;
        ++coinRecords;
        // Record amounts are whole units. Statement entries use hundredths, so 100 becomes an
        // entry of -10000.
        auto amount = record["Amount"].get<int64_t>() * 100;
        bool found = false;
        // A record matches an entry with code "20" of the negated amount at the same parsed
        // moment.
        for (const auto& entry : statement)
            found |= entry.code == "20" && entry.amount == -amount &&
                     entry.time == devserver::parseIsoTime(record["Time"].get<std::string>());
        EXPECT_TRUE(found) << record.dump();
    }
    int coinEntries = 0;
    for (const auto& entry : statement) coinEntries += entry.code == "20";
    // Equal counts rule out statement withdrawal entries that have no record behind them.
    EXPECT_EQ(coinEntries, coinRecords);
}

TEST_F(WithdrawalEndpointsTest, ACoinWithdrawalLowersTheBalanceAtOnceAndIsPending) {
    auto reply = apply(kByCoins, "100");
    ASSERT_EQ(reply["StatusCode"], 1) << reply.dump();
    // 356.5 - 100 = 256.5, and usable drops from 300 to 200. Gold is untouched.
    EXPECT_DOUBLE_EQ(coins(demo), 256.5);
    EXPECT_DOUBLE_EQ(usableCoins(demo), 200);
    EXPECT_DOUBLE_EQ(gold(demo), 120);

    auto pending = records("0");
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0]["GrantType"], "P币");
    EXPECT_EQ(pending[0]["Amount"], 100);
    EXPECT_EQ(pending[0]["BankName"], "中国招商银行");
    EXPECT_EQ(pending[0]["UserName"], "演示用户");
    EXPECT_EQ(pending[0]["CardNumber"], "6214837555012347");
    // The time comes from the server's own clock, not the test machine's.
    EXPECT_EQ(pending[0]["CreateTime"], "2026-03-15 10:00:00");  // the server's clock, in its zone
    EXPECT_EQ(pending[0]["isGrant"], "0");

    auto entry = server->data().statement(kDemoUid).back();
    EXPECT_EQ(entry.code, "20");
    EXPECT_EQ(entry.title, "平台提现");
    EXPECT_EQ(entry.amount, -10000);
    // The entry is in hundredths: -100.00 leaves a balance of 256.50, stored as 25650.
    EXPECT_EQ(entry.balanceAfter, 25650);
}

TEST_F(WithdrawalEndpointsTest, AGoldWithdrawalStaysOutOfTheStatement) {
    size_t before = server->data().statement(kDemoUid).size();
    auto reply = apply(kByGold, "100", "3001");
    ASSERT_EQ(reply["StatusCode"], 1) << reply.dump();
    // 120 - 100 = 20, which leaves nothing usable.
    EXPECT_DOUBLE_EQ(gold(demo), 20);
    EXPECT_DOUBLE_EQ(usableGold(demo), 0);
    EXPECT_DOUBLE_EQ(coins(demo), 356.5);
    // Gold withdrawals add no statement entry, so the size is unchanged.
    EXPECT_EQ(server->data().statement(kDemoUid).size(), before);
    auto pending = records("0");
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0]["GrantType"], "金币");
    EXPECT_EQ(pending[0]["BankName"], "中国工商银行");
    // Nothing more is usable.
    EXPECT_TRUE(refused(apply(kByGold, "100", "3001"), "可提现金币不足"));
}

TEST_F(WithdrawalEndpointsTest, EachRefusalLeavesEverythingAsItWas) {
    const Snapshot before = snapshot();
    const struct {
        const char* name;
        const char* path;
        std::map<std::string, std::string> params;
        const char* message;
    } cases[] = {
        {"more than usable coins", kByCoins, {{"amount", "400"}}, "可提现P币不足"},
        {"more than usable gold", kByGold, {{"amount", "200"}}, "可提现金币不足"},
        {"30 digits", kByCoins, {{"amount", "100000000000000000000000000000"}}, "可提现P币不足"},
        {"not whole hundreds", kByCoins, {{"amount", "150"}}, "提现金额必须是100的整数倍"},
        {"below a hundred", kByCoins, {{"amount", "50"}}, "提现金额必须是100的整数倍"},
        {"zero", kByCoins, {{"amount", "0"}}, nullptr},
        {"leading zero", kByCoins, {{"amount", "0100"}}, nullptr},
        {"negative", kByCoins, {{"amount", "-100"}}, nullptr},
        {"decimal", kByCoins, {{"amount", "100.00"}}, nullptr},
        {"empty amount", kByCoins, {{"amount", ""}}, nullptr},
        {"another user's card", kByCoins, {{"bankId", "9999"}}, "银行卡不存在"},
        {"no card", kByCoins, {{"bankId", ""}}, "银行卡不存在"},
        {"another user", kByCoins, {{"uid", kNewUid}}, nullptr},
    };
    // The newcomer's card, to try paying the demo user's coins to it.
    ASSERT_EQ(call("v1/userBankInfo/addBankInfo",
                   {{"uid", kNewUid},
                    {"bankType", "中国建设银行"},
                    {"userName", "新用户"},
                    {"regBank", "海淀支行"},
                    {"cardNumber", "6228480402564890018"}},
                   newcomer)["StatusCode"],
              1);
    // The new user's card id as JSON text, used in place of the "9999" placeholder so the demo
    // user tries paying to a real card that belongs to someone else.
    std::string newcomersCard =
        result(get("v1/userBankInfo/getBankInfoByUid", {{"uid", kNewUid}}, newcomer))[0]["Id"].dump();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The base request would succeed on its own: 100 from card 3001 for the demo user.
        std::map<std::string, std::string> params = {{"uid", kDemoUid}, {"bankId", "3001"}, {"amount", "100"}};
        for (const auto& [key, value] : c.params) params[key] = value;
        if (params["bankId"] == "9999") params["bankId"] = newcomersCard;
        EXPECT_TRUE(refused(call(c.path, params, demo), c.message ? c.message : ""));
        // The snapshot reads only the demo user, so the new user's card added above does not
        // affect it.
        EXPECT_EQ(snapshot(), before);
    }
    // With no token the request fails with 401 and changes nothing either.
    EXPECT_EQ(get(kByCoins, {{"uid", kDemoUid}, {"bankId", "3001"}, {"amount", "100"}}, "").status, 401);
    EXPECT_EQ(snapshot(), before);
}

// Withdrawals sent together never take more than is usable.
TEST_F(WithdrawalEndpointsTest, SimultaneousWithdrawalsStayWithinTheBalance) {
    std::atomic<int> accepted{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 6; ++i)
        threads.emplace_back([&] {
            auto reply = apply(kByCoins, "100");
            if (reply.is_object() && reply["StatusCode"] == 1) ++accepted;
        });
    for (auto& t : threads) t.join();
    // 300 is usable, so exactly three withdrawals of 100 succeed: 356.5 - 300 = 56.5, with three
    // distinct pending records.
    EXPECT_EQ(accepted.load(), 3);
    EXPECT_DOUBLE_EQ(coins(demo), 56.5);
    auto pending = records("0");
    ASSERT_EQ(pending.size(), 3u);
    std::set<std::string> ids;
    for (const auto& record : pending) ids.insert(record["Id"].dump());
    EXPECT_EQ(ids.size(), 3u);
}

// Another phone of the user removes a card while a withdrawal is on its way:
// the removal lands after the request is read and before anything is checked.
// A withdrawal to the removed card is refused and moves nothing; one to the
// card still there goes through.
TEST_F(WithdrawalEndpointsTest, ACardRemovedWhileAWithdrawalIsUnderWayIsNotPaid) {
    const struct {
        const char* name;
        const char* path;
        const char* card;
        const char* removed;
        const char* message;  // none: accepted
    } cases[] = {
        {"coins to the removed card", kByCoins, "3002", "3002", "银行卡不存在"},
        {"gold to the removed card", kByGold, "3001", "3001", "银行卡不存在"},
        {"coins to the other card", kByCoins, "3002", "3001", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh server for each case puts back the card that the previous case removed. The old
        // token then needs a new login.
        startServer(false);
        demo = logInAs("13800138000", kDemoPassword);
        const Snapshot before = snapshot();
        nlohmann::json removal;
        // The hook runs inside the withdrawal request, after it has been read and before it is
        // checked. It captures `removal` and `c` by reference.
        server->state().beforeWithdrawal = [&] {
            removal = call("v1/userBankInfo/removeBank", {{"uid", kDemoUid}, {"bankId", c.removed}}, demo);
        };
        auto reply = apply(c.path, "100", c.card);
        // Cleared so that later calls in this case, including `snapshot`, do not remove the card
        // again.
        server->state().beforeWithdrawal = nullptr;
        EXPECT_EQ(removal.value("Message", ""), "删除成功") << removal.dump();
        if (c.message) {
            EXPECT_TRUE(refused(reply, c.message));
            EXPECT_EQ(snapshot(), before);
        } else {
            EXPECT_EQ(reply["StatusCode"], 1) << reply.dump();
            EXPECT_DOUBLE_EQ(coins(demo), before.coins - 100);
        }
    }
}

TEST_F(WithdrawalEndpointsTest, TheListNeedsItsOwnUserAndAKnownState) {
    for (const std::map<std::string, std::string>& params :
         {std::map<std::string, std::string>{{"uid", kNewUid}, {"isGrant", "1"}},
          {{"uid", kDemoUid}, {"isGrant", "2"}},
          {{"uid", kDemoUid}, {"isGrant", ""}},
          {{"uid", kDemoUid}}})
        EXPECT_TRUE(refused(call("v1/userBankWithdrawals/withdrawalsList", params, demo)));
}

}  // namespace
