/*
 * Drives the real request client against a local development server and checks login, token-gated
 * paths, request signing and escaping from end to end. Each test sends through sendRequest and
 * waits with awaitCompletion. It then reads either the parsed reply or the server's own record of
 * what arrived, via lastReceived. The fixture's server also holds the token store, so a test can
 * expire a token between two calls. logIn saves the user record as the app does, so that later
 * requests on login-only paths succeed.
 */
#include <gtest/gtest.h>

#include "ApiTestSupport.h"
#include "kit/StringExtension.h"

namespace {

using platform::Error;

// The password is the 16 hex characters starting at offset 4 of the MD5 digest of the demo
// password. The server echoes this same text back as Password.
const APIParameters kDemoLogin = {{"userName", "13800138000"}, {"password", MD5("123456").substr(4, 16)}};

class LocalServerLoginTest : public LocalServerTest {
protected:
    // Logs the demo user in over the real client and stores the login as the app does.
    std::string logIn() {
        auto done = sendRequest("v1/user/login", kDemoLogin);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void; on failure this returns an empty token, which callers assert against.
        EXPECT_TRUE(awaitCompletion(done));
        EXPECT_TRUE(done->success);
        if (!done->reply) return {};
        auto user = UserInfo::initByDictionary(*done->reply);
        EXPECT_TRUE(user && user->saveItem());
        return user && user->mUserAuth ? *user->mUserAuth : std::string();
    }
};

TEST_F(LocalServerLoginTest, SignedLoginSucceedsWithTheReplyKeysOfTheUserRecord) {
    auto done = sendRequest("v1/user/login", kDemoLogin);
    ASSERT_TRUE(awaitCompletion(done));
    ASSERT_TRUE(done->success);
    const platform::Json* result = platform::member(*done->reply, "Result");
    ASSERT_TRUE(result);
    for (const char* key : {"Id", "Phone", "Password", "Name", "LoginToken", "Level", "Grade", "Age", "Gender",
                            "Province", "City", "District", "Street", "Gold", "Integral", "IdcardIsCorrect"})
        EXPECT_TRUE(platform::member(*result, key)) << key;
    EXPECT_EQ(platform::memberText(*result, "Id"), "10001");
    EXPECT_EQ(platform::memberText(*result, "Password"), kDemoLogin.at("password"));

    // The server saw the request the client built, with the app's headers.
    auto seen = server->lastReceived("v1/user/login");
    ASSERT_TRUE(seen);
    // The server records header names in lower case, whatever case the client sent them in.
    EXPECT_EQ(seen->headers["system-name"], "iOS");
    EXPECT_EQ(seen->headers["content-type"], "application/json; charset=utf-8");
    // Only the signature's length is pinned here; the server checks its content and answers 403
    // when it does not match.
    EXPECT_EQ(seen->headers["sign"].size(), 73u);
}

TEST_F(LocalServerLoginTest, WrongPasswordIsAnEnvelopeFailureWithItsMessage) {
    auto done = sendRequest("v1/user/login", {{"userName", "13800138000"}, {"password", "0000000000000000"}});
    ASSERT_TRUE(awaitCompletion(done));
    // A wrong password is not a transport error: success is false, error stays empty and the
    // reason comes from the envelope's Message.
    EXPECT_FALSE(done->success);
    EXPECT_FALSE(done->error);
    EXPECT_EQ(platform::memberString(*done->reply, "Message"), "用户名或密码错误");
}

TEST_F(LocalServerLoginTest, TokenOpensLoginOnlyPathsUntilItExpires) {
    std::string token = logIn();
    ASSERT_FALSE(token.empty());
    auto coins = sendRequest("v1/user/getUserCoins", {{"uid", "10001"}});
    ASSERT_TRUE(awaitCompletion(coins));
    EXPECT_TRUE(coins->success);
    EXPECT_EQ(platform::memberDouble(*coins->reply, "Result"), 356.5);

    // Expiring the token on the server side alone is enough to turn the next call on the same path
    // into a 401.
    server->tokens().expire(token);
    auto expired = sendRequest("v1/user/getUserCoins", {{"uid", "10001"}});
    ASSERT_TRUE(awaitCompletion(expired));
    EXPECT_EQ(expired->error, (Error{"NSURLErrorDomain", 401, "授权过期"}));
}

TEST_F(LocalServerLoginTest, LoginOnlyPathWithoutTokenIsUnauthorized) {
    auto done = sendRequest("v1/user/getUserCoins", {{"uid", "10001"}});
    ASSERT_TRUE(awaitCompletion(done));
    EXPECT_EQ(done->error, (Error{"NSURLErrorDomain", 401, "授权过期"}));
}

TEST_F(LocalServerLoginTest, ServerRefusesASignatureMadeWithOtherDayStampDigits) {
    platform::Settings::overrideValue("day_stamp_digits", "000");
    auto done = sendRequest("v1/user/login", kDemoLogin);
    ASSERT_TRUE(awaitCompletion(done));
    EXPECT_EQ(done->error, (Error{"NSURLErrorDomain", 403, "禁止访问"}));
}

TEST_F(LocalServerLoginTest, ParametersThatNeedEscapingStillSignAndArrive) {
    const std::string odd = "a b+c&d=e/中文?#[x]";
    auto done = sendRequest("v1/user/login", {{"userName", odd}, {"password", "p w"}});
    ASSERT_TRUE(awaitCompletion(done));
    EXPECT_FALSE(done->error);  // the server checked the signature over the decoded values
    auto seen = server->lastReceived("v1/user/login");
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->params.find("userName")->second, odd);
    EXPECT_EQ(platform::memberString(*done->reply, "Message"), "用户名或密码错误");
}

// The client escapes every byte of a Chinese text (three escapes a
// character), so 500 characters make a request line of about 4.5 KB; the
// server's library refuses lines over 8 KB.
TEST_F(LocalServerLoginTest, AFeedbackOfFiveHundredChineseCharactersArrivesWhole) {
    ASSERT_FALSE(logIn().empty());
    std::string text;
    // Alternates two characters, each 3 bytes in UTF-8 and 9 bytes once escaped, so 500 of them
    // give 4,500 bytes of query.
    for (int i = 0; i < 500; ++i) text += i % 3 ? "很" : "界";
    for (const std::string& content : {text, std::string("a&b=c#d+e%\n😀")}) {
        auto done = sendRequest("v1/user/feedback", {{"uid", "10001"}, {"content", content}});
        ASSERT_TRUE(awaitCompletion(done));
        EXPECT_TRUE(done->success);
        EXPECT_FALSE(done->error);
        auto seen = server->lastReceived("v1/user/feedback");
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->params.find("content")->second, content);
    }
}

}  // namespace
