// The libcurl transport's contract under the ways it can start a transfer: at
// once from the starting thread while nothing else is under way, or through its
// worker while other transfers are. Either way each handler runs once, on the
// main queue, never inside the start, with the reply to its own request.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "ApiTestSupport.h"

namespace {

// Answers every request with its own path as the body, on as many kept-alive
// connections as clients open. A path starting "/slow" is answered after
// 300 ms.
class EchoListener {
public:
    EchoListener() {
        fd_ = listenOnLoopback(port_);
        listen(fd_, 64);  // eight clients connect at once: none may wait out a SYN retry
        acceptor_ = std::thread([this] { acceptLoop(); });
    }
    ~EchoListener() {
        stop_ = true;
        acceptor_.join();
        std::vector<std::thread> connections;
        {
            std::lock_guard lock(m_);
            connections.swap(connections_);
        }
        for (auto& t : connections) t.join();
        close(fd_);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    static bool readable(int fd, int ms) {
        pollfd p{fd, POLLIN, 0};
        return poll(&p, 1, ms) > 0;
    }
    void acceptLoop() {
        while (!stop_) {
            if (!readable(fd_, 20)) continue;
            int client = accept(fd_, nullptr, nullptr);
            if (client < 0) return;
            std::lock_guard lock(m_);
            connections_.emplace_back([this, client] { serve(client); });
        }
    }
    void serve(int client) {
        std::string pending;
        char buf[4096];
        while (!stop_) {
            if (!readable(client, 20)) continue;
            ssize_t n = recv(client, buf, sizeof buf, 0);
            if (n <= 0) break;
            pending.append(buf, static_cast<size_t>(n));
            for (size_t end; (end = pending.find("\r\n\r\n")) != std::string::npos;) {
                // "GET /path HTTP/1.1"
                const size_t start = pending.find(' ') + 1;
                const std::string path = pending.substr(start, pending.find(' ', start) - start);
                pending.erase(0, end + 4);
                if (path.rfind("/slow", 0) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(300));
                const std::string reply =
                    "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(path.size()) + "\r\n\r\n" + path;
                send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            }
        }
        close(client);
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread acceptor_;
    std::mutex m_;
    std::vector<std::thread> connections_;
};

class CurlTransportTest : public ::testing::Test {
protected:
    HttpRequest get(const std::string& path) {
        HttpRequest request;
        request.url = listener.url(path);
        request.timeout = 10;
        return request;
    }

    platform::testing::TestContext context;
    EchoListener listener;
    std::shared_ptr<CurlTransport> transport = std::make_shared<CurlTransport>();
};

}  // namespace

TEST_F(CurlTransportTest, EachHandlerRunsOnceOnTheMainQueueAfterTheStartWithItsOwnReply) {
    // Started from the main thread (the transport idle, then busy), from another
    // thread, and from inside handlers as earlier replies arrive.
    using SteadyClock = std::chrono::steady_clock;
    std::map<std::string, int> calls;
    std::map<std::string, std::string> bodies;
    std::map<std::string, SteadyClock::time_point> startedAt;
    // A request whose start the worker missed would wait out its poll (a
    // second) unless some other reply happened to wake it.
    SteadyClock::duration slowest{};
    bool offMain = false;
    bool insideStart = false;
    bool starting = false;
    int finished = 0;
    std::function<void(int)> startChain;
    auto handlerFor = [&](const std::string& path) {
        return [&, path](HttpResponse response) {
            offMain = offMain || !platform::MainQueue::isMainThread();
            insideStart = insideStart || starting;
            ++calls[path];
            bodies[path] = response.body;
            slowest = std::max(slowest, SteadyClock::now() - startedAt[path]);
            ++finished;
        };
    };
    auto startOne = [&](const std::string& path, HttpTransport::Handler handler) {
        startedAt[path] = SteadyClock::now();
        starting = true;
        transport->start(get(path), std::move(handler));
        starting = false;
    };

    startOne("/first", handlerFor("/first"));
    ASSERT_TRUE(platform::MainQueue::pumpUntil([&] { return finished == 1; }));

    startedAt["/from-another-thread"] = SteadyClock::now();
    std::thread other([&] { transport->start(get("/from-another-thread"), handlerFor("/from-another-thread")); });
    other.join();
    ASSERT_TRUE(platform::MainQueue::pumpUntil([&] { return finished == 2; }));

    // Eight chains of five, each link started by the handler of the one before.
    startChain = [&](int n) {
        const std::string path = "/chain/" + std::to_string(n);
        startOne(path, [&, path, n, handle = handlerFor(path)](HttpResponse response) {
            handle(std::move(response));
            if (n + 8 < 40) startChain(n + 8);
        });
    };
    for (int n = 0; n < 8; ++n) startChain(n);
    ASSERT_TRUE(platform::MainQueue::pumpUntil([&] { return finished == 42; }));

    EXPECT_FALSE(offMain);
    EXPECT_FALSE(insideStart);
    EXPECT_LT(slowest, std::chrono::milliseconds(800));
    EXPECT_EQ(calls.size(), 42u);
    for (const auto& [path, count] : calls) {
        EXPECT_EQ(count, 1) << path;
        EXPECT_EQ(bodies[path], path);
    }
}

TEST_F(CurlTransportTest, ACancelRightAfterTheStartEndsTheTransferAsCancelledOnce) {
    // Alone (sent at once from this thread) and behind another transfer (left
    // to the worker).
    for (bool behindAnother : {false, true}) {
        SCOPED_TRACE(behindAnother ? "behind another transfer" : "alone");
        int earlier = 0;
        if (behindAnother) transport->start(get("/slow/earlier"), [&](HttpResponse) { ++earlier; });
        std::vector<HttpResponse::Outcome> outcomes;
        auto operation =
            transport->start(get("/slow/cancelled"), [&](HttpResponse r) { outcomes.push_back(r.outcome); });
        operation->cancel();
        ASSERT_TRUE(platform::MainQueue::pumpUntil([&] { return !outcomes.empty(); }));
        // Past the time the replies come: the cancelled one never arrives.
        platform::MainQueue::pumpUntil([] { return false; }, 0.5);
        EXPECT_EQ(outcomes, std::vector<HttpResponse::Outcome>{HttpResponse::Outcome::Cancelled});
        EXPECT_EQ(earlier, behindAnother ? 1 : 0);
    }
}

TEST_F(CurlTransportTest, ARequestStartedWhileTheWorkerWaitsOnASlowReplyGoesOutAtOnce) {
    // A start the waiting worker missed would go out only when something else
    // woke it (the slow reply, or libcurl's own timer, some 150 ms on): every
    // try would be that late. A loaded machine delays a try now and then, so
    // the quickest of a few tries is what tells the two apart.
    using SteadyClock = std::chrono::steady_clock;
    SteadyClock::duration quickest = std::chrono::hours(1);
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::vector<std::string> order;
        SteadyClock::duration quickTook{};
        transport->start(get("/slow/first"), [&](HttpResponse r) { order.push_back(r.body); });
        // Long enough for the worker to stop watching and wait in the multi handle.
        platform::MainQueue::pumpUntil([] { return false; }, 0.05);
        const auto quickStarted = SteadyClock::now();
        transport->start(get("/quick"), [&](HttpResponse r) {
            order.push_back(r.body);
            quickTook = SteadyClock::now() - quickStarted;
        });
        ASSERT_TRUE(platform::MainQueue::pumpUntil([&] { return order.size() == 2; }));
        EXPECT_EQ(order, (std::vector<std::string>{"/quick", "/slow/first"}));
        quickest = std::min(quickest, quickTook);
        if (quickest < std::chrono::milliseconds(100)) break;
    }
    EXPECT_LT(quickest, std::chrono::milliseconds(100));
}
