/*
 * Shared fixture for the dev server tests. SetUp starts a DevServer on the demo data with a fixed
 * clock, time zone and day-stamp digits. get signs each request the way the server checks it, and
 * logIn returns the demo user's token. Tests that need the control paths call startServer(true),
 * which stops the running server before replacing it.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "RawClient.h"
#include "devserver/DevServer.h"

// 2026-03-15 10:00 in Asia/Shanghai, the server's "now"; with digits "739" the
// day stamp is "267033159".
constexpr double kNow = 1773540000.0;
// get signs with this stamp by default. If kNow, the time zone or the digits change without it,
// every default-signed request is refused with 403.
constexpr const char* kToday = "267033159";
constexpr const char* kDemoPassword = "dca20a3ba16b09a7";

// The "Result" of a reply, or null when it has none.
inline nlohmann::json result(const RawReply& reply) {
    auto json = reply.json();
    // A body that is not JSON parses to a discarded value, which is not an object, so this also
    // yields null.
    return json.is_object() && json.contains("Result") ? json["Result"] : nlohmann::json();
}

class DevServerTest : public ::testing::Test {
protected:
    void SetUp() override { startServer(false); }
    // Some tests stop the server themselves, so stop must tolerate being called again here.
    void TearDown() override { server->stop(); }

    void startServer(bool control) {
        devserver::DevServer::Options options;
        options.dataFile = std::string(PAVO_SOURCE_DIR) + "/resources/devserver-data.json";
        options.dayStampDigits = "739";
        options.timeZone = "Asia/Shanghai";
        options.clock = [] { return kNow; };
        options.control = control;
        if (server) server->stop();
        server = std::make_unique<devserver::DevServer>(options);
        // A fatal assertion in this helper returns only from startServer; the calling test carries
        // on.
        ASSERT_TRUE(server->start());
    }

    RawReply get(const std::string& path, const std::map<std::string, std::string>& params = {},
                 const std::string& token = "", const std::string& stamp = kToday) {
        SignedForm form = signForm(params, token, stamp);
        std::string url = server->baseUrl() + path + (form.query.empty() ? "" : "?" + form.query);
        // In libcurl, "Authorization;" sends the header with an empty value, whereas
        // "Authorization:" alone would remove it.
        return rawRequest(url, {"Sign: " + form.sign, token.empty() ? "Authorization;" : "Authorization: " + token});
    }

    std::string logIn() {
        auto reply = get("v1/user/login", {{"userName", "13800138000"}, {"password", kDemoPassword}});
        auto json = reply.json();
        // Any failure returns an empty token instead of asserting, leaving the check to the
        // caller.
        if (!json.is_object() || !json.contains("Result") || !json["Result"].is_object()) return {};
        return json["Result"].value("LoginToken", "");
    }

    std::unique_ptr<devserver::DevServer> server;
};
