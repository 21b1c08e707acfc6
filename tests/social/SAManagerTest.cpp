/*
 * Tests the Weibo share and sign-in wrapper SAManager against the fake Weibo client. SetUp resets
 * the client and the manager and registers the app; TearDown drains the background queue before
 * resetting, so work a test started finishes against the same state. Shares are read back as
 * recorded requests, Weibo's answers are simulated as URLs passed to handleOpenURL, and
 * completions run only when the main queue is pumped. SAProfileTest adds a local dev server and
 * points the Weibo API base URL at it, so profile fetches go over HTTP to scripted or file-backed
 * replies.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devserver/DevServer.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/core/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Settings.h"
#include "platform/services/WeiboClient.h"
#include "platform/testing/Driver.h"
#include "platform/testing/TestContext.h"
#include "social/SAArticleData.h"
#include "social/SAAudioData.h"
#include "social/SAManager.h"
#include "social/SAPictureData.h"
#include "social/SATextData.h"
#include "social/SAVideoData.h"
#include "social/WXWebRequest.h"

using platform::WeiboClient;
using platform::WeiboMediaObject;
using platform::WeiboSentRequest;

namespace {

// Builds an image of the given size filled with one constant pixel value, so thumbnail checks
// depend only on its dimensions.
std::shared_ptr<platform::Image> weiboImage(int width, int height) {
    return platform::Image::withPixels(width, height, std::vector<uint32_t>(size_t(width) * height, 0xff3366cc));
}

// Joins `times` copies of `piece`; limits below count these copies, not UTF-8 bytes.
std::string weiboText(const std::string& unit, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += unit;
    return out;
}

class SAManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        WeiboClient::resetForTests();
        SAManager::resetForTests();
        manager = SAManager::sharedManager();
        manager->registerApp();
    }
    void TearDown() override {
        platform::BackgroundQueue::drain();
        WeiboClient::resetForTests();
        SAManager::resetForTests();
    }

    // Unlike the share filters of the other tests, this returns every request the client recorded.
    static std::vector<WeiboSentRequest> sent() { return WeiboClient::sentRequests(); }
    // Returns a default request when none was sent, so checks fail instead of reading back() of an
    // empty vector.
    static WeiboSentRequest lastSent() {
        auto all = sent();
        return all.empty() ? WeiboSentRequest{} : all.back();
    }
    // The Weibo app answers the newest share and hands the answer back to the app.
    bool answerShare(int64_t status) {
        // With nothing pending no URL is built, and the result is false instead of dereferencing
        // an empty optional.
        auto url = WeiboClient::answerShareURL(status);
        return url && manager->handleOpenURL(*url);
    }

    platform::testing::TestContext context;
    platform::testing::Driver driver;
    std::shared_ptr<SAManager> manager;
};

}  // namespace

// Audio and video payloads also carry a page URL, yet the play address wins; each case must add
// exactly one request.
TEST_F(SAManagerTest, EachPayloadGoesToTheShareOfItsMostSpecificKind) {
    auto audio = std::make_shared<SAAudioData>();
    audio->mUrl = "http://page";
    audio->mAudioUrl = "http://music";
    auto video = std::make_shared<SAVideoData>();
    video->mUrl = "http://page";
    video->mVideoUrl = "http://video";
    auto article = std::make_shared<SAArticleData>();
    article->mUrl = "http://article";
    auto url = std::make_shared<SAUrlData>();
    url->mUrl = "http://plain";
    auto text = std::make_shared<SATextData>();
    text->mText = "你好";
    auto picture = std::make_shared<SAPictureData>();
    picture->mImage = weiboImage(20, 20);

    struct Case {
        const char* name;
        std::shared_ptr<SAData> data;
        std::optional<WeiboMediaObject::Kind> kind;
        std::string address;
        bool thumbnail;
    };
    const Case cases[] = {
        {"music before web page", audio, WeiboMediaObject::Kind::Music, "http://music", true},
        {"video before web page", video, WeiboMediaObject::Kind::Video, "http://video", true},
        {"article", article, WeiboMediaObject::Kind::WebPage, "http://article", true},
        {"web page without image", url, WeiboMediaObject::Kind::WebPage, "http://plain", false},
    };
    for (const auto& c : cases) {
        manager->shareToSA(c.data);
        auto request = lastSent();
        // &c - cases is the zero-based case index, so the third case expects three requests.
        ASSERT_EQ(sent().size(), size_t(&c - cases) + 1) << c.name;
        ASSERT_TRUE(request.message.mediaObject) << c.name;
        EXPECT_EQ(request.message.mediaObject->kind, *c.kind) << c.name;
        EXPECT_EQ(request.message.mediaObject->url, c.address) << c.name;
        EXPECT_EQ(request.message.mediaObject->thumbnailData.has_value(), c.thumbnail) << c.name;
        // The object id is the current time in whole seconds.
        EXPECT_EQ(request.message.mediaObject->objectId, "1773540000") << c.name;
        // Media shares carry their content only in the media object and send no text.
        EXPECT_FALSE(request.message.text) << c.name;
    }
    // Text travels as message text alone; a picture travels as image data that decodes back to an
    // image.
    manager->shareToSA(text);
    EXPECT_EQ(lastSent().message.text, "你好");
    EXPECT_FALSE(lastSent().message.mediaObject);
    manager->shareToSA(picture);
    ASSERT_TRUE(lastSent().message.imageData);
    EXPECT_TRUE(platform::Image::withData(*lastSent().message.imageData)) << "JPEG of the picture";

    // A null payload and a bare SAData send nothing and raise no alert.
    size_t before = sent().size();
    manager->shareToSA(nullptr);
    manager->shareToSA(std::make_shared<SAData>());
    EXPECT_EQ(sent().size(), before) << "nil and bare payloads are ignored";
    EXPECT_FALSE(driver.alert());
}

// Text is cut at 140 units: 140 "微" are sent whole although they take 420 UTF-8 bytes.
TEST_F(SAManagerTest, TextsTitlesAndDescriptionsAreCutAtWeibosLimits) {
    struct Case {
        const char* name;
        std::string input;
        std::string expected;
    };
    const Case texts[] = {
        {"140 sent whole", weiboText("微", 140), weiboText("微", 140)},
        {"141 cut to 140", weiboText("a", 141), weiboText("a", 140)},
        // A pair straddling unit 140 is dropped whole rather than split.
        {"pair at the edge", weiboText("a", 139) + "😀", weiboText("a", 139)},
    };
    for (const auto& c : texts) {
        auto text = std::make_shared<SATextData>();
        text->mText = c.input;
        manager->shareToSA(text);
        EXPECT_EQ(lastSent().message.text, c.expected) << c.name;
    }
    const Case titles[] = {
        {"1024 sent whole", weiboText("t", 1024), weiboText("t", 1024)},
        {"1025 cut to 1024", weiboText("t", 1025), weiboText("t", 1024)},
    };
    // Title and description get the same input, so each case checks that both are cut at 1024.
    for (const auto& c : titles) {
        auto page = std::make_shared<SAUrlData>();
        page->mTitle = c.input;
        page->mDescription = c.input;
        manager->shareToSA(page);
        EXPECT_EQ(lastSent().message.mediaObject->title, c.expected) << c.name;
        EXPECT_EQ(lastSent().message.mediaObject->description, c.expected) << c.name;
    }
}

// Thumbnails keep their aspect ratio: 256 by 100 is halved to 128 by 50, an image already 128 wide
// is kept, and without an image the 57-by-57 app icon is used; each must fit in 32 KiB.
TEST_F(SAManagerTest, ThumbnailsAre128WideAtMostAndTheAppIconWithoutPicture) {
    struct Case {
        const char* name;
        std::shared_ptr<platform::Image> image;
        int width, height;
    };
    const Case cases[] = {
        {"wider than 128: scaled", weiboImage(256, 100), 128, 50},
        {"exactly 128: kept", weiboImage(128, 40), 128, 40},
        {"no picture: the app icon", nullptr, 57, 57},
    };
    for (const auto& c : cases) {
        auto video = std::make_shared<SAVideoData>();
        video->mImage = c.image;
        manager->shareToSA(video);
        auto data = lastSent().message.mediaObject->thumbnailData;
        ASSERT_TRUE(data) << c.name;
        auto thumb = platform::Image::withData(*data);
        ASSERT_TRUE(thumb) << c.name;
        EXPECT_EQ(thumb->pixelWidth(), c.width) << c.name;
        EXPECT_EQ(thumb->pixelHeight(), c.height) << c.name;
        // 32 KiB is 32768 bytes.
        EXPECT_LE(data->size(), 32u * 1024u) << c.name;
    }
}

// A picture without an image is refused before sending with a one-button alert whose message ends
// in two full-width exclamation marks.
TEST_F(SAManagerTest, APictureWithoutImageIsRefusedWithTwoExclamationMarks) {
    manager->shareToSA(std::make_shared<SAPictureData>());
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(driver.alertTitle(), "提示");
    EXPECT_EQ(driver.alertMessage(), "分享失败！！");
    EXPECT_EQ(driver.alertButtons(), std::vector<std::string>{"确定"});
}

// Only success and user cancel are special: cancel shows no alert, and every other status, even an
// unknown one such as 42, shows the failure message.
TEST_F(SAManagerTest, TheShareOutcomeIsShownByTheWrapper) {
    struct Case {
        int64_t status;
        std::optional<std::string> message;
    };
    const Case cases[] = {
        {platform::WeiboStatusSuccess, "分享成功！"},
        {platform::WeiboStatusUserCancel, std::nullopt},
        {platform::WeiboStatusSentFail, "分享失败！"},
        {platform::WeiboStatusAuthDeny, "分享失败！"},
        {42, "分享失败！"},
    };
    for (const auto& c : cases) {
        auto text = std::make_shared<SATextData>();
        text->mText = "hi";
        manager->shareToSA(text);
        ASSERT_TRUE(answerShare(c.status)) << c.status;
        EXPECT_EQ(driver.alertMessage(), c.message) << c.status;
        // Each alert is tapped away so the next case's alert is read fresh.
        if (c.message) {
            EXPECT_EQ(driver.alertTitle(), "提示");
            EXPECT_EQ(driver.alertButtons(), std::vector<std::string>{"确定"});
            ASSERT_TRUE(driver.tapAlertButton("确定"));
        }
    }
}

// Nothing was sent, so no answer exists, and a hand-built response URL with the app's own scheme
// is refused as well as a foreign one.
TEST_F(SAManagerTest, OnlyAnswersToRequestsSentAreTakenAndOnlyOnce) {
    EXPECT_FALSE(WeiboClient::answerShareURL(0)) << "nothing was sent";
    EXPECT_FALSE(manager->handleOpenURL("wb" + WeiboClient::registeredAppKey() + "://response?id=7"));
    EXPECT_FALSE(manager->handleOpenURL("http://example.com/"));
    auto text = std::make_shared<SATextData>();
    text->mText = "hi";
    manager->shareToSA(text);
    auto url = WeiboClient::answerShareURL(0);
    ASSERT_TRUE(url);
    EXPECT_TRUE(manager->handleOpenURL(*url));
    ASSERT_TRUE(driver.tapAlertButton("确定"));
    // The answer has been consumed, so handing it over again is refused and shows no alert.
    EXPECT_FALSE(manager->handleOpenURL(*url)) << "a second hand-over of the same answer";
    EXPECT_FALSE(driver.alert());
}

// While Weibo is not installed the install prompt comes first; cancel opens nothing, install opens
// exactly the install URL, and no request is recorded.
TEST_F(SAManagerTest, WithoutWeiboTheInstallPromptShowsAndNothingIsSent) {
    WeiboClient::setInstalled(false);
    manager->shareToSA(std::make_shared<SAPictureData>());  // the prompt comes before the picture check
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(driver.alertTitle(), "提示");
    EXPECT_EQ(driver.alertMessage(), "尚未安装\"微博\", 无法使用此功能");
    EXPECT_EQ(driver.alertButtons(), (std::vector<std::string>{"取消", "现在安装"}));
    ASSERT_TRUE(driver.tapAlertButton("取消"));
    EXPECT_TRUE(platform::Application::shared().openedURLs().empty());

    auto text = std::make_shared<SATextData>();
    manager->shareToSA(text);
    ASSERT_TRUE(driver.tapAlertButton("现在安装"));
    EXPECT_EQ(platform::Application::shared().openedURLs(), std::vector<std::string>{WeiboClient::installUrl()});
    EXPECT_TRUE(sent().empty());
}

// Two authorize calls before any answer: only one request is pending, built from the second call,
// and only the second completion runs.
TEST_F(SAManagerTest, SignInHandsTheGrantToTheLatestCompletionLater) {
    std::vector<std::string> heard;
    manager->authorize("http://redirect/a", [&](bool ok, std::optional<SAAuthorization>) {
        heard.push_back(std::string("first ") + (ok ? "ok" : "no"));
    });
    std::optional<SAAuthorization> grant;
    manager->authorize("http://redirect/b", [&](bool ok, std::optional<SAAuthorization> g) {
        heard.push_back(std::string("second ") + (ok ? "ok" : "no"));
        grant = g;
    });
    // The pending request carries the latest redirect URI and asks for scope "all".
    auto request = WeiboClient::pendingRequest(WeiboSentRequest::Kind::Authorize);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->redirectUri, "http://redirect/b");
    EXPECT_EQ(request->scope, "all");

    // Status 0 with a uid, a token and an expiry time in seconds passed through as a double.
    auto url = WeiboClient::answerAuthorizeURL(0, "1234567890", "2.00token", 1800000000.0);
    ASSERT_TRUE(url);
    ASSERT_TRUE(manager->handleOpenURL(*url));
    // Nothing is heard before the pump because completions are posted to the main queue.
    EXPECT_TRUE(heard.empty()) << "the completion runs later, on the main queue";
    driver.pump();
    EXPECT_EQ(heard, std::vector<std::string>{"second ok"}) << "the new call replaced the pending completion";
    ASSERT_TRUE(grant);
    EXPECT_EQ(grant->openId, "1234567890");
    EXPECT_EQ(grant->accessToken, "2.00token");
    EXPECT_EQ(grant->expirationDate, 1800000000.0);
    // The manager keeps the grant's openId and accessToken after the completion ran.
    EXPECT_EQ(manager->openId(), "1234567890");
    EXPECT_EQ(manager->accessToken(), "2.00token");
}

// One good sign-in is stored first; then an empty token and a missing token must each fail without
// a grant and without replacing it.
TEST_F(SAManagerTest, ASignInWithoutTokenFailsAndKeepsTheLastGrant) {
    manager->authorize("r", [](bool, std::optional<SAAuthorization>) {});
    manager->handleOpenURL(*WeiboClient::answerAuthorizeURL(0, "111", "tok", 1800000000.0));
    driver.pump();
    for (std::optional<std::string> token : {std::optional<std::string>(""), std::optional<std::string>()}) {
        std::optional<bool> ok;
        // Starts as true so that a completion that never runs also fails the check below.
        bool gotGrant = true;
        manager->authorize("r", [&](bool success, std::optional<SAAuthorization> g) {
            ok = success;
            gotGrant = g.has_value();
        });
        ASSERT_TRUE(manager->handleOpenURL(*WeiboClient::answerAuthorizeURL(0, "222", token, std::nullopt)));
        driver.pump();
        EXPECT_EQ(ok, false);
        EXPECT_FALSE(gotGrant);
        EXPECT_EQ(manager->openId(), "111") << "the last successful sign-in stays";
        EXPECT_EQ(manager->accessToken(), "tok");
    }
}

// Runs a local dev server backed by a data file from the bundle and routes the manager's Weibo API
// calls to it.
class SAProfileTest : public SAManagerTest {
protected:
    void SetUp() override {
        SAManagerTest::SetUp();
        devserver::DevServer::Options options;
        options.dataFile = platform::Bundle::resourcesPath() + "/devserver-data.json";
        server = std::make_unique<devserver::DevServer>(options);
        ASSERT_TRUE(server->start());
        // The settings override sends Weibo API calls to the dev server's "weibo/" path.
        platform::Settings::overrideValue("weibo_api_base_url", server->baseUrl() + "weibo/");
    }
    // Background work is drained before the server stops, so a fetch still in flight is not cut
    // off mid-test.
    void TearDown() override {
        platform::BackgroundQueue::drain();
        server->stop();
        SAManagerTest::TearDown();
    }
    // A token the Weibo web API knows, as the Weibo app would get it.
    std::string tokenFor(const std::string& uid) {
        // Any step that fails, fetch, parse or a missing member, gives an empty token.
        auto reply = WXFetchText(server->baseUrl() + "weibo/stand-in/token?uid=" + uid);
        auto json = reply ? platform::parseJson(*reply) : std::nullopt;
        return json ? platform::memberString(*json, "access_token").value_or("") : "";
    }
    // Asks for the profile, lets Weibo sign in with `token`, and waits for the answer.
    std::optional<std::optional<platform::Json>> profileWith(std::optional<std::string> token, int64_t status = 0) {
        // Returns no value when no answer URL exists or handleOpenURL refuses it; otherwise the
        // main queue is pumped until the completion runs or the limit of 10 passes.
        std::optional<std::optional<platform::Json>> heard;
        manager->getUserInfo("http://redirect", [&](std::optional<platform::Json> profile) { heard = profile; });
        auto url = WeiboClient::answerAuthorizeURL(status, "1234567890", token, 1800000000.0);
        if (!url || !manager->handleOpenURL(*url)) return std::nullopt;
        // If the wait ends without the completion, heard is still empty and so is the result.
        platform::MainQueue::pumpUntil([&] { return heard.has_value(); }, 10);
        return heard;
    }

    std::unique_ptr<devserver::DevServer> server;
};

// The profile comes from the dev server's data for uid 1234567890.
TEST_F(SAProfileTest, ASignedInUserGetsTheirWeiboProfile) {
    auto heard = profileWith(tokenFor("1234567890"));
    ASSERT_TRUE(heard) << "the profile completion ran";
    ASSERT_TRUE(*heard);
    EXPECT_EQ(platform::memberString(**heard, "screen_name"), "派沃小博");
    EXPECT_EQ(platform::memberString(**heard, "idstr"), "1234567890");
}

// Each case breaks one step: a cancelled sign-in, an unknown token, a non-JSON body, a JSON array,
// or an HTTP 500; each must still run the completion, with no profile.
TEST_F(SAProfileTest, EveryFailureGivesTheProfileCompletionNothing) {
    struct Case {
        const char* name;
        std::optional<std::string> scriptedBody;
        int scriptedStatus;
        bool goodToken;
        int64_t status;
    };
    const Case cases[] = {
        {"sign-in cancelled", std::nullopt, 0, true, platform::WeiboStatusUserCancel},
        {"a token the API does not know", std::nullopt, 0, false, 0},
        {"a reply that is not JSON", "<html>busy</html>", 200, true, 0},
        {"a JSON reply that is no object", "[1, 2]", 200, true, 0},
        {"a server error", "{}", 500, true, 0},
    };
    for (const auto& c : cases) {
        // A scripted reply is queued for the users/show.json path, so the server's next answer
        // there is that status and body.
        if (c.scriptedBody)
            server->script().push("weibo/2/users/show.json",
                                  devserver::ScriptedReply::with(c.scriptedStatus, *c.scriptedBody));
        // A good token is fetched from the server; the unknown one is a fixed string the server
        // has no record of.
        std::optional<std::string> token = c.goodToken ? tokenFor("1234567890") : "2.00unknown";
        // A cancelled sign-in carries no token at all.
        if (c.status != 0) token.reset();
        auto heard = profileWith(token, c.status);
        ASSERT_TRUE(heard) << c.name << ": the completion must run";
        EXPECT_FALSE(*heard) << c.name;
    }
}
