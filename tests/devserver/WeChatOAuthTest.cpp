#include <gtest/gtest.h>

#include <map>
#include <string>

#include "DevServerTestSupport.h"
#include "devserver/WeChatEndpoints.h"

namespace {

constexpr const char* kAppId = "wxdev0000000000";
constexpr const char* kSecret = "dev-wechat-app-secret";

class WeChatOAuthTest : public DevServerTest {
protected:
    // Builds the query string from `params` in key order, because `std::map` is sorted, and
    // escapes each value. The key names are not escaped.
    nlohmann::json wechat(const std::string& path, const std::map<std::string, std::string>& params = {}) {
        std::string url = server->baseUrl() + "wechat/" + path;
        char sep = '?';
        for (const auto& [key, value] : params) {
            url += sep + key + "=" + rawEscape(value);
            sep = '&';
        }
        auto reply = rawRequest(url, {});
        EXPECT_EQ(reply.status, 200) << path;
        return reply.json();
    }

    std::string code(const std::string& user = devserver::kWeChatDemoUser) {
        // Asks the server's code endpoint for an authorization code for `user`. An error reply
        // yields "", which `exchange` then rejects.
        return wechat("stand-in/code", {{"appid", kAppId}, {"user", user}}).value("code", "");
    }

    nlohmann::json exchange(const std::string& code, const std::string& appId = kAppId,
                            const std::string& secret = kSecret) {
        return wechat("sns/oauth2/access_token",
                      {{"appid", appId}, {"secret", secret}, {"code", code}, {"grant_type", "authorization_code"}});
    }

    nlohmann::json refresh(const std::string& token, const std::string& appId = kAppId) {
        return wechat("sns/oauth2/refresh_token",
                      {{"appid", appId}, {"grant_type", "refresh_token"}, {"refresh_token", token}});
    }

    nlohmann::json userInfo(const std::string& token, const std::string& openId) {
        return wechat("sns/userinfo", {{"access_token", token}, {"openid", openId}});
    }
};

// A missing "errcode" counts as success (0). A reply that is not an object gives -999, which
// matches no expected code.
int errcode(const nlohmann::json& reply) { return reply.is_object() ? reply.value("errcode", 0) : -999; }

TEST_F(WeChatOAuthTest, ACodeBuysTokensOnceAndTheTokensBuyTheProfile) {
    auto tokens = exchange(code());
    ASSERT_EQ(errcode(tokens), 0) << tokens.dump();
    const std::string openId = devserver::WeChatOAuth::openIdOf(devserver::kWeChatDemoUser);
    EXPECT_EQ(tokens["openid"], openId);
    EXPECT_EQ(tokens["expires_in"], 7200);
    EXPECT_EQ(tokens["scope"], "snsapi_userinfo,snsapi_base");
    ASSERT_TRUE(tokens["access_token"].is_string());
    ASSERT_TRUE(tokens["refresh_token"].is_string());

    auto profile = userInfo(tokens["access_token"], openId);
    EXPECT_EQ(profile["openid"], openId);
    EXPECT_EQ(profile["nickname"], "派沃小微");
    EXPECT_EQ(profile["sex"], 1);
    EXPECT_TRUE(profile["unionid"].is_string());
    EXPECT_TRUE(profile["headimgurl"].is_string());

    auto renewed = refresh(tokens["refresh_token"]);
    ASSERT_EQ(errcode(renewed), 0) << renewed.dump();
    // Refreshing issues a new access token but keeps the same refresh token. The renewed access
    // token must also open the profile.
    EXPECT_NE(renewed["access_token"], tokens["access_token"]);
    EXPECT_EQ(renewed["refresh_token"], tokens["refresh_token"]);
    EXPECT_EQ(userInfo(renewed["access_token"], openId)["openid"], openId);
}

TEST_F(WeChatOAuthTest, BadRequestsGetWeChatsErrorObjects) {
    std::string used = code();
    // The first exchange consumes `used`, so the exchange in the table below is its second use.
    ASSERT_EQ(errcode(exchange(used)), 0);
    auto tokens = exchange(code());
    const std::string openId = tokens["openid"];
    struct Case {
        const char* name;
        nlohmann::json reply;
        int errcode;
    };
    // Every reply is fetched while the array is built, in listed order, before any check runs.
    // Each call takes a fresh code where it needs one.
    const Case cases[] = {
        {"code used twice", exchange(used), 40029},
        {"made-up code", exchange("nope"), 40029},
        {"wrong app id", exchange(code(), "wx0000000000000000"), 40013},
        {"wrong secret", exchange(code(), kAppId, "guess"), 40125},
        {"no code for another app", wechat("stand-in/code", {{"appid", "wxother"}}), 40013},
        {"unknown access token", userInfo("nope", openId), 40001},
        {"another account's open id", userInfo(tokens["access_token"], "o-someone-else"), 40003},
        {"unknown refresh token", refresh("nope"), 40030},
        {"empty refresh token", refresh(""), 41003},
        {"refresh for another app", refresh(tokens["refresh_token"], "wx0000000000000000"), 40013},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errcode(c.reply), c.errcode) << c.name << ": " << c.reply.dump();
        EXPECT_TRUE(c.reply.contains("errmsg")) << c.name;
        // An error reply must have "errmsg" and must never also carry an access token.
        EXPECT_FALSE(c.reply.contains("access_token")) << c.name;
    }
}

TEST_F(WeChatOAuthTest, TheExpirySwitchEndsEveryTokenIssuedSoFar) {
    auto tokens = exchange(code());
    const std::string openId = tokens["openid"];
    // Ends every access and refresh token issued so far. A code taken afterwards still works.
    ASSERT_EQ(errcode(wechat("stand-in/expire")), 0);
    EXPECT_EQ(errcode(userInfo(tokens["access_token"], openId)), 42001);
    EXPECT_EQ(errcode(refresh(tokens["refresh_token"])), 42002);
    // A new authorization works again.
    auto fresh = exchange(code());
    EXPECT_EQ(errcode(userInfo(fresh["access_token"], openId)), 0);
}

TEST_F(WeChatOAuthTest, EachWeChatUserHasItsOwnOpenIdAndTheRequestsAreRecorded) {
    auto alice = exchange(code("alice"));
    auto demo = exchange(code());
    EXPECT_NE(alice["openid"], demo["openid"]);
    EXPECT_EQ(alice["openid"], devserver::WeChatOAuth::openIdOf("alice"));
    // Only the two exchanges count here, because code requests are recorded under their own path.
    EXPECT_EQ(server->receivedCount("wechat/sns/oauth2/access_token"), 2u);
    auto last = server->lastReceived("wechat/sns/oauth2/access_token");
    ASSERT_TRUE(last);
    // The last recorded exchange kept its query parameters, including the app id that was sent.
    EXPECT_EQ(last->params.find("appid")->second, kAppId);
}

}  // namespace
