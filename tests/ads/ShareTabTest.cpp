/*
 * Drives the ads share tab inside a tab bar. API calls are answered by hand through the scripted
 * transport. The WeChat token refresh is answered by a local dev server that queues replies per
 * path and can hold them until released. Each test logs in or not, stores a bound WeChat account
 * or not, and queues refresh replies. It then opens or reselects the tab and checks overlays,
 * alerts, sent requests, rows and the stored binding. The renewal must finish before the share
 * list is asked for, a refused renewal unbinds the account, and a tab that appears again runs the
 * whole sequence again.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AdsFixture.h"
#include "account/PVABindVC.h"
#include "ads/PVAAdShareVC.h"
#include "ads/PVAShareCell.h"
#include "ads/PVAShareVC.h"
#include "devserver/DevServer.h"
#include "devserver/ReplyScript.h"
#include "kit/PBBaseVC.h"
#include "platform/core/Bundle.h"
#include "platform/core/Settings.h"
#include "platform/ui/TabBarController.h"
#include "services/records/WeiXinInfo.h"
#include "social/WXManager.h"

using platform::Json;

namespace {

// Requests are matched by these paths: the share list goes through the app's API transport, and
// the token refresh goes to the local server under the WeChat base URL set in SetUp.
const char* kShareList = "v1/ads/getSharingAdList";
const char* kRefresh = "wechat/sns/oauth2/refresh_token";

// A plain first tab, so that selecting index 0 and then 1 makes the share tab disappear and appear
// again.
class OtherTabVC : public PBBaseVC {
public:
    std::string className() const override { return "OtherTabVC"; }
};

// Builds a 200 reply with the JSON body; with held set, the server keeps the request open until
// the test releases that path, so a test can look at the screen in the middle of a refresh.
devserver::ScriptedReply wechatReply(const Json& body, bool held = false) {
    auto reply = devserver::ScriptedReply::with(200, body.dump());
    reply.held = held;
    return reply;
}

// New tokens A2/R2 differ from the A1/R1 that bindAccount stores, so a test can see that the
// renewed token was saved; kExpired carries no tokens, and the tab treats it as a refused renewal.
const Json kRenewed = {{"access_token", "A2"}, {"expires_in", 7200}, {"refresh_token", "R2"}, {"openid", "oShare"}};
const Json kExpired = {{"errcode", 42002}, {"errmsg", "refresh_token expired"}};

}  // namespace

// The share tab as the second page of a tab bar inside the app's bar-less
// navigation controller; API requests held by the scripted transport, the
// WeChat web API played by the local server.
class ShareTabTest : public AdsTest {
protected:
    // Starts one dev server per test from the bundled data file, with the same day-stamp digits as
    // the app's settings, then points the WeChat API base URL at it so refreshes reach its
    // scripted replies; a failed start ends the test.
    void SetUp() override {
        AdsTest::SetUp();
        devserver::DevServer::Options options;
        options.dataFile = platform::Bundle::resourcesPath() + "/devserver-data.json";
        options.dayStampDigits = platform::Settings::dayStampDigits();
        server = std::make_unique<devserver::DevServer>(options);
        ASSERT_TRUE(server->start());
        platform::Settings::overrideValue("wechat_api_base_url", server->baseUrl() + "wechat/");
    }
    void TearDown() override {
        // Background work is drained before the server stops, so a fetch still running does not
        // reach a server that has already stopped.
        platform::BackgroundQueue::drain();
        server->stop();
        AdsTest::TearDown();
    }

    // Opens the app's tab bar on the share tab.
    std::shared_ptr<PVAShareVC> openTab() {
        // Each call builds a new tab bar with a filler at index 0 and the share tab at index 1; it
        // is shown before the selection, so selecting index 1 makes the share tab appear in a
        // visible window, which is when it starts asking WeChat.
        share = std::make_shared<PVAShareVC>();
        tabs = std::make_shared<platform::TabBarController>();
        tabs->setViewControllers({std::make_shared<OtherTabVC>(), share});
        show(tabs);
        tabs->setSelectedIndex(1);
        driver.pump();
        return share;
    }

    // Saves a bound record (mBind 1) with the old tokens A1/R1; the default open id is the one
    // kRenewed answers with. A failing ASSERT here only returns from this helper, not from the
    // test.
    static void bindAccount(const std::string& openId = "oShare") {
        WeiXinInfo account;
        account.mOpenId = openId;
        account.mNickName = "小微";
        account.mAccessToken = "A1";
        account.mRefreshToken = "R1";
        account.mBind = 1;
        ASSERT_TRUE(account.saveItem());
    }

    // Lets the WeChat fetches finish and their answers reach the main queue.
    void settleAll() {
        // Four rounds, because a refresh answer can start the next step, and that step's answer
        // must also come back through both queues before the test checks.
        for (int i = 0; i < 4; ++i) {
            platform::BackgroundQueue::drain();
            settle();
        }
    }

    // A finger on the overlay's box, in the middle of the screen.
    void tapOverlay() {
        auto screen = platform::Screen::main();
        driver.tapAt({screen.width / 2, screen.height / 2});
    }

    // Counts the refresh requests the server actually received.
    size_t refreshes() const { return server->receivedCount(kRefresh); }

    // share and tabs keep the screens alive after openTab returns; server lives for a single test.
    std::unique_ptr<devserver::DevServer> server;
    std::shared_ptr<PVAShareVC> share;
    std::shared_ptr<platform::TabBarController> tabs;
};

// Without a login the tab sends nothing, to WeChat or to the API, and each button pushes the login
// screen; popping to root after each tap lets the next button start from the same stack.
TEST_F(ShareTabTest, LoggedOutTheTabAsksNothingAndItsButtonsOpenTheLogin) {
    auto screen = openTab();
    settleAll();
    EXPECT_EQ(refreshes(), 0u);
    EXPECT_TRUE(transport->history().empty());
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(alertMessage(), std::nullopt);
    for (const char* button : {"热门", "微信授权.png"}) {
        SCOPED_TRACE(button);
        // 热门 is found by its text; the image button has none, so it is taken as the last subview
        // of the tab's navigation view, where the WeChat button sits.
        auto target = std::string(button) == "热门" ? driver.findByText(button) : nullptr;
        if (!target) target = screen->navView()->subviews().back();
        ASSERT_TRUE(driver.tap(target)) << driver.lastFailure();
        driver.pump();
        // The login screen goes onto the app's navigation controller above its root, not into the
        // tab bar.
        ASSERT_EQ(nav->viewControllers().size(), 2u);
        EXPECT_EQ(nav->topViewController()->className(), "PVAUserLoginVC");
        nav->popToRootViewControllerAnimated(false);
        driver.pump();
    }
}

// With nothing bound WeChat is not asked: the tab goes straight to the unbound outcome, every time.
TEST_F(ShareTabTest, LoggedInWithNothingBoundEachShowingAsksForABinding) {
    logIn();
    openTab();
    settleAll();
    EXPECT_EQ(alertMessage(), "请绑定微信账号");
    EXPECT_EQ(refreshes(), 0u);
    EXPECT_EQ(sent(kShareList), 0u);
    EXPECT_FALSE(overlayShown());
    ASSERT_TRUE(driver.tapAlertButton("确定"));
    // Switching away and back makes the tab appear again, and it gives the same unbound outcome
    // without any refresh.
    tabs->setSelectedIndex(0);
    tabs->setSelectedIndex(1);
    settleAll();
    EXPECT_EQ(alertMessage(), "请绑定微信账号");
    EXPECT_EQ(refreshes(), 0u);
}

// "刷新中..." cannot be dismissed; once WeChat renewed the token "正在加载..." can, cancelling the list.
TEST_F(ShareTabTest, TheRefreshOverlayComesFirstAndOnlyTheListsCanBeDismissed) {
    logIn();
    bindAccount();
    server->script().push(kRefresh, wechatReply(kRenewed, true));
    auto screen = openTab();
    // The refresh reply is held, so the tab stays in its refreshing state until the release below.
    ASSERT_TRUE(driver.pumpUntil([&] { return server->script().heldCount(kRefresh) == 1; }));
    EXPECT_TRUE(driver.isShowing("刷新中..."));
    // Tapping during the refresh changes nothing: the overlay stays and the list is not asked for
    // while the renewal is pending.
    tapOverlay();
    driver.pump();
    EXPECT_TRUE(driver.isShowing("刷新中..."));
    EXPECT_EQ(sent(kShareList), 0u);

    // Releasing the held reply lets the renewal finish; only then is the list requested, with the
    // bound open id as weChatId.
    server->script().release(kRefresh);
    ASSERT_TRUE(driver.pumpUntil([&] { return transport->hasPending(kShareList); }));
    EXPECT_FALSE(driver.isShowing("刷新中..."));
    EXPECT_TRUE(driver.isShowing("正在加载..."));
    EXPECT_EQ(ScriptedTransport::parametersOf(*transport->pendingRequest(kShareList)),
              (std::map<std::string, std::string>{{"weChatId", "oShare"}}));
    // The renewed token was stored for the bound account.
    EXPECT_EQ(WeiXinInfo::accessTokenByBind(), "A2");
    // Dismissing the list overlay cancels the pending request, so no rows ever arrive.
    tapOverlay();
    driver.pump();
    EXPECT_FALSE(overlayShown());
    EXPECT_FALSE(transport->hasPending(kShareList));
    EXPECT_TRUE(screen->adList().empty());
}

// Rows are built from every element of Result, malformed ones included; missing or wrongly typed
// fields fall back to an empty title, zero clicks and no image.
TEST_F(ShareTabTest, ARenewedTokenLoadsTheRows) {
    logIn();
    bindAccount();
    server->script().push(kRefresh, wechatReply(kRenewed));
    auto screen = openTab();
    ASSERT_TRUE(driver.pumpUntil([&] { return transport->hasPending(kShareList); }));
    // Row 0 is well formed. Row 1 has a string Id, a numeric Name, non-numeric Clicks and a null
    // Path. Row 2 has a path that does not start with '/'. Row 3 is not an object at all.
    Json ads = Json::array({
        {{"Id", 2002}, {"Name", "红酒"}, {"Clicks", "88"}, {"Path", "/ads/red wine.jpg"}},
        {{"Id", "2004"}, {"Name", 5}, {"Clicks", "many"}, {"Path", nullptr}},
        {{"Id", 2006}, {"Name", "酒店"}, {"Path", "@evil.example/a.jpg"}},
        "not an ad",
    });
    ASSERT_TRUE(transport->replyJson(kShareList, {{"StatusCode", 1}, {"Result", ads}}));
    settle();
    EXPECT_EQ(screen->adList().size(), 4u);
    EXPECT_TRUE(driver.isShowing("红酒"));
    EXPECT_TRUE(driver.isShowing("88次浏览"));
    // Only the first row has a picture on the image host.
    EXPECT_EQ(images->urls(), std::vector<std::string>{"http://127.0.0.1:8080/ads/red%20wine.jpg@!list-scal-img"});
    auto table = screen->tableView();
    // Every row has the fixed height 245, including a malformed one.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 1}).height(), 245);
    auto cell = std::dynamic_pointer_cast<PVAShareCell>(table->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(cell);
    // Row 1's numeric Name shows as an empty title, and its 'many' clicks show as 0.
    EXPECT_EQ(cell->mTitleLabel()->text(), "");
    EXPECT_EQ(cell->mCountLabel()->text(), "0次浏览");
    EXPECT_EQ(cell->mImageView()->image(), nullptr);
    EXPECT_EQ(cell->mTitleLabel()->superview(), cell->contentView());

    // A list that is no list keeps the rows; so does a refused one, silently.
    for (const Json& reply : {Json{{"StatusCode", 1}, {"Result", "none"}}, Json{{"StatusCode", 0}, {"Message", "失败"}}}) {
        // Scrolling past the trigger height plus a margin starts a pull-to-refresh, which sends
        // the list request again.
        ASSERT_TRUE(driver.scroll(table, {0, platform::RefreshHeaderView::kTriggerHeight + 20}));
        ASSERT_TRUE(transport->replyJson(kShareList, reply));
        settle();
        EXPECT_EQ(screen->adList().size(), 4u);
        EXPECT_FALSE(screen->refreshHeaderView()->isRefreshing());
        EXPECT_EQ(alertMessage(), std::nullopt);
    }

    // A row opens its ad on the share screen.
    ASSERT_TRUE(driver.selectRow(table, {0, 1}));
    auto opened = std::dynamic_pointer_cast<PVAAdShareVC>(nav->topViewController());
    ASSERT_TRUE(opened);
    // Row 1's string Id "2004" is passed on unchanged as the ad id.
    EXPECT_EQ(opened->adID(), "2004");
}

// A refused renewal empties the list, unbinds the account and asks for a binding.
TEST_F(ShareTabTest, AFailedRenewalUnbindsAndEmptiesTheList) {
    logIn();
    bindAccount();
    server->script().push(kRefresh, wechatReply(kRenewed));
    auto screen = openTab();
    ASSERT_TRUE(driver.pumpUntil([&] { return transport->hasPending(kShareList); }));
    ASSERT_TRUE(transport->replyJson(kShareList, adListReply(3)));
    settle();
    ASSERT_EQ(screen->adList().size(), 3u);

    // The second showing renews again, and this time WeChat refuses.
    server->script().push(kRefresh, wechatReply(kExpired));
    tabs->setSelectedIndex(0);
    tabs->setSelectedIndex(1);
    // Waits for the alert; on a timeout, the screen dump shows what was on screen instead.
    ASSERT_TRUE(driver.pumpUntil([&] { return alertMessage().has_value(); })) << driver.printScreen();
    EXPECT_EQ(alertMessage(), "请绑定微信账号");
    EXPECT_TRUE(screen->adList().empty());
    // The table is reloaded as well, not only the list cleared.
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 0);
    // The binding is cleared in storage, while the record for oShare stays with mBind 0.
    EXPECT_EQ(WeiXinInfo::openIdByBind(), "");
    EXPECT_EQ(WeiXinInfo::initById("oShare")->mBind, 0);
    EXPECT_FALSE(overlayShown());
    // Only the first showing's list request was sent; the refused renewal sends none.
    EXPECT_EQ(sent(kShareList), 1u);
}

// The WeChat button opens the binding screen in its bound look when an
// account is bound; coming back (the tab bar passes the appearance on) renews and loads at once.
TEST_F(ShareTabTest, ReturningFromTheBindingScreenRefreshesAndLoads) {
    logIn();
    auto screen = openTab();
    settleAll();
    // Dismisses the unbound alert from the first showing so that the button can be tapped.
    ASSERT_TRUE(driver.tapAlertButton("确定"));
    // The WeChat button is the last subview of the tab's navigation view; the same view is tapped
    // again later.
    auto wechatButton = screen->navView()->subviews().back();
    ASSERT_TRUE(driver.tap(wechatButton)) << driver.lastFailure();
    driver.pump();
    auto unboundLook = std::dynamic_pointer_cast<PVABindVC>(nav->topViewController());
    ASSERT_TRUE(unboundLook);
    EXPECT_EQ(unboundLook->bind(), 0);
    // The binding happened meanwhile.
    bindAccount();
    server->script().push(kRefresh, wechatReply(kRenewed));
    // Popping back makes the tab bar pass the appearance to the share tab, which renews with the
    // now bound account and asks for the list straight away.
    nav->popViewControllerAnimated(false);
    ASSERT_TRUE(driver.pumpUntil([&] { return transport->hasPending(kShareList); }));
    EXPECT_EQ(refreshes(), 1u);

    ASSERT_TRUE(transport->replyJson(kShareList, adListReply(2)));
    settle();
    // With the account bound, the same button opens the binding screen with bind() 1.
    ASSERT_TRUE(driver.tap(wechatButton)) << driver.lastFailure();
    driver.pump();
    auto boundLook = std::dynamic_pointer_cast<PVABindVC>(nav->topViewController());
    ASSERT_TRUE(boundLook);
    EXPECT_EQ(boundLook->bind(), 1);
}

// Without a login a pull still asks for the list, sending the stored bound open id, or an empty
// weChatId when nothing is bound; it never renews and never shows an overlay.
TEST_F(ShareTabTest, APullWhileLoggedOutSendsTheStoredAccount) {
    for (bool bound : {false, true}) {
        SCOPED_TRACE(bound);
        // The unbound round runs first, because a stored binding stays in place across rounds.
        if (bound) bindAccount("oStored");
        // A new scripted transport each round, so requests from the previous round are not
        // counted.
        transport = std::make_shared<ScriptedTransport>();
        HttpTransport::setShared(transport);
        auto screen = openTab();
        ASSERT_TRUE(driver.scroll(screen->tableView(), {0, platform::RefreshHeaderView::kTriggerHeight + 20}));
        ASSERT_TRUE(transport->hasPending(kShareList));
        EXPECT_EQ(ScriptedTransport::parametersOf(*transport->pendingRequest(kShareList)).at("weChatId"),
                  bound ? "oStored" : "");
        EXPECT_FALSE(overlayShown());
        ASSERT_TRUE(transport->replyJson(kShareList, adListReply(2)));
        settle();
        EXPECT_EQ(screen->adList().size(), 2u);
        EXPECT_EQ(refreshes(), 0u);
    }
}

// A 401 on the share list brings one login renewal and one repeat of the list; a 401 on the repeat
// ends quietly with an empty list and no alert.
TEST_F(ShareTabTest, A401OnTheListRenewsTheLoginAndLoadsOnceMore) {
    installRenewal(true);
    logIn();
    bindAccount();
    server->script().push(kRefresh, wechatReply(kRenewed));
    auto screen = openTab();
    ASSERT_TRUE(driver.pumpUntil([&] { return transport->hasPending(kShareList); }));
    // A 401 with an empty body from the API.
    ASSERT_TRUE(transport->reply(kShareList, 401, ""));
    settle();
    EXPECT_EQ(renewals, 1);
    ASSERT_TRUE(transport->hasPending(kShareList));
    // The repeat's 401 renews no further.
    ASSERT_TRUE(transport->reply(kShareList, 401, ""));
    settle();
    EXPECT_EQ(renewals, 1);
    EXPECT_EQ(alertMessage(), std::nullopt);
    EXPECT_TRUE(screen->adList().empty());
}
