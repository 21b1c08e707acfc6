/*
 * Tests the coin ledger in two ways: directly on DemoData loaded from the demo file, and through
 * the earning endpoints of a running wallet server. The direct tests check that the seeded
 * statement is a consistent running balance, that moveMoney applies a batch of moves together with
 * its appended record either all at once or not at all, and that updateUser cannot alter the
 * balance fields. The server tests check each credit's statement code, title, amount and time, and
 * that a right answer pays only once per question and user, even under concurrent requests.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "WalletTestSupport.h"
#include "devserver/DemoData.h"
#include "devserver/Ledger.h"

namespace {

using devserver::DemoData;
using devserver::MoneyMove;
using devserver::Purse;

class DemoLedgerTest : public ::testing::Test {
protected:
    // Each test loads its own DemoData, so moves made in one test never reach another.
    void SetUp() override { ASSERT_TRUE(data.load(std::string(PAVO_SOURCE_DIR) + "/resources/devserver-data.json")); }
    DemoData data;
};

TEST_F(DemoLedgerTest, TheSeededStatementRunsFromNothingToTheBalance) {
    auto entries = data.statement(kDemoUid);
    ASSERT_GE(entries.size(), 41u);  // more than two pages of 20
    // The first entry starts from a balance of zero.
    EXPECT_EQ(entries.front().balanceAfter - entries.front().amount, 0);
    EXPECT_EQ(entries.back().balanceAfter, 35650);
    // The balance in hundredths matches the last entry; it appears as 356.5 in the user record.
    EXPECT_EQ(data.balance(kDemoUid, Purse::Coins), 35650);
    bool referral = false;
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(entries[i].balanceAfter, 0);
        EXPECT_FALSE(entries[i].code.empty());
        EXPECT_FALSE(entries[i].title.empty());
        if (i > 0) {
            // Each entry's balanceAfter is the previous balanceAfter plus its own amount, and
            // entry times never decrease.
            EXPECT_EQ(entries[i].balanceAfter, entries[i - 1].balanceAfter + entries[i].amount);
            EXPECT_LE(entries[i - 1].time, entries[i].time);
        }
        referral |= entries[i].code == "8" && entries[i].title == "感恩奖励";
    }
    EXPECT_TRUE(referral);
    EXPECT_TRUE(data.statement(kNewUid).empty());
}

TEST_F(DemoLedgerTest, MovesApplyWhollyOrNotAtAll) {
    size_t seeded = data.statement(kDemoUid).size();
    // Each refused batch pairs an allowed move with a bad one, so the checks show the allowed move
    // was rolled back too. The cases are: a user with 0 coins going −1; 12000 gold losing 12001;
    // two debits of 35000 and 651 against 35650, each affordable alone but not together; and an
    // unknown uid.
    const std::vector<std::pair<const char*, std::vector<MoneyMove>>> refusals = {
        {"overdraws the second user",
         {{kDemoUid, Purse::Coins, 1000, "9", "x"}, {kNewUid, Purse::Coins, -1, "9", "x"}}},
        {"overdraws gold", {{kDemoUid, Purse::Coins, 100, "4", "x"}, {kDemoUid, Purse::Gold, -12001, "", ""}}},
        {"one user twice, the sum below zero",
         {{kDemoUid, Purse::Coins, -35000, "20", "x"}, {kDemoUid, Purse::Coins, -651, "20", "x"}}},
        {"unknown user", {{kDemoUid, Purse::Coins, 100, "4", "x"}, {"99999", Purse::Coins, 100, "4", "x"}}},
    };
    for (const auto& [name, moves] : refusals) {
        SCOPED_TRACE(name);
        // The record is appended to "withdrawals" only when the whole batch applies; 1000 becomes
        // the entries' time.
        EXPECT_FALSE(data.moveMoney(moves, 1000, devserver::AppendedRecord{"withdrawals", {{"Id", 1}}}));
        EXPECT_EQ(data.balance(kDemoUid, Purse::Coins), 35650);
        EXPECT_EQ(data.balance(kDemoUid, Purse::Gold), 12000);
        EXPECT_EQ(data.balance(kNewUid, Purse::Coins), 0);
        EXPECT_EQ(data.statement(kDemoUid).size(), seeded);
        EXPECT_TRUE(data.statement(kNewUid).empty());
        // The seeded data holds 4 withdrawals, and a refused batch must not add its record.
        EXPECT_EQ(data.list("withdrawals").size(), 4u);
    }

    // To exactly nothing is allowed; gold keeps no statement; the record goes in with the moves.
    auto after = data.moveMoney({{kDemoUid, Purse::Coins, -35650, "20", "平台提现"},
                                 {kDemoUid, Purse::Gold, -12000, "", ""},
                                 {kNewUid, Purse::Coins, 5, "10", "获赠P币"}},
                                2000, devserver::AppendedRecord{"withdrawals", {{"Id", 9}}});
    ASSERT_TRUE(after);
    // The result lists the balance after each move, in move order.
    EXPECT_EQ(*after, (std::vector<int64_t>{0, 0, 5}));
    auto user = data.userById(kDemoUid);
    // The user record's Integral and Gold follow the new balances.
    EXPECT_EQ((*user)["Integral"], 0);
    EXPECT_EQ((*user)["Gold"], 0);
    auto entries = data.statement(kDemoUid);
    // Only one demo entry is added: the coin move. The gold move adds no entry.
    ASSERT_EQ(entries.size(), seeded + 1);
    EXPECT_EQ(entries.back().code, "20");
    EXPECT_EQ(entries.back().amount, -35650);
    EXPECT_EQ(entries.back().balanceAfter, 0);
    EXPECT_EQ(entries.back().time, 2000);
    EXPECT_EQ(data.statement(kNewUid).size(), 1u);
    EXPECT_EQ(data.list("withdrawals").back()["Id"], 9);
}

TEST_F(DemoLedgerTest, AUserChangeCannotTouchTheBalances) {
    // The edit tries to raise Integral and erase Gold. updateUser still reports success, but only
    // the name change sticks; Integral stays 356.5 and Gold stays 120.
    EXPECT_TRUE(data.updateUser(kDemoUid, [](nlohmann::json& user) {
        user["Integral"] = 1e6;
        user.erase("Gold");
        user["Name"] = "改名";
    }));
    auto user = data.userById(kDemoUid);
    EXPECT_EQ((*user)["Integral"], 356.5);
    EXPECT_EQ((*user)["Gold"], 120);
    EXPECT_EQ((*user)["Name"], "改名");
    // Replacing the users list is refused outright, and the users stay in place.
    EXPECT_FALSE(data.updateList("users", [](nlohmann::json& users) { users.clear(); }));
    EXPECT_TRUE(data.userById(kDemoUid));
}

class LedgerTest : public WalletServerTest {
protected:
    std::vector<devserver::StatementEntry> entries() { return server->data().statement(kDemoUid); }

    // Reads the question id from the ad info, then submits answer "0" as a probe whose reply
    // reveals the right answer's Id. dump() turns both ids into their JSON text for use as
    // parameters.
    std::string rightAnswerOf(const std::string& aid, std::string& questionId) {
        auto info = result(get("v1/ads/getAdInfo", {{"aid", aid}}));
        questionId = info["Question"]["Id"].dump();
        auto probe = call("v1/user/makeMoney",
                          {{"uid", kDemoUid}, {"aid", aid}, {"questionId", questionId}, {"answerId", "0"}}, demo);
        return probe["Result"]["Answer"]["Id"].dump();
    }
};

// The demo scripts' figures: a like of the first ad, then a share of the hot-pot ad.
TEST_F(LedgerTest, EachCreditEntersTheStatementWithItsKind) {
    size_t seeded = entries().size();
    // A like pays 0.5 (50 hundredths), a share 1.5 and a right answer 1.0, giving 356.5 → 357.0 →
    // 358.5 → 359.5.
    ASSERT_EQ(call("v1/user/makeMoney", {{"uid", kDemoUid}, {"aid", "2001"}}, demo)["StatusCode"], 1);
    EXPECT_DOUBLE_EQ(coins(demo), 357.0);
    ASSERT_EQ(call("v1/ads/addWeChatSharing", {{"uid", kDemoUid}, {"aid", "2004"}, {"weChatId", "oDemo"}},
                   demo)["StatusCode"],
              1);
    EXPECT_DOUBLE_EQ(coins(demo), 358.5);
    std::string questionId;
    std::string right = rightAnswerOf("2002", questionId);
    ASSERT_EQ(
        call("v1/user/makeMoney", {{"uid", kDemoUid}, {"aid", "2002"}, {"questionId", questionId}, {"answerId", right}},
             demo)["StatusCode"],
        1);
    EXPECT_DOUBLE_EQ(coins(demo), 359.5);

    auto all = entries();
    ASSERT_EQ(all.size(), seeded + 3);
    const struct {
        const char* code;
        const char* title;
        int64_t amount, after;
    } expected[] = {{"4", "点击广告", 50, 35700}, {"6", "分享奖励", 150, 35850}, {"5", "答题奖励", 100, 35950}};
    for (size_t i = 0; i < 3; ++i) {
        const auto& entry = all[seeded + i];
        EXPECT_EQ(entry.code, expected[i].code);
        EXPECT_EQ(entry.title, expected[i].title);
        EXPECT_EQ(entry.amount, expected[i].amount);
        EXPECT_EQ(entry.balanceAfter, expected[i].after);
        // Every entry is stamped with the server clock, kNow, cut to whole seconds.
        EXPECT_EQ(entry.time, static_cast<int64_t>(kNow));
    }
}

TEST_F(LedgerTest, ARightAnswerEarnsOncePerQuestionAndUser) {
    std::string questionId;
    std::string right = rightAnswerOf("2004", questionId);
    std::map<std::string, std::string> params = {
        {"uid", kDemoUid}, {"aid", "2004"}, {"questionId", questionId}, {"answerId", right}};
    ASSERT_EQ(call("v1/user/makeMoney", params, demo)["StatusCode"], 1);
    double once = coins(demo);
    size_t count = entries().size();

    auto repeat = call("v1/user/makeMoney", params, demo);
    EXPECT_TRUE(refused(repeat, "该问题已回答过，不能重复获得P币"));
    // The refused repeat still carries the right answer's Id.
    EXPECT_EQ(repeat["Result"]["Answer"]["Id"].dump(), right);  // the screen still marks it
    EXPECT_DOUBLE_EQ(coins(demo), once);
    EXPECT_EQ(entries().size(), count);

    // Another ad's question still earns, and so does the same question for another user.
    std::string otherQuestion;
    std::string otherRight = rightAnswerOf("2001", otherQuestion);
    EXPECT_EQ(call("v1/user/makeMoney",
                   {{"uid", kDemoUid}, {"aid", "2001"}, {"questionId", otherQuestion}, {"answerId", otherRight}},
                   demo)["StatusCode"],
              1);
    params["uid"] = kNewUid;
    EXPECT_EQ(call("v1/user/makeMoney", params, newcomer)["StatusCode"], 1);
    // The newcomer starts from 0, so this balance is exactly what the answer on ad 2004 paid.
    EXPECT_DOUBLE_EQ(coins(newcomer, kNewUid), 1.5);
}

TEST_F(LedgerTest, SimultaneousRightAnswersEarnOnce) {
    std::string questionId;
    std::string right = rightAnswerOf("2006", questionId);
    double before = coins(demo);
    std::atomic<int> accepted{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 6; ++i)
        threads.emplace_back([&] {
            auto reply =
                call("v1/user/makeMoney",
                     {{"uid", kDemoUid}, {"aid", "2006"}, {"questionId", questionId}, {"answerId", right}}, demo);
            if (reply.is_object() && reply["StatusCode"] == 1) ++accepted;
        });
    for (auto& t : threads) t.join();
    // Six threads answer the same question at once. Exactly one is paid, and the balance rises by
    // that answer's 1 coin.
    EXPECT_EQ(accepted.load(), 1);
    EXPECT_DOUBLE_EQ(coins(demo), before + 1);
}

TEST_F(LedgerTest, RefusedCreditsEnterNothing) {
    size_t count = entries().size();
    // The three requests are an unknown ad, a uid other than the token's user, and a share refused
    // for ad 2001; none may write an entry.
    EXPECT_TRUE(refused(call("v1/user/makeMoney", {{"uid", kDemoUid}, {"aid", "99999"}}, demo)));
    EXPECT_TRUE(refused(call("v1/user/makeMoney", {{"uid", kNewUid}, {"aid", "2001"}}, demo)));
    EXPECT_TRUE(
        refused(call("v1/ads/addWeChatSharing", {{"uid", kDemoUid}, {"aid", "2001"}, {"weChatId", "o"}}, demo)));
    EXPECT_EQ(entries().size(), count);
    EXPECT_DOUBLE_EQ(coins(demo), 356.5);
}

}  // namespace
