/*
 * Tests PVABindVC, the screen that binds a WeChat account to the app's user, and its static token
 * refresh. Each test starts a DevServer on loopback that serves WeChat's OAuth paths under
 * "wechat/" and points the "wechat_api_base_url" setting at it. It also gives WeChatClient a code
 * source that asks that server for a code for wechatUser. A binding runs like this: the user types
 * an account and taps 确定, and the screen sends an auth request carrying a random state. The answer
 * comes back as a URL that ForwardingDelegate hands to WXManager. The screen then exchanges the
 * code for tokens, fetches the profile, stores a WeiXinInfo row and leaves the top of the stack.
 * Held scripted replies let a test act while a request is in flight, and settle() drains
 * background work into the main queue.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "account/PVABindVC.h"
#include "devserver/DevServer.h"
#include "devserver/ReplyScript.h"
#include "devserver/WeChatEndpoints.h"
#include "kit/PBBaseNavigationVC.h"
#include "kit/PBBaseVC.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/NavigationController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Screen.h"
#include "platform/core/Settings.h"
#include "platform/ui/TextField.h"
#include "platform/services/WeChatClient.h"
#include "platform/ui/Window.h"
#include "platform/testing/Driver.h"
#include "platform/testing/TestContext.h"
#include "services/records/PVADatabaseManager.h"
#include "services/records/UserInfo.h"
#include "services/records/WeiXinInfo.h"
#include "social/WXManager.h"
#include "social/WXWebRequest.h"

using platform::WeChatClient;
using platform::WeChatSentRequest;

namespace {

// Root of the stack below the binding screen, so leaving the binding screen leaves a known screen
// on top.
class BindHomeVC : public PBBaseVC {
public:
    std::string className() const override { return "BindHomeVC"; }
};

// Hands open URLs to the wrapper, as the application delegate does.
class ForwardingDelegate : public platform::ApplicationDelegate {
public:
    bool didFinishLaunchingWithOptions(const platform::Json&) override { return true; }
    bool openURL(const std::string& url, const std::string&) override {
        // Returns whether WXManager accepted the URL; the replay check near the end of the state
        // test relies on it returning false.
        return WXManager::sharedManager()->handleOpenURL(url);
    }
};

// A reply the server holds until the test releases it.
devserver::ScriptedReply held(const platform::Json& body) {
    auto reply = devserver::ScriptedReply::with(200, body.dump());
    // A held reply is kept by the server until script().release(path), and heldCount(path) reports
    // that the request has arrived.
    reply.held = true;
    return reply;
}

// The open id the server's OAuth code assigns to the demo user, compared with what the binding
// stores.
const std::string kDemoOpenId = devserver::WeChatOAuth::openIdOf(devserver::kWeChatDemoUser);

// The binding screen on a navigation stack, WeChat's library stand-in, and the
// WeChat OAuth stand-in of the local server on loopback.
class BindScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The database is reset both here and in TearDown, so no bound row or logged-in user
        // carries over between tests.
        PVADatabaseManager::resetForTests();
        devserver::DevServer::Options options;
        options.dataFile = platform::Bundle::resourcesPath() + "/devserver-data.json";
        options.dayStampDigits = platform::Settings::dayStampDigits();
        server = std::make_unique<devserver::DevServer>(options);
        ASSERT_TRUE(server->start());
        // All WeChat endpoints live under this prefix; received() and the scripted paths use the
        // same "wechat/" prefix.
        oauthBase = server->baseUrl() + "wechat/";
        platform::Settings::overrideValue("wechat_api_base_url", oauthBase);

        WeChatClient::resetForTests();
        WXManager::sharedManager()->registerApp();
        // WeChatClient calls this with the app id and gets the code the server issues for
        // wechatUser. A failed fetch, unparsable text or a missing "code" member gives nullopt.
        // wechatUser is read at call time, so bindThroughScreen can switch users between bindings.
        WeChatClient::setCodeSource([this](const std::string& appId) -> std::optional<std::string> {
            auto text = WXFetchText(oauthBase + "stand-in/code?appid=" + WXQueryValue(appId) +
                                    "&user=" + WXQueryValue(wechatUser));
            auto json = text ? platform::parseJson(*text) : std::nullopt;
            return json ? platform::memberString(*json, "code") : std::nullopt;
        });
        // Without this delegate, answer URLs opened through the Application would not reach
        // WXManager.
        platform::Application::shared().setDelegate(std::make_shared<ForwardingDelegate>());
        window = platform::Window::create(platform::Screen::main().bounds());
    }

    void TearDown() override {
        // Background fetches are drained before the server stops, so none is left to run against a
        // stopped server.
        platform::BackgroundQueue::drain();
        WeChatClient::resetForTests();
        server->stop();
        PVADatabaseManager::resetForTests();
    }

    // bind is set before the push, so the screen builds the matching look: 0 for the unbound form,
    // 1 for the bound details used by the unbinding test.
    std::shared_ptr<PVABindVC> open(int bind = 0) {
        auto home = std::make_shared<BindHomeVC>();
        nav = platform::NavigationController::initWithRootViewController<PBBaseNavigationVC>(home);
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        auto screen = std::make_shared<PVABindVC>();
        screen->setBind(bind);
        nav->pushViewController(screen, true);
        driver.pump();
        return screen;
    }

    void logIn() {
        // A login reply in the shape UserInfo::initByDictionary reads; once saved, the user counts
        // as logged in for refresh().
        platform::Json reply = {{"StatusCode", 1}, {"Result", {{"Id", "10001"}, {"LoginToken", "token-1"}}}};
        auto user = UserInfo::initByDictionary(reply);
        ASSERT_TRUE(user);
        ASSERT_TRUE(user->saveItem());
    }

    bool onTop(const std::shared_ptr<platform::ViewController>& screen) const {
        return nav->topViewController() == screen;
    }

    // Types the account and taps "确定": the authorization request goes to WeChat.
    void startBinding(const std::string& account) {
        ASSERT_TRUE(driver.typeText(driver.findByTag(PVABindVC::kAccountFieldTag), account)) << driver.lastFailure();
        ASSERT_TRUE(driver.tapText("确定")) << driver.printScreen();
    }

    // Lets the background fetches finish and their results reach the main queue.
    void settle() {
        // Four rounds leave room for a chain of fetches (token exchange, then profile) where each
        // finishes in the background and continues on the main queue.
        for (int i = 0; i < 4; ++i) {
            platform::BackgroundQueue::drain();
            driver.pump();
        }
    }

    // The whole binding of `user` from the screen, answered by WeChat.
    void bindThroughScreen(const std::string& user, const std::string& account) {
        // Set before open() so the code source answers for this user.
        wechatUser = user;
        auto screen = open();
        startBinding(account);
        ASSERT_TRUE(WeChatClient::answerAuth(platform::WeChatSuccess));
        // The binding counts as finished when the screen is no longer on top, because it leaves
        // only after storing.
        ASSERT_TRUE(driver.pumpUntil([&] { return !onTop(screen); })) << driver.printScreen();
    }

    // Counts the requests the server got at the path under "wechat/".
    size_t received(const std::string& path) const { return server->receivedCount("wechat/" + path); }

    platform::testing::TestContext context;
    std::unique_ptr<devserver::DevServer> server;
    std::string oauthBase;
    std::string wechatUser = devserver::kWeChatDemoUser;
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::NavigationController> nav;
    platform::testing::Driver driver;
};

TEST_F(BindScreenTest, BindingRunsFromTheAuthorizationToTheStoredProfile) {
    auto screen = open();
    EXPECT_TRUE(driver.isShowing("绑定微信"));
    EXPECT_TRUE(driver.isShowing("本次转发的微信账号"));
    startBinding("my_wx");

    auto request = WeChatClient::pendingRequest(WeChatSentRequest::Kind::Auth);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->auth.scope, "snsapi_userinfo,snsapi_base");
    // A random state of 128 bits, kept by the screen until the answer.
    EXPECT_EQ(request->auth.state.size(), 32u);
    EXPECT_EQ(screen->authState(), request->auth.state);
    EXPECT_EQ(screen->accountId(), "my_wx");

    ASSERT_TRUE(WeChatClient::answerAuth(platform::WeChatSuccess));
    // Answering clears the remembered state, so the same state cannot be matched a second time.
    EXPECT_FALSE(screen->authState());
    ASSERT_TRUE(driver.pumpUntil([&] { return !onTop(screen); })) << driver.printScreen();

    // The exchange sent the app's id and secret with the code.
    auto exchange = server->lastReceived("wechat/sns/oauth2/access_token");
    ASSERT_TRUE(exchange);
    // find(key)->second assumes the parameter was sent; a missing key would be undefined
    // behaviour, not a test failure.
    auto param = [&](const char* key) { return exchange->params.find(key)->second; };
    EXPECT_EQ(param("appid"), WXManager::sharedManager()->getAppId());
    EXPECT_EQ(param("secret"), WXManager::sharedManager()->getAppSecret());
    EXPECT_EQ(param("grant_type"), "authorization_code");
    EXPECT_EQ(received("sns/userinfo"), 1u);

    // The bound row keeps the typed account beside the profile fields the server returned for the
    // demo user.
    EXPECT_EQ(WeiXinInfo::openIdByBind(), kDemoOpenId);
    auto record = WeiXinInfo::initById(kDemoOpenId);
    EXPECT_EQ(record->mAccountId, "my_wx");
    EXPECT_EQ(record->mNickName, "派沃小微");
    EXPECT_EQ(record->mSex, "男");
    EXPECT_EQ(record->mExpiresIn, "7200");
    EXPECT_FALSE(WeiXinInfo::accessTokenByBind().empty());
    EXPECT_FALSE(WeiXinInfo::refreshTokenByBind().empty());
    EXPECT_FALSE(platform::AlertView::visibleAlert());
}

TEST_F(BindScreenTest, AnAnswerWithAnotherOrAReplayedStateIsIgnored) {
    auto screen = open();
    // Nothing asked yet: no state is remembered, so even an empty one does not match.
    platform::NotificationCenter::post(WeiXinBindDidCompletionNotification, {{"Code", "x"}, {"State", ""}});
    settle();
    // No exchange was requested, so the unmatched notification was dropped before any network
    // call.
    EXPECT_EQ(received("sns/oauth2/access_token"), 0u);

    startBinding("my_wx");
    auto first = WeChatClient::pendingRequest(WeChatSentRequest::Kind::Auth);
    ASSERT_TRUE(first);
    // The user comes back and asks again: only the newest state counts.
    ASSERT_TRUE(driver.tapText("确定"));
    auto second = WeChatClient::pendingRequest(WeChatSentRequest::Kind::Auth);
    ASSERT_NE(first->auth.state, second->auth.state);

    // A real code from the server, packaged as an answer to the first request's id. Its state is
    // the first one, which no longer matches.
    auto staleCode = WXFetchText(oauthBase + "stand-in/code?appid=" + WXManager::sharedManager()->getAppId());
    ASSERT_TRUE(staleCode);
    auto staleUrl =
        WeChatClient::authAnswerURL(0, platform::memberString(*platform::parseJson(*staleCode), "code"), first->id);
    ASSERT_TRUE(staleUrl);
    // The URL is still accepted, yet no exchange follows because its state is not the remembered
    // one.
    ASSERT_TRUE(platform::Application::shared().handleOpenURL(*staleUrl));
    settle();
    EXPECT_EQ(received("sns/oauth2/access_token"), 0u);
    // The stale answer did not clear the newest state, so the real answer can still be matched.
    EXPECT_EQ(screen->authState(), second->auth.state);

    // Neither a missing state nor one made up.
    platform::NotificationCenter::post(WeiXinBindDidCompletionNotification, {{"Code", "x"}});
    platform::NotificationCenter::post(WeiXinBindDidCompletionNotification, {{"Code", "x"}, {"State", ""}});
    // A null payload, as a malformed notification would deliver, must not start an exchange
    // either.
    screen->didBindWeixin(nullptr);
    settle();
    EXPECT_EQ(received("sns/oauth2/access_token"), 0u);

    ASSERT_TRUE(WeChatClient::answerAuth(platform::WeChatSuccess));
    ASSERT_TRUE(driver.pumpUntil([&] { return !onTop(screen); }));
    EXPECT_EQ(received("sns/oauth2/access_token"), 1u);

    // The same answer again, as a notification or as WeChat's URL, changes nothing.
    platform::NotificationCenter::post(WeiXinBindDidCompletionNotification,
                                       {{"Code", "again"}, {"State", second->auth.state}});
    // After the real answer the old URL is refused outright: handleOpenURL returns false.
    EXPECT_FALSE(platform::Application::shared().handleOpenURL(*staleUrl));
    settle();
    EXPECT_EQ(received("sns/oauth2/access_token"), 1u);
}

TEST_F(BindScreenTest, BindingAnotherAccountLeavesOnlyTheNewOneBound) {
    // Binding a second account through the screen must release the first account's row.
    bindThroughScreen("alice", "alice_wx");
    const std::string alice = devserver::WeChatOAuth::openIdOf("alice");
    ASSERT_EQ(WeiXinInfo::openIdByBind(), alice);
    std::string aliceToken = WeiXinInfo::accessTokenByBind();

    bindThroughScreen(devserver::kWeChatDemoUser, "demo_wx");
    EXPECT_EQ(WeiXinInfo::openIdByBind(), kDemoOpenId);
    auto old = WeiXinInfo::initById(alice);
    // The old row stays in the table with mBind 0 rather than being deleted.
    EXPECT_EQ(old->mBind, 0);
    EXPECT_EQ(old->mAccessToken, aliceToken);  // a released row keeps its tokens
    EXPECT_EQ(WeiXinInfo::initById(kDemoOpenId)->mAccountId, "demo_wx");

    // The same account again: its row is updated, still the only bound one.
    bindThroughScreen(devserver::kWeChatDemoUser, "demo_wx2");
    EXPECT_EQ(WeiXinInfo::openIdByBind(), kDemoOpenId);
    EXPECT_EQ(WeiXinInfo::initById(kDemoOpenId)->mAccountId, "demo_wx2");
    // Rebinding the demo account does not touch alice's released row.
    EXPECT_EQ(WeiXinInfo::initById(alice)->mBind, 0);
}

TEST_F(BindScreenTest, FailedStepsShowTheFailureAndKeepWhatWasStored) {
    struct Case {
        const char* name;
        const char* failingPath;
        bool storedBound;
    };
    // storedBound tells whether the binding was already written when the failing step ran: a
    // failed exchange leaves nothing bound, while a failed profile fetch comes after the bound row
    // was saved.
    const Case cases[] = {
        {"token exchange fails", "wechat/sns/oauth2/access_token", false},
        {"profile fails after the binding was stored", "wechat/sns/userinfo", true},
    };
    for (const auto& c : cases) {
        // The failure is a 200 reply carrying WeChat's error object, so the screen must detect it
        // from the body, not the status.
        server->script().push(c.failingPath,
                              devserver::ScriptedReply::with(200, R"({"errcode":40029,"errmsg":"invalid code"})"));
        auto screen = open();
        startBinding("my_wx");
        ASSERT_TRUE(WeChatClient::answerAuth(platform::WeChatSuccess));
        ASSERT_TRUE(driver.pumpUntil([&] { return driver.alert() != nullptr; })) << c.name;
        EXPECT_EQ(driver.alertMessage(), "绑定微信失败") << c.name;
        // On failure the screen stays on top so the user can try again.
        EXPECT_TRUE(onTop(screen)) << c.name;
        EXPECT_EQ(WeiXinInfo::openIdByBind(), c.storedBound ? kDemoOpenId : "") << c.name;
        // Dismisses the alert so the next case opens its screen without an alert on screen; the
        // database is not reset between cases.
        ASSERT_TRUE(driver.tapText("确定"));
    }
}

TEST_F(BindScreenTest, AScreenGoneBeforeTheTokenReplyStoresTheBindingWithoutAccount) {
    const std::string path = "wechat/sns/oauth2/access_token";
    // The token reply includes openid, so it can be stored without the screen.
    server->script().push(
        path, held(platform::Json{
                  {"access_token", "A1"}, {"expires_in", 7200}, {"refresh_token", "R1"}, {"openid", kDemoOpenId}}));
    {
        auto screen = open();
        startBinding("my_wx");
        ASSERT_TRUE(WeChatClient::answerAuth(platform::WeChatSuccess));
        ASSERT_TRUE(driver.pumpUntil([&] { return server->script().heldCount(path) == 1; }));
        ASSERT_TRUE(driver.tapAt({20, 40})) << driver.lastFailure();  // the back button
        ASSERT_FALSE(onTop(screen));
    }
    // Released only after the screen has left the stack.
    server->script().release(path);
    ASSERT_TRUE(driver.pumpUntil([] { return !WeiXinInfo::openIdByBind().empty(); }));
    settle();
    auto record = WeiXinInfo::initById(kDemoOpenId);
    EXPECT_EQ(record->mBind, 1);
    // The row is bound but has no account, because the account came from the gone screen, and no
    // profile request was made.
    EXPECT_FALSE(record->mAccountId);
    EXPECT_EQ(received("sns/userinfo"), 0u);
}

TEST_F(BindScreenTest, UnbindingRebuildsTheUnboundLookAndKeepsTheRow) {
    bindThroughScreen(devserver::kWeChatDemoUser, "my_wx");
    // open(1) builds the bound look from the stored row.
    auto screen = open(1);
    EXPECT_TRUE(driver.isShowing("微信昵称:派沃小微")) << driver.printScreen();
    EXPECT_TRUE(driver.isShowing("已绑定"));
    auto field = std::dynamic_pointer_cast<platform::TextField>(driver.findByTag(PVABindVC::kAccountFieldTag));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), "my_wx");
    // The field shows the bound account and cannot be edited while bound.
    EXPECT_FALSE(field->isEnabled());

    ASSERT_TRUE(driver.tapText("解除绑定"));
    EXPECT_EQ(driver.alertTitle(), "提示");
    EXPECT_EQ(driver.alertMessage(), "你确定要解除微信绑定？");
    // Cancelling the confirmation keeps the binding.
    ASSERT_TRUE(driver.tapText("取消"));
    EXPECT_EQ(WeiXinInfo::openIdByBind(), kDemoOpenId);

    ASSERT_TRUE(driver.tapText("解除绑定"));
    ASSERT_TRUE(driver.tapText("确定"));
    // Confirming unbinds and reports success; tapping 确定 on that alert rebuilds the screen.
    EXPECT_EQ(driver.alertMessage(), "已成功解除绑定");
    ASSERT_TRUE(driver.tapText("确定"));

    // The screen switched itself to bind 0 and rebuilt the unbound form in place.
    EXPECT_EQ(screen->bind(), 0);
    EXPECT_TRUE(driver.isShowing("绑定微信"));
    EXPECT_TRUE(driver.isShowing("请输入"));
    EXPECT_FALSE(driver.isShowing("解除绑定"));
    field = std::dynamic_pointer_cast<platform::TextField>(driver.findByTag(PVABindVC::kAccountFieldTag));
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(field->isEnabled());
    EXPECT_EQ(WeiXinInfo::openIdByBind(), "");
    auto record = WeiXinInfo::initById(kDemoOpenId);
    EXPECT_EQ(record->mBind, 0);
    // Unbinding only clears mBind; the row and its tokens stay.
    EXPECT_TRUE(record->mAccessToken);
}

TEST_F(BindScreenTest, AnEmptyAccountOrMissingWeChatStopsBeforeAnyRequest) {
    open();
    // The six-per-em space some keyboards slip in is no account name.
    ASSERT_TRUE(driver.typeText(driver.findByTag(PVABindVC::kAccountFieldTag), "\u2006"));
    ASSERT_TRUE(driver.tapText("确定"));
    EXPECT_EQ(driver.alertMessage(), "请输入微信账号");
    // The empty-account alert has a message and no title.
    EXPECT_FALSE(driver.alertTitle());
    ASSERT_TRUE(driver.tapText("确定"));

    // From here WeChatClient reports WeChat as not installed.
    WeChatClient::setInstalled(false);
    ASSERT_TRUE(driver.clearText(driver.findByTag(PVABindVC::kAccountFieldTag)));
    startBinding("my_wx");
    EXPECT_EQ(driver.alertTitle(), "提示");
    EXPECT_EQ(driver.alertMessage(), "尚未安装\"微信\", 无法使用此功能");
    ASSERT_TRUE(driver.tapText("现在安装"));
    // Choosing the install button opens exactly WeChat's install URL.
    EXPECT_EQ(platform::Application::shared().openedURLs(), std::vector<std::string>{WeChatClient::installUrl()});
    // Neither the empty account nor the missing app let a request reach WeChat.
    EXPECT_TRUE(WeChatClient::sentRequests().empty());
}

// The outcome a refresh reported, and whether it came inside the call.
struct RefreshResult {
    // calls counts completions, so a second call would show up as 2; ok keeps the value from the
    // last call.
    int calls = 0;
    bool ok = false;
};

std::shared_ptr<RefreshResult> refresh() {
    // The result is shared with the completion, which runs after this function returns.
    auto result = std::make_shared<RefreshResult>();
    PVABindVC::refreshTokenWithCompletion([result](bool ok) {
        ++result->calls;
        result->ok = ok;
    });
    // The completion must run later, never inside refreshTokenWithCompletion itself.
    EXPECT_EQ(result->calls, 0) << "the completion ran inside the call";
    return result;
}

TEST_F(BindScreenTest, RefreshOutcomes) {
    // Not logged in: NO, later, without a request.
    auto result = refresh();
    // Even the no-request failure is delivered on a later pump, not inside the call.
    driver.pump();
    EXPECT_EQ(result->calls, 1);
    EXPECT_FALSE(result->ok);
    EXPECT_EQ(received("sns/oauth2/refresh_token"), 0u);

    // Logged in, nothing bound: the request still goes out, and gives NO.
    logIn();
    result = refresh();
    ASSERT_TRUE(driver.pumpUntil([&] { return result->calls == 1; }));
    EXPECT_FALSE(result->ok);
    EXPECT_EQ(received("sns/oauth2/refresh_token"), 1u);
    // With no bound row the request goes out with an empty refresh_token, and the reply yields
    // false.
    EXPECT_EQ(server->lastReceived("wechat/sns/oauth2/refresh_token")->params.find("refresh_token")->second, "");

    // Bound: a new access token is stored.
    bindThroughScreen(devserver::kWeChatDemoUser, "my_wx");
    std::string before = WeiXinInfo::accessTokenByBind();
    result = refresh();
    ASSERT_TRUE(driver.pumpUntil([&] { return result->calls == 1; }));
    EXPECT_TRUE(result->ok);
    std::string renewed = WeiXinInfo::accessTokenByBind();
    // A successful refresh replaces the stored access token with a new, non-empty one.
    EXPECT_NE(renewed, before);
    EXPECT_FALSE(renewed.empty());

    // Expired at WeChat: WeChat's error object gives NO and nothing changes.
    ASSERT_TRUE(WXFetchText(oauthBase + "stand-in/expire"));
    auto stored = WeiXinInfo::initById(kDemoOpenId);
    result = refresh();
    ASSERT_TRUE(driver.pumpUntil([&] { return result->calls == 1; }));
    EXPECT_FALSE(result->ok);
    auto after = WeiXinInfo::initById(kDemoOpenId);
    // On that error the stored tokens and the binding stay as they were.
    EXPECT_EQ(after->mAccessToken, stored->mAccessToken);
    EXPECT_EQ(after->mRefreshToken, stored->mRefreshToken);
    EXPECT_EQ(after->mBind, 1);
}

TEST_F(BindScreenTest, ARefreshForAnAccountUnboundMeanwhileWritesNothing) {
    logIn();
    bindThroughScreen(devserver::kWeChatDemoUser, "my_wx");
    const std::string path = "wechat/sns/oauth2/refresh_token";
    server->script().push(path,
                          held(platform::Json{{"access_token", "A2"}, {"expires_in", 7200}, {"refresh_token", "R2"}}));
    auto result = refresh();
    ASSERT_TRUE(driver.pumpUntil([&] { return server->script().heldCount(path) == 1; }));
    // The account is unbound while the refresh reply is held, so the reply arrives for a row that
    // is no longer bound.
    WeiXinInfo::updateBindById(kDemoOpenId, 0);
    auto stored = WeiXinInfo::initById(kDemoOpenId);
    server->script().release(path);
    ASSERT_TRUE(driver.pumpUntil([&] { return result->calls == 1; }));
    auto after = WeiXinInfo::initById(kDemoOpenId);
    // The late reply's A2 token is not written, and the row stays unbound.
    EXPECT_EQ(after->mAccessToken, stored->mAccessToken);
    EXPECT_EQ(after->mBind, 0);
    EXPECT_EQ(WeiXinInfo::openIdByBind(), "");
}

}  // namespace
