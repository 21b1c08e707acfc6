// Stopping the server never waits out a client's idle keep-alive connection,
// and keep-alive itself still holds while it runs.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "DevServerTestSupport.h"

namespace {

size_t discardBody(char*, size_t size, size_t count, void*) { return size * count; }

// A libcurl handle kept across requests, as the app's client keeps its connection.
struct KeptClient {
    CURL* easy = curl_easy_init();
    KeptClient() {
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT, 10L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discardBody);
    }
    ~KeptClient() { curl_easy_cleanup(easy); }
    // The status, and how many new connections the request needed.
    std::pair<long, long> get(const std::string& url) {
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        if (curl_easy_perform(easy) != CURLE_OK) return {0, -1};
        long status = 0, connects = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &connects);
        return {status, connects};
    }
};

int connectTo(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

double secondsToStop(devserver::DevServer& server) {
    auto t0 = std::chrono::steady_clock::now();
    server.stop();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Well under the five-second keep-alive wait, with room for a slow test machine.
constexpr double kQuickStop = 1.0;

}  // namespace

TEST_F(DevServerTest, ManyRequestsShareOneKeptConnection) {
    KeptClient client;
    const std::string url = server->baseUrl() + "v1/no-such-path";
    EXPECT_EQ(client.get(url), (std::pair<long, long>{403, 1}));
    for (int i = 0; i < 20; ++i) ASSERT_EQ(client.get(url), (std::pair<long, long>{403, 0})) << "request " << i;
}

TEST_F(DevServerTest, StopDoesNotWaitForAnIdleKeptConnection) {
    KeptClient client;
    ASSERT_EQ(client.get(server->baseUrl() + "v1/no-such-path").first, 403);
    EXPECT_LT(secondsToStop(*server), kQuickStop);
    // The client finds its connection closed and the port no longer served.
    EXPECT_EQ(client.get(server->baseUrl() + "v1/no-such-path").first, 0);
}

TEST_F(DevServerTest, StopDoesNotWaitForAClientThatConnectedAndSentNothingOrHalfARequest) {
    int silent = connectTo(server->port());
    int half = connectTo(server->port());
    ASSERT_GE(silent, 0);
    ASSERT_GE(half, 0);
    const std::string partial = "GET /v1/user/login HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    ASSERT_EQ(send(half, partial.data(), partial.size(), MSG_NOSIGNAL), static_cast<ssize_t>(partial.size()));
    EXPECT_LT(secondsToStop(*server), kQuickStop);
    char byte;
    EXPECT_LE(recv(half, &byte, 1, 0), 0);  // closed or reset, without a reply
    close(silent);
    close(half);
}

// The stop may come while the server is already reading the half request (on
// a busy machine it often does): the cut request still gets no reply.
TEST_F(DevServerTest, AHalfRequestTheServerIsReadingGetsNoReplyWhenItStops) {
    int half = connectTo(server->port());
    ASSERT_GE(half, 0);
    const std::string partial = "GET /v1/user/login HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    ASSERT_EQ(send(half, partial.data(), partial.size(), MSG_NOSIGNAL), static_cast<ssize_t>(partial.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the server takes up the bytes
    EXPECT_LT(secondsToStop(*server), kQuickStop);
    char byte;
    EXPECT_LE(recv(half, &byte, 1, 0), 0);
    close(half);
}

TEST_F(DevServerTest, AHeldReplyIsStillWrittenWhenTheServerStops) {
    devserver::ScriptedReply held;
    held.held = true;
    server->script().push("v1/user/login", held);
    RawReply reply;
    std::thread client([&] { reply = get("v1/user/login"); });
    while (server->script().heldCount("v1/user/login") == 0) std::this_thread::yield();
    EXPECT_LT(secondsToStop(*server), kQuickStop);
    client.join();
    EXPECT_EQ(reply.status, 503);
    EXPECT_EQ(reply.json().value("Message", ""), "服务停止");
}
