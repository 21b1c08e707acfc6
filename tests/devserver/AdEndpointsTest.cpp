/*
 * Calls the development server's ad endpoints through the DevServerTest fixture's get helper and
 * checks the JSON each returns. It covers the ad list and its demo content, ad detail and random
 * ads, and likes sent through makeMoney that credit coins. Balances are compared in hundredths
 * rounded with llround, so 0.5 coins is 50 and floating error cannot break the comparison. The
 * last test sends likes from four threads at once and expects every one to be credited.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "DevServerTestSupport.h"

TEST_F(DevServerTest, TheAdListHoldsTheDemoAdsUpToTheCount) {
    auto reply = get("v1/ads/getAdList", {{"count", "20"}, {"type", "0"}});
    ASSERT_EQ(reply.status, 200);
    auto ads = result(reply);
    ASSERT_TRUE(ads.is_array()) << reply.body;
    // A count of 20 returns exactly 20 ads, and none of them carries a Reward field.
    EXPECT_EQ(ads.size(), 20u);
    for (const auto& ad : ads) {
        EXPECT_TRUE(ad.contains("Id") && ad.contains("Name") && ad.contains("Path") && ad.contains("Clicks"))
            << ad.dump();
        EXPECT_FALSE(ad.contains("Reward"));
    }
    auto all = result(get("v1/ads/getAdList", {{"count", "1000"}, {"type", "0"}}));
    // A count of 1000 returns the whole demo, which must hold at least 30 ads.
    EXPECT_GE(all.size(), 30u);
    // The demo carries the awkward cases the screens must handle.
    bool blank = false, chinese = false, none = false;
    for (const auto& ad : all) {
        // A Path that is missing or not text counts as empty.
        std::string path = ad["Path"].is_string() ? ad["Path"].get<std::string>() : "";
        blank |= path.find(' ') != std::string::npos;
        // A path counts for `chinese` when it holds any of the three listed bytes.
        chinese |= path.find("\xE5") != std::string::npos || path.find("\xE6") != std::string::npos ||
                   path.find("\xE4") != std::string::npos;
        none |= path.empty();
    }
    EXPECT_TRUE(blank && chinese && none);
}

TEST_F(DevServerTest, AdDetailAndRandomAdCarryThePictureAsPaths) {
    auto detail = result(get("v1/ads/getAdDetail", {{"id", "2002"}}));
    ASSERT_TRUE(detail.is_object());
    EXPECT_EQ(detail["Id"], 2002);
    EXPECT_TRUE(detail["Name"].is_string());
    EXPECT_TRUE(detail["Description"].is_string());
    // Paths is a single string that keeps its space unencoded.
    EXPECT_EQ(detail["Paths"], "/images/ads/red wine 01.jpg");

    std::set<std::string> seen;
    for (int i = 0; i < 30; ++i) {
        auto random = result(get("v1/ads/getRandomAd"));
        ASSERT_TRUE(random.is_object());
        ASSERT_TRUE(random.contains("Id") && random.contains("Paths"));
        // Ids are compared by their JSON text, so more than one distinct id in 30 draws shows the
        // choice varies.
        seen.insert(random["Id"].dump());
    }
    EXPECT_GT(seen.size(), 1u);

    // An unknown id gives StatusCode 0 with the 广告不存在 message.
    auto unknown = get("v1/ads/getAdDetail", {{"id", "999999"}}).json();
    EXPECT_EQ(unknown["StatusCode"], 0);
    EXPECT_EQ(unknown["Message"], "广告不存在");
}

TEST_F(DevServerTest, ALikeCreditsTheBalanceThatTheCoinsShow) {
    std::string token = logIn();
    ASSERT_FALSE(token.empty());
    // Reads the user's balance as a number from the coins endpoint, passing the login token.
    auto coins = [&] { return result(get("v1/user/getUserCoins", {{"uid", "10001"}}, token)).get<double>(); };
    double before = coins();
    auto like = get("v1/user/makeMoney", {{"uid", "10001"}, {"aid", "2002"}}, token).json();
    ASSERT_EQ(like["StatusCode"], 1) << like.dump();
    EXPECT_EQ(like["Message"], "喜欢成功，获得1P币");
    auto half = get("v1/user/makeMoney", {{"uid", "10001"}, {"aid", "2001"}}, token).json();
    EXPECT_EQ(half["Message"], "喜欢成功，获得0.5P币");
    // Ad 2002 pays 1 and ad 2001 pays 0.5, so the balance rises by 150 hundredths.
    EXPECT_EQ(std::llround(coins() * 100), std::llround(before * 100) + 150);
}

TEST_F(DevServerTest, LikesOfUnknownAdsOrUsersFail) {
    std::string token = logIn();
    struct Case {
        const char* name;
        std::map<std::string, std::string> params;
        std::string token;
        long status;
        std::string message;
    };
    // A missing token fails with HTTP 401. With a token, an unknown or missing aid reports 广告不存在,
    // and a different or empty uid reports 用户不存在.
    const std::vector<Case> cases = {
        {"unknown ad", {{"uid", "10001"}, {"aid", "1"}}, token, 200, "广告不存在"},
        {"no ad", {{"uid", "10001"}}, token, 200, "广告不存在"},
        {"another user", {{"uid", "10002"}, {"aid", "2001"}}, token, 200, "用户不存在"},
        {"nobody", {{"uid", ""}, {"aid", "2001"}}, token, 200, "用户不存在"},
        {"no token", {{"uid", "10001"}, {"aid", "2001"}}, "", 401, ""},
    };
    for (const auto& c : cases) {
        auto reply = get("v1/user/makeMoney", c.params, c.token);
        EXPECT_EQ(reply.status, c.status) << c.name;
        // Only 200 replies are read for StatusCode and Message.
        if (c.status != 200) continue;
        auto json = reply.json();
        EXPECT_EQ(json["StatusCode"], 0) << c.name;
        EXPECT_EQ(json["Message"], c.message) << c.name;
    }
}

// Likes arriving together are all counted.
TEST_F(DevServerTest, ConcurrentLikesAreAllCredited) {
    std::string token = logIn();
    auto coins = [&] { return result(get("v1/user/getUserCoins", {{"uid", "10001"}}, token)).get<double>(); };
    double before = coins();
    std::vector<std::thread> threads;
    // Four threads send five likes each on ad 2003, twenty likes in all.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 5; ++i) get("v1/user/makeMoney", {{"uid", "10001"}, {"aid", "2003"}}, token);
        });
    for (auto& t : threads) t.join();
    // Twenty likes at 20 hundredths each add 400 hundredths.
    EXPECT_EQ(std::llround(coins() * 100), std::llround(before * 100) + 20 * 20);
}
