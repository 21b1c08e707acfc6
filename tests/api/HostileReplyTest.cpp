/*
 * Feeds the API client replies that are malformed, mistyped, truncated, deeply nested or several
 * megabytes long, and sorts each by the kind of completion it must produce. Each row pushes one
 * scripted reply, sends one request, waits for the completion, checks that the completion ran
 * exactly once, and then checks the fields named by the row's Expect value.
 */
#include <gtest/gtest.h>

#include "ApiTestSupport.h"

namespace {

using platform::Error;
using platform::Json;

const std::string kHostilePath = "v1/test/hostile";

// FailWithReply and FailUnreadable pin all three fields, and FailNothing requires that none is
// set. ServerError checks the error and that there is no reply, while Code443 and Code886 check
// the error only.
enum class Expect { FailWithReply, FailUnreadable, FailNothing, Succeed, ServerError, Code443, Code886 };

struct HostileCase {
    std::string name;
    devserver::ScriptedReply reply;
    Expect expect;
};

// Status defaults to 200, so most rows test the envelope rather than the status handling.
devserver::ScriptedReply body(std::string text, int status = 200) {
    devserver::ScriptedReply r;
    r.status = status;
    r.body = std::move(text);
    return r;
}

// The server closes the connection after `bytes` bytes, so the reply ends partway through.
devserver::ScriptedReply cutAfter(std::string text, size_t bytes) {
    devserver::ScriptedReply r = body(std::move(text));
    r.closeAfter = bytes;
    return r;
}

// Replies no well-behaved server sends: each must end in the completion values
// of its class, never a crash, a throw or a hang.
TEST_F(LocalServerTest, HostileRepliesEndInTheirCompletionValues) {
    // 6 MiB, used both as a valid Result string and on its own as garbage. `deep` is 20000
    // balanced nested arrays, and the client must still end with kUnreadable.
    const std::string bigText(6 * 1024 * 1024, 'x');
    const std::string deep = std::string(20000, '[') + std::string(20000, ']');
    const std::vector<HostileCase> cases = {
        {"array", body("[1,2,3]"), Expect::FailWithReply},
        {"array of envelopes", body(R"([{"StatusCode":1}])"), Expect::FailWithReply},
        {"number", body("1"), Expect::FailWithReply},
        {"string", body(R"("StatusCode")"), Expect::FailWithReply},
        {"null", body("null"), Expect::FailWithReply},
        {"code object", body(R"({"StatusCode":{"a":1}})"), Expect::FailWithReply},
        {"code array", body(R"({"StatusCode":[1]})"), Expect::FailWithReply},
        {"code huge", body(R"({"StatusCode":1e400})"), Expect::FailUnreadable},
        {"code overflow", body(R"({"StatusCode":"99999999999999999999999"})"), Expect::FailWithReply},
        {"message number", body(R"({"StatusCode":0,"Message":12})"), Expect::FailWithReply},
        {"invalid utf-8", body("{\"StatusCode\":1,\"Message\":\"\xff\xfe\"}"), Expect::FailUnreadable},
        {"truncated", body(R"({"StatusCode":1,"Result":{"a":)"), Expect::FailUnreadable},
        {"trailing garbage", body(R"({"StatusCode":1} x)"), Expect::FailUnreadable},
        {"deep nesting", body(deep), Expect::FailUnreadable},
        {"several megabytes", body(R"({"StatusCode":1,"Result":")" + bigText + R"("})"), Expect::Succeed},
        {"megabytes of garbage", body(bigText), Expect::FailUnreadable},
        {"closed mid-reply", cutAfter(R"({"StatusCode":1,"Result":"abcdefgh"})", 10), Expect::FailNothing},
        {"closed mid-megabytes", cutAfter(R"({"StatusCode":1,"Result":")" + bigText + R"("})", 3'000'000),
         Expect::FailNothing},
        {"500 message of wrong type", body(R"({"Message":["x"]})", 500), Expect::ServerError},
        {"500 invalid utf-8", body("{\"Message\":\"\xc3\x28\"}", 500), Expect::ServerError},
        {"500 array", body(R"([{"Message":"x"}])", 500), Expect::ServerError},
        {"405 message number", body(R"({"Message":5})", 405), Expect::Code443},
        {"405 invalid utf-8", body("\xff", 405), Expect::Code886},
    };
    for (const auto& c : cases) {
        // Pushed on the same path that kHostilePath names.
        server->script().push("v1/test/hostile", c.reply);
        auto done = sendRequest(kHostilePath);
        ASSERT_TRUE(awaitCompletion(done)) << c.name;
        // Exactly one call, which catches a completion that runs twice as well as one that never
        // runs.
        EXPECT_EQ(done->calls, 1) << c.name;
        switch (c.expect) {
            case Expect::FailWithReply:
                EXPECT_FALSE(done->success) << c.name;
                EXPECT_TRUE(done->reply) << c.name;
                EXPECT_FALSE(done->error) << c.name;
                break;
            case Expect::FailUnreadable:
                EXPECT_FALSE(done->success) << c.name;
                EXPECT_FALSE(done->reply) << c.name;
                EXPECT_EQ(done->error, kUnreadable) << c.name;
                break;
            case Expect::FailNothing:
                EXPECT_FALSE(done->success || done->reply || done->error) << c.name;
                break;
            case Expect::Succeed:
                EXPECT_TRUE(done->success) << c.name;
                ASSERT_TRUE(done->reply) << c.name;
                // The whole 6291456-character Result must come through, not just a success flag.
                EXPECT_EQ(platform::memberString(*done->reply, "Result")->size(), bigText.size());
                break;
            case Expect::ServerError:
                EXPECT_EQ(done->error, (Error{"NSURLErrorDomain", 555, "服务器错误"})) << c.name;
                EXPECT_FALSE(done->reply) << c.name;
                break;
            case Expect::Code443:
                EXPECT_EQ(done->error, (Error{"NSURLErrorDomain", 443, std::nullopt})) << c.name;
                break;
            case Expect::Code886:
                EXPECT_EQ(done->error, (Error{"NSURLErrorDomain", 886, "任务超时"})) << c.name;
                break;
        }
    }
}

}  // namespace
