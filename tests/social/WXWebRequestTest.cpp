/*
 * Tests query-value escaping and text fetching against a local development server that is fed
 * scripted replies. WXQueryValue is checked on fixed pairs. WXFetchText is checked for which
 * replies it delivers, and for giving up on a stalled reply. WXFetchTextAsync is checked for
 * answering on the main queue. Each fetch test consumes one scripted reply pushed for its path
 * just before the call.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "devserver/DevServer.h"
#include "devserver/ReplyScript.h"
#include "platform/core/Bundle.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Settings.h"
#include "platform/testing/TestContext.h"
#include "social/WXWebRequest.h"

namespace {

TEST(WXQueryValueTest, EscapesEverythingButUnreservedCharacters) {
    const std::pair<const char*, const char*> cases[] = {
        {"abcXYZ019-._~", "abcXYZ019-._~"}, {"a&b=c", "a%26b%3Dc"}, {"a b+c", "a%20b%2Bc"},
        {"x/y?z#", "x%2Fy%3Fz%23"},         {"微", "%E5%BE%AE"},    {"", ""},
    };
    // Letters, digits and -._~ pass through unchanged. Every other byte becomes %XX, so '&' gives
    // %26 and a space gives %20 rather than '+'. A non-ASCII character is escaped one UTF-8 byte
    // at a time, and the empty string stays empty.
    for (auto [input, escaped] : cases) EXPECT_EQ(WXQueryValue(input), escaped) << input;
}

class WXFetchTest : public ::testing::Test {
protected:
    void SetUp() override {
        devserver::DevServer::Options options;
        options.dataFile = platform::Bundle::resourcesPath() + "/devserver-data.json";
        server = std::make_unique<devserver::DevServer>(options);
        // Asserting here stops the test when the server cannot start.
        ASSERT_TRUE(server->start());
    }
    void TearDown() override {
        // Background work is drained first so that no fetch is still running when the server
        // stops.
        platform::BackgroundQueue::drain();
        server->stop();
    }

    std::string url(const std::string& path) const { return server->baseUrl() + path; }
    // Each call queues one reply for that path, and the next fetch of the path uses it.
    void script(const std::string& path, int status, std::string body) {
        server->script().push(path, devserver::ScriptedReply::with(status, std::move(body)));
    }

    platform::testing::TestContext context;
    std::unique_ptr<devserver::DevServer> server;
};

TEST_F(WXFetchTest, OnlyAWholeUtf8ReplyWithStatus200Counts) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        bool delivered;
    };
    // Status 200 with an error object in the body still counts as a reply. Non-200 statuses,
    // invalid UTF-8, and a body of 2^20 + 1 = 1048577 bytes yield nothing.
    const Case cases[] = {
        {"a WeChat error object is a reply", 200, R"({"errcode":40029,"errmsg":"invalid code"})", true},
        {"UTF-8 text", 200, R"({"nickname":"微信"})", true},
        {"a server error", 500, "{}", false},
        {"not found", 404, "{}", false},
        {"bytes that are not UTF-8", 200, std::string("{\"a\":\"\xff\xfe\"}"), false},
        {"far too large", 200, std::string((1 << 20) + 1, 'x'), false},
    };
    for (const auto& c : cases) {
        script("wechat/sns/userinfo", c.status, c.body);
        auto text = WXFetchText(url("wechat/sns/userinfo"));
        EXPECT_EQ(text.has_value(), c.delivered) << c.name;
        // Checking `text` as well keeps the dereference safe when the first expectation has
        // already failed.
        if (c.delivered && text) {
            EXPECT_EQ(*text, c.body) << c.name;
        }
    }
    // Port 1 has no listener, and a file URL is not fetched either; both give no text.
    EXPECT_FALSE(WXFetchText("http://127.0.0.1:1/nothing-listens"));
    EXPECT_FALSE(WXFetchText("file:///etc/hostname"));
}

TEST_F(WXFetchTest, AStalledReplyEndsAsAFailureAtTheTimeOut) {
    // A held reply is not answered until released. The five-second bound shows the fetch ended at
    // the 0.3 s time-out instead of waiting.
    platform::Settings::overrideValue("http_timeout", "0.3");
    auto reply = devserver::ScriptedReply::with(200, "{}");
    reply.held = true;
    server->script().push("wechat/sns/userinfo", reply);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(WXFetchText(url("wechat/sns/userinfo")));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // Releasing the held reply lets the server stop in tear-down.
    server->script().releaseAll();
}

TEST_F(WXFetchTest, TheAsyncFetchAnswersOnTheMainQueueAfterTheCall) {
    script("wechat/sns/userinfo", 200, R"({"openid":"o1"})");
    std::optional<std::string> text;
    bool called = false, onMain = false;
    WXFetchTextAsync(url("wechat/sns/userinfo"), [&](std::optional<std::string> t) {
        called = true;
        onMain = platform::MainQueue::isMainThread();
        text = std::move(t);
    });
    // The callback must not run inside the call itself.
    EXPECT_FALSE(called);
    ASSERT_TRUE(platform::MainQueue::pumpUntil([&] { return called; }));
    EXPECT_TRUE(onMain);
    EXPECT_EQ(text, R"({"openid":"o1"})");
}

}  // namespace
