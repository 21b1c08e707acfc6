/*
 * Checks the exact bytes the curl-backed transport writes, by pointing the API base URL at a
 * loopback socket that records one request and answers with a fixed JSON reply. RawListener starts
 * listening in its constructor, serves one connection on a background thread and joins that thread
 * in its destructor. Each test reads the recorded request inside the listener's scope, after
 * awaitCompletion has returned. The first test checks the request line, the order of the standard
 * headers and that an empty Authorization header is still written. The second checks that a stored
 * token holding CR LF cannot add a header line.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "ApiTestSupport.h"

namespace {

// A one-shot listener that keeps the raw bytes of the request it receives, so a
// test sees the header lines exactly as libcurl wrote them.
class RawListener {
public:
    RawListener() {
        // fd_ must be set before the thread starts, because serveOnce accepts on it; port_ is what
        // the tests build the base URL from.
        fd_ = listenOnLoopback(port_);
        thread_ = std::thread([this] { serveOnce(); });
    }
    ~RawListener() {
        // The join comes before close, so the serving thread has finished with fd_ before it is
        // closed; the destructor blocks until one connection has been served or accept has failed.
        thread_.join();
        close(fd_);
    }
    int port() const { return port_; }
    const std::string& request() const { return request_; }

private:
    void serveOnce() {
        int client = accept(fd_, nullptr, nullptr);
        if (client < 0) return;
        char buf[4096];
        // Only the headers are collected: reading stops at the blank line that ends them, or when
        // the peer closes or errors.
        while (request_.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = recv(client, buf, sizeof buf, 0);
            if (n <= 0) break;
            request_.append(buf, static_cast<size_t>(n));
        }
        // Content-Length 16 is the byte count of the body {"StatusCode":1}. Connection: close
        // keeps the client from reusing the socket, which serves only once.
        const char reply[] = "HTTP/1.1 200 OK\r\nContent-Length: 16\r\nConnection: close\r\n\r\n{\"StatusCode\":1}";
        // The minus one leaves out the array's terminating NUL.
        send(client, reply, sizeof reply - 1, 0);
        close(client);
    }

    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::string request_;
};

TEST(WireFormatTest, HeadersGoOutInOrderAndAnEmptyAuthorizationIsStillSent) {
    platform::testing::TestContext context;
    PVADatabaseManager::resetForTests();
    auto transport = std::make_shared<CurlTransport>();
    HttpTransport::setShared(transport);
    std::shared_ptr<Completion> done;
    {
        RawListener listener;
        platform::Settings::overrideValue("api_base_url", "http://127.0.0.1:" + std::to_string(listener.port()) + "/");
        done = sendRequest("v1/user/login", {{"userName", "a b"}});
        ASSERT_TRUE(awaitCompletion(done));
        const std::string& wire = listener.request();
        // rfind with position 0 is a prefix test, so the request must begin with this line; the
        // space in "a b" must go out as %20.
        EXPECT_EQ(wire.rfind("GET /v1/user/login?userName=a%20b HTTP/1.1\r\n", 0), 0u) << wire;
        // Each fragment must be found after the one before it. The leading CR LF anchors it at the
        // start of a header line, so "Authorization:" directly followed by CR LF means the header
        // was sent with an empty value.
        size_t last = 0;
        for (const char* line :
             {"\r\nContent-Type: application/json; charset=utf-8\r\n", "\r\nDevice-Name: iPhone 6\r\n",
              "\r\nSystem-Name: iOS\r\n", "\r\nSystem-Version: 8.1\r\n", "\r\nApp-Version: 1.0.0\r\n",
              "\r\nAuthorization:\r\n", "\r\nSign: "}) {
            size_t at = wire.find(line);
            ASSERT_NE(at, std::string::npos) << line << " in\n" << wire;
            EXPECT_GT(at, last) << line;
            last = at;
        }
    }
    // Checked after the listener's scope has ended and its thread has been joined.
    EXPECT_TRUE(done->success);
    HttpTransport::setShared(nullptr);
    PVADatabaseManager::resetForTests();
}

TEST(WireFormatTest, LineBreaksInAStoredTokenCannotAddHeaderLines) {
    // The token comes from a server reply; sent raw, a line break in it would start a header of its own.
    platform::testing::TestContext context;
    PVADatabaseManager::resetForTests();
    storeLogin("10001", "tok\r\nX-Injected: 1");
    auto transport = std::make_shared<CurlTransport>();
    HttpTransport::setShared(transport);
    {
        RawListener listener;
        platform::Settings::overrideValue("api_base_url", "http://127.0.0.1:" + std::to_string(listener.port()) + "/");
        auto done = sendRequest("v1/user/getUserCoins", {{"uid", "10001"}});
        ASSERT_TRUE(awaitCompletion(done));
        const std::string& wire = listener.request();
        // The CR and LF are dropped and the rest of the token stays on the Authorization line.
        EXPECT_NE(wire.find("\r\nAuthorization: tokX-Injected: 1\r\n"), std::string::npos) << wire;
        EXPECT_EQ(wire.find("\r\nX-Injected:"), std::string::npos) << wire;
    }
    HttpTransport::setShared(nullptr);
    PVADatabaseManager::resetForTests();
}

}  // namespace
