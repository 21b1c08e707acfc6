/*
 * Tests PVAAdShareVC, a screen that loads one ad for sharing and shows it under a title bar, with
 * a share bar along the bottom. The screen sends the ad to WeChat through WXManager and
 * WeChatClient. The fixture registers the app and routes opened URLs back to WXManager, the way an
 * application delegate does. A tap disables the share button and sends a request. The answer
 * arrives as a WeiXinShareDidCompletionNotification and either reports the share with the bound
 * account's profile or gives the button back. Answers count only while the screen's own share is
 * outstanding. A failed load offers a retry of the same ad id.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AdsFixture.h"
#include "ads/PVAAdShareVC.h"
#include "kit/PBBaseVC.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Button.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/core/NotificationCenter.h"
#include "platform/services/WeChatClient.h"
#include "services/records/WeiXinInfo.h"
#include "social/WXManager.h"

using platform::Json;
using platform::WeChatClient;
using platform::WeChatSentRequest;

namespace {

// The load sends aid and uid; the report records a share that WeChat answered as sent.
const char* kLoad = "v1/ads/getSharingAd";
const char* kReport = "v1/ads/addWeChatSharing";

// Hands open URLs to the WeChat wrapper, as the application delegate does.
class ShareForwardingDelegate : public platform::ApplicationDelegate {
public:
    bool didFinishLaunchingWithOptions(const Json&) override { return true; }
    // Returns WXManager's own answer, so the application sees whether the URL was handled.
    bool openURL(const std::string& url, const std::string&) override {
        return WXManager::sharedManager()->handleOpenURL(url);
    }
};

class ShareHomeVC : public PBBaseVC {
public:
    std::string className() const override { return "ShareHomeVC"; }
};

Json shareText() {
    return {{"Title", "红酒特惠"}, {"Content", "买二送一"}, {"Url", "https://share.example/ads/7"}};
}

// Every part can be replaced per test; a discarded Json passed as share leaves Share out of
// Result.
Json shareReply(Json id = 7, Json paths = "/ads/red wine.jpg", Json share = shareText()) {
    Json result = {{"Id", id}, {"Name", "红酒"}, {"Paths", paths}};
    if (!share.is_discarded()) result["Share"] = share;
    return {{"StatusCode", 1}, {"Message", ""}, {"Result", result}};
}

const platform::Color kOrange = platform::Color::rgb(255, 127, 0);

}  // namespace

class AdShareTest : public AdsTest {
protected:
    // WeChat is reset and registered again before each test, so sent requests from an earlier test
    // are not seen here.
    void SetUp() override {
        AdsTest::SetUp();
        WeChatClient::resetForTests();
        WXManager::sharedManager()->registerApp();
        platform::Application::shared().setDelegate(std::make_shared<ShareForwardingDelegate>());
    }
    void TearDown() override {
        // Resetting the profile here undoes setProfile even when a test stops at a failed ASSERT.
        WeChatClient::resetForTests();
        platform::Screen::reset();
        AdsTest::TearDown();
    }

    // The share screen pushed over a home screen, its load under way.
    std::shared_ptr<PVAAdShareVC> open(const std::string& adID = "2002") {
        // The share screen is pushed without animation over a named home screen, which is left on
        // top when the screen is popped.
        show(std::make_shared<ShareHomeVC>());
        auto screen = std::make_shared<PVAAdShareVC>();
        screen->setAdID(adID);
        nav->pushViewController(screen, false);
        driver.pump();
        return screen;
    }

    std::shared_ptr<PVAAdShareVC> openLoaded(const Json& reply = shareReply()) {
        auto screen = open();
        EXPECT_TRUE(transport->replyJson(kLoad, reply));
        settle();
        return screen;
    }

    // A bound WeChat account with whatever profile fields are given.
    static void bindAccount(const std::string& openId, std::optional<std::string> nick = {},
                            std::optional<std::string> head = {}, std::optional<std::string> sex = {}) {
        // Optional fields left empty stand for values the account lacks; the report test depends
        // on which ones are set. mBind 1 marks the account as bound.
        WeiXinInfo account;
        account.mOpenId = openId;
        account.mNickName = std::move(nick);
        account.mHeadUrl = std::move(head);
        account.mSex = std::move(sex);
        account.mRefreshToken = "R1";
        account.mBind = 1;
        ASSERT_TRUE(account.saveItem());
    }

    // Taps the share bar; the button disables itself in its own action, so
    // the driver's answer is not what tells whether it worked.
    void tapShare(const PVAAdShareVC& screen) {
        auto button = screen.shareButton();
        ASSERT_TRUE(button);
        driver.tap(button);
        driver.pump();
    }

    // With no request this gives an empty map, so a comparison fails instead of dereferencing
    // nothing.
    static std::map<std::string, std::string> params(const std::optional<HttpRequest>& request) {
        return request ? ScriptedTransport::parametersOf(*request) : std::map<std::string, std::string>{};
    }

    std::string title(const PVAAdShareVC& screen) const {
        auto label = std::dynamic_pointer_cast<platform::Label>(screen.navView()->viewWithTag(PVAAdShareVC::kTitleTag));
        return label ? label->text() : "<none>";
    }
};

TEST_F(AdShareTest, TheLoadAsksForTheAdAndDrawsItUnderAClearBar) {
    logIn();
    auto screen = open("2002");
    EXPECT_TRUE(driver.isShowing("获取广告..."));
    // aid is the id the screen was opened with, and uid comes from logIn.
    EXPECT_EQ(params(transport->pendingRequest(kLoad)),
              (std::map<std::string, std::string>{{"aid", "2002"}, {"uid", "10001"}}));
    ASSERT_TRUE(transport->replyJson(kLoad, shareReply(7)));
    settle();
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(title(*screen), "红酒");
    EXPECT_EQ(screen->adID(), "7");
    // adInfo keeps the reply's result with Id 7. The screen opened with 2002, so adID follows the
    // reply rather than the opening id.
    EXPECT_EQ(platform::memberText(PBReplyResult(screen->adInfo()), "Id"), "7");
    auto button = screen->shareButton();
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->titleForState(platform::ControlStateNormal), "分享到朋友圈");
    EXPECT_EQ(button->titleColorForState(platform::ControlStateNormal), kOrange);
    // The bar lies over the picture.
    EXPECT_EQ(screen->view()->subviews().front(), screen->contentView());
    EXPECT_FALSE(driver.isVisible(*screen->errorView()));
    EXPECT_EQ(platform::Application::shared().statusBarStyle(), platform::StatusBarStyle::Default);
    // A tap at 15, 42, inside the bar, leaves the screen and restores the light status bar.
    ASSERT_TRUE(driver.tapAt({15, 42}));
    driver.pump();
    EXPECT_NE(nav->topViewController(), screen);
    EXPECT_EQ(platform::Application::shared().statusBarStyle(), platform::StatusBarStyle::LightContent);
}

// The picture fills the screen in pixels; a missing or odd path loads nothing but keeps the bar.
TEST_F(AdShareTest, ThePictureSizeFollowsTheScreenProfile) {
    struct Case {
        const char* profile;
        Json paths;
        std::vector<std::string> urls;
    };
    const std::vector<Case> cases = {
        {"375x667@2", "/ads/red wine.jpg", {"http://127.0.0.1:8080/ads/red%20wine.jpg@1334h_750w_2e"}},
        {"414x736@3", "/ads/a.jpg", {"http://127.0.0.1:8080/ads/a.jpg@2208h_1242w_2e"}},
        {"375x667@2", "", {}},
        {"375x667@2", nullptr, {}},
        {"375x667@2", 12, {}},
        {"375x667@2", "@evil.example/x.jpg", {}},
    };
    // Worked through: 375x667@2 asks for 750w by 1334h and 414x736@3 for 1242w by 2208h. An empty,
    // null, numeric or host-changing path loads nothing. The share bar still spans the bottom 50
    // points at full width.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " " + c.paths.dump());
        platform::Screen::setProfile(platform::ScreenProfile::parse(c.profile));
        transport = std::make_shared<ScriptedTransport>();
        HttpTransport::setShared(transport);
        images->loads.clear();
        auto screen = openLoaded(shareReply(7, c.paths));
        EXPECT_EQ(images->urls(), c.urls);
        ASSERT_TRUE(screen->shareButton());
        EXPECT_EQ(screen->shareButton()->frame(),
                  (platform::Rect{0, platform::Screen::main().height - 50, platform::Screen::main().width, 50}));
    }
}

// What each answer of WeChat does to the button, the messages and the report.
TEST_F(AdShareTest, EachShareAnswerSetsTheButtonAndTheMessage) {
    struct Case {
        const char* name;
        std::optional<int64_t> errCode;  // none: a notification without "Code"
        bool enabledAfter;
        std::optional<std::string> alert;
        bool reported;
    };
    const std::vector<Case> cases = {
        {"sent", platform::WeChatSuccess, false, std::nullopt, true},
        {"cancelled", platform::WeChatErrorUserCancel, true, std::nullopt, false},
        {"failed", platform::WeChatErrorSentFail, true, "分享失败!", false},
        {"no code", std::nullopt, true, "分享失败!", false},
    };
    // The bound account's profile is what a sent share reports.
    logIn();
    bindAccount("oX1", "微信昵称", "http://head", "男");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        transport = std::make_shared<ScriptedTransport>();
        HttpTransport::setShared(transport);
        auto screen = openLoaded();
        tapShare(*screen);
        auto button = screen->shareButton();
        EXPECT_FALSE(button->isEnabled());
        // While a share is outstanding, the disabled button shows a gray title.
        EXPECT_EQ(button->titleColorForState(platform::ControlStateNormal), platform::Color::grayColor());
        auto request = WeChatClient::pendingRequest(WeChatSentRequest::Kind::Share);
        ASSERT_TRUE(request);
        // Scene 1 carries the title, content and Url taken from the reply's Share object.
        EXPECT_EQ(request->share.scene, 1);
        EXPECT_EQ(request->share.message.title, "红酒特惠");
        EXPECT_EQ(request->share.message.description, "买二送一");
        EXPECT_EQ(request->share.message.object.url, "https://share.example/ads/7");

        // With no errCode the notification carries no Code, which counts as a failed share.
        if (c.errCode)
            ASSERT_TRUE(WeChatClient::answerShare(*c.errCode));
        else
            platform::NotificationCenter::post(WeiXinShareDidCompletionNotification, Json::object());
        driver.pump();
        EXPECT_EQ(button->isEnabled(), c.enabledAfter);
        EXPECT_EQ(button->titleColorForState(platform::ControlStateNormal),
                  c.enabledAfter ? kOrange : platform::Color::grayColor());
        EXPECT_EQ(alertMessage(), c.alert);
        // Only a sent share is reported. After a successful report the button stays disabled, and
        // the screen shows its own success text rather than the server's message.
        EXPECT_EQ(transport->hasPending(kReport), c.reported);
        if (c.reported) {
            EXPECT_TRUE(driver.isShowing("处理中..."));
            ASSERT_TRUE(transport->replyJson(kReport, {{"StatusCode", 1}, {"Message", "分享成功，获得2P币"}}));
            settle();
            EXPECT_EQ(alertMessage(), "分享成功!");
            EXPECT_FALSE(button->isEnabled());
        }
        // Any alert is dismissed so that the next case starts without one.
        if (driver.alert()) {
            ASSERT_TRUE(driver.tapAlertButton("确定"));
        }
        nav->popToRootViewControllerAnimated(false);
        driver.pump();
    }
}

// Only the screen's own outstanding share counts, and only its first answer.
TEST_F(AdShareTest, AnswersToOtherSharesAreNotThisAds) {
    logIn();
    auto screen = openLoaded();
    // Nobody here shared: another screen's share (or a late one) changes nothing.
    platform::NotificationCenter::post(WeiXinShareDidCompletionNotification, {{"Code", 1}});
    platform::NotificationCenter::post(WeiXinShareDidCompletionNotification, {{"Code", 0}});
    driver.pump();
    EXPECT_FALSE(transport->hasPending(kReport));
    EXPECT_EQ(alertMessage(), std::nullopt);
    EXPECT_TRUE(screen->shareButton()->isEnabled());

    tapShare(*screen);
    // Set by the tap and cleared by the first answer, after which later answers are ignored.
    EXPECT_TRUE(screen->isShareOutstanding());
    ASSERT_TRUE(WeChatClient::answerShare(platform::WeChatSuccess));
    driver.pump();
    EXPECT_FALSE(screen->isShareOutstanding());
    // A repeated answer neither reports twice nor gives the button back.
    platform::NotificationCenter::post(WeiXinShareDidCompletionNotification, {{"Code", 1}});
    platform::NotificationCenter::post(WeiXinShareDidCompletionNotification, {{"Code", 2}});
    driver.pump();
    // The single pending request is the report from the first answer.
    EXPECT_EQ(transport->pending().size(), 1u);
    EXPECT_FALSE(screen->shareButton()->isEnabled());
}

// A send WeChat's library refuses answers inside the share call; it still is this share's answer.
TEST_F(AdShareTest, ARefusedSendIsReportedAsAFailedShare) {
    auto screen = openLoaded();
    WeChatClient::resetForTests();  // no longer registered: every send is refused
    tapShare(*screen);
    // The refusal comes back inside the tap and is handled like a failed answer: an alert, the
    // button given back, and nothing outstanding.
    EXPECT_EQ(alertMessage(), "分享失败!");
    EXPECT_TRUE(screen->shareButton()->isEnabled());
    EXPECT_FALSE(screen->isShareOutstanding());
}

TEST_F(AdShareTest, WithoutWeChatTheInstallPromptShowsAndTheButtonWaits) {
    auto screen = openLoaded();
    // Without WeChat installed, the tap shows a prompt, sends nothing and leaves the button
    // disabled.
    WeChatClient::setInstalled(false);
    tapShare(*screen);
    EXPECT_EQ(driver.alertTitle(), "提示");
    EXPECT_FALSE(screen->shareButton()->isEnabled());
    EXPECT_TRUE(WeChatClient::sentRequests().empty());
}

// A reply without the shared page's address sends nothing that WeChat could answer.
TEST_F(AdShareTest, WithoutAPageAddressTheShareFailsAtOnce) {
    // A Share that is missing or not an object, or whose Url is missing, empty or not text, fails
    // at the tap without reaching WeChat, and the button comes back orange.
    Json noShare = shareReply();
    noShare["Result"].erase("Share");
    const std::vector<std::pair<const char*, Json>> cases = {
        {"no Share", noShare},
        {"Share not an object", shareReply(7, "/a.jpg", "text")},
        {"no Url", shareReply(7, "/a.jpg", {{"Title", "t"}, {"Content", "c"}})},
        {"empty Url", shareReply(7, "/a.jpg", {{"Title", "t"}, {"Url", ""}})},
        {"Url not text", shareReply(7, "/a.jpg", {{"Title", "t"}, {"Url", 5}})},
    };
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        transport = std::make_shared<ScriptedTransport>();
        HttpTransport::setShared(transport);
        auto screen = openLoaded(reply);
        tapShare(*screen);
        EXPECT_EQ(alertMessage(), "分享失败!");
        EXPECT_TRUE(screen->shareButton()->isEnabled());
        EXPECT_EQ(screen->shareButton()->titleColorForState(platform::ControlStateNormal), kOrange);
        EXPECT_FALSE(screen->isShareOutstanding());
        EXPECT_TRUE(WeChatClient::sentRequests().empty());
        ASSERT_TRUE(driver.tapAlertButton("确定"));
        nav->popToRootViewControllerAnimated(false);
    }
}

// The payload carries the picture that shows at the moment of the tap.
TEST_F(AdShareTest, ThePayloadTakesThePictureShownAtTheTap) {
    // Runs one share on a fresh transport and a freshly registered WeChat. The picture load
    // completes before or after the tap, depending on loadFirst, and the sent thumbnail is
    // returned.
    auto thumbOfShare = [&](bool loadFirst) {
        transport = std::make_shared<ScriptedTransport>();
        HttpTransport::setShared(transport);
        images->loads.clear();
        WeChatClient::resetForTests();
        WXManager::sharedManager()->registerApp();
        auto screen = openLoaded();
        EXPECT_EQ(images->loads.size(), 1u);
        // A 300 by 150 picture at scale 1. Scaled to 128 wide, its 2 to 1 ratio gives 64 high.
        auto picture = platform::Image::withPixels(300, 150, std::vector<uint32_t>(300 * 150, 0xffcc2200), 1);
        if (loadFirst) {
            images->loads.front()->done(picture, std::nullopt);
            driver.pump();
        }
        tapShare(*screen);
        // A picture that arrives later does not change what was sent.
        if (!loadFirst) {
            images->loads.front()->done(picture, std::nullopt);
            driver.pump();
        }
        auto request = WeChatClient::pendingRequest(WeChatSentRequest::Kind::Share);
        EXPECT_TRUE(request);
        nav->popToRootViewControllerAnimated(false);
        // Decodes the request's thumbnail bytes back into an image so that its size can be
        // compared.
        return request ? platform::Image::withData(request->share.message.thumbData) : nullptr;
    };
    auto withPicture = thumbOfShare(true);
    ASSERT_TRUE(withPicture);
    // The picture scaled to WeChat's 128-wide thumbnail.
    EXPECT_EQ(withPicture->pixelWidth(), 128);
    EXPECT_EQ(withPicture->pixelHeight(), 64);
    auto before = thumbOfShare(false);
    ASSERT_TRUE(before);
    // Not yet loaded: the app icon stands in.
    auto icon = platform::Image::named("AppIcon57x57.png");
    ASSERT_TRUE(icon);
    // Only the width is compared against the icon.
    EXPECT_EQ(before->pixelWidth(), icon->pixelWidth());
}

// The report's parameters end at the first value the bound account lacks.
TEST_F(AdShareTest, TheReportStopsAtTheFirstMissingAccountValue) {
    struct Case {
        const char* name;
        std::function<void()> setUp;
        std::map<std::string, std::string> sent;
    };
    const std::vector<Case> cases = {
        {"nothing bound", [] {}, {{"aid", "7"}, {"uid", "10001"}, {"weChatId", ""}}},
        {"no nick name", [] { bindAccount("oA"); }, {{"aid", "7"}, {"uid", "10001"}, {"weChatId", "oA"}}},
        {"nick without head",
         [] { bindAccount("oB", "小微", std::nullopt, "女"); },
         {{"aid", "7"}, {"uid", "10001"}, {"weChatId", "oB"}, {"weChatNick", "小微"}}},
        {"empty nick is a value",
         [] { bindAccount("oC", "", "http://head/c", std::nullopt); },
         {{"aid", "7"}, {"uid", "10001"}, {"weChatId", "oC"}, {"weChatNick", ""}, {"weChatAlbum", "http://head/c"}}},
        {"whole profile",
         [] { bindAccount("oD", "小微", "http://head/d", "未知"); },
         {{"aid", "7"},
          {"uid", "10001"},
          {"weChatId", "oD"},
          {"weChatNick", "小微"},
          {"weChatAlbum", "http://head/d"},
          {"weChatGender", "未知"}}},
    };
    // Each case logs in and unbinds every test account before binding its own, so an account from
    // an earlier case cannot supply values.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logIn();
        // Only this case's account is bound.
        for (const char* openId : {"oA", "oB", "oC", "oD"}) WeiXinInfo::updateBindById(openId, 0);
        c.setUp();
        transport = std::make_shared<ScriptedTransport>();
        HttpTransport::setShared(transport);
        auto screen = openLoaded(shareReply(7));
        tapShare(*screen);
        ASSERT_TRUE(WeChatClient::answerShare(platform::WeChatSuccess));
        driver.pump();
        // Worked through: a nick without a head stops after weChatNick even though the sex is set.
        // An empty nick still counts as a value, so the list goes on. With nothing bound, weChatId
        // goes out empty.
        EXPECT_EQ(params(transport->pendingRequest(kReport)), c.sent);
        nav->popToRootViewControllerAnimated(false);
    }
}

TEST_F(AdShareTest, AFailedReportShowsItsMessageAndKeepsTheButtonDisabled) {
    // Renewal succeeds here, so a 401 renews once and the report is sent again.
    installRenewal(true);
    logIn();
    auto screen = openLoaded();
    tapShare(*screen);
    ASSERT_TRUE(WeChatClient::answerShare(platform::WeChatSuccess));
    driver.pump();
    // A 401 renews and reports once more, gathered afresh.
    ASSERT_TRUE(transport->reply(kReport, 401, ""));
    settle();
    EXPECT_EQ(renewals, 1);
    ASSERT_TRUE(transport->replyJson(kReport, {{"StatusCode", 0}, {"Message", "该广告已分享过，不能重复获得P币"}}));
    settle();
    EXPECT_EQ(alertMessage(), "该广告已分享过，不能重复获得P币");
    EXPECT_FALSE(screen->shareButton()->isEnabled());
    // Two reports in all, the one answered 401 and the retried one. A refused report leaves the
    // button disabled.
    EXPECT_EQ(sent(kReport), 2u);
}

TEST_F(AdShareTest, TheSuccessMessageShowsEvenAfterTheScreenClosed) {
    logIn();
    // The weak pointer shows that the screen is gone before the report is answered, yet the
    // success alert still appears.
    std::weak_ptr<PVAAdShareVC> weak;
    {
        auto screen = openLoaded();
        weak = screen;
        tapShare(*screen);
        ASSERT_TRUE(WeChatClient::answerShare(platform::WeChatSuccess));
        driver.pump();
        nav->popToRootViewControllerAnimated(false);
        driver.pump();
    }
    EXPECT_TRUE(weak.expired());
    ASSERT_TRUE(transport->replyJson(kReport, {{"StatusCode", 1}, {"Message", ""}}));
    settle();
    EXPECT_EQ(alertMessage(), "分享成功!");
}

// Every failed load but a 401 ends with the retry, which asks for the same ad again.
TEST_F(AdShareTest, AFailedLoadOffersARetryOfTheSameAd) {
    struct Case {
        const char* name;
        std::function<bool(ScriptedTransport&)> fail;
        std::optional<std::string> alert;
    };
    const std::vector<Case> cases = {
        {"time-out", [](ScriptedTransport& t) { return t.timeOut(kLoad); }, "请求超时"},
        {"refused with a message",
         [](ScriptedTransport& t) { return t.replyJson(kLoad, {{"StatusCode", 0}, {"Message", "广告已下架"}}); },
         "广告已下架"},
        {"refused silently", [](ScriptedTransport& t) { return t.replyJson(kLoad, {{"StatusCode", 0}}); },
         std::nullopt},
        {"no connection", [](ScriptedTransport& t) { return t.failConnection(kLoad); }, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        transport = std::make_shared<ScriptedTransport>();
        HttpTransport::setShared(transport);
        auto screen = open("2004");
        ASSERT_TRUE(c.fail(*transport));
        settle();
        // A silent refusal or a lost connection may still show an alert; any alert is dismissed
        // before the retry prompt is looked for.
        if (c.alert) {
            EXPECT_EQ(alertMessage(), c.alert);
            ASSERT_TRUE(driver.tapAlertButton("确定"));
        } else if (driver.alert()) {
            ASSERT_TRUE(driver.tapAlertButton("确定"));
        }
        // A failed load leaves nothing in the scroll view.
        EXPECT_TRUE(screen->scrollView()->subviews().empty());
        ASSERT_TRUE(driver.isShowing("点击刷新")) << driver.printScreen();
        ASSERT_TRUE(driver.tapText("点击刷新"));
        driver.pump();
        EXPECT_FALSE(driver.isShowing("点击刷新"));
        EXPECT_TRUE(driver.isShowing("获取广告..."));
        // The retry asks again with the same aid, 2004.
        EXPECT_EQ(params(transport->pendingRequest(kLoad)).at("aid"), "2004");
        ASSERT_TRUE(transport->replyJson(kLoad, shareReply(2004)));
        settle();
        EXPECT_TRUE(screen->shareButton());
        EXPECT_TRUE(screen->errorView()->isHidden());
        nav->popToRootViewControllerAnimated(false);
    }
}

TEST_F(AdShareTest, A401WhoseRenewalFailsLeavesOnlyTheBar) {
    // With the renewal failing, the screen shows only the bar: no retry, no share button and no
    // alert.
    installRenewal(false);
    auto screen = open();
    ASSERT_TRUE(transport->reply(kLoad, 401, ""));
    settle();
    EXPECT_EQ(renewals, 1);
    EXPECT_TRUE(screen->errorView()->isHidden());
    EXPECT_FALSE(screen->shareButton());
    EXPECT_EQ(alertMessage(), std::nullopt);
}
