/*
 * Tests the login screen by driving its fields and buttons, answering its requests with scripted
 * replies, and then checking the navigation, the alerts and the stored user rows. A typical test
 * calls open() first, types into the fields, taps the login button, answers the queued login
 * request through the transport, and calls settle() so the reply is handled before anything is
 * checked. The fixture keeps the opened screen in `login`, and the driver, transport, home screen
 * and renewal counter come from the account test support. A reply can only be given after a tap
 * has queued the request it answers.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "AccountTestSupport.h"
#include "account/PVALoginCell.h"
#include "account/PVAUserLoginVC.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextInput.h"

namespace {

// Request paths are used as keys to find, answer or count queued requests on the scripted
// transport.
const std::string kLogin = "v1/user/login";
const std::string kUpdateCardId = "v1/user/updateCardId";

// Builds a successful login reply for the demo user and overrides single fields with `changes`.
// The text "<absent>" removes a key instead of setting it, so loginReply({{"IdcardIsCorrect",
// "<absent>"}}) gives a Result that has no such field at all.
platform::Json loginReply(const platform::Json& changes = platform::Json::object()) {
    platform::Json result = {{"Id", 10001},
                             {"Phone", "13800138000"},
                             {"Password", "server-side"},
                             {"Name", "演示用户"},
                             {"LoginToken", "tok-1"},
                             {"Level", 1},
                             {"Grade", "普通会员"},
                             {"Age", 28},
                             {"Gold", 120},
                             {"Integral", 356.5},
                             {"IdcardIsCorrect", 1}};
    for (auto& [key, value] : changes.items()) {
        if (value.is_string() && value == "<absent>")
            result.erase(key);
        else
            result[key] = value;
    }
    // The envelope has StatusCode 1 and a Message, and the tests check elsewhere that this Message
    // is not shown on success.
    return {{"StatusCode", 1}, {"Message", "登录成功"}, {"Result", result}};
}

class UserLoginVCTest : public AccountScreenTest {
protected:
    // Each call pushes a fresh screen on a new stack and replaces `login`, so loops that call it
    // once per case start from empty fields.
    std::shared_ptr<PVAUserLoginVC> open() { return login = openOnNewStack<PVAUserLoginVC>(); }

    // An empty argument skips typing, so that field stays blank and the screen's own empty-field
    // checks can be exercised.
    void fillIn(const std::string& mobile, const std::string& password) {
        if (!mobile.empty()) {
            ASSERT_TRUE(driver.typeText(driver.findByText("手机号码"), mobile)) << driver.lastFailure();
        }
        if (!password.empty()) {
            ASSERT_TRUE(driver.typeText(driver.findByText("密码"), password)) << driver.lastFailure();
        }
    }

    void tapLogin() { ASSERT_TRUE(driver.tap(loginButton())) << driver.lastFailure() << driver.printScreen(); }

    // More than one view can carry the login text, so only the first view that is a Button counts.
    // If there is none, the result is nullptr and a tap on it fails.
    std::shared_ptr<platform::View> loginButton() {
        for (auto& v : driver.findAllByText("登录"))
            if (std::dynamic_pointer_cast<platform::Button>(v)) return v;
        return nullptr;
    }

    // Logs in with the demo credentials and answers with `reply`.
    void logInAnswering(const platform::Json& reply) {
        // The mobile matches the reply's Phone, and "123456" passes the length and character
        // rules.
        fillIn("13800138000", "123456");
        tapLogin();
        ASSERT_TRUE(transport->replyJson(kLogin, reply));
        // The reply is handled only when the run loop is settled, so every check that follows
        // depends on this call.
        settle();
    }

    // The check is true when the screen is still on top, meaning that no pop has happened.
    bool loginShown() const { return topScreen() == login; }

    std::shared_ptr<PVAUserLoginVC> login;
};

TEST_F(UserLoginVCTest, ShowsTheTwoRowsTheCheckBoxAndTheButton) {
    open();
    ASSERT_EQ(driver.findAll<PVALoginCell>().size(), 2u) << driver.printScreen();
    std::vector<std::shared_ptr<PVALoginCell>> cells;
    // Rows are fetched straight from the table view so that each row can be checked against its
    // own labels and field settings.
    for (int64_t row = 0; row < 2; ++row)
        cells.push_back(std::dynamic_pointer_cast<PVALoginCell>(login->tableView->cellForRowAtIndexPath({0, row})));
    ASSERT_TRUE(cells[0] && cells[1]);
    EXPECT_EQ(cells[0]->mTitleLabel->text(), "账号：");
    EXPECT_EQ(cells[0]->mTextField->placeholder(), "手机号码");
    EXPECT_FALSE(cells[0]->mTextField->isSecureTextEntry());
    EXPECT_EQ(cells[0]->mTextField->keyboardType(), platform::KeyboardType::PhonePad);
    EXPECT_EQ(cells[1]->mTitleLabel->text(), "密码：");
    EXPECT_TRUE(cells[1]->mTextField->isSecureTextEntry());
    EXPECT_EQ(cells[1]->mTextField->keyboardType(), platform::KeyboardType::Default);

    // The auto-login check box is found by tag and starts out selected, so a login with no taps
    // asks for automatic login.
    auto check = std::dynamic_pointer_cast<platform::Button>(driver.findByTag(PVAUserLoginVC::kAutoLoginTag));
    ASSERT_TRUE(check);
    EXPECT_TRUE(check->isSelected());
    EXPECT_TRUE(driver.isShowing("自动登录"));
    EXPECT_TRUE(loginButton());
}

// The mobile number is cleaned, then checked before the password; each
// refusal is one alert and sends nothing.
TEST_F(UserLoginVCTest, MobileAndPasswordAreCleanedAndCheckedInOrder) {
    // A case with no `message` is expected to send a request, and `sentMobile` and `sentPassword`
    // are then the exact parameters it must carry.
    struct Case {
        std::string mobile;
        std::string password;
        std::optional<std::string> message;  // none: sent
        std::string sentMobile;
        std::string sentPassword;
    };
    // Both fields empty yields the mobile message, which shows that the mobile is checked first.
    // Brackets, dashes, plus, hash, comma, semicolon, star and kSixPerEm are stripped, but
    // ordinary spaces are kept. So "(138)0013-8000" becomes "13800138000", while "138 0013 8000"
    // is refused. "+8613800138000" keeps 13 digits after stripping and is refused. For passwords,
    // 5 and 19 characters are refused and 18 are accepted. kSixPerEm is removed from passwords
    // too, but a plain space is refused.
    const std::vector<Case> cases = {
        {"", "", "请输入手机号码", "", ""},
        {kSixPerEm + kSixPerEm, "123456", "请输入手机号码", "", ""},
        {"-()+#,;*", "123456", "请输入手机号码", "", ""},
        {"12345678901", "", "手机号码输入不正确", "", ""},
        {"+86 138-0013-8000", "123456", "手机号码输入不正确", "", ""},
        {"+8613800138000", "123456", "手机号码输入不正确", "", ""},
        {"138 0013 8000", "123456", "手机号码输入不正确", "", ""},
        {"1380013800", "123456", "手机号码输入不正确", "", ""},
        {"138-0013-8000", "", "请输入密码", "", ""},
        {"13800138000", kSixPerEm, "请输入密码", "", ""},
        {"13800138000", "abcde", "请输入6-18位的英文和数字", "", ""},
        {"13800138000", "abc 123", "请输入6-18位的英文和数字", "", ""},
        {"13800138000", "abcdefghij123456789", "请输入6-18位的英文和数字", "", ""},
        {"13800138000", "密码12345", "请输入6-18位的英文和数字", "", ""},
        {"(138)0013-8000", "123456", std::nullopt, "13800138000", passwordDigest("123456")},
        {"138" + kSixPerEm + "0013" + kSixPerEm + "8000", "abc" + kSixPerEm + "123", std::nullopt, "13800138000",
         passwordDigest("abc123")},
        {"177#0013*8000", "ABCdef123456789012", std::nullopt, "17700138000", passwordDigest("ABCdef123456789012")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("mobile \"" + c.mobile + "\", password \"" + c.password + "\"");
        // Clearing alerts between cases makes shownMessage() report only this case's refusal.
        platform::AlertView::resetForTests();
        open();
        fillIn(c.mobile, c.password);
        tapLogin();
        if (c.message) {
            EXPECT_EQ(shownMessage(), c.message);
            // A refusal must not queue a login request.
            EXPECT_FALSE(transport->hasPending(kLogin));
            continue;
        }
        EXPECT_EQ(shownMessage(), std::nullopt);
        auto request = transport->pendingRequest(kLogin);
        ASSERT_TRUE(request);
        auto params = ScriptedTransport::parametersOf(*request);
        EXPECT_EQ(params,
                  (std::map<std::string, std::string>{{"userName", c.sentMobile}, {"password", c.sentPassword}}));
        // Failing the connection clears the pending login and shows no message, so the next case
        // starts with nothing queued.
        transport->failConnection(kLogin);
        settle();
    }
}

TEST_F(UserLoginVCTest, SuccessfulLoginStoresTheUserAndPops) {
    open();
    fillIn("13800138000", "123456");
    tapLogin();
    // While the login request is pending, the loading overlay is up with its login text.
    EXPECT_TRUE(overlayShown());
    EXPECT_TRUE(driver.isShowing("登录中..."));
    ASSERT_TRUE(transport->replyJson(kLogin, loginReply()));
    settle();

    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(topScreen(), home);
    EXPECT_EQ(platform::AlertView::visibleAlert(), nullptr) << "the reply's Message is not shown";
    ASSERT_TRUE(UserInfo::isLoginByOnly());
    EXPECT_EQ(UserInfo::userIdByLogin(), "10001");
    EXPECT_EQ(UserInfo::userAuthByLogin(), "tok-1");
    auto user = UserInfo::initById("10001");
    // The row keeps the digest computed before sending and ignores the Password that the server
    // returned.
    EXPECT_EQ(user->mUserPassword, passwordDigest("123456")) << "the sent digest, not the reply's Password";
    EXPECT_EQ(user->mUserName, "演示用户");
    // The value is 1 because the check box was left selected.
    EXPECT_EQ(user->mUserAuto, 1);
}

TEST_F(UserLoginVCTest, TheCheckBoxDecidesAutomaticLogin) {
    // Each tap toggles the check box. An even count leaves it selected and stores 1, and one tap
    // stores 0.
    for (int taps : {0, 1, 2}) {
        SCOPED_TRACE(taps);
        open();
        for (int i = 0; i < taps; ++i) ASSERT_TRUE(driver.tapTag(PVAUserLoginVC::kAutoLoginTag));
        logInAnswering(loginReply());
        EXPECT_EQ(UserInfo::userAutoByLogin(), taps % 2 == 0 ? 1 : 0);
    }
}

// Only an integer value of 1 counts as confirmed; anything else asks for the number.
TEST_F(UserLoginVCTest, IdCardConfirmationDecidesBetweenPopAndPrompt) {
    // A `value` of "<absent>" makes loginReply drop the field. The cases show that text "1",
    // integer 1 and 1.0 all confirm, while missing, null, 0, "0" and 2 all prompt.
    struct Case {
        const char* name;
        platform::Json value;
        bool confirmed;
    };
    const std::vector<Case> cases = {
        {"missing", "<absent>", false},
        {"null", nullptr, false},
        {"0", 0, false},
        {"text 0", "0", false},
        {"2", 2, false},
        {"text 1", "1", true},
        {"1", 1, true},
        {"1.0", 1.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::AlertView::resetForTests();
        open();
        logInAnswering(loginReply({{"IdcardIsCorrect", c.value}}));
        // The user is stored as logged in before the ID-card prompt is answered.
        EXPECT_TRUE(UserInfo::isLoginByOnly()) << "logged in while the prompt is up, too";
        if (c.confirmed) {
            EXPECT_EQ(topScreen(), home);
            EXPECT_EQ(platform::AlertView::visibleAlert(), nullptr);
            continue;
        }
        EXPECT_TRUE(loginShown());
        auto alert = platform::AlertView::visibleAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "请输入身份证");
        EXPECT_EQ(alert->alertViewStyle(), platform::AlertViewStyle::PlainTextInput);
        EXPECT_EQ(alert->tag(), PVAUserLoginVC::kIdCardAlertTag);
        EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"确定"});
        // The screen keeps the user id from the reply for the ID-card update that follows the
        // prompt.
        EXPECT_EQ(login->userId, "10001");
    }
}

TEST_F(UserLoginVCTest, ThePromptComesBackUntilTheNumberIsValid) {
    open();
    logInAnswering(loginReply({{"IdcardIsCorrect", 0}}));
    // The refused inputs are empty, a lower-case x, 16 characters, a leading zero, 19 characters,
    // and letters only. None of them sends an update.
    for (const char* typed : {"", "11010519491231002x", "1101051949123100", "01010519491231002X", "11010519491231002XX",
                              "ABCDEFGHIJKLMNO"}) {
        SCOPED_TRACE(typed);
        ASSERT_EQ(driver.alertTitle(), "请输入身份证");
        auto before = platform::AlertView::visibleAlert();
        // An empty entry is submitted without typing anything.
        if (*typed) {
            ASSERT_TRUE(driver.typeInAlert(typed));
        }
        ASSERT_TRUE(driver.tapAlertButton("确定"));
        EXPECT_EQ(driver.alertTitle(), "请输入身份证");
        // After a refusal the prompt is a new alert, not the old one kept open.
        EXPECT_NE(platform::AlertView::visibleAlert(), before) << "a new prompt each time";
        EXPECT_EQ(sent(kUpdateCardId), 0u);
    }
    // Eighteen characters ending in an upper-case X pass, and the number is sent unchanged as
    // IdCard.
    ASSERT_TRUE(driver.typeInAlert("11010519491231002X"));
    ASSERT_TRUE(driver.tapAlertButton("确定"));
    auto request = transport->pendingRequest(kUpdateCardId);
    ASSERT_TRUE(request);
    EXPECT_EQ(ScriptedTransport::parametersOf(*request),
              (std::map<std::string, std::string>{{"IdCard", "11010519491231002X"}}));
    // The processing overlay covers the screen while the update is pending.
    EXPECT_TRUE(driver.isShowing("处理中..."));

    ASSERT_TRUE(transport->replyJson(kUpdateCardId, {{"StatusCode", 1}, {"Message", "已更新"}}));
    settle();
    EXPECT_EQ(topScreen(), home);
    EXPECT_TRUE(UserInfo::isLoginByOnly());
    EXPECT_EQ(platform::AlertView::visibleAlert(), nullptr);
}

TEST_F(UserLoginVCTest, FifteenDigitsAreAValidNumberToo) {
    open();
    // A reply with no confirmation field leads to the prompt, and 15 digits are accepted as well.
    logInAnswering(loginReply({{"IdcardIsCorrect", "<absent>"}}));
    ASSERT_TRUE(driver.typeInAlert("110105491231002"));
    ASSERT_TRUE(driver.tapAlertButton("确定"));
    EXPECT_TRUE(transport->hasPending(kUpdateCardId));
}

// Every failed ID update logs the user out again and leaves the screen as it was.
TEST_F(UserLoginVCTest, AFailedIdUpdateLogsOutAndStays) {
    // A case with no `message` expects no alert, as when a refusal carries no Message.
    struct Case {
        const char* name;
        std::function<void(ScriptedTransport&)> answer;
        std::optional<std::string> message;
    };
    const std::vector<Case> cases = {
        {"refused",
         [](ScriptedTransport& t) {
             t.replyJson(kUpdateCardId, {{"StatusCode", 0}, {"Message", "身份证号码不正确"}});
         },
         "身份证号码不正确"},
        {"time-out", [](ScriptedTransport& t) { t.timeOut(kUpdateCardId); }, "请求超时"},
        {"server error", [](ScriptedTransport& t) { t.reply(kUpdateCardId, 500, ""); }, "服务器错误"},
        {"refused silently",
         [](ScriptedTransport& t) {
             t.replyJson(kUpdateCardId, {{"StatusCode", 0}});
         },
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::AlertView::resetForTests();
        open();
        logInAnswering(loginReply({{"IdcardIsCorrect", 0}}));
        ASSERT_TRUE(driver.typeInAlert("110105491231002"));
        ASSERT_TRUE(driver.tapAlertButton("确定"));
        c.answer(*transport);
        settle();
        EXPECT_EQ(shownMessage(), c.message);
        EXPECT_FALSE(UserInfo::isLoginByOnly());
        // Logging out clears the logged-in flag but keeps the token from this login in the user's
        // row.
        EXPECT_EQ(UserInfo::initById("10001")->mUserAuth, "tok-1") << "the new token stays in the row";
        EXPECT_TRUE(loginShown());
        // The failure alert is cleared so that the field lookup below searches the screen itself.
        platform::AlertView::resetForTests();
        EXPECT_EQ(driver.findByText("13800138000") != nullptr, true) << "the fields keep their content";
    }
}

TEST_F(UserLoginVCTest, IdUpdateRenewsOnceAfter401) {
    // Renewal is set up to succeed, and `renewals` counts how many times it ran.
    installRenewal(true);
    open();
    logInAnswering(loginReply({{"IdcardIsCorrect", 0}}));
    ASSERT_TRUE(driver.typeInAlert("110105491231002"));
    ASSERT_TRUE(driver.tapAlertButton("确定"));
    ASSERT_TRUE(transport->reply(kUpdateCardId, 401, ""));
    settle();
    EXPECT_EQ(renewals, 1);
    auto repeat = transport->pendingRequest(kUpdateCardId);
    ASSERT_TRUE(repeat) << "the same number is sent again";
    // The repeated request carries the number typed before the 401.
    EXPECT_EQ(ScriptedTransport::parametersOf(*repeat).at("IdCard"), "110105491231002");
    EXPECT_TRUE(UserInfo::isLoginByOnly());

    // A 401 on the repeat shows the expiry message and logs out instead of renewing again.
    ASSERT_TRUE(transport->reply(kUpdateCardId, 401, ""));
    settle();
    EXPECT_EQ(renewals, 1) << "a 401 on the repeat renews no more";
    EXPECT_EQ(sent(kUpdateCardId), 2u);
    EXPECT_EQ(shownMessage(), "授权过期");
    EXPECT_FALSE(UserInfo::isLoginByOnly());
}

TEST_F(UserLoginVCTest, IdUpdate401WithAFailedRenewalChangesNothingMore) {
    // When renewal fails, the update is not repeated, no alert is shown, and the login stays in
    // place.
    installRenewal(false);
    open();
    logInAnswering(loginReply({{"IdcardIsCorrect", 0}}));
    ASSERT_TRUE(driver.typeInAlert("110105491231002"));
    ASSERT_TRUE(driver.tapAlertButton("确定"));
    ASSERT_TRUE(transport->reply(kUpdateCardId, 401, ""));
    settle();
    EXPECT_EQ(renewals, 1);
    EXPECT_EQ(sent(kUpdateCardId), 1u);
    EXPECT_EQ(platform::AlertView::visibleAlert(), nullptr);
    EXPECT_TRUE(UserInfo::isLoginByOnly()) << "the row stays logged in";
}

// The login itself never renews: a 401 is an ordinary failure with its text.
TEST_F(UserLoginVCTest, LoginFailuresShowTheirTextAndKeepTheFields) {
    struct Case {
        const char* name;
        std::function<void(ScriptedTransport&)> answer;
        std::optional<std::string> message;
    };
    const std::vector<Case> cases = {
        {"401", [](ScriptedTransport& t) { t.reply(kLogin, 401, ""); }, "授权过期"},
        {"time-out", [](ScriptedTransport& t) { t.timeOut(kLogin); }, "请求超时"},
        {"wrong password",
         [](ScriptedTransport& t) {
             t.replyJson(kLogin, {{"StatusCode", 0}, {"Message", "用户名或密码错误"}});
         },
         "用户名或密码错误"},
        {"no connection", [](ScriptedTransport& t) { t.failConnection(kLogin); }, std::nullopt},
    };
    // Renewal is installed on purpose, so that `renewals` staying at 0 proves the login request
    // never uses it.
    installRenewal(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::AlertView::resetForTests();
        open();
        fillIn("13800138000", "123456");
        tapLogin();
        // The count is taken after the tap, so an equal count afterwards means the login was not
        // resent.
        size_t before = sent(kLogin);
        c.answer(*transport);
        settle();
        // The no-connection case shows nothing, so the message check is skipped for it.
        if (c.message) {
            EXPECT_EQ(shownMessage(), c.message);
        }
        EXPECT_EQ(renewals, 0);
        EXPECT_EQ(sent(kLogin), before);
        EXPECT_FALSE(UserInfo::isLoginByOnly());
        EXPECT_TRUE(loginShown());
        platform::AlertView::resetForTests();
        EXPECT_TRUE(driver.findByText("13800138000"));
    }
}

// A reply that names no user or no token is no login at all.
TEST_F(UserLoginVCTest, AReplyWithoutIdOrTokenIsAFailedLogin) {
    // The id is missing, empty or null, or the token is missing or empty, and each case ends in
    // the generic failure message.
    const std::vector<platform::Json> changes = {
        {{"Id", "<absent>"}}, {{"Id", ""}}, {{"Id", nullptr}}, {{"LoginToken", "<absent>"}}, {{"LoginToken", ""}},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.dump());
        platform::AlertView::resetForTests();
        open();
        logInAnswering(loginReply(change));
        EXPECT_EQ(shownMessage(), "登录失败，请重试");
        EXPECT_FALSE(UserInfo::isLoginByOnly());
        EXPECT_TRUE(loginShown());
    }
    // After all cases, the user table is checked to have no rows at all.
    PVADatabaseSession session;
    PVADatabaseStatement count(session.handle(), "SELECT count(*) AS n FROM tbl_userinfo");
    ASSERT_TRUE(count.next());
    EXPECT_EQ(count.integer("n"), 0) << "nothing stored";
}

// An id the records cannot key a user by, or a token no request could carry,
// is no login either: nothing is stored and no ID-card prompt follows.
TEST_F(UserLoginVCTest, AnIdOrTokenThatCannotServeIsAFailedLogin) {
    // Rejected ids are nested arrays, objects, a double too large for any integer, a fraction and
    // a boolean. Rejected tokens are 4097 characters or far longer, tokens with CR/LF, NUL, DEL or
    // U+0085, and non-text values.
    const std::vector<platform::Json> changes = {
        {{"Id", platform::Json::array({platform::Json::array({1})})}},
        {{"Id", {{"a", {1}}}}},
        {{"Id", 1.7e308}},
        {{"Id", 12.5}},
        {{"Id", true}},
        {{"LoginToken", std::string(4097, 't')}},
        {{"LoginToken", std::string(734 * 1024, 't')}},
        {{"LoginToken", "tok\r\nX-Injected: 1"}},
        {{"LoginToken", std::string("tok\0en", 6)}},
        {{"LoginToken", "tok\x7f"}},
        {{"LoginToken", "tok\u0085"}},
        {{"LoginToken", 12345}},
        {{"LoginToken", {{"t", 1}}}},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.dump().substr(0, 60));
        platform::AlertView::resetForTests();
        open();
        auto reply = loginReply(change);
        reply["Result"]["IdcardIsCorrect"] = 0;  // a stored login would go on to the prompt
        logInAnswering(reply);
        EXPECT_EQ(shownMessage(), "登录失败，请重试");
        EXPECT_FALSE(UserInfo::isLoginByOnly());
        EXPECT_TRUE(loginShown());
    }
    PVADatabaseSession session;
    PVADatabaseStatement count(session.handle(), "SELECT count(*) AS n FROM tbl_userinfo");
    ASSERT_TRUE(count.next());
    EXPECT_EQ(count.integer("n"), 0) << "nothing stored";
}

// What the rule still lets through: ids as text or whole numbers, and tokens
// up to the bound in any printable text.
TEST_F(UserLoginVCTest, TextOrWholeNumberIdsAndPrintableTokensLogIn) {
    // Each case gives the id and token that must be stored after the reply's `change` is applied.
    struct Case {
        platform::Json change;
        std::string id, token;
    };
    // A 4096-character token passes where 4097 failed, which puts the bound there.
    // 9007199254740993 is 2^53+1 and must come back as exactly those digits, which no double can
    // represent. A number id is stored as its decimal text, so -5 becomes "-5".
    const std::vector<Case> cases = {
        {{{"Id", "u-17"}}, "u-17", "tok-1"},
        {{{"Id", -5}}, "-5", "tok-1"},
        {{{"Id", 9007199254740993ull}}, "9007199254740993", "tok-1"},
        {{{"LoginToken", std::string(4096, 'k')}}, "10001", std::string(4096, 'k')},
        {{{"LoginToken", "令牌 with blanks=/+"}}, "10001", "令牌 with blanks=/+"},
        {{{"LoginToken", "no\u00a0break"}}, "10001", "no\u00a0break"},  // printable, beside the C1 controls
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change.dump().substr(0, 60));
        platform::AlertView::resetForTests();
        // The previous case's user is logged out so that each case must log in on its own.
        UserInfo::logoutByUserId(UserInfo::userIdByLogin());
        open();
        logInAnswering(loginReply(c.change));
        EXPECT_EQ(driver.alert(), nullptr) << shownMessage().value_or("");
        EXPECT_EQ(UserInfo::userIdByLogin(), c.id);
        EXPECT_EQ(UserInfo::userAuthByLogin(), c.token);
    }
}

TEST_F(UserLoginVCTest, AFailedStoreIsAFailedLogin) {
    open();
    ASSERT_FALSE(UserInfo::isLoginByOnly());  // opens the database
    // Writes to the user table fail from here on, so storing the login fails even though the reply
    // is valid.
    breakUserWrites();
    logInAnswering(loginReply());
    EXPECT_EQ(shownMessage(), "登录失败，请重试");
    EXPECT_FALSE(UserInfo::isLoginByOnly());
    EXPECT_TRUE(loginShown());
}

TEST_F(UserLoginVCTest, AReplyAfterTheScreenHasGoneIsStoredWithoutAutomaticLogin) {
    open();
    fillIn("13800138000", "123456");
    tapLogin();
    // The screen is popped and its last strong reference is dropped before the reply arrives.
    nav->popViewControllerAnimated(true);
    std::weak_ptr<PVAUserLoginVC> gone = login;
    login.reset();
    ASSERT_TRUE(gone.expired());

    ASSERT_TRUE(transport->replyJson(kLogin, loginReply({{"IdcardIsCorrect", 0}})));
    settle();
    EXPECT_TRUE(UserInfo::isLoginByOnly());
    // With no screen left to read the check box, automatic login is stored as 0 even though the
    // box started out selected.
    EXPECT_EQ(UserInfo::userAutoByLogin(), 0);
    // IdcardIsCorrect 0 would normally prompt, but with the screen gone no prompt appears and the
    // overlay is removed.
    EXPECT_EQ(platform::AlertView::visibleAlert(), nullptr) << "no prompt for a screen nobody sees";
    EXPECT_FALSE(overlayShown());
}

TEST_F(UserLoginVCTest, BackPopsTheScreen) {
    open();
    // The second subview of the navigation view is the control that gets tapped to go back.
    ASSERT_TRUE(driver.tap(login->navView->subviews().at(1))) << driver.lastFailure();
    EXPECT_EQ(topScreen(), home);
}

// A tap beside the rows ends editing; taps on a row reach its field.
TEST_F(UserLoginVCTest, TappingBesideTheFieldsEndsEditing) {
    open();
    auto mobile = driver.findByText("手机号码");
    ASSERT_TRUE(driver.typeText(mobile, "138"));
    EXPECT_EQ(platform::TextInput::firstResponder(), mobile);
    // The point lies below the two rows, and the tap there must take the focus away from the
    // mobile field.
    ASSERT_TRUE(driver.tapAt({200, 400})) << driver.lastFailure() << driver.printScreen();
    EXPECT_EQ(platform::TextInput::firstResponder(), nullptr);

    auto cell = login->tableView->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(cell);
    // PVATapEndsEditing decides which views end editing on a tap. The row and its content view
    // return false so their field gets the tap, while the footer and the root view return true.
    EXPECT_FALSE(PVATapEndsEditing(*cell));
    EXPECT_FALSE(PVATapEndsEditing(*cell->contentView()));
    EXPECT_TRUE(PVATapEndsEditing(*login->footerView));
    EXPECT_TRUE(PVATapEndsEditing(*login->view()));
}

}  // namespace
