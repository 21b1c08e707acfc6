/*
 * Checks the form of outgoing requests and how scripted answers reach their completions, using a
 * scripted transport that holds each request until the test answers it. pendingRequest and history
 * expose the method, URL, timeout and ordered headers that the client built. reply, replyJson,
 * timeOut and failConnection answer a pending request by its path. Completions run only when the
 * test pumps the main queue, so a test can check state both before and after delivery.
 */
#include <gtest/gtest.h>

#include "ApiTestSupport.h"
#include "services/api/ScriptedTransport.h"

namespace {

class RequestFormTest : public ::testing::Test {
protected:
    // Resets stored database and request state and fixes the base URL before installing the
    // transport; TearDown uninstalls the transport first and then resets.
    void SetUp() override {
        PVADatabaseManager::resetForTests();
        BaseAPIRequest::resetForTests();
        platform::Settings::overrideValue("api_base_url", "https://api.example.test/");
        HttpTransport::setShared(transport);
    }
    void TearDown() override {
        HttpTransport::setShared(nullptr);
        BaseAPIRequest::resetForTests();
        PVADatabaseManager::resetForTests();
    }

    // Keeps the headers in their stored order, which the tests compare as a whole.
    static std::vector<std::string> headerNames(const HttpRequest& request) {
        std::vector<std::string> names;
        for (const auto& [name, value] : request.headers) names.push_back(name);
        return names;
    }

    platform::testing::TestContext context;
    std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
};

TEST_F(RequestFormTest, SendsTheSevenHeadersInOrderWithAnEmptyAuthorizationWhenNobodyIsLoggedIn) {
    sendRequest("v1/user/login", {{"userName", "13800138000"}, {"password", "dca20a3ba16b09a7"}});
    auto request = transport->pendingRequest("v1/user/login");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "GET");
    // Parameters are sorted by key, so password comes before userName; 25 is the timeout when no
    // http_timeout override is set.
    EXPECT_EQ(request->url, "https://api.example.test/v1/user/login?password=dca20a3ba16b09a7&userName=13800138000");
    EXPECT_EQ(request->timeout, 25);
    EXPECT_EQ(headerNames(*request),
              (std::vector<std::string>{"Content-Type", "Device-Name", "System-Name", "System-Version", "App-Version",
                                        "Authorization", "Sign"}));
    EXPECT_EQ(ScriptedTransport::headerOf(*request, "Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(ScriptedTransport::headerOf(*request, "Device-Name"), "iPhone 6");
    EXPECT_EQ(ScriptedTransport::headerOf(*request, "System-Name"), "iOS");
    EXPECT_EQ(ScriptedTransport::headerOf(*request, "System-Version"), "8.1");
    EXPECT_EQ(ScriptedTransport::headerOf(*request, "App-Version"), "1.0.0");
    EXPECT_EQ(ScriptedTransport::headerOf(*request, "Authorization"), "");
    EXPECT_EQ(ScriptedTransport::headerOf(*request, "Sign")->size(), 73u);
}

TEST_F(RequestFormTest, CarriesTheLoginTokenAndLeavesOutAnUnknownDeviceModel) {
    storeLogin("10001", "token-1");
    platform::Settings::overrideValue("device_model", "Unknown9,9");
    sendRequest("v1/user/getUserCoins", {{"uid", "10001"}});
    auto request = transport->pendingRequest("v1/user/getUserCoins");
    ASSERT_TRUE(request);
    EXPECT_EQ(ScriptedTransport::headerOf(*request, "Authorization"), "token-1");
    // An unknown model leaves Device-Name out rather than sending it empty, yet the list still
    // starts with Content-Type and ends with Sign.
    EXPECT_FALSE(ScriptedTransport::headerOf(*request, "Device-Name"));
    EXPECT_EQ(headerNames(*request).front(), "Content-Type");
    EXPECT_EQ(headerNames(*request).back(), "Sign");
}

TEST_F(RequestFormTest, UrlIsBasePlusPathWithNoQueryForNoParameters) {
    platform::Settings::overrideValue("http_timeout", "7");
    sendRequest("v1/ads/getGuidingAds");
    sendRequest("v1/x", {{"a[b]", "c d"}, {"e.f", "[g]"}});
    auto history = transport->history();
    ASSERT_EQ(history.size(), 2u);
    // With no parameters, the URL has no '?'. The second URL keeps brackets in a key but escapes
    // them in a value, and parametersOf decodes the URL back into the original pairs.
    EXPECT_EQ(history[0].url, "https://api.example.test/v1/ads/getGuidingAds");
    EXPECT_EQ(history[0].timeout, 7);
    EXPECT_EQ(history[1].url, "https://api.example.test/v1/x?a[b]=c%20d&e.f=%5Bg%5D");
    EXPECT_EQ(ScriptedTransport::parametersOf(history[1]),
              (std::map<std::string, std::string>{{"a[b]", "c d"}, {"e.f", "[g]"}}));
}

TEST_F(RequestFormTest, CompletionRunsOnTheMainQueueOnlyAfterTheCallReturns) {
    auto done = sendRequest("v1/user/login");
    // A true return confirms that the request was still pending when answered.
    ASSERT_TRUE(transport->replyJson("v1/user/login", {{"StatusCode", 1}}));
    EXPECT_FALSE(done->called);  // answered, but the call chain has not been pumped
    platform::MainQueue::pump();
    EXPECT_TRUE(done->called);
    EXPECT_TRUE(done->onMainThread);
    EXPECT_TRUE(done->success);
}

TEST_F(RequestFormTest, ScriptedAnswersMapLikeRealOnes) {
    auto timedOut = sendRequest("v1/a");
    auto offline = sendRequest("v1/b");
    auto failed = sendRequest("v1/c");
    EXPECT_TRUE(transport->timeOut("v1/a"));
    EXPECT_TRUE(transport->failConnection("v1/b"));
    EXPECT_TRUE(transport->reply("v1/c", 401, ""));
    // Each answer consumes its pending request, so a second answer on the same path has no request
    // left to answer.
    EXPECT_FALSE(transport->reply("v1/c", 200, "{}"));  // nothing left to answer
    platform::MainQueue::pump();
    EXPECT_EQ(timedOut->error, (platform::Error{"请求超时", -1001, "请求超时"}));
    // A failed connection still calls the completion, with no success, no reply and no error.
    EXPECT_TRUE(offline->called && !offline->success && !offline->reply && !offline->error);
    EXPECT_EQ(failed->error, (platform::Error{"NSURLErrorDomain", 401, "授权过期"}));
}

TEST_F(RequestFormTest, RequestWithoutCompletionIsDroppedQuietly) {
    // With a null completion the request still goes out and is consumed by the answer, leaving
    // nothing pending after the pump.
    BaseAPIRequest::sharedInstance()->requestWithPath("v1/a", "GET", {}, nullptr);
    EXPECT_TRUE(transport->replyJson("v1/a", {{"StatusCode", 1}}));
    platform::MainQueue::pump();
    EXPECT_TRUE(transport->pending().empty());
}

}  // namespace
