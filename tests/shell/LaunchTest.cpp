/*
 * Tests the shell's launch sequence: a launch splash while the guide-ads request is pending, then
 * either a guide of server-listed pages or a default splash, then the side menu over the tab
 * controller. Each test calls launch(), answers the scripted transport's kGuideAds request one way
 * or another, and inspects the splash through the helpers here. The cases cover failed and
 * malformed replies, dropped paths, image names and URL suffixes per screen profile, and how a 401
 * on the guide ads leads to at most one login renewal and one repeat.
 */
#include <functional>
#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "shell/PVANavigationVC.h"

namespace {

// An empty name for a page without an image, so a missing image matches no expected file name.
std::string imageNameOf(const platform::ImageView& page) {
    auto image = page.image();
    return image ? image->name() : "";
}

// The image views of the splash's pages, in page order.
std::vector<std::shared_ptr<platform::ImageView>> pagesOf(const PVASplashVC& splash) {
    // Subviews that are not image views are skipped; the order is the subviews' order.
    std::vector<std::shared_ptr<platform::ImageView>> pages;
    for (auto& v : splash.scrollView()->subviews())
        if (auto page = std::dynamic_pointer_cast<platform::ImageView>(v)) pages.push_back(page);
    return pages;
}

platform::Json guideReply(std::vector<platform::Json> paths) {
    platform::Json result = platform::Json::array();
    // Ids count from 1 because result.size() is read before the push: three paths give Ids 1, 2
    // and 3. A path may be any JSON value, so cases can send null, numbers and arrays.
    for (auto& p : paths) result.push_back({{"Id", result.size() + 1}, {"Paths", p}});
    return {{"StatusCode", 1}, {"Result", result}};
}

using LaunchTest = ShellTest;

TEST_F(LaunchTest, LaunchSplashThenGuidePagesThenTheMenuOverTheTabs) {
    launch();
    auto& application = platform::Application::shared();
    // The launch splash: one page of the launch image, no way out, status bar hidden.
    auto first = splash();
    ASSERT_TRUE(first) << driver.printScreen();
    // This is the name the profile cases below expect for 375x667@2.
    EXPECT_EQ(imageNameOf(*pagesOf(*first).at(0)), "LaunchImage-800-667h@2x.png");
    EXPECT_TRUE(application.isStatusBarHidden());
    EXPECT_EQ(application.statusBarStyle(), platform::StatusBarStyle::LightContent);
    EXPECT_TRUE(transport->hasPending(kGuideAds));
    ASSERT_TRUE(driver.tap(first->actionButton()));
    EXPECT_EQ(splash(), first);  // tapping the launch splash does nothing

    ASSERT_TRUE(answer(kGuideAds, guideReply({"/guide/一.jpg", "/guide/2 b.jpg", "/guide/3.jpg"})));
    auto nav = std::dynamic_pointer_cast<PVANavigationVC>(app->window()->rootViewController());
    ASSERT_TRUE(nav) << driver.printScreen();
    EXPECT_TRUE(nav->navigationBarHidden());
    auto guide = splash();
    ASSERT_TRUE(guide);
    auto pages = pagesOf(*guide);
    ASSERT_EQ(pages.size(), 3u);
    const std::string base = platform::Settings::imageBaseUrl();
    // Paths are percent-encoded as UTF-8 bytes: the first character becomes three escaped bytes
    // and the space becomes %20, then the size suffix is appended.
    EXPECT_EQ(pages[0]->imageURL(), base + "/guide/%E4%B8%80.jpg@1334h_750w_2e");
    EXPECT_EQ(pages[1]->imageURL(), base + "/guide/2%20b.jpg@1334h_750w_2e");
    // The third page's picture loads once its neighbour shows.
    EXPECT_EQ(pages[2]->imageURL(), "");
    // viewContents already holds the third URL even though its page has not asked for it yet.
    EXPECT_EQ((*guide->viewContents())[2], base + "/guide/3.jpg@1334h_750w_2e");

    // The enter button shows only on the last page, and hides again going back.
    auto button = guide->actionButton();
    EXPECT_FALSE(driver.isVisible(*button));
    const double width = platform::Screen::main().width;
    // Two left swipes of one screen width: the button shows only on page 2, and page 2's picture
    // URL is set once page 1 shows.
    for (int page = 1; page <= 2; ++page) {
        ASSERT_TRUE(driver.scroll(guide->scrollView(), {-width, 0}));
        driver.advance(platform::ScrollView::kDecelerationDuration);
        EXPECT_EQ(guide->pageControl()->currentPage(), page);
        EXPECT_EQ(driver.isVisible(*button), page == 2);
        if (page == 1) EXPECT_EQ(pages[2]->imageURL(), base + "/guide/3.jpg@1334h_750w_2e");
    }
    EXPECT_EQ(button->currentImage()->name(), "点击进入.png");
    // Swiping back to page 1 hides the button again; the next swipe returns to page 2 so the tap
    // below can reach it.
    ASSERT_TRUE(driver.scroll(guide->scrollView(), {width, 0}));
    driver.advance(platform::ScrollView::kDecelerationDuration);
    EXPECT_FALSE(driver.isVisible(*button));
    ASSERT_TRUE(driver.scroll(guide->scrollView(), {-width, 0}));
    driver.advance(platform::ScrollView::kDecelerationDuration);

    // Entering shows the status bar again and makes the side menu, closed, the window's root, with
    // the tab controller on top of its navigation content.
    ASSERT_TRUE(driver.tap(button)) << driver.lastFailure();
    EXPECT_FALSE(application.isStatusBarHidden());
    auto sideMenu = app->sideMenu();
    ASSERT_TRUE(sideMenu);
    EXPECT_EQ(app->window()->rootViewController(), sideMenu);
    EXPECT_FALSE(sideMenu->isMenuVisible());
    auto content = std::dynamic_pointer_cast<PVANavigationVC>(sideMenu->contentViewController());
    ASSERT_TRUE(content);
    EXPECT_EQ(content->topViewController(), app->tabVC());
    EXPECT_TRUE(driver.isShowing("首页") && driver.isShowing("发现") && driver.isShowing("分享"))
        << driver.printScreen();
    EXPECT_EQ(driver.alert(), nullptr);
}

// Every failure, and every answer without a usable page, ends in the default splash, silently.
TEST_F(LaunchTest, AnswersWithoutPagesGiveTheDefaultSplash) {
    struct Case {
        const char* name;
        std::function<void(ScriptedTransport&)> answer;
    };
    // Wraps a body into a replyJson call on the guide-ads request.
    auto json = [](platform::Json body) {
        return [body](ScriptedTransport& t) { t.replyJson(kGuideAds, body); };
    };
    // A single unusable element, such as a number or an array among the paths, or a Result that is
    // not an array of objects, sends the whole reply to the default splash; empty and null paths
    // alone do too.
    const std::vector<Case> cases = {
        {"empty array", json(guideReply({}))},
        {"only empty and null paths", json(guideReply({"", nullptr}))},
        {"HTTP 500", [](ScriptedTransport& t) { t.reply(kGuideAds, 500, ""); }},
        {"time-out", [](ScriptedTransport& t) { t.timeOut(kGuideAds); }},
        {"no connection", [](ScriptedTransport& t) { t.failConnection(kGuideAds); }},
        {"status 0", json({{"StatusCode", 0}, {"Message", "失败"}, {"Result", {{{"Paths", "/a.jpg"}}}}})},
        {"result an object", json({{"StatusCode", 1}, {"Result", {{"Paths", "/a.jpg"}}}})},
        {"result text", json({{"StatusCode", 1}, {"Result", "/a.jpg"}})},
        {"a number among the paths", json(guideReply({"/a.jpg", 7}))},
        {"an array among the paths", json(guideReply({"/a.jpg", platform::Json::array({"/b.jpg"})}))},
        {"an element that is no object", json({{"StatusCode", 1}, {"Result", {"/a.jpg"}}})},
        {"not JSON", [](ScriptedTransport& t) { t.reply(kGuideAds, 200, "<html>"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Alerts are reset for each case so driver.alert() sees only one raised by this case.
        platform::AlertView::resetForTests();
        launch();
        c.answer(*transport);
        settle();
        auto shown = splash();
        ASSERT_TRUE(shown) << driver.printScreen();
        ASSERT_TRUE(shown->viewImages());
        EXPECT_EQ(imageNameOf(*pagesOf(*shown).at(0)), "Default-667h@2x.png");
        EXPECT_EQ(driver.alert(), nullptr);
        EXPECT_FALSE(driver.isVisible(*shown->pageControl()));
        // A tap anywhere on the default splash enters the app.
        ASSERT_TRUE(driver.tapAt({10, 10}));
        EXPECT_TRUE(app->sideMenu());
        EXPECT_FALSE(platform::Application::shared().isStatusBarHidden());
    }
}

TEST_F(LaunchTest, OneUsablePathGivesAOnePageGuideEnteredByATapAnywhere) {
    launch();
    // Empty and null paths are dropped instead of failing the reply, leaving a one-page guide.
    ASSERT_TRUE(answer(kGuideAds, guideReply({"/guide/1.jpg", "", nullptr})));
    auto guide = splash();
    ASSERT_TRUE(guide && guide->viewContents());
    EXPECT_EQ(guide->viewContents()->size(), 1u);
    EXPECT_FALSE(driver.isVisible(*guide->pageControl()));
    auto button = guide->actionButton();
    // With one page the enter button covers the whole screen and shows no image, so any tap
    // enters.
    EXPECT_EQ(button->frame(), platform::Screen::main().bounds());
    EXPECT_EQ(button->currentImage(), nullptr);
    ASSERT_TRUE(driver.tapAt({300, 600}));
    EXPECT_TRUE(app->sideMenu());
}

// A path that does not start at the image host's root could change the host.
TEST_F(LaunchTest, PathsThatWouldLeaveTheImageHostAreSkipped) {
    launch();
    // The paths that start with @ or . are dropped; only the one starting with / is kept.
    ASSERT_TRUE(answer(kGuideAds, guideReply({"@evil.example/x.jpg", ".evil.example/x.jpg", "/ok.jpg"})));
    auto guide = splash();
    ASSERT_TRUE(guide && guide->viewContents());
    ASSERT_EQ(guide->viewContents()->size(), 1u);
    EXPECT_EQ(guide->viewContents()->front(), platform::Settings::imageBaseUrl() + "/ok.jpg@1334h_750w_2e");
}

// The images and the guide URL's size suffix follow the screen's pixel height.
TEST_F(LaunchTest, ImagesAndSuffixFollowTheScreenProfile) {
    struct Case {
        const char* profile;
        const char* launchImage;
        const char* defaultImage;
        const char* suffix;
    };
    const Case cases[] = {
        {"320x480@2", "LaunchImage-700@2x.png", "Default@2x.png", "@960h_640w_2e"},
        {"320x568@2", "LaunchImage-700-568h@2x.png", "Default-568h@2x.png", "@1136h_640w_2e"},
        {"375x667@2", "LaunchImage-800-667h@2x.png", "Default-667h@2x.png", "@1334h_750w_2e"},
        {"414x736@3", "LaunchImage-800-Portrait-736h@3x.png", "Default-736h@3x.png", "@2208h_1242w_2e"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        launch(c.profile);
        ASSERT_TRUE(splash());
        EXPECT_EQ(imageNameOf(*pagesOf(*splash()).at(0)), c.launchImage);
        ASSERT_TRUE(answer(kGuideAds, guideReply({"/g.jpg"})));
        ASSERT_TRUE(splash() && splash()->viewContents());
        EXPECT_EQ(splash()->viewContents()->front(), platform::Settings::imageBaseUrl() + "/g.jpg" + c.suffix);

        // A second launch with an empty guide reply shows the default image for the same profile.
        launch(c.profile);
        ASSERT_TRUE(answer(kGuideAds, guideReply({})));
        EXPECT_EQ(imageNameOf(*pagesOf(*splash()).at(0)), c.defaultImage);
    }
    // The fifth key of the table, which no profile reaches.
    EXPECT_EQ(AppDelegate::launchImageName(2001), "LaunchImage-800-Portrait-736h@3x.png");
    EXPECT_EQ(AppDelegate::defaultSplashImageName(2001), "Default-667h@3x.png");
    // A pixel height with no table entry gives no launch image name.
    EXPECT_EQ(AppDelegate::launchImageName(1400), std::nullopt);
}

TEST_F(LaunchTest, AnUnknownScreenHeightStillGivesAnEnterableSplash) {
    // 700 points at scale 2 are 1400 pixels high, a height for which launchImageName answers
    // nullopt, so the pages have no image but a tap still enters.
    launch("400x700@2");
    auto first = splash();
    ASSERT_TRUE(first);
    EXPECT_EQ(pagesOf(*first).at(0)->image(), nullptr);
    ASSERT_TRUE(answer(kGuideAds, guideReply({})));
    auto fallback = splash();
    ASSERT_TRUE(fallback);
    ASSERT_EQ(pagesOf(*fallback).size(), 1u);
    EXPECT_EQ(pagesOf(*fallback).at(0)->image(), nullptr);
    ASSERT_TRUE(driver.tapAt({200, 350})) << driver.lastFailure();
    EXPECT_TRUE(app->sideMenu());
}

TEST_F(LaunchTest, A401OnTheGuideAdsRenewsOnceAndAsksAgain) {
    logIn("old-token");
    launch();
    // A 401 while logged in sends a login to renew the token.
    ASSERT_TRUE(answer(kGuideAds, {{"StatusCode", 0}}, 401));
    ASSERT_TRUE(transport->hasPending(kLogin));
    ASSERT_TRUE(answer(kLogin, {{"StatusCode", 1}, {"Result", {{"LoginToken", "new-token"}}}}));
    auto again = transport->pendingRequest(kGuideAds);
    ASSERT_TRUE(again);
    // The repeat carries the renewed token in its Authorization header.
    EXPECT_EQ(ScriptedTransport::headerOf(*again, "Authorization"), "new-token");
    // A second 401 ends in the default splash without another renewal.
    ASSERT_TRUE(answer(kGuideAds, {{"StatusCode", 0}}, 401));
    // One login and two guide requests in all: the second 401 is neither renewed nor repeated.
    EXPECT_EQ(sent(kLogin), 1u);
    EXPECT_EQ(sent(kGuideAds), 2u);
    ASSERT_TRUE(splash() && splash()->viewImages());
    EXPECT_EQ(imageNameOf(*pagesOf(*splash()).at(0)), "Default-667h@2x.png");
}

TEST_F(LaunchTest, A401WhileLoggedOutGoesStraightToTheDefaultSplash) {
    launch();
    ASSERT_TRUE(answer(kGuideAds, {{"StatusCode", 0}}, 401));
    // No stored login means nothing to renew, so no login request goes out.
    EXPECT_EQ(sent(kLogin), 0u);
    ASSERT_TRUE(splash() && splash()->viewImages());
    EXPECT_EQ(imageNameOf(*pagesOf(*splash()).at(0)), "Default-667h@2x.png");
}

// With automatic login, the activation's login replaces the token the guide
// ads went out with; their late 401 asks again with the new token, once, and
// logs in no second time.
TEST_F(LaunchTest, A401OnAlreadyReplacedTokenAsksAgainWithoutASecondLogin) {
    logIn("old-token", 1);
    launch();
    ASSERT_TRUE(transport->hasPending(kLogin)) << "the activation logs in";
    ASSERT_TRUE(answer(kLogin, {{"StatusCode", 1}, {"Result", {{"LoginToken", "new-token"}}}}));
    // The login is answered first, so this 401 comes after the token was already replaced.
    ASSERT_TRUE(answer(kGuideAds, {{"StatusCode", 0}}, 401));
    auto again = transport->pendingRequest(kGuideAds);
    ASSERT_TRUE(again);
    EXPECT_EQ(ScriptedTransport::headerOf(*again, "Authorization"), "new-token");
    EXPECT_EQ(sent(kLogin), 1u);
    // That was the launch's one repeat: another 401 gives the default splash.
    ASSERT_TRUE(answer(kGuideAds, {{"StatusCode", 0}}, 401));
    EXPECT_EQ(sent(kLogin), 1u);
    EXPECT_EQ(sent(kGuideAds), 2u);
    ASSERT_TRUE(splash() && splash()->viewImages());
    EXPECT_EQ(imageNameOf(*pagesOf(*splash()).at(0)), "Default-667h@2x.png");
}

}  // namespace
