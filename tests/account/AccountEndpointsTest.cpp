/*
 * Tests the dev server's login, ID-card and password-change endpoints end to end through
 * DevServerTest's get helper. Passwords travel as digest() of the plain text: the 16 characters of
 * its MD5 string starting at index 4. kDemoPassword is passed unchanged and logs the demo user in,
 * so it is already in that form. The demo account starts with its ID card confirmed and the
 * newcomer without. A refusal answers StatusCode 0 with a Chinese Message, and an unknown token
 * answers HTTP 401.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../devserver/DevServerTestSupport.h"
#include "kit/StringExtension.h"

namespace {

std::string digest(const std::string& password) { return MD5(password).substr(4, 16); }

const char* const kNewcomerPhone = "13900139000";
const char* const kNewcomerPassword = "654321";

class AccountEndpointsTest : public DevServerTest {
protected:
    nlohmann::json login(const std::string& phone, const std::string& passwordDigest) {
        return get("v1/user/login", {{"userName", phone}, {"password", passwordDigest}}).json();
    }
    // Answers an empty string when the reply has no object Result or no LoginToken. A failed login
    // then trips ASSERT_FALSE(token.empty()) instead of failing on a missing JSON member.
    std::string tokenOf(const nlohmann::json& reply) {
        if (!reply.is_object() || !reply.contains("Result") || !reply["Result"].is_object()) return {};
        return reply["Result"].value("LoginToken", "");
    }
};

TEST_F(AccountEndpointsTest, LoginTellsWhetherTheIdCardIsConfirmed) {
    auto demo = login("13800138000", kDemoPassword);
    ASSERT_EQ(demo["StatusCode"], 1);
    EXPECT_EQ(demo["Result"]["IdcardIsCorrect"], 1);

    auto newcomer = login(kNewcomerPhone, digest(kNewcomerPassword));
    ASSERT_EQ(newcomer["StatusCode"], 1);
    EXPECT_EQ(newcomer["Result"]["IdcardIsCorrect"], 0);
}

TEST_F(AccountEndpointsTest, LoginRefusalsCarryAChineseMessage) {
    struct Case {
        std::string phone, password, message;
    };
    // A wrong password for an existing phone and an unknown phone get the same message; an empty
    // phone gets its own.
    const std::vector<Case> cases = {
        {"13800138000", digest("wrong1"), "用户名或密码错误"},
        {"13700000000", kDemoPassword, "用户名或密码错误"},
        {"", kDemoPassword, "请输入手机号和密码"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phone + " " + c.password);
        auto reply = login(c.phone, c.password);
        EXPECT_EQ(reply["StatusCode"], 0);
        EXPECT_EQ(reply["Message"], c.message);
    }
}

TEST_F(AccountEndpointsTest, AValidIdNumberConfirmsTheUser) {
    std::string token = tokenOf(login(kNewcomerPhone, digest(kNewcomerPassword)));
    ASSERT_FALSE(token.empty());
    // Refused numbers: empty, a lowercase check character, 16 digits, a leading zero, 19
    // characters, and a quote in place of the check character. None of them may confirm the card.
    for (const char* bad : {"", "11010519491231002x", "1101051949123100", "01010519491231002X", "11010519491231002X1",
                            "11010519491231002'"}) {
        SCOPED_TRACE(bad);
        auto reply = get("v1/user/updateCardId", {{"IdCard", bad}}, token).json();
        EXPECT_EQ(reply["StatusCode"], 0);
        EXPECT_EQ(reply["Message"], "身份证号码不正确");
    }
    EXPECT_EQ(login(kNewcomerPhone, digest(kNewcomerPassword))["Result"]["IdcardIsCorrect"], 0);

    // A fresh login before the valid update; the 18-character number ending in uppercase X is
    // accepted and the card becomes confirmed.
    token = tokenOf(login(kNewcomerPhone, digest(kNewcomerPassword)));
    auto reply = get("v1/user/updateCardId", {{"IdCard", "11010519491231002X"}}, token).json();
    EXPECT_EQ(reply["StatusCode"], 1);
    EXPECT_EQ(login(kNewcomerPhone, digest(kNewcomerPassword))["Result"]["IdcardIsCorrect"], 1);
}

TEST_F(AccountEndpointsTest, FifteenDigitsAreAValidNumber) {
    std::string token = tokenOf(login(kNewcomerPhone, digest(kNewcomerPassword)));
    // 15-digit numbers pass as well.
    EXPECT_EQ(get("v1/user/updateCardId", {{"IdCard", "110105491231002"}}, token).json()["StatusCode"], 1);
}

TEST_F(AccountEndpointsTest, AccountChangesNeedALogin) {
    for (const char* path : {"v1/user/updateCardId", "v1/user/editPassword"}) {
        SCOPED_TRACE(path);
        // The IdCard parameter goes to both paths. reply.status is the HTTP status, and the 401
        // must come before any parameter check.
        auto reply = get(path, {{"IdCard", "110105491231002"}}, "no-such-token");
        EXPECT_EQ(reply.status, 401);
    }
}

TEST_F(AccountEndpointsTest, ChangedPasswordIsTheOneTheNextLoginNeeds) {
    std::string token = logIn();
    ASSERT_FALSE(token.empty());
    struct Case {
        std::map<std::string, std::string> params;
        std::string message;
    };
    // Refusals in turn: a wrong old password; a mobile other than the token's user, which answers
    // "用户不存在" even though that user exists; an empty newPassword; and a missing newPassword. The
    // last two share a message.
    const std::vector<Case> cases = {
        {{{"mobile", "13800138000"}, {"password", digest("wrong1")}, {"newPassword", digest("abc123")}}, "原密码错误"},
        {{{"mobile", kNewcomerPhone}, {"password", digest(kNewcomerPassword)}, {"newPassword", digest("abc123")}},
         "用户不存在"},
        {{{"mobile", "13800138000"}, {"password", kDemoPassword}, {"newPassword", ""}}, "请输入新密码"},
        {{{"mobile", "13800138000"}, {"password", kDemoPassword}}, "请输入新密码"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        auto reply = get("v1/user/editPassword", c.params, token).json();
        EXPECT_EQ(reply["StatusCode"], 0);
        EXPECT_EQ(reply["Message"], c.message);
    }
    // The second case must not have touched the newcomer's password.
    EXPECT_EQ(login(kNewcomerPhone, digest(kNewcomerPassword))["StatusCode"], 1) << "another user's password stays";

    auto changed =
        get("v1/user/editPassword",
            {{"mobile", "13800138000"}, {"password", kDemoPassword}, {"newPassword", digest("abc123")}}, token)
            .json();
    EXPECT_EQ(changed["StatusCode"], 1);
    // After the change the old digest no longer logs in, the new one does, and Result.Password
    // echoes the stored new digest.
    EXPECT_EQ(login("13800138000", kDemoPassword)["StatusCode"], 0);
    auto again = login("13800138000", digest("abc123"));
    EXPECT_EQ(again["StatusCode"], 1);
    EXPECT_EQ(again["Result"]["Password"], digest("abc123"));
}

}  // namespace
