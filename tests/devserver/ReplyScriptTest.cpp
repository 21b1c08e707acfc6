/*
 * Tests the server's reply script: per-path queues of ScriptedReply that replace normal handling.
 * It covers held replies released by path, delays, dropped and cut connections, and the _control
 * paths that script a server started with control on. Most requests here are unsigned, so a path
 * with no queued reply answers 403, which tells a normal reply from a scripted one. Held or
 * delayed requests run on std::async threads, and the tests poll heldCount through eventually
 * until the server has taken them up.
 */
#include <chrono>
#include <future>
#include <limits>
#include <thread>

#include "DevServerTestSupport.h"

namespace {

using devserver::ScriptedReply;

// Waits in real time for a server thread to reach a state; never long.
template <typename Condition>
bool eventually(Condition condition) {
    // Polls every 2 ms for up to 10 s and returns false on timeout, so the caller's ASSERT can
    // report the failure.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST_F(DevServerTest, ScriptedRepliesGoOutInOrderPerPathUnchecked) {
    server->script().push("v1/user/login", ScriptedReply::with(503, "first"));
    server->script().push("v1/user/login", ScriptedReply::with(200, "[]"));
    auto unsignedGet = [&](const std::string& path) { return rawRequest(server->baseUrl() + path, {}); };
    auto other = unsignedGet("v1/user/getUserCoins");
    auto first = unsignedGet("v1/user/login");
    auto second = unsignedGet("v1/user/login");
    auto third = unsignedGet("v1/user/login");
    EXPECT_EQ(other.status, 403);  // other paths keep their normal handling
    EXPECT_EQ(first.status, 503);
    EXPECT_EQ(first.body, "first");
    EXPECT_EQ(second.status, 200);
    EXPECT_EQ(second.body, "[]");
    EXPECT_EQ(third.status, 403);  // the script is used up: back to checking the signature
    // receivedCount counts all three login requests, including the one that fell back to normal
    // handling.
    EXPECT_EQ(server->receivedCount("v1/user/login"), 3u);
}

TEST_F(DevServerTest, HeldReplyWaitsForItsRelease) {
    ScriptedReply held = ScriptedReply::with(200, "late");
    held.held = true;
    server->script().push("v1/a", held);
    auto pending = std::async(std::launch::async, [&] { return rawRequest(server->baseUrl() + "v1/a", {}); });
    ASSERT_TRUE(eventually([&] { return server->script().heldCount("v1/a") == 1; }));
    // A short timeout shows only that the reply has not come yet.
    EXPECT_EQ(pending.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    server->script().release("v1/b");  // another path's release leaves it held
    EXPECT_EQ(pending.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
    server->script().release("v1/a");
    auto reply = pending.get();
    EXPECT_EQ(reply.body, "late");
    EXPECT_EQ(server->script().heldCount("v1/a"), 0u);
}

TEST_F(DevServerTest, HeldRepliesCanBeLetGoOneAtATimeLongestHeldFirst) {
    for (const char* body : {"first", "second"}) {
        ScriptedReply held = ScriptedReply::with(200, body);
        held.held = true;
        server->script().push("v1/a", held);
    }
    // releaseOne reports false while no request is held, even though held replies are queued.
    EXPECT_FALSE(server->script().releaseOne("v1/a")) << "nothing held yet";
    auto first = std::async(std::launch::async, [&] { return rawRequest(server->baseUrl() + "v1/a", {}); });
    ASSERT_TRUE(eventually([&] { return server->script().heldCount("v1/a") == 1; }));
    // The second request is sent only after the first is held, which fixes the order in which they
    // are held.
    auto second = std::async(std::launch::async, [&] { return rawRequest(server->baseUrl() + "v1/a", {}); });
    ASSERT_TRUE(eventually([&] { return server->script().heldCount("v1/a") == 2; }));

    EXPECT_FALSE(server->script().releaseOne("v1/b"));
    ASSERT_TRUE(server->script().releaseOne("v1/a"));
    EXPECT_EQ(first.get().body, "first");
    EXPECT_EQ(second.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout) << "the other stays held";
    // The count is awaited rather than read, since it may still show 2 just after the first reply
    // arrives.
    ASSERT_TRUE(eventually([&] { return server->script().heldCount("v1/a") == 1; }));
    ASSERT_TRUE(server->script().releaseOne("v1/a"));
    EXPECT_EQ(second.get().body, "second");
    EXPECT_FALSE(server->script().releaseOne("v1/a"));
}

TEST_F(DevServerTest, StoppingLetsHeldRequestsGo) {
    ScriptedReply held;
    held.held = true;
    server->script().push("v1/a", held);
    auto pending = std::async(std::launch::async, [&] { return rawRequest(server->baseUrl() + "v1/a", {}); });
    ASSERT_TRUE(eventually([&] { return server->script().heldCount("v1/a") == 1; }));
    server->stop();
    // Only that the request ends is checked; its body may be anything.
    pending.get();  // ends, whatever it got
}

TEST_F(DevServerTest, AnEndlessDelayHoldsTheReplyUntilTheServerStops) {
    // The control path takes any number ("delay=1e300", "delay=inf"): still a delay, never a wrapped-round deadline.
    for (double endless : {1e300, std::numeric_limits<double>::infinity()}) {
        ScriptedReply slow = ScriptedReply::with(200, "never");
        slow.delay = endless;
        server->script().push("v1/slow", slow);
        auto pending = std::async(std::launch::async, [&] { return rawRequest(server->baseUrl() + "v1/slow", {}); });
        // Each delay is checked while pending, then ended by stop; the server is restarted for the
        // next value and for TearDown.
        EXPECT_EQ(pending.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout) << endless;
        server->stop();
        EXPECT_NE(pending.get().body, "never") << endless;
        startServer(false);
    }
}

TEST_F(DevServerTest, DelayDropAndCutConnections) {
    ScriptedReply delayed = ScriptedReply::with(200, "slow");
    delayed.delay = 0.2;
    ScriptedReply dropped = ScriptedReply::with(200, "never seen");
    dropped.dropConnection = true;
    ScriptedReply cut = ScriptedReply::with(200, "0123456789");
    // Only the first 4 bytes of the body are sent before the connection closes, so curl sees
    // "0123" and reports an error.
    cut.closeAfter = 4;
    server->script().push("v1/delay", delayed);
    server->script().push("v1/drop", dropped);
    server->script().push("v1/cut", cut);

    auto start = std::chrono::steady_clock::now();
    auto slow = rawRequest(server->baseUrl() + "v1/delay", {});
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_EQ(slow.body, "slow");

    auto drop = rawRequest(server->baseUrl() + "v1/drop", {});
    // With dropConnection, no bytes arrive and curl reports an error.
    EXPECT_NE(drop.code, CURLE_OK);
    EXPECT_EQ(drop.body, "");
    auto partial = rawRequest(server->baseUrl() + "v1/cut", {});
    EXPECT_NE(partial.code, CURLE_OK);
    EXPECT_EQ(partial.body, "0123");
}

TEST_F(DevServerTest, ControlPathsScriptARunningServer) {
    // Without the control option they are ordinary, unsigned API paths.
    EXPECT_EQ(rawRequest(server->baseUrl() + "_control/clear", {}).status, 403);

    // Replaces the default server with one that has the control paths on.
    startServer(true);
    std::string base = server->baseUrl();
    EXPECT_EQ(
        rawRequest(base + "_control/next?path=v1/user/login&status=418&body=" + rawEscape("{\"x\":1}"), {}).status,
        200);
    auto scripted = rawRequest(base + "v1/user/login", {});
    EXPECT_EQ(scripted.status, 418);
    EXPECT_EQ(scripted.body, "{\"x\":1}");

    EXPECT_EQ(rawRequest(base + "_control/next?path=v1/a&hold=1&body=held", {}).status, 200);
    auto pending = std::async(std::launch::async, [&] { return rawRequest(base + "v1/a", {}); });
    ASSERT_TRUE(eventually([&] { return server->script().heldCount("v1/a") == 1; }));
    rawRequest(base + "_control/release?path=v1/a", {});
    EXPECT_EQ(pending.get().body, "held");

    std::string token = logIn();
    EXPECT_EQ(get("v1/user/getUserCoins", {{"uid", "10001"}}, token).status, 200);
    // Expiring through the control path has the same effect as tokens().expire.
    rawRequest(base + "_control/expire?token=" + token, {});
    EXPECT_EQ(get("v1/user/getUserCoins", {{"uid", "10001"}}, token).status, 401);

    // next without a path, and an unknown control name, are both answered with 400.
    EXPECT_EQ(rawRequest(base + "_control/next?status=200", {}).status, 400);  // no path
    EXPECT_EQ(rawRequest(base + "_control/bogus", {}).status, 400);
}

}  // namespace
