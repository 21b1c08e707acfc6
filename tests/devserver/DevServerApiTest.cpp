/*
 * Exercises the dev server's API with signed raw requests against a server that the fixture starts
 * with a fixed clock. The tests cover loading the demo data, login issuing tokens, the HTTP status
 * and StatusCode of each kind of refusal, token expiry, and failing to bind a taken port. Each
 * TEST_F gets a fresh server from DevServerTest::SetUp, which TearDown stops, so tokens and counts
 * from one test never reach another.
 */
#include "DevServerTestSupport.h"

namespace {

TEST(DemoDataTest, DemoUserStoresThePasswordFormOfItsPassword) {
    devserver::DemoData data;
    ASSERT_TRUE(data.load(std::string(PAVO_SOURCE_DIR) + "/resources/devserver-data.json"));
    auto user = data.userByPhone("13800138000");
    ASSERT_TRUE(user);
    // The stored Password must equal the 16 hex characters of the plain password's MD5 digest
    // starting at offset 4.
    EXPECT_EQ((*user)["Password"], devserver::md5Hex("123456").substr(4, 16));
    EXPECT_EQ(devserver::DemoData::idText(*user), "10001");
    // The failing load runs after the good one, on the same object, and only its return value is
    // checked.
    EXPECT_FALSE(data.load("/nonexistent/file.json"));
}

TEST_F(DevServerTest, SignedLoginIssuesAFreshTokenWithTheUserRecord) {
    auto reply = get("v1/user/login", {{"userName", "13800138000"}, {"password", kDemoPassword}});
    ASSERT_EQ(reply.status, 200);
    auto json = reply.json();
    EXPECT_EQ(json["StatusCode"], 1);
    for (const char* key : {"Id", "Phone", "Password", "Name", "LoginToken", "Level", "Grade", "Age", "Gender",
                            "Province", "City", "District", "Street", "Gold", "Integral", "IdcardIsCorrect"})
        EXPECT_TRUE(json["Result"].contains(key)) << key;
    std::string again = logIn();
    // A second login yields a different token, and a live count of 2 shows that the first token
    // stays valid instead of being replaced.
    EXPECT_NE(json["Result"]["LoginToken"], again);
    EXPECT_EQ(server->tokens().liveCount(), 2u);
}

TEST_F(DevServerTest, RefusalsByStatus) {
    struct Case {
        std::string name;
        RawReply reply;
        long status;
        int statusCode;
    };
    std::string token = logIn();
    ASSERT_FALSE(token.empty());
    const std::map<std::string, std::string> login = {{"userName", "13800138000"}, {"password", kDemoPassword}};
    // Every request here is sent while the vector is being built, in the listed order, before any
    // check runs; the token from logIn must already exist.
    std::vector<Case> cases = {
        {"no sign", rawRequest(server->baseUrl() + "v1/user/login?userName=13800138000", {}), 403, 0},
        {"stamp of another day", get("v1/user/login", login, "", "267033139"), 403, 0},
        {"other digits", get("v1/user/login", login, "", "267033158"), 403, 0},
        {"yesterday still holds", get("v1/user/login", login, "", "267033149"), 200, 1},
        {"signed for another token",
         [&] {
             // The signature covers the token "other" while the header carries the real token, so
             // the signature check refuses it with 403 rather than 401.
             SignedForm form = signForm({{"uid", "10001"}}, "other", kToday);
             return rawRequest(server->baseUrl() + "v1/user/getUserCoins?" + form.query,
                               {"Sign: " + form.sign, "Authorization: " + token});
         }(),
         403, 0},
        {"wrong password", get("v1/user/login", {{"userName", "13800138000"}, {"password", "x"}}), 200, 0},
        {"coins without token", get("v1/user/getUserCoins", {{"uid", "10001"}}), 401, 0},
        {"coins with unknown token", get("v1/user/getUserCoins", {{"uid", "10001"}}, "nope"), 401, 0},
        {"coins of another user", get("v1/user/getUserCoins", {{"uid", "10002"}}, token), 200, 0},
        {"coins", get("v1/user/getUserCoins", {{"uid", "10001"}}, token), 200, 1},
        {"unknown path", get("v1/nothing/here"), 404, 0},
        {"post", rawRequest(server->baseUrl() + "v1/user/login", {}, "POST"), 405, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.reply.status, c.status) << c.name;
        auto json = c.reply.json();
        // Every reply, refusals included, must carry a JSON object with a StatusCode. A wrong
        // password or another user's coins give HTTP 200 with StatusCode 0, not an HTTP error.
        ASSERT_TRUE(json.is_object()) << c.name << ": " << c.reply.body;
        EXPECT_EQ(json["StatusCode"], c.statusCode) << c.name;
    }
}

TEST_F(DevServerTest, ExpiredTokenGets401) {
    std::string token = logIn();
    EXPECT_EQ(get("v1/user/getUserCoins", {{"uid", "10001"}}, token).json()["Result"], 356.5);
    // expire ends one token; expireAll below also ends tokens issued after the first expiry.
    server->tokens().expire(token);
    EXPECT_EQ(get("v1/user/getUserCoins", {{"uid", "10001"}}, token).status, 401);
    std::string fresh = logIn();
    server->tokens().expireAll();
    EXPECT_EQ(get("v1/user/getUserCoins", {{"uid", "10001"}}, fresh).status, 401);
}

TEST_F(DevServerTest, StartFailsWhenThePortIsTaken) {
    // rfind with position 0 matches only at the start, so this checks the prefix.
    EXPECT_EQ(server->baseUrl().rfind("http://127.0.0.1:", 0), 0u);
    devserver::DevServer::Options options;
    // Reusing the live server's port makes the second start fail to bind.
    options.port = server->port();
    devserver::DevServer second(options);
    EXPECT_FALSE(second.start());  // the port is taken
}

}  // namespace
