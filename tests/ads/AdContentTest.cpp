/*
 * Tests the ad screen, which first loads an ad by id or a random ad, counts down before its like
 * button is enabled, reports likes, and then shows a random next ad. Replies come from a scripted
 * transport, and images are recorded by a fake loader. The driver's clock runs the countdown,
 * which takes its length from the `randoms` queue, so a value must be pushed before the load or
 * tap that starts a countdown. The like tests share a screen that is already loaded, has been
 * tapped, and is running a 3-second countdown.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <string>

#include "AdsFixture.h"
#include "ads/PVAAdContentVC.h"
#include "platform/graphics/Color.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Toast.h"

using platform::Json;

namespace {

// Request paths for the ad detail, the random ad and the like report.
const char* kContentDetail = "v1/ads/getAdDetail";
const char* kContentRandom = "v1/ads/getRandomAd";
const char* kContentLike = "v1/user/makeMoney";

// The Description is the name with a fixed suffix, so the default name gives "红酒的介绍". `id` and
// `paths` are Json so that tests can pass null, numbers or objects in their place.
Json contentReply(const Json& id, const std::string& name = "红酒", const Json& paths = "/ads/wine.jpg") {
    return {{"StatusCode", 1},
            {"Message", ""},
            {"Result", {{"Id", id}, {"Name", name}, {"Description", name + "的介绍"}, {"Paths", paths}}}};
}

}  // namespace

class AdContentTest : public AdsTest {
protected:
    // Opens the screen with `adID` and answers its first load with ad `id`;
    // the countdown then runs `2 + firstRandom % 3` seconds.
    std::shared_ptr<PVAAdContentVC> openLoaded(const std::string& adID = "7", uint32_t firstRandom = 0,
                                               const std::string& id = "7") {
        // The value is queued before opening so that the countdown started by the loaded reply
        // uses it. For example, 1 gives 2 + 1 % 3 = 3 seconds.
        randoms.push_back(firstRandom);
        auto screen = open(adID);
        // An empty id makes the screen ask for a random ad, so the reply has to answer that path.
        EXPECT_TRUE(transport->replyJson(adID.empty() ? kContentRandom : kContentDetail, contentReply(id)));
        settle();
        return screen;
    }
    std::shared_ptr<PVAAdContentVC> open(const std::string& adID) {
        // A plain root screen goes under the ad screen so that popping returns to it.
        auto home = std::make_shared<platform::ViewController>();
        show(home);
        auto screen = std::make_shared<PVAAdContentVC>();
        screen->setAdID(adID);
        nav->pushViewController(screen, true);
        // Pumping runs the push, which is when the screen sends its first load.
        driver.pump();
        return screen;
    }
    // The tap disables the button at once for the new countdown, which the
    // driver reports as a refused tap; what counts is that the like went out.
    bool tapLike() {
        size_t before = sent(kContentLike);
        driver.tapText("喜欢");
        // The return value is true only when exactly one like request was sent by this tap.
        return sent(kContentLike) == before + 1;
    }
    std::string likeTitle(const PVAAdContentVC& screen) const {
        return screen.likeButton()->currentTitle().value_or("");
    }
    std::string label(const PVAAdContentVC& screen, int64_t tag) const {
        auto l = std::dynamic_pointer_cast<platform::Label>(screen.topView()->viewWithTag(tag));
        return l ? l->text() : "<none>";
    }
    std::shared_ptr<platform::ImageView> image(const PVAAdContentVC& screen) const {
        return std::dynamic_pointer_cast<platform::ImageView>(screen.topView()->viewWithTag(PVAAdContentVC::kImageTag));
    }
};

TEST_F(AdContentTest, TheFirstLoadAsksForTheAdOrForARandomOne) {
    struct Case {
        std::string adID;
        std::string path;
        std::map<std::string, std::string> parameters;
    };
    // Each case gets a fresh transport, so the pending list holds only this screen's request.
    for (const auto& c : std::vector<Case>{{"42", kContentDetail, {{"id", "42"}}}, {"", kContentRandom, {}}}) {
        SCOPED_TRACE(c.adID);
        transport = std::make_shared<ScriptedTransport>();
        HttpTransport::setShared(transport);
        open(c.adID);
        auto request = transport->pendingRequest(c.path);
        ASSERT_TRUE(request) << driver.printScreen();
        EXPECT_EQ(ScriptedTransport::parametersOf(*request), c.parameters);
        EXPECT_TRUE(driver.isShowing("获取广告..."));
        // Only the first load is pending, with no like and no second load.
        EXPECT_EQ(transport->pending().size(), 1u);
    }
}

TEST_F(AdContentTest, BeforeAnyCountdownTheButtonShowsTheLikeTitleGreyedOut) {
    auto screen = open("7");
    auto button = screen->likeButton();
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(likeTitle(*screen), "喜欢");
    EXPECT_EQ(button->currentTitleColor(), platform::Color::lightGrayColor());
    // Before any countdown the title is 18 points, and during a countdown it is 20.
    EXPECT_EQ(button->titleLabel()->font().pointSize(), 18);
}

// The countdown shows n, n-1, ..., 1 a second apart and enables "喜欢" at exactly n seconds.
TEST_F(AdContentTest, TheCountdownTicksDownAndEnablesTheButtonAfterItsLength) {
    for (uint32_t random : {0u, 1u, 2u, 5u}) {
        // For random 0, 1, 2 and 5, n is 2, 3, 4 and 4.
        const int n = 2 + static_cast<int>(random % 3);
        SCOPED_TRACE(n);
        transport = std::make_shared<ScriptedTransport>();
        HttpTransport::setShared(transport);
        auto screen = openLoaded("7", random);
        auto button = screen->likeButton();
        for (int shown = n; shown >= 1; --shown) {
            EXPECT_FALSE(button->isEnabled());
            EXPECT_EQ(likeTitle(*screen), std::to_string(shown));
            EXPECT_EQ(button->titleLabel()->font().pointSize(), 20);
            // The last step advances 0.999 seconds, so the button is still disabled just short of
            // n seconds, and the 0.001 below then enables it.
            driver.advance(shown == 1 ? 0.999 : 1.0);
        }
        EXPECT_FALSE(button->isEnabled());
        driver.advance(0.001);
        EXPECT_TRUE(button->isEnabled());
        EXPECT_EQ(likeTitle(*screen), "喜欢");
        EXPECT_EQ(button->currentTitleColor(), platform::Color::rgb(255, 127, 0));
        EXPECT_EQ(button->titleLabel()->font().pointSize(), 18);
        // Once the countdown ends, the screen no longer holds its timer.
        EXPECT_EQ(screen->timer(), nullptr);
        // Popping removes the screen before the next case opens a new one.
        nav->popToRootViewControllerAnimated(false);
    }
}

TEST_F(AdContentTest, AReplyIsWrittenIntoTheImageAndTheLabels) {
    // The reply's Id 9 replaces the id 7 that the screen was opened with.
    auto screen = openLoaded("7", 0, "9");
    EXPECT_EQ(screen->adID(), "9");
    EXPECT_EQ(label(*screen, PVAAdContentVC::kNameTag), "红酒");
    EXPECT_EQ(label(*screen, PVAAdContentVC::kDescriptionTag), "红酒的介绍");
    // The bare path: no escaping, no size suffix.
    ASSERT_EQ(images->urls(), std::vector<std::string>{"http://127.0.0.1:8080/ads/wine.jpg"});
}

// Pictures that cannot be loaded from the image service give none, and clear the previous one.
TEST_F(AdContentTest, PathsThatGiveNoImage) {
    struct Case {
        const char* name;
        Json paths;
    };
    // None of these values gives a path that can be appended to the image service address: empty,
    // null, a number, a space, or text that would change the user, host, port or scheme.
    const std::vector<Case> cases = {
        {"empty", ""},
        {"null", nullptr},
        {"number", 12},
        {"blank", "/ads/a b.jpg"},
        {"user part", "@evil.example/x.jpg"},
        {"host suffix", ".evil.example/x.jpg"},
        {"port", ":9999/x.jpg"},
        {"scheme", "http://evil.example/x.jpg"},
    };
    auto screen = openLoaded();
    ASSERT_EQ(images->loads.size(), 1u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        images->loads.clear();
        // A valid path is loaded first, so there is a pending load for the bad path to cancel.
        screen->reloadTopView(contentReply(7, "x", "/ads/ok.jpg"));
        ASSERT_EQ(images->loads.size(), 1u);
        auto pending = images->loads.back();
        screen->reloadTopView(contentReply(7, "x", c.paths));
        // The bad path starts no load of its own, cancels the pending one, and leaves no image and
        // no spinner.
        EXPECT_EQ(images->loads.size(), 1u);
        EXPECT_TRUE(pending->cancelled);
        EXPECT_EQ(image(*screen)->image(), nullptr);
        EXPECT_FALSE(image(*screen)->isLoadingImage());
    }
}

TEST_F(AdContentTest, NamesAndDescriptionsThatAreNotTextShowNothing) {
    auto screen = openLoaded();
    // A null, number, array or object in Name and Description leaves both labels empty, and so
    // does a reply with no Name at all.
    for (const Json& value : {Json(nullptr), Json(12), Json::array({"a"}), Json::object()}) {
        SCOPED_TRACE(value.dump());
        screen->reloadTopView({{"StatusCode", 1}, {"Result", {{"Id", 1}, {"Name", value}, {"Description", value}}}});
        EXPECT_EQ(label(*screen, PVAAdContentVC::kNameTag), "");
        EXPECT_EQ(label(*screen, PVAAdContentVC::kDescriptionTag), "");
    }
    screen->reloadTopView({{"StatusCode", 1}, {"Result", {{"Id", 1}}}});
    EXPECT_EQ(label(*screen, PVAAdContentVC::kNameTag), "");
}

// A first load that fails, or brings nothing that can be liked, leaves the button disabled for good.
TEST_F(AdContentTest, AFailedFirstLoadLeavesTheButtonDisabled) {
    struct Case {
        const char* name;
        std::function<void(ScriptedTransport&)> answer;
        std::optional<std::string> alert;
    };
    const std::vector<Case> cases = {
        {"server message",
         [](ScriptedTransport& t) {
             t.replyJson(kContentDetail, {{"StatusCode", 0}, {"Message", "广告不存在"}});
         },
         "广告不存在"},
        {"time-out", [](ScriptedTransport& t) { t.timeOut(kContentDetail); }, "请求超时"},
        {"no connection", [](ScriptedTransport& t) { t.failConnection(kContentDetail); }, std::nullopt},
        {"no id",
         [](ScriptedTransport& t) {
             t.replyJson(kContentDetail, {{"StatusCode", 1}, {"Result", {{"Name", "x"}}}});
         },
         "获取广告失败"},
        {"null id", [](ScriptedTransport& t) { t.replyJson(kContentDetail, contentReply(nullptr)); }, "获取广告失败"},
        {"empty id", [](ScriptedTransport& t) { t.replyJson(kContentDetail, contentReply("")); }, "获取广告失败"},
        {"object id", [](ScriptedTransport& t) { t.replyJson(kContentDetail, contentReply(Json::object())); },
         "获取广告失败"},
        {"result is a list",
         [](ScriptedTransport& t) {
             t.replyJson(kContentDetail, {{"StatusCode", 1}, {"Result", {1, 2}}});
         },
         "获取广告失败"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh transport per case keeps earlier requests from counting.
        transport = std::make_shared<ScriptedTransport>();
        HttpTransport::setShared(transport);
        auto screen = open("7");
        c.answer(*transport);
        settle();
        EXPECT_FALSE(overlayShown());
        EXPECT_EQ(alertMessage(), c.alert);
        // The alert is dismissed before time is advanced, so only the countdown logic decides the
        // button state.
        if (c.alert) driver.tapAlertButton("确定");
        // Ten seconds is longer than any countdown, which lasts four at most, so a disabled button
        // means none was started.
        driver.advance(10);
        EXPECT_FALSE(screen->likeButton()->isEnabled());
        EXPECT_EQ(screen->timer(), nullptr);
        EXPECT_EQ(likeTitle(*screen), "喜欢");
        EXPECT_EQ(label(*screen, PVAAdContentVC::kNameTag), "");
        // A failed load never reaches the image loader.
        EXPECT_TRUE(images->loads.empty());
        nav->popToRootViewControllerAnimated(false);
    }
}

TEST_F(AdContentTest, ARenewedLoginRepeatsTheFirstLoadWhichThenCountsDown) {
    logIn();
    installRenewal(true);
    auto screen = open("7");
    ASSERT_TRUE(transport->reply(kContentDetail, 401, ""));
    settle();
    // The 401 renews once, and the detail request is sent again with the overlay still up.
    EXPECT_EQ(renewals, 1);
    ASSERT_TRUE(transport->hasPending(kContentDetail));
    EXPECT_TRUE(overlayShown());
    // This value is queued only now, so the countdown starts from the repeated load and runs 2 + 1
    // % 3 = 3 seconds.
    randoms.push_back(1);
    ASSERT_TRUE(transport->replyJson(kContentDetail, contentReply(7)));
    settle();
    EXPECT_EQ(likeTitle(*screen), "3");
}

// The tap disables the button with its new number before the like leaves.
TEST_F(AdContentTest, ATapStartsTheNewCountdownBeforeTheLikeIsSent) {
    logIn("10001");
    auto screen = openLoaded("7", 0);
    // Random 0 gave a 2-second first countdown, so the button is enabled after two seconds.
    driver.advance(2);
    ASSERT_TRUE(screen->likeButton()->isEnabled());
    // Random 2 gives the tap's countdown 2 + 2 % 3 = 4 seconds.
    randoms.push_back(2);
    ASSERT_TRUE(tapLike()) << driver.printScreen();
    EXPECT_FALSE(screen->likeButton()->isEnabled());
    EXPECT_EQ(likeTitle(*screen), "4");
    EXPECT_TRUE(driver.isShowing("处理中..."));
    auto like = transport->pendingRequest(kContentLike);
    ASSERT_TRUE(like);
    EXPECT_EQ(ScriptedTransport::parametersOf(*like),
              (std::map<std::string, std::string>{{"aid", "7"}, {"uid", "10001"}}));
}

class AdContentLikeTest : public AdContentTest {
protected:
    // A loaded screen whose countdown has ended, then tapped: a 3-second countdown runs.
    void SetUp() override {
        AdContentTest::SetUp();
        logIn();
        screen = openLoaded("7", 0);
        driver.advance(2);
        // The tap's countdown lasts 2 + 1 % 3 = 3 seconds.
        randoms.push_back(1);
        ASSERT_TRUE(tapLike()) << driver.printScreen();
        ASSERT_TRUE(transport->hasPending(kContentLike));
    }
    std::shared_ptr<PVAAdContentVC> screen;
};

TEST_F(AdContentLikeTest, ASuccessShowsTheMessageAndPutsTheNextAdInPlace) {
    ASSERT_TRUE(transport->replyJson(kContentLike, {{"StatusCode", 1}, {"Message", "喜欢成功，获得0.5P币"}}));
    settle();
    EXPECT_FALSE(overlayShown());
    auto toast = platform::Toast::current();
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->text, "喜欢成功，获得0.5P币");
    EXPECT_EQ(toast->duration, 2.0);
    auto size = platform::Screen::main().bounds().size;
    // The toast is centred horizontally and sits 90 points above the bottom of the main screen.
    EXPECT_EQ(toast->center, (platform::Point{size.width * 0.5, size.height - 90}));
    EXPECT_TRUE(driver.isShowing("喜欢成功，获得0.5P币"));

    // The next ad is requested without the overlay.
    ASSERT_TRUE(transport->hasPending(kContentRandom));
    EXPECT_FALSE(overlayShown());
    ASSERT_TRUE(transport->replyJson(kContentRandom, contentReply(8, "奶粉", "/ads/milk.jpg")));
    settle();
    EXPECT_EQ(screen->adID(), "8");
    EXPECT_EQ(label(*screen, PVAAdContentVC::kNameTag), "奶粉");
    // No new countdown: the tap's ends on time.
    EXPECT_EQ(likeTitle(*screen), "3");
    // After two seconds the 2-second toast is gone but one second of the countdown remains, so the
    // button is enabled only after the final second.
    driver.advance(2);
    EXPECT_FALSE(platform::Toast::current());
    EXPECT_FALSE(screen->likeButton()->isEnabled());
    driver.advance(1);
    EXPECT_TRUE(screen->likeButton()->isEnabled());
}

TEST_F(AdContentLikeTest, ASuccessWithoutMessageStillLoadsTheNextAd) {
    ASSERT_TRUE(transport->replyJson(kContentLike, {{"StatusCode", 1}, {"Message", ""}}));
    settle();
    // An empty message shows no toast at all, and the next ad is still requested.
    EXPECT_TRUE(platform::Toast::history().empty());
    EXPECT_TRUE(transport->hasPending(kContentRandom));
}

TEST_F(AdContentLikeTest, AFailureShowsItsMessageAndLeavesTheCountdownRunning) {
    ASSERT_TRUE(transport->replyJson(kContentLike, {{"StatusCode", 0}, {"Message", "今天已经喜欢过了"}}));
    settle();
    EXPECT_EQ(alertMessage(), "今天已经喜欢过了");
    driver.tapAlertButton("确定");
    // A failed like requests no next ad and keeps the liked ad in place.
    EXPECT_FALSE(transport->hasPending(kContentRandom));
    EXPECT_EQ(likeTitle(*screen), "3");
    driver.advance(3);
    EXPECT_TRUE(screen->likeButton()->isEnabled());
    EXPECT_EQ(screen->adID(), "7");
}

TEST_F(AdContentLikeTest, A401RenewsAndReportsTheLikeOnceMoreWithoutANewCountdown) {
    installRenewal(true);
    ASSERT_TRUE(transport->reply(kContentLike, 401, ""));
    settle();
    EXPECT_EQ(renewals, 1);
    ASSERT_TRUE(transport->hasPending(kContentLike));
    // Renewal resends the like, and the processing overlay comes back while it is pending.
    EXPECT_TRUE(driver.isShowing("处理中..."));
    EXPECT_EQ(sent(kContentLike), 2u);
    driver.advance(1);
    // The countdown kept running through the renewal, so one second in it shows 2.
    EXPECT_EQ(likeTitle(*screen), "2");
    // A second 401 renews no further.
    ASSERT_TRUE(transport->reply(kContentLike, 401, ""));
    settle();
    EXPECT_EQ(renewals, 1);
    EXPECT_EQ(sent(kContentLike), 2u);
    // Two more seconds end the original 3-second countdown.
    driver.advance(2);
    EXPECT_TRUE(screen->likeButton()->isEnabled());
}

// Whatever goes wrong with the next ad, nothing shows and the liked ad stays to be liked again.
TEST_F(AdContentLikeTest, TheNextAdFailsSilently) {
    struct Case {
        const char* name;
        std::function<void(ScriptedTransport&)> answer;
    };
    const std::vector<Case> cases = {
        {"server failure",
         [](ScriptedTransport& t) {
             t.replyJson(kContentRandom, {{"StatusCode", 0}, {"Message", "暂无广告"}});
         }},
        {"time-out", [](ScriptedTransport& t) { t.timeOut(kContentRandom); }},
        {"401", [](ScriptedTransport& t) { t.reply(kContentRandom, 401, ""); }},
        {"server error", [](ScriptedTransport& t) { t.reply(kContentRandom, 500, ""); }},
        {"no id",
         [](ScriptedTransport& t) {
             t.replyJson(kContentRandom, {{"StatusCode", 1}, {"Result", {{"Name", "x"}}}});
         }},
        {"result not an object",
         [](ScriptedTransport& t) {
             t.replyJson(kContentRandom, {{"StatusCode", 1}, {"Result", "x"}});
         }},
    };
    // Renewal is installed so that `renewals` staying at 0 shows the 401 case does not renew.
    installRenewal(true);
    ASSERT_TRUE(transport->replyJson(kContentLike, {{"StatusCode", 1}, {"Message", "ok"}}));
    settle();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case answers the request queued by the like's success, and later cases request
        // a random ad directly.
        if (!transport->hasPending(kContentRandom)) screen->makeRandomAd();
        c.answer(*transport);
        settle();
        EXPECT_EQ(alertMessage(), std::nullopt);
        EXPECT_EQ(renewals, 0);
        EXPECT_EQ(screen->adID(), "7");
        EXPECT_EQ(label(*screen, PVAAdContentVC::kNameTag), "红酒");
    }
    // The next like reports the same ad.
    driver.advance(3);
    randoms.push_back(0);
    ASSERT_TRUE(tapLike());
    auto like = transport->pendingRequest(kContentLike);
    ASSERT_TRUE(like);
    EXPECT_EQ(ScriptedTransport::parametersOf(*like).at("aid"), "7");
}

TEST_F(AdContentLikeTest, DismissingTheOverlayCancelsTheLikeButNotTheCountdown) {
    ASSERT_TRUE(overlayShown());
    // The overlay's box is a button over its spinner and title.
    auto box = window->viewWithTag(PBLoadingView::kTag)->subviews().front();
    // The last subview of the overlay's box is tapped to dismiss the overlay.
    ASSERT_TRUE(driver.tap(box->subviews().back())) << driver.lastFailure();
    settle();
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(alertMessage(), std::nullopt);
    // Dismissing cancels exactly one request, the pending like, and shows no alert.
    EXPECT_EQ(transport->cancelledCount(), 1u);
    driver.advance(3);
    EXPECT_TRUE(screen->likeButton()->isEnabled());
}

// The running countdown keeps a left screen alive until it ends, and no longer.
TEST_F(AdContentTest, AScreenLeftDuringTheCountdownIsReleasedWhenItEnds) {
    // Random 2 gives a countdown of 2 + 2 % 3 = 4 seconds.
    std::weak_ptr<PVAAdContentVC> weak = openLoaded("7", 2);  // 4 seconds
    weak.lock()->clickBackBtn();
    driver.pump();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    // At 3.5 seconds only the running countdown still holds the popped screen.
    driver.advance(3.5);
    EXPECT_FALSE(weak.expired());
    driver.advance(0.5);
    // The screen is released at the four-second end and not before.
    EXPECT_TRUE(weak.expired());
}

TEST(AdContentRandomTest, RandomIntegersStayWithinTheirBounds) {
    platform::testing::TestContext context;
    struct Case {
        int32_t from, to;
        uint32_t r;
        int32_t expected;
    };
    constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();
    constexpr int32_t kLow = std::numeric_limits<int32_t>::min(), kHigh = std::numeric_limits<int32_t>::max();
    // The cases agree with from + r mod (to - from + 1). For 2..4 with r = 3 that gives 2 + 0 = 2,
    // and for -5..5 with r = 13 it gives -5 + 2 = -3. Across the full int32 range, kMax maps to
    // kHigh and 0 maps to kLow.
    const std::vector<Case> cases = {
        {2, 4, 0, 2},           {2, 4, 1, 3},    {2, 4, 2, 4},    {2, 4, 3, 2},
        {2, 4, kMax, 2},        {-5, 5, 13, -3}, {7, 7, kMax, 7}, {kLow, kHigh, kMax, kHigh},
        {kLow, kHigh, 0, kLow},
    };
    for (const auto& c : cases) {
        // Each case injects its own fixed value for the next draw.
        platform::RandomSource::inject([r = c.r] { return r; });
        EXPECT_EQ(PVAAdContentVC::getRandom(c.from, c.to), c.expected) << c.from << ".." << c.to << " r=" << c.r;
    }
}
