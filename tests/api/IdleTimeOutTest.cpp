#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "ApiTestSupport.h"

namespace {

using namespace std::chrono_literals;

// A one-shot server that answers with a 200 status and then sends its body in
// pieces, pausing between them, and optionally falls silent before the end.
class SlowReplyServer {
public:
    SlowReplyServer(std::string body, std::chrono::milliseconds pause, size_t sentBeforeSilence)
        : body_(std::move(body)), pause_(pause), sentBeforeSilence_(std::min(sentBeforeSilence, body_.size())) {
        fd_ = listenOnLoopback(port_);
        thread_ = std::thread([this] { serveOnce(); });
    }
    ~SlowReplyServer() {
        thread_.join();
        close(fd_);
    }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    void serveOnce() {
        int client = accept(fd_, nullptr, nullptr);
        if (client < 0) return;
        std::string request;
        char buf[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = recv(client, buf, sizeof buf, 0);
            if (n <= 0) break;
            request.append(buf, static_cast<size_t>(n));
        }
        std::string head =
            "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body_.size()) + "\r\nConnection: close\r\n\r\n";
        send(client, head.data(), head.size(), MSG_NOSIGNAL);
        for (size_t i = 0; i < sentBeforeSilence_; ++i) {
            std::this_thread::sleep_for(pause_);  // the server's pace, in real time
            if (send(client, body_.data() + i, 1, MSG_NOSIGNAL) != 1) break;
        }
        // Silent from here until the client gives up and closes (or a few seconds pass).
        pollfd closed{client, POLLIN, 0};
        poll(&closed, 1, 5000);
        close(client);
    }

    std::string body_;
    std::chrono::milliseconds pause_;
    size_t sentBeforeSilence_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

class IdleTimeOutTest : public ::testing::Test {
protected:
    void SetUp() override {
        PVADatabaseManager::resetForTests();
        BaseAPIRequest::resetForTests();
        HttpTransport::setShared(transport);
        platform::Settings::overrideValue("http_timeout", "0.3");
    }
    void TearDown() override {
        HttpTransport::setShared(nullptr);
        BaseAPIRequest::resetForTests();
        PVADatabaseManager::resetForTests();
    }

    platform::testing::TestContext context;
    std::shared_ptr<CurlTransport> transport = std::make_shared<CurlTransport>();
};

TEST_F(IdleTimeOutTest, AReplyThatKeepsComingIsNotCutOff) {
    // One byte every 50 ms: 0.8 s in all, well past the time-out, but never silent that long.
    const std::string body = R"({"StatusCode":1})";
    SlowReplyServer server(body, 50ms, body.size());
    platform::Settings::overrideValue("api_base_url", server.baseUrl());
    auto done = sendRequest("v1/user/login");
    ASSERT_TRUE(awaitCompletion(done));
    EXPECT_TRUE(done->success);
    EXPECT_FALSE(done->error);
}

TEST_F(IdleTimeOutTest, SilenceInTheMiddleOfAReplyIsATimeOut) {
    SlowReplyServer server(R"({"StatusCode":1})", 20ms, 5);
    platform::Settings::overrideValue("api_base_url", server.baseUrl());
    auto done = sendRequest("v1/user/login");
    ASSERT_TRUE(awaitCompletion(done));
    EXPECT_FALSE(done->success);
    EXPECT_FALSE(done->reply);
    EXPECT_EQ(done->error, (platform::Error{"请求超时", -1001, "请求超时"}));
}

// A reply that never falls silent for the idle time-out, one byte every
// 50 ms, still ends at the whole transfer's deadline, as a time-out.
TEST_F(IdleTimeOutTest, AReplyThatDripsEndsAtTheDeadline) {
    platform::Settings::overrideValue("http_total_timeout", "0.4");
    const std::string body = R"({"StatusCode":1,"Message":"drip, drip, drip, drip"})";  // 2.5 s in all
    SlowReplyServer server(body, 50ms, body.size());
    platform::Settings::overrideValue("api_base_url", server.baseUrl());
    auto start = std::chrono::steady_clock::now();
    auto done = sendRequest("v1/user/login");
    ASSERT_TRUE(awaitCompletion(done));
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(done->success);
    EXPECT_FALSE(done->reply);
    EXPECT_EQ(done->error, (platform::Error{"请求超时", -1001, "请求超时"}));
    EXPECT_GE(took, 0.35);
    EXPECT_LT(took, 2.0) << "the whole reply would have taken 2.5 s";
}

}  // namespace
