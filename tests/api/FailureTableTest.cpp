/*
 * Runs the API client's completion through tables of scripted server replies and checks what each
 * completion gets: the success flag, the parsed reply, the error, and whether it ran on the main
 * thread. Each row pushes one status and body onto the local server for a single path, then sends
 * a request there and waits for its completion. Rows run one after another on the same server and
 * path, so each reply is pushed just before the request meant to receive it. Further tests cover a
 * held reply that runs past the timeout, a connection cut mid-reply and a server that has stopped.
 */
#include <gtest/gtest.h>

#include "ApiTestSupport.h"

namespace {

using platform::Error;
using platform::Json;

// The one path every row scripts and requests; rows stay sequential because they all share it.
const std::string kReplyPath = "v1/test/reply";

// Builds errors in the domain the status rows expect. A nullopt text is not the same as an empty
// one: the "405 json no message" row expects no text at all.
Error urlError(int64_t code, std::optional<std::string> text) {
    return Error{"NSURLErrorDomain", code, std::move(text)};
}

// One scripted reply and what the completion must get. `reply` is checked only
// when the case expects one.
struct ReplyCase {
    std::string name;
    int status;
    std::string body;
    bool success;
    // Compared whole, so nullopt means the completion must carry no reply.
    std::optional<Json> reply;
    std::optional<Error> error;
};

class FailureTableTest : public LocalServerTest {
protected:
    // An ASSERT that fails here returns only from this helper, so a row that never completes is
    // recorded and the table loop moves on to the next row. Each message carries the row's name
    // because many rows share one test.
    void expectCase(const ReplyCase& c) {
        devserver::ScriptedReply scripted;
        scripted.status = c.status;
        scripted.body = c.body;
        server->script().push(kReplyPath, scripted);
        auto done = sendRequest(kReplyPath);
        ASSERT_TRUE(awaitCompletion(done)) << c.name;
        EXPECT_EQ(done->success, c.success) << c.name;
        // Checked on every row, including those expecting nullopt, so a row that expects no reply
        // fails if one arrives anyway.
        EXPECT_EQ(done->reply, c.reply) << c.name;
        EXPECT_EQ(done->error, c.error) << c.name;
        EXPECT_TRUE(done->onMainThread) << c.name;
    }
};

// On a 2xx reply, success follows the envelope's StatusCode. The values 1, "1", 1.9 and true pass,
// while 0, 2, absent, null and "abc" fail but still hand over the parsed reply. A body that is not
// JSON, or is empty, gives kUnreadable and no reply. The 201 and 299 rows show that any 2xx is
// read this way.
TEST_F(FailureTableTest, EnvelopeOfA2xxReply) {
    const Json ok = {{"StatusCode", 1}, {"Message", "好"}, {"Result", {{"a", 1}}}};
    const std::vector<ReplyCase> cases = {
        {"code 1", 200, ok.dump(), true, ok, std::nullopt},
        {"code text 1", 200, R"({"StatusCode":"1"})", true, Json::parse(R"({"StatusCode":"1"})"), std::nullopt},
        {"code 1.9", 200, R"({"StatusCode":1.9})", true, Json::parse(R"({"StatusCode":1.9})"), std::nullopt},
        {"code true", 200, R"({"StatusCode":true})", true, Json::parse(R"({"StatusCode":true})"), std::nullopt},
        {"code 0", 200, R"({"StatusCode":0,"Message":"不行"})", false,
         Json::parse(R"({"StatusCode":0,"Message":"不行"})"), std::nullopt},
        {"code 2", 201, R"({"StatusCode":2})", false, Json::parse(R"({"StatusCode":2})"), std::nullopt},
        {"code absent", 200, R"({"Message":"x"})", false, Json::parse(R"({"Message":"x"})"), std::nullopt},
        {"code null", 200, R"({"StatusCode":null})", false, Json::parse(R"({"StatusCode":null})"), std::nullopt},
        {"code abc", 200, R"({"StatusCode":"abc"})", false, Json::parse(R"({"StatusCode":"abc"})"), std::nullopt},
        {"any 2xx", 299, ok.dump(), true, ok, std::nullopt},
        {"html", 200, "<html>oops</html>", false, std::nullopt, kUnreadable},
        {"empty", 200, "", false, std::nullopt, kUnreadable},
    };
    for (const auto& c : cases) expectCase(c);
}

// A JSON Message replaces the row's default text for 301, 500, 405 and 418, but not for 404, whose
// fixed text wins. An empty Message falls back to the default, as in 503. 300, 405, 418 and 600
// with a JSON body give 443, with no text when Message is missing, even for an array body. A
// non-JSON body there gives 886 instead.
TEST_F(FailureTableTest, HttpStatusRows) {
    const std::string withMessage = R"({"StatusCode":0,"Message":"维护到十点"})";
    const std::string emptyMessage = R"({"StatusCode":0,"Message":""})";
    const std::vector<ReplyCase> cases = {
        {"300 is not a 3xx row", 300, withMessage, false, std::nullopt, urlError(443, "维护到十点")},
        {"301 message", 301, withMessage, false, std::nullopt, urlError(319, "维护到十点")},
        {"302 empty", 302, "", false, std::nullopt, urlError(319, "系统维护中")},
        {"399 html", 399, "<p>moved</p>", false, std::nullopt, urlError(319, "系统维护中")},
        {"400", 400, withMessage, false, std::nullopt, urlError(400, "请求出错")},
        {"401", 401, withMessage, false, std::nullopt, urlError(401, "授权过期")},
        {"403", 403, "", false, std::nullopt, urlError(403, "禁止访问")},
        {"404 message ignored", 404, withMessage, false, std::nullopt, urlError(404, "服务繁忙")},
        {"410", 410, "", false, std::nullopt, urlError(410, "系统出错")},
        {"429", 429, "", false, std::nullopt, urlError(429, "请求过多，系统繁忙")},
        {"500 message", 500, withMessage, false, std::nullopt, urlError(555, "维护到十点")},
        {"503 empty message", 503, emptyMessage, false, std::nullopt, urlError(555, "服务器错误")},
        {"502 html", 502, "<html>bad gateway</html>", false, std::nullopt, urlError(555, "服务器错误")},
        {"599 no body", 599, "", false, std::nullopt, urlError(555, "服务器错误")},
        {"405 json message", 405, withMessage, false, std::nullopt, urlError(443, "维护到十点")},
        {"405 json no message", 405, R"({"StatusCode":0})", false, std::nullopt, urlError(443, std::nullopt)},
        {"405 html", 405, "<html>no</html>", false, std::nullopt, urlError(886, "任务超时")},
        {"418 json array", 418, "[1,2]", false, std::nullopt, urlError(443, std::nullopt)},
        {"418 json message", 418, withMessage, false, std::nullopt, urlError(443, "维护到十点")},
        {"413 html", 413, "<html>too large</html>", false, std::nullopt, urlError(886, "任务超时")},
        {"600 json object", 600, "{}", false, std::nullopt, urlError(443, std::nullopt)},
    };
    for (const auto& c : cases) expectCase(c);
}

// A 4xx the table does not name, with no body at all, is a refusal the user
// sees as a 400's text; outside 4xx an empty body still gives no error.
TEST_F(FailureTableTest, UnlistedClientStatusWithoutBody) {
    // Compare 300 here with its row above: with a JSON Message it gave 443 with that text, but
    // with an empty body it gives no error at all.
    const std::vector<ReplyCase> cases = {
        {"402", 402, "", false, std::nullopt, urlError(402, "请求出错")},
        {"413", 413, "", false, std::nullopt, urlError(413, "请求出错")},
        {"414", 414, "", false, std::nullopt, urlError(414, "请求出错")},
        {"431", 431, "", false, std::nullopt, urlError(431, "请求出错")},
        {"499", 499, "", false, std::nullopt, urlError(499, "请求出错")},
        {"listed 403 keeps its text", 403, "", false, std::nullopt, urlError(403, "禁止访问")},
        {"listed 429 keeps its text", 429, "", false, std::nullopt, urlError(429, "请求过多，系统繁忙")},
        {"300", 300, "", false, std::nullopt, std::nullopt},
        {"600", 600, "", false, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) expectCase(c);
}

TEST_F(FailureTableTest, TimeOutGivesMinus1001) {
    // A 0.3 s timeout, with the reply held back, makes the request outlast it.
    platform::Settings::overrideValue("http_timeout", "0.3");
    devserver::ScriptedReply held;
    held.held = true;
    server->script().push(kReplyPath, held);
    auto done = sendRequest(kReplyPath);
    ASSERT_TRUE(awaitCompletion(done));
    EXPECT_FALSE(done->success);
    EXPECT_FALSE(done->reply);
    // The timeout text serves as both domain and message, with code -1001.
    EXPECT_EQ(done->error, (Error{"请求超时", -1001, "请求超时"}));
}

TEST_F(FailureTableTest, NoConnectionAndDroppedConnectionGiveNothing) {
    devserver::ScriptedReply dropped;
    dropped.dropConnection = true;
    server->script().push(kReplyPath, dropped);
    auto cut = sendRequest(kReplyPath);
    ASSERT_TRUE(awaitCompletion(cut));

    // Stopped only after the cut request completes, so the second request finds nothing listening.
    // Stopping earlier would turn both cases into refusals.
    server->stop();
    auto refused = sendRequest(kReplyPath);
    ASSERT_TRUE(awaitCompletion(refused));

    for (const auto& done : {cut, refused}) {
        EXPECT_FALSE(done->success);
        EXPECT_FALSE(done->reply);
        // Both cases fail with neither a reply nor an error.
        EXPECT_FALSE(done->error);
    }
}

}  // namespace
