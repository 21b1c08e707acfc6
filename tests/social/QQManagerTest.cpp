/*
 * Tests the QQ share and sign-in wrapper against the platform's fake QQ client and test UI driver.
 * Each test starts with the client and the manager reset. It calls the manager's share, authorize
 * or profile methods, then checks the requests the fake client recorded, the alert the driver
 * sees, or completions that run only once driver.pump() drains the main queue. QQ's replies are
 * simulated by asking the client for an answer URL and handing it to handleOpenURL, so a request
 * must always be sent before it can be answered.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/graphics/Image.h"
#include "platform/core/MainQueue.h"
#include "platform/services/QQClient.h"
#include "platform/testing/Driver.h"
#include "platform/testing/TestContext.h"
#include "social/QQArticleData.h"
#include "social/QQAudioData.h"
#include "social/QQManager.h"
#include "social/QQPictureData.h"
#include "social/QQTextData.h"
#include "social/QQVideoData.h"

using platform::QQClient;
using platform::QQSentRequest;
using platform::QQShareContent;

namespace {

// Builds an image of the given size filled with one constant pixel value, so preview checks depend
// only on its width and height.
std::shared_ptr<platform::Image> solid(int width, int height) {
    return platform::Image::withPixels(width, height, std::vector<uint32_t>(size_t(width) * height, 0xff3366cc));
}

// Joins `times` copies of `unit`, so lengths count copies rather than bytes: repeat("字", 1536) is
// 1536 characters but 4608 UTF-8 bytes; zero copies give an empty string.
std::string repeat(const std::string& unit, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += unit;
    return out;
}

// Creates a payload of type T with mType set; mType picks the share target, which the first test's
// cases show (types 1 and 2 on pages go to QZone, type 2 on text still goes to a chat).
template <class T>
std::shared_ptr<T> payload(int64_t type) {
    auto data = std::make_shared<T>();
    data->mType = type;
    return data;
}

// Gives every test a fresh shared manager, a test context and a driver, plus helpers that read
// back only the share requests.
class QQManagerTest : public ::testing::Test {
protected:
    // The client and the manager are reset before the shared manager is fetched, so no request,
    // answer or sign-in from an earlier test is seen.
    void SetUp() override {
        QQClient::resetForTests();
        QQManager::resetForTests();
        manager = QQManager::sharedManager();
    }
    // Resets again after the test so state it leaves does not leak into whatever runs next.
    void TearDown() override {
        QQManager::resetForTests();
        QQClient::resetForTests();
    }

    // Keeps only Share requests, so sign-in and profile requests sent in the same test do not
    // shift the counts and indexes the share tests rely on.
    static std::vector<QQSentRequest> shares() {
        std::vector<QQSentRequest> out;
        for (auto& r : QQClient::sentRequests())
            if (r.kind == QQSentRequest::Kind::Share) out.push_back(r);
        return out;
    }
    // Returns a default request when nothing was shared, so a check on it fails rather than
    // calling back() on an empty vector.
    static QQSentRequest lastShare() {
        auto all = shares();
        return all.empty() ? QQSentRequest{} : all.back();
    }

    // The driver is the window on the visible alert and on the main queue that pump() drains.
    platform::testing::TestContext context;
    platform::testing::Driver driver;
    std::shared_ptr<QQManager> manager;
};

}  // namespace

// Cases run in order on one manager, so after case k (counted from zero) exactly k + 1 shares must
// exist: each payload yields one share.
TEST_F(QQManagerTest, EachPayloadGoesToTheShareOfItsKindAndTarget) {
    auto audio = payload<QQAudioData>(0);
    audio->mUrl = "http://page";
    audio->mAudioUrl = "http://music";
    audio->mImageUrl = "http://cover";
    auto video = payload<QQVideoData>(1);
    video->mVideoUrl = "http://video";
    auto news = payload<QQArticleData>(2);
    news->mUrl = "http://news";
    auto page = payload<QQUrlData>(0);
    page->mUrl = "http://plain";
    auto text = payload<QQTextData>(2);
    text->mText = "你好";

    struct Case {
        const char* name;
        std::shared_ptr<QQData> data;
        QQShareContent::Kind kind;
        QQSentRequest::Target target;
    };
    const Case cases[] = {
        {"music before web page", audio, QQShareContent::Kind::Audio, QQSentRequest::Target::Chat},
        {"video before web page, type 1 to QZone", video, QQShareContent::Kind::Video, QQSentRequest::Target::QZone},
        {"news page, type 2 to QZone", news, QQShareContent::Kind::News, QQSentRequest::Target::QZone},
        {"web page", page, QQShareContent::Kind::WebPage, QQSentRequest::Target::Chat},
        {"text of type 2 to a chat", text, QQShareContent::Kind::Text, QQSentRequest::Target::Chat},
    };
    for (const auto& c : cases) {
        manager->shareToQQ(c.data);
        // &c - cases is the case's index, so the first case expects one share, the fifth expects
        // five.
        ASSERT_EQ(shares().size(), size_t(&c - cases) + 1) << c.name;
        EXPECT_EQ(lastShare().content.kind, c.kind) << c.name;
        EXPECT_EQ(lastShare().target, c.target) << c.name;
    }
    // The music share keeps the page, play and cover addresses apart; the later lines index the
    // shares in the order of the cases.
    auto music = shares()[0].content;
    EXPECT_EQ(music.url, "http://page");
    EXPECT_EQ(music.playUrl, "http://music");
    EXPECT_EQ(music.previewImageUrl, "http://cover");
    EXPECT_TRUE(music.previewData.empty()) << "music carries an image address, not image data";
    EXPECT_EQ(shares()[1].content.playUrl, "http://video");
    // The web-page share (index 3) and the news share (index 2) both carry a content type of zero.
    EXPECT_EQ(shares()[3].content.contentType, 0);
    EXPECT_FALSE(shares()[2].content.contentType);

    // A null payload and a bare QQData match no kind, so the count stays at the five shares above.
    manager->shareToQQ(nullptr);
    manager->shareToQQ(std::make_shared<QQData>());
    EXPECT_EQ(shares().size(), 5u) << "nil and bare payloads are ignored";
}

// Each case decodes the preview bytes back to an image and compares its pixel size: 57 by 57 is
// the app icon.
TEST_F(QQManagerTest, PreviewsAreTheWholeImageOrTheAppIcon) {
    struct Case {
        const char* name;
        std::shared_ptr<QQData> data;
        int width, height;
    };
    auto wide = payload<QQArticleData>(0);
    wide->mImage = solid(300, 100);
    const Case cases[] = {
        {"news page: its own image, not scaled to 128", wide, 300, 100},
        {"news page without image: the app icon", payload<QQArticleData>(0), 57, 57},
        {"web page: always the app icon", payload<QQUrlData>(0), 57, 57},
    };
    for (const auto& c : cases) {
        manager->shareToQQ(c.data);
        auto preview = platform::Image::withData(lastShare().content.previewData);
        ASSERT_TRUE(preview) << c.name;
        EXPECT_EQ(preview->pixelWidth(), c.width) << c.name;
        EXPECT_EQ(preview->pixelHeight(), c.height) << c.name;
    }
    // A picture share sends the image bytes both as data and as the preview, with an empty title.
    auto picture = payload<QQPictureData>(0);
    picture->mImage = solid(40, 30);
    manager->shareToQQ(picture);
    EXPECT_EQ(lastShare().content.kind, QQShareContent::Kind::Image);
    EXPECT_FALSE(lastShare().content.data.empty());
    EXPECT_EQ(lastShare().content.previewData, lastShare().content.data) << "the picture is its own preview";
    EXPECT_EQ(lastShare().content.title, "");
}

// One table covers three limits; the limit value also picks which field is filled: 1536 is the
// text share, 128 a page title and 512 a page description.
TEST_F(QQManagerTest, TextsTitlesAndDescriptionsAreCutAtQQsLimits) {
    struct Case {
        const char* name;
        size_t limit;
        std::string input, expected;
    };
    // Limits count UTF-16 units: 1536 "字" are sent whole, while the emoji, two units, after 1535
    // "a" would end at unit 1537 and is dropped whole rather than split.
    const Case cases[] = {
        {"text 1536 whole", 1536, repeat("字", 1536), repeat("字", 1536)},
        {"text 1537 cut", 1536, repeat("a", 1537), repeat("a", 1536)},
        {"text pair at the edge", 1536, repeat("a", 1535) + "😀", repeat("a", 1535)},
        {"title 128 whole", 128, repeat("t", 128), repeat("t", 128)},
        {"title 129 cut", 128, repeat("t", 129), repeat("t", 128)},
        {"title pair at the edge", 128, repeat("t", 127) + "😀", repeat("t", 127)},
        {"description 512 whole", 512, repeat("d", 512), repeat("d", 512)},
        {"description 513 cut", 512, repeat("d", 513), repeat("d", 512)},
    };
    for (const auto& c : cases) {
        if (c.limit == 1536) {
            auto text = payload<QQTextData>(0);
            text->mText = c.input;
            manager->shareToQQ(text);
            EXPECT_EQ(lastShare().content.text, c.expected) << c.name;
        } else {
            // The conditional expression yields an lvalue, so the assignment below fills either
            // the title or the description of the same page.
            auto page = payload<QQUrlData>(0);
            (c.limit == 128 ? page->mTitle : page->mDescription) = c.input;
            manager->shareToQQ(page);
            EXPECT_EQ(c.limit == 128 ? lastShare().content.title : lastShare().content.description, c.expected)
                << c.name;
        }
    }
}

// Every case is refused with a one-button alert before anything is sent: types of 1 mean QZone,
// which rejects text and pictures even when they have an image, and a chat picture without an
// image fails outright.
TEST_F(QQManagerTest, QZoneRefusesTextAndPicturesAndAPictureNeedsAnImage) {
    struct Case {
        std::shared_ptr<QQData> data;
        const char* message;
    };
    auto qzonePicture = payload<QQPictureData>(1);
    qzonePicture->mImage = solid(10, 10);
    const Case cases[] = {
        {payload<QQTextData>(1), "QQ空间不支持纯文字分享！"},
        {qzonePicture, "QQ空间不支持纯图片分享！"},
        {payload<QQPictureData>(1), "QQ空间不支持纯图片分享！"},
        {payload<QQPictureData>(0), "分享失败！！"},
    };
    for (const auto& c : cases) {
        manager->shareToQQ(c.data);
        EXPECT_EQ(driver.alertTitle(), "提示") << c.message;
        EXPECT_EQ(driver.alertMessage(), c.message);
        EXPECT_EQ(driver.alertButtons(), std::vector<std::string>{"确定"});
        // The alert is tapped away so the next case's alert is the one the driver reads.
        ASSERT_TRUE(driver.tapAlertButton("确定"));
    }
    EXPECT_TRUE(shares().empty());
}

// The result string from QQ must be a whole integer with nothing around it: "0" is success, "-4"
// shows no alert, and any other text, a space, a suffix, a decimal or a number too big for int64
// shows failure; a type-1 answer is taken but is no share answer.
TEST_F(QQManagerTest, TheShareResultIsReadStrictlyAndShownWithAPlainExclamationMark) {
    struct Case {
        std::string result;
        int64_t type;
        std::optional<std::string> message;
    };
    const Case cases[] = {
        {"0", 2, "分享成功!"},  {"-4", 2, std::nullopt},  {"-1", 2, "分享失败!"},
        {"ok", 2, "分享失败!"}, {"", 2, "分享失败!"},     {" 0", 2, "分享失败!"},
        {"0x", 2, "分享失败!"}, {"-4.0", 2, "分享失败!"}, {"99999999999999999999", 2, "分享失败!"},
        {"0", 1, std::nullopt},  // not a share answer
    };
    for (const auto& c : cases) {
        manager->shareToQQ(payload<QQUrlData>(0));
        // An answer URL exists only while a share is pending, so each case shares first.
        auto url = QQClient::answerShareURL(c.result, c.type);
        ASSERT_TRUE(url);
        // handleOpenURL accepts every case here, including the ones that show no alert.
        ASSERT_TRUE(manager->handleOpenURL(*url)) << c.result;
        EXPECT_EQ(driver.alertMessage(), c.message) << "result \"" << c.result << "\"";
        if (c.message) {
            ASSERT_TRUE(driver.tapAlertButton("确定"));
        }
    }
    // The same answer handed over twice, and an answer to nothing, are not taken.
    manager->shareToQQ(payload<QQUrlData>(0));
    // Answers the one pending share; handing the same URL over a second time is then refused.
    auto url = QQClient::answerShareURL("0");
    ASSERT_TRUE(manager->handleOpenURL(*url));
    ASSERT_TRUE(driver.tapAlertButton("确定"));
    EXPECT_FALSE(manager->handleOpenURL(*url));
    // With no share pending there is nothing to answer, so no URL is built.
    EXPECT_FALSE(QQClient::answerShareURL("0"));
}

// While QQ is not installed every share stops at a two-button install prompt; only the install
// button opens the install address, and no share is ever recorded.
TEST_F(QQManagerTest, WithoutQQTheInstallPromptShowsAndNothingIsSent) {
    QQClient::setInstalled(false);
    manager->shareToQQ(payload<QQTextData>(1));  // the prompt comes before QZone's refusal
    EXPECT_EQ(driver.alertMessage(), "尚未安装\"QQ\", 无法使用此功能");
    EXPECT_EQ(driver.alertButtons(), (std::vector<std::string>{"取消", "现在安装"}));
    // Cancel closes the prompt without opening any URL.
    ASSERT_TRUE(driver.tapAlertButton("取消"));
    EXPECT_TRUE(platform::Application::shared().openedURLs().empty());
    // A second share brings the prompt again; this time installing opens exactly the one install
    // URL.
    manager->shareToQQ(payload<QQUrlData>(0));
    ASSERT_TRUE(driver.tapAlertButton("现在安装"));
    EXPECT_EQ(platform::Application::shared().openedURLs(), std::vector<std::string>{QQClient::installUrl()});
    EXPECT_TRUE(shares().empty());
}

// For each answer, the manager's completion must not run inside handleOpenURL but only after the
// main queue is pumped, with a grant only on success.
TEST_F(QQManagerTest, SignInStatusesReachTheCompletionLater) {
    struct Case {
        const char* name;
        int answer;  // 0 signed in, 1 refused, 2 cancelled, 3 no network, 4 signed in without token
        int64_t status;
    };
    const Case cases[] = {
        {"signed in", 0, QQAuthorizeSucceeded}, {"refused", 1, QQAuthorizeFailed},
        {"cancelled", 2, QQAuthorizeCancelled}, {"no network", 3, QQAuthorizeNoNetwork},
        {"empty token", 4, QQAuthorizeFailed},
    };
    for (const auto& c : cases) {
        std::optional<int64_t> status;
        std::optional<QQAuthorization> grant;
        manager->authorize({"get_user_info"}, [&](int64_t s, std::optional<QQAuthorization> g) {
            status = s;
            grant = g;
        });
        // The sign-in request asks for exactly the permissions passed to authorize and goes to the
        // QQ app, not to a browser.
        auto request = QQClient::pendingRequest(QQSentRequest::Kind::SignIn);
        ASSERT_TRUE(request) << c.name;
        EXPECT_EQ(request->permissions, std::vector<std::string>{"get_user_info"});
        EXPECT_FALSE(request->inBrowser);
        std::optional<std::string> url;
        switch (c.answer) {
            case 0:
                // The token expires 7776000 seconds, that is 90 days, from now.
                url = QQClient::answerSignInURL("OPENID1", "TOKEN1", platform::Clock::now() + 7776000);
                break;
            case 1:
                url = QQClient::answerSignInRefusedURL(false);
                break;
            case 2:
                url = QQClient::answerSignInRefusedURL(true);
                break;
            case 3:
                // A network failure is raised by the client itself, so no URL exists and
                // handleOpenURL is skipped below.
                ASSERT_TRUE(QQClient::failSignInForNoNetwork());
                break;
            case 4:
                url = QQClient::answerSignInURL("OPENID2", "", std::nullopt);
                break;
        }
        if (url) {
            ASSERT_TRUE(manager->handleOpenURL(*url)) << c.name;
        }
        // Checked before the pump: a status here would mean the completion ran synchronously.
        EXPECT_FALSE(status) << c.name << ": not inside the library's callback";
        driver.pump();
        EXPECT_EQ(status, c.status) << c.name;
        // Only a success carries a grant; an empty token counts as a failure with no grant.
        EXPECT_EQ(grant.has_value(), c.status == QQAuthorizeSucceeded) << c.name;
    }
    // Case 4 signs in with "OPENID2" but no token, and that failure leaves the case 0 sign-in
    // stored.
    EXPECT_EQ(manager->openId(), "OPENID1") << "the last successful sign-in stays";
    EXPECT_EQ(manager->accessToken(), "TOKEN1");
}

// First the profile is fetched directly while a grant valid for 3600 seconds is held, then again
// after the clock moves past it.
TEST_F(QQManagerTest, TheProfileComesAtOnceWhileSignedInAndAfterASignInAgain) {
    // Signed in: the profile is requested straight away.
    manager->authorize({"all"}, [](int64_t, std::optional<QQAuthorization>) {});
    // Signs in with a token valid for 3600 seconds; the pump delivers the sign-in before the
    // profile is asked for.
    manager->handleOpenURL(*QQClient::answerSignInURL("O", "T", platform::Clock::now() + 3600));
    driver.pump();
    std::optional<std::optional<platform::Json>> heard;
    // The outer optional records that the completion ran, the inner one whether a profile came
    // with it.
    manager->getUserInfo({"all"}, [&](std::optional<platform::Json> p) { heard = p; });
    ASSERT_TRUE(QQClient::pendingRequest(QQSentRequest::Kind::Profile));
    EXPECT_FALSE(QQClient::pendingRequest(QQSentRequest::Kind::SignIn)) << "no new sign-in";
    // A return code of 0 with an object body is a profile; the completion still waits for the next
    // pump.
    ASSERT_TRUE(QQClient::answerProfile(platform::QQProfileResponse{0, {{"nickname", "小派"}}}));
    EXPECT_FALSE(heard) << "later, on the main queue";
    driver.pump();
    ASSERT_TRUE(heard && *heard);
    EXPECT_EQ(platform::memberString(**heard, "nickname"), "小派");

    // Expired: QQ is asked to sign in again and, when it takes that, the profile follows.
    platform::Clock::set(platform::Clock::now() + 7200);
    // The clock now stands 7200 seconds on, past the 3600-second grant, and heard is cleared so
    // the next check sees only the new completion.
    heard.reset();
    manager->getUserInfo({"all"}, [&](std::optional<platform::Json> p) { heard = p; });
    // The sign-in lookup also finds the SignInAgain request, as the kind check below shows.
    auto again = QQClient::pendingRequest(QQSentRequest::Kind::SignIn);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->kind, QQSentRequest::Kind::SignInAgain);
    // The profile answer arrives with a non-zero return code, so the completion runs with no
    // profile.
    ASSERT_TRUE(QQClient::answerProfile(platform::QQProfileResponse{100030, {{"msg", "token expired"}}}));
    driver.pump();
    ASSERT_TRUE(heard);
    EXPECT_FALSE(*heard) << "a non-zero return code gives nothing";
}

// Each failure must still run the completion, with no profile, after a pump; no sign-in precedes
// these cases.
TEST_F(QQManagerTest, FailedProfilesAndARefusedSignInAgainGiveNothing) {
    struct Case {
        const char* name;
        bool refuseSignInAgain;
        std::optional<platform::QQProfileResponse> response;
    };
    const Case cases[] = {
        {"sign-in again refused", true, std::nullopt},
        {"no response", false, std::nullopt},
        {"a reply that is no object", false, platform::QQProfileResponse{0, platform::Json::array()}},
    };
    for (const auto& c : cases) {
        // When the renewed sign-in is refused, no profile request is sent at all, so there is
        // nothing to answer.
        QQClient::setSignInAgainAccepted(!c.refuseSignInAgain);
        std::optional<std::optional<platform::Json>> heard;
        manager->getUserInfo({"all"}, [&](std::optional<platform::Json> p) { heard = p; });
        if (!c.refuseSignInAgain) {
            ASSERT_TRUE(QQClient::answerProfile(c.response)) << c.name;
        } else {
            EXPECT_FALSE(QQClient::pendingRequest(QQSentRequest::Kind::Profile)) << c.name;
        }
        driver.pump();
        // A completion left pending would leave heard empty, which is why the outer optional is
        // checked first.
        ASSERT_TRUE(heard) << c.name << ": the completion must not stay pending";
        EXPECT_FALSE(*heard) << c.name;
    }
}
