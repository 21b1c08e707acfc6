/*
 * Drives PVAAdRandomVC, a screen that shows one ad with a round like button that counts down
 * before it can be tapped. The tests use the AdsTest fixture's scripted transport, the driver's
 * clock and a queue of random numbers. A test opens the screen, answers the detail request and
 * settles. A like then sends uid and aid, and a credited like asks for a random ad two seconds
 * later. A failed load leaves the retry prompt, which always asks for a random ad. Replies whose
 * id a like could not name count as failed first loads, or are ignored when they bring a next ad.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "AdsFixture.h"
#include "ads/PVAAdRandomVC.h"
#include "kit/PBLoadingView.h"
#include "platform/ui/Application.h"
#include "platform/graphics/Color.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Toast.h"

using platform::Json;

namespace {

// Endpoint paths that the scripted transport matches against pending requests: the first load by
// id, the next ad, and the like.
const char* kDetail = "v1/ads/getAdDetail";
const char* kRandom = "v1/ads/getRandomAd";
const char* kLike = "v1/user/makeMoney";

// Builds a successful reply (StatusCode 1). Id and paths are Json so that tests can pass unusable
// ids or paths that are not text.
Json randomAdReply(const Json& id, const std::string& name = "红酒", const Json& paths = "/ads/red wine.jpg") {
    return {{"StatusCode", 1}, {"Message", ""}, {"Result", {{"Id", id}, {"Name", name}, {"Paths", paths}}}};
}

}  // namespace

class AdRandomTest : public AdsTest {
protected:
    // Pushes the screen over a plain root, so that popToRootViewControllerAnimated closes it
    // between cases. The pump leaves its first load request pending.
    std::shared_ptr<PVAAdRandomVC> open(const std::string& adID = "7") {
        show(std::make_shared<platform::ViewController>());
        auto screen = std::make_shared<PVAAdRandomVC>();
        screen->setAdID(adID);
        nav->pushViewController(screen, true);
        driver.pump();
        return screen;
    }
    // Answers the first load; the button lands at the corner the randoms x, y
    // give and counts down 2 + n % 3 seconds.
    std::shared_ptr<PVAAdRandomVC> openLoaded(uint32_t x = 0, uint32_t y = 0, uint32_t n = 0) {
        // The numbers are queued before the reply, because the screen reads them when the ad
        // arrives. With the default zeros, the button sits at 45, 109 and counts down 2 seconds.
        randoms.insert(randoms.end(), {x, y, n});
        auto screen = open();
        EXPECT_TRUE(transport->replyJson(kDetail, randomAdReply(7)));
        settle();
        return screen;
    }
    // Opens, loads, and waits out the countdown.
    std::shared_ptr<PVAAdRandomVC> openLiked() {
        // Two seconds ends the countdown that n = 0 gives: 2 + 0 % 3 = 2.
        auto screen = openLoaded();
        driver.advance(2);
        EXPECT_TRUE(screen->likeButton()->isEnabled());
        return screen;
    }
    // An unset title reads as an empty string, so a comparison fails cleanly instead of throwing.
    std::string title(const PVAAdRandomVC& screen) const { return screen.likeButton()->currentTitle().value_or(""); }
    // The tap disables the button at once, which the driver reports as a
    // refused tap; what counts is that the like went out.
    bool tapLike(const PVAAdRandomVC& screen) {
        // A like that does not go out makes this return false, and the calling ASSERT then prints
        // the screen.
        size_t before = sent(kLike);
        driver.tap(screen.likeButton());
        return sent(kLike) == before + 1;
    }
    // Once an ad is shown this is 2, the picture and the like button; cleared content gives 0.
    size_t inScroll(const PVAAdRandomVC& screen) const { return screen.scrollView()->subviews().size(); }
};

// The corner comes from the random source, x first, then y, then the countdown's length.
TEST_F(AdRandomTest, TheLikeButtonSitsAtARandomCorner) {
    struct Case {
        uint32_t rx, ry, rn;
        double x, y;
        std::string first;
    };
    // 375 x 667: x from 45 to 330 (286 values), y from 109 to 558 (450 values).
    const std::vector<Case> cases = {
        {0, 0, 0, 45, 109, "2"},
        {285, 449, 2, 330, 558, "4"},
        {286, 450, 1, 45, 109, "3"},
        {100, 4294967295u, 5, 145, 109 + 4294967295u % 450, "4"},
    };
    // Worked through for 375 x 667: x = 45 + rx % 286 and y = 109 + ry % 450, so 286 and 450 wrap
    // back to 45, 109. The countdown starts at 2 + rn % 3, so rn = 5 gives 4. The last case shows
    // that the largest uint32_t wraps by the modulo.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rx);
        // A fresh transport for each case keeps the previous case's pending requests out of this
        // case's replyJson. setShared makes the screen send through it.
        transport = std::make_shared<ScriptedTransport>();
        HttpTransport::setShared(transport);
        auto screen = openLoaded(c.rx, c.ry, c.rn);
        auto button = screen->likeButton();
        ASSERT_TRUE(button);
        EXPECT_EQ(button->frame(), (platform::Rect{c.x, c.y, 50, 50}));
        EXPECT_EQ(button->superview(), screen->scrollView());
        EXPECT_EQ(button->tag(), PVAAdRandomVC::kLikeTag);
        // A 50 by 50 button with radius 25 is drawn as a circle.
        EXPECT_EQ(button->cornerRadius(), 25);
        EXPECT_EQ(button->backgroundColor(), platform::Color::rgb(255, 127, 0));
        // The button is disabled for as long as its countdown runs; the title shows the seconds
        // left.
        EXPECT_FALSE(button->isEnabled());
        EXPECT_EQ(title(*screen), c.first);
        // Closes this screen before the next case opens another on the same navigation stack.
        nav->popToRootViewControllerAnimated(false);
    }
}

TEST_F(AdRandomTest, AnAdFillsTheScreenUnderTheTitle) {
    // A 320x568 profile at scale 2 asks for a picture of 1136 by 640 pixels, which is 568 × 2 and
    // 320 × 2, as the expected URL's suffix shows.
    platform::Screen::setProfile(platform::ScreenProfile::parse("320x568@2"));
    auto screen = openLoaded();
    EXPECT_TRUE(driver.isShowing("红酒"));
    auto image =
        std::dynamic_pointer_cast<platform::ImageView>(screen->scrollView()->viewWithTag(PVAAdRandomVC::kImageTag));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->frame(), (platform::Rect{0, 0, 320, 568}));
    // The scroll view reaches 20 points above the screen's top edge and is 20 points taller than
    // the screen, while the picture fills a full screen inside it.
    EXPECT_EQ(screen->scrollView()->frame(), (platform::Rect{0, -20, 320, 588}));
    EXPECT_EQ(images->urls(), std::vector<std::string>{"http://127.0.0.1:8080/ads/red%20wine.jpg@1136h_640w_2e"});
    // The screen uses the default status bar style while it is shown; popping it restores light
    // content.
    EXPECT_EQ(platform::Application::shared().statusBarStyle(), platform::StatusBarStyle::Default);
    nav->popViewControllerAnimated(false);
    EXPECT_EQ(platform::Application::shared().statusBarStyle(), platform::StatusBarStyle::LightContent);
    platform::Screen::reset();
}

TEST_F(AdRandomTest, WithoutAPictureTheButtonStillCountsDown) {
    // Empty text, null and a number all leave nothing to load, yet the countdown must run and end
    // as usual.
    for (const Json& paths : {Json(""), Json(nullptr), Json(3)}) {
        SCOPED_TRACE(paths.dump());
        transport = std::make_shared<ScriptedTransport>();
        HttpTransport::setShared(transport);
        images->loads.clear();
        // Three zeros: the corner at 45, 109 and a 2-second countdown.
        randoms.insert(randoms.end(), {0, 0, 0});
        auto screen = open();
        transport->replyJson(kDetail, randomAdReply(7, "红酒", paths));
        settle();
        // No picture load was started for any of these paths.
        EXPECT_TRUE(images->loads.empty());
        EXPECT_EQ(title(*screen), "2");
        driver.advance(2);
        EXPECT_TRUE(screen->likeButton()->isEnabled());
        nav->popToRootViewControllerAnimated(false);
    }
}

// The countdown of the ad screen, ending at the round button's own 17 points.
TEST_F(AdRandomTest, TheCountdownEndsAtSeventeenPoints) {
    // n = 1 gives 2 + 1 % 3 = 3 seconds, so the title runs 3, 2, 1 at 20 points before the like
    // title at 17.
    auto screen = openLoaded(0, 0, 1);
    auto button = screen->likeButton();
    for (const char* shown : {"3", "2", "1"}) {
        EXPECT_EQ(title(*screen), shown);
        EXPECT_EQ(button->titleLabel()->font().pointSize(), 20);
        EXPECT_FALSE(button->isEnabled());
        driver.advance(1);
    }
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(title(*screen), "喜欢");
    EXPECT_EQ(button->currentTitleColor(), platform::Color::whiteColor());
    EXPECT_EQ(button->titleLabel()->font().pointSize(), 17);
    // The timer is dropped when the countdown ends. Later tests read a null timer as "no countdown
    // running".
    EXPECT_EQ(screen->timer(), nullptr);
}

// A second countdown replaces the running one instead of running beside it.
TEST_F(AdRandomTest, ANewCountdownStopsTheRunningOne) {
    // n = 2 gives a 4-second countdown, which is still running after one second when setLikeBtn
    // starts another.
    auto screen = openLoaded(0, 0, 2);
    driver.advance(1);
    auto running = screen->timer();
    // The queued 0 gives the new countdown 2 + 0 % 3 = 2 seconds, as the title then shows.
    randoms.push_back(0);
    screen->setLikeBtn();
    // The running timer is invalidated rather than left to tick beside the new one.
    EXPECT_FALSE(running->isValid());
    EXPECT_EQ(title(*screen), "2");
    driver.advance(1);
    EXPECT_EQ(title(*screen), "1");
    driver.advance(1);
    EXPECT_TRUE(screen->likeButton()->isEnabled());
    // Nothing is left on the main queue, so the old timer no longer fires.
    EXPECT_EQ(platform::MainQueue::pendingTimers(), 0u);
}

TEST_F(AdRandomTest, ATapShowsTheLikeDisabledWithoutACountdown) {
    // The id given to logIn is the uid the like carries; aid is the shown ad's id.
    logIn("10001");
    auto screen = openLiked();
    ASSERT_TRUE(tapLike(*screen)) << driver.printScreen();
    // During the request the button stays disabled under its like title, with no timer, while the
    // loading overlay shows.
    EXPECT_FALSE(screen->likeButton()->isEnabled());
    EXPECT_EQ(title(*screen), "喜欢");
    EXPECT_EQ(screen->timer(), nullptr);
    EXPECT_TRUE(driver.isShowing("处理中..."));
    auto like = transport->pendingRequest(kLike);
    ASSERT_TRUE(like);
    EXPECT_EQ(ScriptedTransport::parametersOf(*like),
              (std::map<std::string, std::string>{{"uid", "10001"}, {"aid", "7"}}));
}

// Every failed like gives the button back at once, a 401 still under renewal included.
TEST_F(AdRandomTest, AFailedLikeEnablesTheButtonAtOnce) {
    struct Case {
        const char* name;
        std::function<void(ScriptedTransport&)> answer;
        std::optional<std::string> alert;
    };
    const std::vector<Case> cases = {
        {"refused",
         [](ScriptedTransport& t) {
             t.replyJson(kLike, {{"StatusCode", 0}, {"Message", "已喜欢"}});
         },
         "已喜欢"},
        {"time-out", [](ScriptedTransport& t) { t.timeOut(kLike); }, "请求超时"},
        {"no connection", [](ScriptedTransport& t) { t.failConnection(kLike); }, std::nullopt},
        {"401", [](ScriptedTransport& t) { t.reply(kLike, 401, ""); }, std::nullopt},
    };
    logIn();
    // The renewal hook keeps its completion without calling it, so the 401 case stays under
    // renewal. The check at the end shows that a renewal was started.
    PBLoginRenewal::Completion pending;
    PBLoginRenewal::install([&](PBLoginRenewal::Completion done) { pending = std::move(done); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        transport = std::make_shared<ScriptedTransport>();
        HttpTransport::setShared(transport);
        auto screen = openLiked();
        ASSERT_TRUE(tapLike(*screen)) << driver.printScreen();
        c.answer(*transport);
        settle();
        // A refusal shows the server's message and a time-out shows its own message; no connection
        // and the pending 401 show no alert.
        EXPECT_EQ(alertMessage(), c.alert);
        if (c.alert) driver.tapAlertButton("确定");
        EXPECT_TRUE(screen->likeButton()->isEnabled());
        EXPECT_EQ(screen->timer(), nullptr);
        // Five seconds on, no random ad has been asked for: only a credited like leads to the next
        // ad.
        driver.advance(5);
        EXPECT_EQ(sent(kRandom), 0u);
        nav->popToRootViewControllerAnimated(false);
    }
    EXPECT_TRUE(pending);
}

// A credited like: its message, then two seconds later the next random ad under the overlay.
TEST_F(AdRandomTest, ALikeBringsTheNextRandomAdTwoSecondsLater) {
    logIn();
    auto screen = openLiked();
    auto liked = screen->likeButton();
    ASSERT_TRUE(tapLike(*screen)) << driver.printScreen();
    transport->replyJson(kLike, {{"StatusCode", 1}, {"Message", "喜欢成功，获得1P币"}});
    settle();
    auto toast = platform::Toast::current();
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->text, "喜欢成功，获得1P币");
    // The toast's x of 187.5 is half the 375-point screen width.
    EXPECT_EQ(toast->center, (platform::Point{187.5, 577}));
    EXPECT_FALSE(liked->isEnabled());
    // The next ad is asked for at exactly two seconds: nothing at 1.999, then the request at 2.0.
    driver.advance(1.999);
    EXPECT_FALSE(transport->hasPending(kRandom));
    driver.advance(0.001);
    auto next = transport->pendingRequest(kRandom);
    ASSERT_TRUE(next);
    // The random request carries no parameters, not even the current ad's id.
    EXPECT_TRUE(ScriptedTransport::parametersOf(*next).empty());
    EXPECT_TRUE(driver.isShowing("获取广告..."));
    // These are read when the reply arrives: 45 + 10 and 109 + 20 place the new button at 55, 129,
    // with a 2-second countdown.
    randoms.insert(randoms.end(), {10, 20, 0});
    transport->replyJson(kRandom, randomAdReply(8, "奶粉"));
    settle();
    EXPECT_EQ(screen->adID(), "8");
    EXPECT_TRUE(driver.isShowing("奶粉"));
    // The liked button is replaced and taken out of its superview, so the scroll view again holds
    // just the picture and the new button.
    EXPECT_NE(screen->likeButton(), liked);
    EXPECT_EQ(liked->superview(), nullptr);
    EXPECT_EQ(inScroll(*screen), 2u);
    EXPECT_EQ(screen->likeButton()->frame(), (platform::Rect{55, 129, 50, 50}));
    EXPECT_EQ(title(*screen), "2");
}

// Each way the next-ad request can fail, including a tap that dismisses the loading overlay, ends
// with empty content and the retry prompt, and shows no alert.
TEST_F(AdRandomTest, AFailedNextAdClearsTheContentAndOffersARetry) {
    struct Case {
        const char* name;
        std::function<void()> fail;
    };
    const std::vector<Case> cases = {
        {"refused",
         [this] {
             transport->replyJson(kRandom, {{"StatusCode", 0}, {"Message", "暂无广告"}});
         }},
        {"time-out", [this] { transport->timeOut(kRandom); }},
        {"overlay dismissed", [this] { driver.tap(window->viewWithTag(PBLoadingView::kTag)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        transport = std::make_shared<ScriptedTransport>();
        HttpTransport::setShared(transport);
        auto screen = openLoaded();
        // Asks for the next ad directly, without going through a like.
        screen->makeRandomAd();
        driver.pump();
        ASSERT_TRUE(overlayShown());
        c.fail();
        settle();
        EXPECT_FALSE(overlayShown());
        EXPECT_FALSE(alertMessage());
        EXPECT_EQ(inScroll(*screen), 0u);
        EXPECT_TRUE(driver.isShowing("点击刷新"));
        nav->popToRootViewControllerAnimated(false);
    }
}

// Dismissing the first load's overlay, then a retry that asks for a random ad even with an id.
TEST_F(AdRandomTest, TheRetryAlwaysAsksForARandomAd) {
    // Opened with id 42, so the first load is a detail request. Tapping its overlay dismisses it,
    // which fails the load without an alert.
    auto screen = open("42");
    ASSERT_TRUE(transport->hasPending(kDetail));
    ASSERT_TRUE(driver.tap(window->viewWithTag(PBLoadingView::kTag)));
    settle();
    EXPECT_FALSE(alertMessage());
    EXPECT_TRUE(driver.isShowing("点击刷新"));
    ASSERT_TRUE(driver.tapText("点击刷新"));
    EXPECT_FALSE(driver.isShowing("点击刷新"));
    auto retry = transport->pendingRequest(kRandom);
    ASSERT_TRUE(retry);
    EXPECT_TRUE(ScriptedTransport::parametersOf(*retry).empty());
    // The detail request went out only once: the retry used the random endpoint even though the
    // screen holds an id.
    EXPECT_EQ(sent(kDetail), 1u);
    randoms.insert(randoms.end(), {0, 0, 0});
    transport->replyJson(kRandom, randomAdReply(9, "茶叶"));
    settle();
    EXPECT_TRUE(driver.isShowing("茶叶"));
    EXPECT_EQ(inScroll(*screen), 2u);
}

// A refused first load shows the server's message and then the retry prompt.
TEST_F(AdRandomTest, AFailedFirstLoadShowsItsMessageAndTheRetry) {
    auto screen = open("7");
    transport->replyJson(kDetail, {{"StatusCode", 0}, {"Message", "广告不存在"}});
    settle();
    EXPECT_EQ(alertMessage(), "广告不存在");
    driver.tapAlertButton("确定");
    EXPECT_TRUE(driver.isShowing("点击刷新"));
    // No like button is created after a failed first load.
    EXPECT_EQ(screen->likeButton(), nullptr);
}

// Ids that a like could not name: absent, null, empty text, or no number or text.
const std::vector<std::pair<const char*, Json>> kUnusableIds = {
    {"null", nullptr}, {"empty text", ""}, {"a list", Json::array({7})}, {"an object", {{"v", 7}}}, {"true", true}};

// Each unusable id, a reply without Id and a reply without Result all count as a failed load, with
// the generic failure alert and the retry prompt.
TEST_F(AdRandomTest, AFirstLoadWithoutAUsableIdIsAFailedLoad) {
    std::vector<std::pair<const char*, Json>> replies;
    for (const auto& [name, id] : kUnusableIds) replies.emplace_back(name, randomAdReply(id));
    // Built by hand because randomAdReply always writes an Id.
    replies.emplace_back("no id", Json{{"StatusCode", 1}, {"Result", {{"Name", "红酒"}, {"Paths", "/ads/a.jpg"}}}});
    replies.emplace_back("no result", Json{{"StatusCode", 1}});
    for (const auto& [name, reply] : replies) {
        SCOPED_TRACE(name);
        auto screen = open("7");
        ASSERT_TRUE(transport->replyJson(kDetail, reply));
        settle();
        EXPECT_EQ(alertMessage(), "获取广告失败");
        driver.tapAlertButton("确定");
        EXPECT_TRUE(driver.isShowing("点击刷新"));
        EXPECT_EQ(inScroll(*screen), 0u);
        EXPECT_EQ(screen->likeButton(), nullptr);
        EXPECT_EQ(screen->timer(), nullptr) << "no countdown to a like the server must refuse";
        nav->popToRootViewControllerAnimated(false);
    }
}

// A next ad with an unusable id is dropped without an alert. The liked ad, its id and its button
// stay, and no countdown starts, so only the one like is ever sent.
TEST_F(AdRandomTest, ANextAdWithoutAUsableIdIsIgnored) {
    for (const auto& [name, id] : kUnusableIds) {
        SCOPED_TRACE(name);
        // Logs in again on each pass, before a new screen is opened and liked.
        logIn();
        auto screen = openLiked();
        auto liked = screen->likeButton();
        ASSERT_TRUE(tapLike(*screen));
        transport->replyJson(kLike, {{"StatusCode", 1}, {"Message", "喜欢成功，获得1P币"}});
        settle();
        driver.advance(2);
        ASSERT_TRUE(transport->replyJson(kRandom, randomAdReply(id, "奶粉")));
        settle();
        EXPECT_FALSE(alertMessage());
        EXPECT_EQ(screen->adID(), "7");
        EXPECT_EQ(screen->likeButton(), liked) << "the liked ad stays";
        EXPECT_EQ(inScroll(*screen), 2u);
        EXPECT_FALSE(driver.isShowing("奶粉"));
        EXPECT_FALSE(driver.isShowing("点击刷新"));
        EXPECT_EQ(screen->timer(), nullptr);
        EXPECT_EQ(sent(kLike), 1u);
        nav->popToRootViewControllerAnimated(false);
        // Installed after popping, so that the next pass gets an empty transport; the first pass
        // uses the fixture's transport.
        transport = std::make_shared<ScriptedTransport>();
        HttpTransport::setShared(transport);
    }
}

// After a failed load nothing is shown: an unusable ad from the retry leaves the retry there.
TEST_F(AdRandomTest, ARetryThatBringsNoUsableAdOffersTheRetryAgain) {
    auto screen = open("7");
    ASSERT_TRUE(transport->replyJson(kDetail, {{"StatusCode", 0}, {"Message", "广告不存在"}}));
    settle();
    driver.tapAlertButton("确定");
    ASSERT_TRUE(driver.tapText("点击刷新"));
    // An unusable id from the retry shows nothing and no alert, and leaves the retry prompt in
    // place.
    ASSERT_TRUE(transport->replyJson(kRandom, randomAdReply(nullptr)));
    settle();
    EXPECT_FALSE(alertMessage());
    EXPECT_TRUE(driver.isShowing("点击刷新"));
    EXPECT_EQ(inScroll(*screen), 0u);
    // A usable one then shows as any ad.
    ASSERT_TRUE(driver.tapText("点击刷新"));
    randoms.insert(randoms.end(), {0, 0, 0});
    // The id may come as text as well as a number; either way it ends up as the text that adID
    // returns.
    ASSERT_TRUE(transport->replyJson(kRandom, randomAdReply("12", "茶叶")));
    settle();
    EXPECT_TRUE(driver.isShowing("茶叶"));
    EXPECT_EQ(screen->adID(), "12");
}

