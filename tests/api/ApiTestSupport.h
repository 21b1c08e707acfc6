#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <memory>
#include <optional>
#include <string>

#include "devserver/DevServer.h"
#include "tests/support/LocalApiServer.h"
#include "platform/core/Bundle.h"
#include "platform/core/Foundation.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Settings.h"
#include "platform/testing/TestContext.h"
#include "services/api/BaseAPIRequest.h"
#include "services/api/CurlTransport.h"
#include "services/api/HttpTransport.h"
#include "services/records/PVADatabaseManager.h"
#include "services/records/UserInfo.h"

// The error a reply that cannot be read as JSON fails with.
inline const platform::Error kUnreadable{"NSCocoaErrorDomain", 3840, "未能读取数据，因为它的格式不正确。"};

// What a request's completion was given, and where it ran.
struct Completion {
    bool called = false;
    int calls = 0;
    bool success = false;
    std::optional<platform::Json> reply;
    std::optional<platform::Error> error;
    bool onMainThread = false;
};

inline std::shared_ptr<Completion> sendRequest(const std::string& path, const APIParameters& parameters = {}) {
    auto done = std::make_shared<Completion>();
    BaseAPIRequest::sharedInstance()->requestWithPath(
        path, "GET", parameters,
        [done](bool success, std::optional<platform::Json> reply, std::optional<platform::Error> error) {
            done->called = true;
            ++done->calls;
            done->success = success;
            done->reply = std::move(reply);
            done->error = std::move(error);
            done->onMainThread = platform::MainQueue::isMainThread();
        });
    return done;
}

inline bool awaitCompletion(const std::shared_ptr<Completion>& done) {
    return platform::MainQueue::pumpUntil([&] { return done->called; });
}

// Stores a login the way the login screen does, so headers and signature carry its token.
inline void storeLogin(const std::string& userId, const std::string& token) {
    platform::Json reply = {{"StatusCode", 1}, {"Result", {{"Id", userId}, {"LoginToken", token}}}};
    auto user = UserInfo::initByDictionary(reply);
    ASSERT_TRUE(user);
    ASSERT_TRUE(user->saveItem());
}

// A fresh platform, an empty database, the local API server on a free port and
// a libcurl transport of the test's own, dropped (with anything in flight) at the end.
class LocalServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        PVADatabaseManager::resetForTests();
        BaseAPIRequest::resetForTests();
        ASSERT_TRUE(startLocalApiServer(server));
        transport = std::make_shared<CurlTransport>();
        HttpTransport::setShared(transport);
    }

    void TearDown() override {
        HttpTransport::setShared(nullptr);
        transport.reset();
        server->stop();
        BaseAPIRequest::resetForTests();
        PVADatabaseManager::resetForTests();
    }

    platform::testing::TestContext context;
    std::unique_ptr<devserver::DevServer> server;
    std::shared_ptr<CurlTransport> transport;
};

// A socket listening on a free port of 127.0.0.1 for one connection; the port
// goes to `port`. For tests that must see or shape the raw bytes on the wire.
inline int listenOnLoopback(int& port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(fd, 1);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}
