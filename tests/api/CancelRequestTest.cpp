/*
 * Sends real requests through the libcurl transport to the local server, with held replies keeping
 * them in flight, and checks what cancelling does. A cancelled request loses its registry entry,
 * and its completion runs once, later, on the main queue, with no success, reply or error. Only
 * the newest request of a path can be cancelled. Finished entries stay registered, and a
 * completion never runs before requestWithPath returns.
 */
#include <gtest/gtest.h>

#include "ApiTestSupport.h"

namespace {

const std::string kHeldPath = "v1/test/held";

class CancelRequestTest : public LocalServerTest {
protected:
    // Queues a held reply for the path: the server keeps the connection open until it is released,
    // so the request is still in flight when it is cancelled.
    void holdNext(const std::string& path = kHeldPath) {
        devserver::ScriptedReply held;
        held.held = true;
        held.body = R"({"StatusCode":1})";
        server->script().push(path, held);
    }
    bool awaitHeld(size_t count, const std::string& path = kHeldPath) {
        return platform::MainQueue::pumpUntil([&] { return server->script().heldCount(path) >= count; });
    }
    // What a cancelled request reports: exactly one call, no success, and neither a reply nor an
    // error.
    static void expectNothing(const Completion& done) {
        EXPECT_TRUE(done.called);
        EXPECT_EQ(done.calls, 1);
        EXPECT_FALSE(done.success);
        EXPECT_FALSE(done.reply);
        EXPECT_FALSE(done.error);
    }
    BaseAPIRequest& client() { return *BaseAPIRequest::sharedInstance(); }
};

TEST_F(CancelRequestTest, CancelledRequestEndsWithNothingAndLeavesTheRegistry) {
    holdNext();
    auto done = sendRequest(kHeldPath);
    ASSERT_TRUE(awaitHeld(1));
    ASSERT_TRUE(client().operationForPath(kHeldPath));
    client().cancelRequest(kHeldPath);
    EXPECT_FALSE(client().operationForPath(kHeldPath));
    EXPECT_FALSE(done->called);  // reported later, on the main queue
    ASSERT_TRUE(awaitCompletion(done));
    expectNothing(*done);
}

TEST_F(CancelRequestTest, CancelReachesOnlyTheLatestRequestOfAPath) {
    holdNext();
    holdNext();
    auto first = sendRequest(kHeldPath);
    auto second = sendRequest(kHeldPath);
    ASSERT_TRUE(awaitHeld(2));
    // Both requests are in flight, but cancelling the path reaches only the second one; the first
    // still gets its real reply after the release.
    client().cancelRequest(kHeldPath);
    ASSERT_TRUE(awaitCompletion(second));
    expectNothing(*second);
    EXPECT_FALSE(first->called);
    server->script().release(kHeldPath);
    ASSERT_TRUE(awaitCompletion(first));
    EXPECT_TRUE(first->success);
}

TEST_F(CancelRequestTest, EntryStaysAfterCompletionAndALateCancelChangesNothing) {
    server->script().push(kHeldPath, devserver::ScriptedReply::with(200, R"({"StatusCode":1})"));
    auto done = sendRequest(kHeldPath);
    ASSERT_TRUE(awaitCompletion(done));
    EXPECT_TRUE(client().operationForPath(kHeldPath));
    client().cancelRequest(kHeldPath);
    // Cancelling a finished request, or an empty path, must not call any completion a second time.
    client().cancelRequest("");
    // Runs the main queue for the 0.1 timeout with no condition, giving any stray completion the
    // chance to arrive.
    platform::MainQueue::pumpUntil([] { return false; }, 0.1);
    EXPECT_EQ(done->calls, 1);
    EXPECT_TRUE(done->success);
}

TEST_F(CancelRequestTest, CancelAllEndsEveryRegisteredRequest) {
    holdNext("v1/a");
    holdNext("v1/b");
    auto a = sendRequest("v1/a");
    auto b = sendRequest("v1/b");
    ASSERT_TRUE(awaitHeld(1, "v1/a"));
    ASSERT_TRUE(awaitHeld(1, "v1/b"));
    client().cancelAllRequests();
    EXPECT_FALSE(client().operationForPath("v1/a"));
    ASSERT_TRUE(platform::MainQueue::pumpUntil([&] { return a->called && b->called; }));
    expectNothing(*a);
    expectNothing(*b);
}

TEST_F(CancelRequestTest, CompletionNeverRunsInsideTheCallEvenWhenStartedFromTheMainQueue) {
    server->script().push(kHeldPath, devserver::ScriptedReply::with(200, R"({"StatusCode":1})"));
    std::shared_ptr<Completion> done;
    bool calledBeforeReturn = true;
    // Even when started from inside a main-queue block, the completion is queued rather than
    // called before sendRequest returns.
    platform::MainQueue::async([&] {
        done = sendRequest(kHeldPath);
        calledBeforeReturn = done->called;
    });
    ASSERT_TRUE(platform::MainQueue::pumpUntil([&] { return done && done->called; }));
    EXPECT_FALSE(calledBeforeReturn);
    EXPECT_TRUE(done->onMainThread);
    EXPECT_TRUE(done->success);
}

}  // namespace
