/*
 * A shared fixture for the wallet tests. It starts the dev server, logs in the demo user and the
 * new user, and keeps their tokens. It also provides helpers that turn replies into numbers or
 * refusal checks. Derived fixtures call these helpers with `demo` or `newcomer`. A balance read
 * that is not a number yields NaN, which fails any equality check.
 */
#pragma once

#include <algorithm>
#include <limits>
#include <string>

#include "DevServerTestSupport.h"

// The two users' ids in the demo data. The new user logs in with the password below.
constexpr const char* kDemoUid = "10001";
constexpr const char* kNewUid = "10002";
constexpr const char* kNewUserPassword = "6763438d102e2bdc";

// A server with both demo users logged in, and helpers that read replies.
class WalletServerTest : public DevServerTest {
protected:
    // Logs both users in before each test. A failed login stops the test at setup.
    void SetUp() override {
        DevServerTest::SetUp();
        demo = logInAs("13800138000", kDemoPassword);
        newcomer = logInAs("13900139000", kNewUserPassword);
        ASSERT_FALSE(demo.empty());
        ASSERT_FALSE(newcomer.empty());
    }

    std::string logInAs(const std::string& phone, const std::string& password) {
        auto json = get("v1/user/login", {{"userName", phone}, {"password", password}}).json();
        // Returns an empty token when the reply has no object "Result", so the non-empty asserts
        // in `SetUp` catch a failed login.
        if (!json.is_object() || !json.contains("Result") || !json["Result"].is_object()) return {};
        return json["Result"].value("LoginToken", "");
    }

    // The whole reply envelope.
    nlohmann::json call(const std::string& path, const std::map<std::string, std::string>& params,
                        const std::string& token) {
        return get(path, params, token).json();
    }

    // A balance read's "Result" as a number; NaN when it is not one.
    double number(const std::string& path, const std::map<std::string, std::string>& params, const std::string& token) {
        auto value = result(get(path, params, token));
        // NaN compares unequal to everything, so `EXPECT_DOUBLE_EQ` against a NaN read always
        // fails.
        return value.is_number() ? value.get<double>() : std::numeric_limits<double>::quiet_NaN();
    }

    double coins(const std::string& token, const std::string& uid = kDemoUid) {
        return number("v1/user/getUserCoins", {{"uid", uid}}, token);
    }
    double gold(const std::string& token, const std::string& uid = kDemoUid) {
        return number("v1/user/getUserGold", {{"uid", uid}}, token);
    }
    // The usable reads take no uid, so they report for whoever owns the token.
    double usableCoins(const std::string& token) {
        return number("v1/userBankWithdrawals/getUsableIntegral", {}, token);
    }
    double usableGold(const std::string& token) { return number("v1/userBankWithdrawals/getUsableGold", {}, token); }

    // A refusal: StatusCode 0 with a Chinese "Message" (some of its bytes outside ASCII).
    static ::testing::AssertionResult refused(const nlohmann::json& reply, const std::string& message = "") {
        // A missing "StatusCode" reads as -1, so a reply without one is not counted as a refusal.
        if (!reply.is_object() || reply.value("StatusCode", -1) != 0)
            return ::testing::AssertionFailure() << "not refused: " << reply.dump();
        auto text = reply.value("Message", std::string());
        // A message with no byte at or above 0x80 fails, which rejects empty and pure-ASCII
        // messages. Any UTF-8 Chinese text passes.
        if (std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            return ::testing::AssertionFailure() << "no Chinese message: " << reply.dump();
        // An empty `message` accepts any such refusal text. A non-empty one must match exactly.
        if (!message.empty() && text != message)
            return ::testing::AssertionFailure() << "message " << text << ", expected " << message;
        return ::testing::AssertionSuccess();
    }

    // Tokens of the demo user and the new user, set in `SetUp`. Tests may replace `demo` after
    // restarting the server.
    std::string demo;
    std::string newcomer;
};
