/*
 * Tests for the sharing-ad endpoints: the list and the single ad, crediting a share to the user's
 * coin balance, and the login it needs. Each test drives the dev server over HTTP through the
 * `get` helper of `DevServerTest`. The credit tests read the balance again after every report and
 * compare it with the balance at the start, so the order of the reports matters. The demo user
 * 10001 starts each test from the server's demo data.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "DevServerTestSupport.h"

namespace {

nlohmann::json body(const RawReply& reply) { return reply.json(); }

}  // namespace

class ShareEndpointsTest : public DevServerTest {
protected:
    // Reads user 10001's coins through the same endpoint the menu uses. It returns -1 when
    // "Result" is not a number, so a failed read cannot pass the `ASSERT_GE(start, 0)` checks that
    // follow.
    double balance(const std::string& token) {
        auto coins = result(get("v1/user/getUserCoins", {{"uid", "10001"}}, token));
        return coins.is_number() ? coins.get<double>() : -1;
    }

    // Reports a share of ad `aid` under account `weChatId`. `uid` defaults to the demo user, so a
    // caller can pass a different uid to test a report for someone other than the token's owner.
    RawReply report(const std::string& token, const std::string& aid, const std::string& weChatId,
                    const std::string& uid = "10001") {
        return get("v1/ads/addWeChatSharing", {{"aid", aid}, {"uid", uid}, {"weChatId", weChatId}}, token);
    }
};

TEST_F(ShareEndpointsTest, TheListHoldsTheSharingAdsForABoundAccount) {
    auto ads = result(get("v1/ads/getSharingAdList", {{"weChatId", "oDemo"}}));
    ASSERT_TRUE(ads.is_array()) << ads.dump();
    ASSERT_FALSE(ads.empty());
    // Every entry must carry all four fields the list screen reads, and an entry missing any one
    // of them fails on its own.
    for (const auto& ad : ads)
        EXPECT_TRUE(ad.contains("Id") && ad.contains("Name") && ad.contains("Path") && ad.contains("Clicks"))
            << ad.dump();
    // Without an account there is nothing to share for.
    for (const std::map<std::string, std::string>& params :
         {std::map<std::string, std::string>{}, {{"weChatId", ""}}}) {
        // A missing `weChatId` and an empty one must both get the same refusal, with StatusCode 0.
        auto reply = body(get("v1/ads/getSharingAdList", params));
        EXPECT_EQ(reply["StatusCode"], 0);
        EXPECT_EQ(reply["Message"], "请先绑定微信账号");
    }
}

TEST_F(ShareEndpointsTest, AnAdCarriesItsPictureAndShareTexts) {
    // Ad 2002 is a sharing ad in the demo data. Its reply must have an object "Share" whose three
    // texts are all non-empty strings.
    auto ad = result(get("v1/ads/getSharingAd", {{"aid", "2002"}, {"uid", "10001"}}));
    ASSERT_TRUE(ad.is_object()) << ad.dump();
    EXPECT_EQ(ad["Id"], 2002);
    EXPECT_EQ(ad["Paths"], "/images/ads/red wine 01.jpg");
    ASSERT_TRUE(ad["Share"].is_object());
    for (const char* key : {"Title", "Content", "Url"}) {
        ASSERT_TRUE(ad["Share"][key].is_string()) << key;
        EXPECT_FALSE(ad["Share"][key].get<std::string>().empty()) << key;
    }
    // An ad that is not for sharing, or none at all.
    for (const char* aid : {"2001", "9999", ""}) {
        auto reply = body(get("v1/ads/getSharingAd", {{"aid", aid}, {"uid", "10001"}}));
        EXPECT_EQ(reply["StatusCode"], 0) << aid;
        EXPECT_EQ(reply["Message"], "广告不存在") << aid;
    }
}

// A share is credited once per ad and user, whatever account is reported; the
// balance is the one the menu reads.
TEST_F(ShareEndpointsTest, AShareIsCreditedOncePerAdAndUser) {
    std::string token = logIn();
    ASSERT_FALSE(token.empty());
    double start = balance(token);
    ASSERT_GE(start, 0);

    // One report and the state it must leave behind. `status` is the expected StatusCode.
    // `credited` is the total gain since `start`, not the gain from this step alone: 2002 gives 2,
    // and 2004 adds 1.5 to reach 3.5.
    struct Step {
        const char* aid;
        const char* weChatId;
        int status;
        double credited;  // the balance's growth since the start
    };
    const std::vector<Step> steps = {
        {"2002", "oA", 1, 2},    // first share of 2002 by account oA
        {"2002", "oA", 0, 2},    // a repeat earns nothing
        {"2002", "oB", 0, 2},    // nor does reporting another account
        {"2004", "oA", 1, 3.5},  // another ad does
        {"2004", "oB", 0, 3.5},
        {"2001", "oA", 0, 3.5},  // not a sharing ad
        {"2006", "", 0, 3.5},    // no account
    };
    // The steps run in the listed order, because each step's expected balance depends on the steps
    // before it.
    for (const auto& s : steps) {
        // Tags any failure with "aid/account", because the same aid appears in several steps.
        SCOPED_TRACE(std::string(s.aid) + "/" + s.weChatId);
        auto reply = body(report(token, s.aid, s.weChatId));
        EXPECT_EQ(reply["StatusCode"], s.status) << reply.dump();
        // A refusal must explain itself with a non-empty message. An accepted report is checked
        // only by its status and the balance.
        if (s.status != 1) {
            ASSERT_TRUE(reply["Message"].is_string());
            EXPECT_FALSE(reply["Message"].get<std::string>().empty());
        }
        EXPECT_DOUBLE_EQ(balance(token), start + s.credited);
    }
    // A third account for the already-credited ad 2002 gets the specific "already shared" message,
    // not just a StatusCode 0.
    EXPECT_EQ(body(report(token, "2002", "oC"))["Message"], "该广告已分享过，不能重复获得P币");
    // Another user earns the same ad once too.
    auto other = get("v1/user/login", {{"userName", "13900139000"}, {"password", "6763438d102e2bdc"}}).json();
    // An empty token here would make both reports below fail on their expected status codes.
    std::string otherToken = other["Result"].value("LoginToken", "");
    // The earlier credit was for user 10001, so user 10002 still earns ad 2002 once, even under
    // account oA, which 10001 already used.
    EXPECT_EQ(body(report(otherToken, "2002", "oA", "10002"))["StatusCode"], 1);
    EXPECT_EQ(body(report(otherToken, "2002", "oZ", "10002"))["StatusCode"], 0);
    // User 10002's balance after that one credit is expected to be exactly 2.
    EXPECT_DOUBLE_EQ(result(get("v1/user/getUserCoins", {{"uid", "10002"}}, otherToken)).get<double>(), 2);
}

TEST_F(ShareEndpointsTest, TheReportNeedsTheLoggedInUser) {
    // With no token the report is refused at the HTTP level with 401, before any JSON status is
    // produced.
    EXPECT_EQ(report("", "2002", "oA").status, 401);
    std::string token = logIn();
    double start = balance(token);
    // A valid token of user 10001 reporting for uid 10002 is refused in the reply body, and the
    // token owner's balance must not move.
    auto reply = body(report(token, "2002", "oA", "10002"));
    EXPECT_EQ(reply["StatusCode"], 0);
    EXPECT_DOUBLE_EQ(balance(token), start);
}

// Reports of one share arriving together still credit it once.
TEST_F(ShareEndpointsTest, SimultaneousRepeatsCreditOnce) {
    std::string token = logIn();
    double start = balance(token);
    // The counter is atomic because the worker threads increment it concurrently.
    std::atomic<int> accepted{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 6; ++i)
        threads.emplace_back([&] {
            // All six threads send the same ad/account pair with the same token. Any reply that is
            // not an object, or not StatusCode 1, counts as not accepted.
            auto reply = body(report(token, "2006", "oRace"));
            if (reply.is_object() && reply["StatusCode"] == 1) ++accepted;
        });
    for (auto& t : threads) t.join();
    // Exactly one report wins, and ad 2006 adds 1 to the balance only once.
    EXPECT_EQ(accepted.load(), 1);
    EXPECT_DOUBLE_EQ(balance(token), start + 1);
}
