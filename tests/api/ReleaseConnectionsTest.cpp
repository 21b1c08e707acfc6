// The client lets go of its kept-alive connections when asked, so a server
// being stopped has nothing to wait for.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "ApiTestSupport.h"

namespace {

// A listener that answers each request on one connection with keep-alive, and
// then reports whether the client closed that connection within a bound.
class KeepAliveListener {
public:
    explicit KeepAliveListener(int replies) {
        fd_ = listenOnLoopback(port_);
        thread_ = std::thread([this, replies] { serve(replies); });
    }
    ~KeepAliveListener() {
        stop_ = true;
        thread_.join();
        close(fd_);
    }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    // Waits (in real time, bounded) for the client's end of the connection.
    bool clientClosedWithin(int ms) {
        for (int waited = 0; waited < ms && !closed_; waited += 10) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return closed_;
    }
    int connections() const { return connections_; }

private:
    bool readable(int fd, int ms) {
        pollfd p{fd, POLLIN, 0};
        return poll(&p, 1, ms) > 0;
    }
    void serve(int replies) {
        while (!stop_) {
            if (!readable(fd_, 20)) continue;
            int client = accept(fd_, nullptr, nullptr);
            if (client < 0) return;
            ++connections_;
            std::string pending;
            char buf[4096];
            int answered = 0;
            while (!stop_) {
                if (!readable(client, 20)) continue;
                ssize_t n = recv(client, buf, sizeof buf, 0);
                if (n <= 0) {
                    closed_ = true;
                    break;
                }
                pending.append(buf, static_cast<size_t>(n));
                while (pending.find("\r\n\r\n") != std::string::npos && answered < replies) {
                    pending.erase(0, pending.find("\r\n\r\n") + 4);
                    const char reply[] = "HTTP/1.1 200 OK\r\nContent-Length: 16\r\n\r\n{\"StatusCode\":1}";
                    send(client, reply, sizeof reply - 1, MSG_NOSIGNAL);
                    ++answered;
                }
            }
            close(client);
        }
    }

    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> closed_{false};
    std::atomic<int> connections_{0};
};

}  // namespace

TEST(ReleaseConnectionsTest, TheKeptConnectionIsClosedWhenTheClientLetsGo) {
    platform::testing::TestContext context;
    PVADatabaseManager::resetForTests();
    auto transport = std::make_shared<CurlTransport>();
    HttpTransport::setShared(transport);
    {
        KeepAliveListener listener(10);
        platform::Settings::overrideValue("api_base_url", listener.baseUrl());
        ASSERT_TRUE(awaitCompletion(sendRequest("v1/a")));
        ASSERT_TRUE(awaitCompletion(sendRequest("v1/b")));
        EXPECT_EQ(listener.connections(), 1);  // kept alive between requests
        EXPECT_FALSE(listener.clientClosedWithin(50));

        BaseAPIRequest::releaseConnections();
        EXPECT_TRUE(listener.clientClosedWithin(2000));

        // Requests still go out afterwards, on a new connection.
        auto after = sendRequest("v1/c");
        ASSERT_TRUE(awaitCompletion(after));
        EXPECT_TRUE(after->success);
        EXPECT_EQ(listener.connections(), 2);
    }
    HttpTransport::setShared(nullptr);
}

TEST_F(LocalServerTest, AfterLettingGoTheServerStopsAtOnceAndATransferUnderWayStillFinishes) {
    devserver::ScriptedReply held = devserver::ScriptedReply::with(200, R"({"StatusCode":1,"Message":"ok"})");
    held.held = true;
    server->script().push("v1/slow", held);
    auto inFlight = sendRequest("v1/slow");
    while (server->script().heldCount("v1/slow") == 0) std::this_thread::yield();
    BaseAPIRequest::releaseConnections();  // a transfer is under way: it keeps its connection
    server->script().release("v1/slow");
    ASSERT_TRUE(awaitCompletion(inFlight));
    EXPECT_TRUE(inFlight->success);
    EXPECT_TRUE(inFlight->onMainThread);

    BaseAPIRequest::releaseConnections();
    auto t0 = std::chrono::steady_clock::now();
    server->stop();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 1.0);
}
