/*
 * Drives the app delegate's life-cycle hooks through the ShellTest fixture's launched app,
 * scripted transport and simulated Application, then checks what is sent, shown and stored. The
 * tests cover the login renewal on activation, background fetch, the coin balance refresh when the
 * side menu opens, and the version-check alert with its filter on the address it opens. Requests
 * are answered by path through answer(), and sent() supplies the per-path counts the tests
 * compare.
 */
#include <optional>
#include <string>
#include <vector>

#include "../shell/ShellTestSupport.h"
#include "platform/ui/AlertView.h"
#include "platform/core/Bundle.h"

namespace {

using LifeCycleTest = ShellTest;

// The start index is clamped to the list's size, so a stale index gives an empty list instead of
// an out-of-range iterator; for example calls {a,b,c} with from 5 yield {}.
std::vector<std::string> callsAfter(const std::vector<std::string>& calls, size_t from) {
    return {calls.begin() + static_cast<std::ptrdiff_t>(std::min(from, calls.size())), calls.end()};
}

TEST_F(LifeCycleTest, ActivationRenewsOnlyWithAutomaticLogin) {
    // Pairs the stored automatic-login flag with the number of logins expected for each
    // activation.
    struct Case {
        int autoLogin;
        size_t logins;
    };
    // Each case resets the database and logs in afresh, so the first case's user and token do not
    // carry over.
    for (const Case c : {Case{1, 1}, Case{0, 0}}) {
        SCOPED_TRACE(c.autoLogin);
        PVADatabaseManager::resetForTests();
        logIn("token", c.autoLogin);
        launch();
        EXPECT_EQ(sent(kLogin), c.logins);
        EXPECT_EQ(platform::Application::shared().applicationIconBadgeNumber(), 0);

        // Back from the background: badge cleared, push service B started again, and the same renewal rule.
        auto& application = platform::Application::shared();
        auto& push = platform::PushServiceB::shared();
        // The login from launch is answered, if one was sent, before the app goes to the
        // background.
        if (transport->hasPending(kLogin)) {
            ASSERT_TRUE(answer(kLogin, {{"StatusCode", 1}, {"Result", {{"LoginToken", "t2"}}}}));
        }
        size_t before = push.calls().size();
        application.enterBackground();
        application.setApplicationIconBadgeNumber(3);
        application.enterForeground();
        EXPECT_EQ(application.applicationIconBadgeNumber(), 0);
        // Only the calls made after the snapshot are compared, and they must be exactly
        // enterBackground then start, in that order.
        EXPECT_EQ(callsAfter(push.calls(), before), (std::vector<std::string>{"enterBackground", "start"}));
        // With automatic login this is 2 (launch plus foreground); without it, it stays 0.
        EXPECT_EQ(sent(kLogin), 2 * c.logins);
        if (transport->hasPending(kLogin)) {
            ASSERT_TRUE(answer(kLogin, {{"StatusCode", 0}}));
        }
        ASSERT_TRUE(answer(kGuideAds, {{"StatusCode", 0}}));
        // A fresh transport per case keeps the next case's sent() counts and pending requests from
        // including this case's.
        transport = std::make_shared<ScriptedTransport>();
        HttpTransport::setShared(transport);
    }
}

TEST_F(LifeCycleTest, BackgroundFetchResumesPushServiceB) {
    launch();
    platform::Application::shared().performBackgroundFetch();
    EXPECT_EQ(platform::PushServiceB::shared().calls().back(), "resume");
    EXPECT_EQ(platform::Application::shared().lastFetchResult(), platform::BackgroundFetchResult::NewData);
}

// The balance is stored and shown only when the server sends a number or its text.
TEST_F(LifeCycleTest, TheCoinRefreshStoresOnlyNumericBalances) {
    // The expected stored balance is 1.5, the value written before each case, whenever the reply
    // must be refused.
    struct Case {
        const char* name;
        platform::Json result;
        double stored;
    };
    // Plain numbers and numeric text, even with surrounding blanks, are stored. Words, trailing
    // text, hex, infinity, an overflowing double, a number the case calls too large for cents, and
    // any non-number type all leave 1.5.
    const std::vector<Case> cases = {
        {"number", 12.5, 12.5},
        {"integer", 30, 30},
        {"numeric text", "7.25", 7.25},
        {"text with blanks", " 8 ", 8},
        {"words", "abc", 1.5},
        {"text after digits", "3元", 1.5},
        {"hex text", "0x10", 1.5},
        {"infinite text", "inf", 1.5},
        {"text of a number too large for a double", "1e309", 1.5},
        {"a number too large for cents", 1e308, 1.5},
        {"object", {{"Coin", 3}}, 1.5},
        {"array", {3}, 1.5},
        {"true", true, 1.5},
        {"null", nullptr, 1.5},
    };
    logIn();
    launch();
    enterWithDefaultSplash();
    auto sideMenu = app->sideMenu();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto user = UserInfo::initById("1001");
        // The balance is reset to 1.5 every round, so a refused reply is told apart from the
        // previous case's stored value.
        user->mUserCoin = 1.5;
        ASSERT_TRUE(user->saveItem());
        // Hiding and then presenting the menu again is what sends a fresh coin request each round.
        sideMenu->hideMenuViewController();
        sideMenu->presentLeftMenuViewController();
        auto request = transport->pendingRequest(kUserCoins);
        ASSERT_TRUE(request);
        // The request carries the logged-in user's uid.
        EXPECT_EQ(ScriptedTransport::parametersOf(*request)["uid"], "1001");
        ASSERT_TRUE(answer(kUserCoins, {{"StatusCode", 1}, {"Result", c.result}}));
        EXPECT_DOUBLE_EQ(UserInfo::initById("1001")->mUserCoin, c.stored);
    }
    // Failures are silent: no message, no renewal, the stored balance stays.
    sideMenu->hideMenuViewController();
    sideMenu->presentLeftMenuViewController();
    // A 401 with StatusCode 0 is the failure under test.
    ASSERT_TRUE(answer(kUserCoins, {{"StatusCode", 0}}, 401));
    EXPECT_EQ(driver.alert(), nullptr);
    EXPECT_EQ(sent(kLogin), 0u);
    EXPECT_DOUBLE_EQ(UserInfo::initById("1001")->mUserCoin, 1.5);
}

TEST_F(LifeCycleTest, ShowingTheMenuLoggedOutSendsNoCoinRequest) {
    launch();
    enterWithDefaultSplash();
    app->sideMenu()->presentLeftMenuViewController();
    // With nobody logged in, presenting the menu must not send a coin request at all.
    EXPECT_EQ(sent(kUserCoins), 0u);
}

// The update check: an alert when the server's version is higher; only web and
// store addresses are opened.
TEST_F(LifeCycleTest, TheUpdateCheckAsksAndOpensOnlyWebAddresses) {
    struct Case {
        const char* name;
        platform::Json result;
        // Only the button list lies outside the existing trailing comment: it must match the shown
        // buttons exactly, in order.
        std::vector<std::string> buttons;  // none: no alert
        std::optional<std::string> message;
        std::vector<std::string> opened;
    };
    // The version is read from the bundle so that the "same version" case matches the installed
    // version exactly.
    const std::string appVersion = platform::Bundle::infoValue("CFBundleShortVersionString");
    // Force 1 shows only the update button, while Force 0 or no Force adds a cancel button. An
    // empty or absent Content falls back to the default message. Only http, https, itms-apps and
    // itms-services addresses, in any case, are opened; other schemes, including one with
    // itms-apps as a prefix, open nothing.
    const std::vector<Case> cases = {
        {"optional",
         {{"Version", "99.0"}, {"Title", "新版本"}, {"Content", "修复问题"}, {"Url", "https://example.com/app"}, {"Force", 0}},
         {"取消", "立即更新"},
         "修复问题",
         {"https://example.com/app"}},
        {"forced, no content",
         {{"Version", "99.0"}, {"Title", "新版本"}, {"Content", ""}, {"Url", "http://example.com/a"}, {"Force", 1}},
         {"立即更新"},
         "有新版本啦",
         {"http://example.com/a"}},
        {"store",
         {{"Version", "99.0"}, {"Url", "itms-apps://itunes.apple.com/app/id123"}, {"Force", 1}},
         {"立即更新"},
         "有新版本啦",
         {"itms-apps://itunes.apple.com/app/id123"}},
        {"installer, upper case",
         {{"Version", "99.0"}, {"Url", "ITMS-SERVICES://?action=download-manifest&url=https://e.com/a.plist"}},
         {"取消", "立即更新"},
         "有新版本啦",
         {"ITMS-SERVICES://?action=download-manifest&url=https://e.com/a.plist"}},
        {"another scheme",
         {{"Version", "99.0"}, {"Title", "t"}, {"Url", "javascript:alert(1)"}, {"Force", 1}},
         {"立即更新"},
         "有新版本啦",
         {}},
        {"tel", {{"Version", "99.0"}, {"Url", "tel:10086"}, {"Force", 1}}, {"立即更新"}, "有新版本啦", {}},
        {"file", {{"Version", "99.0"}, {"Url", "file:///etc/passwd"}, {"Force", 1}}, {"立即更新"}, "有新版本啦", {}},
        {"data", {{"Version", "99.0"}, {"Url", "data:text/html,x"}, {"Force", 1}}, {"立即更新"}, "有新版本啦", {}},
        {"store scheme as a prefix",
         {{"Version", "99.0"}, {"Url", "itms-appsx://a"}, {"Force", 1}},
         {"立即更新"},
         "有新版本啦",
         {}},
        {"same version", {{"Version", appVersion}, {"Url", "https://example.com"}}, {}, std::nullopt, {}},
        {"result not an object", "99.0", {}, std::nullopt, {}},
    };
    launch();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the alert left by the previous case.
        platform::AlertView::resetForTests();
        // Installed, so that only the alert's own check can refuse them.
        for (const char* scheme : {"javascript", "file", "data", "itms-appsx"})
            platform::Application::shared().installScheme(scheme);
        // A snapshot of the opened-URL count, so only this case's openings are compared.
        size_t openedBefore = platform::Application::shared().openedURLs().size();
        AppDelegate::checkAppVersion();
        ASSERT_TRUE(answer("v1/user/checkVersion", {{"StatusCode", 1}, {"Result", c.result}}));
        EXPECT_EQ(driver.alertButtons(), c.buttons);
        if (c.buttons.empty()) continue;
        EXPECT_EQ(driver.alertMessage(), c.message);
        // Tapping the update button is what opens the address, if the check lets it through.
        ASSERT_TRUE(driver.tapAlertButton("立即更新"));
        auto& opened = platform::Application::shared().openedURLs();
        EXPECT_EQ(std::vector<std::string>(opened.begin() + static_cast<std::ptrdiff_t>(openedBefore), opened.end()),
                  c.opened);
    }
}

}  // namespace
