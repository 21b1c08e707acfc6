/*
 * Tests the WeChat wrapper WXManager: first its JPEG quality loop in isolation with a scripted
 * encoder, then shares, answers and authorization through the WeChatTest fixture and the fake
 * WeChat client. Outcomes are observed as recorded requests from sent(), notifications collected
 * by NotificationLog, and the visible alert. Several tests reset the client and register the app
 * again for each case so that case sees only its own requests.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "WeChatFixture.h"
#include "kit/ImageRepresentation.h"
#include "platform/ui/AlertView.h"
#include "platform/core/Foundation.h"
#include "social/WXArticleData.h"
#include "social/WXAudioData.h"
#include "social/WXPictureData.h"
#include "social/WXTextData.h"
#include "social/WXUrlData.h"
#include "social/WXVideoData.h"

using platform::WeChatClient;
using platform::WeChatMediaObject;

namespace {

// The encoder's output size at each quality tried, from a table of sizes.
std::function<std::string(double)> sizesEncoder(std::vector<size_t> sizes, std::vector<double>& asked) {
    // The returned encoder captures `asked` by reference, so that vector must outlive it; every
    // call appends the quality it was given.
    return [sizes, &asked](double q) {
        // Call i returns sizes[i] bytes and later calls repeat the last size: with {90000, 60000},
        // the calls give 90000, 60000, 60000, and so on; sizes must not be empty.
        size_t i = std::min(asked.size(), sizes.size() - 1);
        asked.push_back(q);
        return std::string(sizes[i], 'x');
    };
}

// Joins `times` copies of `piece`.
std::string wechatText(const std::string& piece, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

}  // namespace

// The bound is in KiB: 32 means 32768 bytes, so exactly that size is kept after one encoding at
// quality 1.0 and one byte more starts re-encoding at steps of 0.1, eleven times at most.
TEST(WXManagerQualityLoopTest, StopsAtTheBoundOrAfterElevenReEncodings) {
    struct Case {
        const char* name;
        double bound;
        std::vector<size_t> sizes;  // by encoding, the last one repeating
        size_t encodings;
    };
    const Case cases[] = {
        {"exactly 32 KiB is kept", 32, {32768}, 1},
        {"one byte more starts the loop", 32, {32769, 32768}, 2},
        {"stops as soon as it fits", 32, {90000, 60000, 40000, 32000}, 4},
        {"never fits: eleven re-encodings", 32, {1 << 20}, 12},
        {"picture bound: exactly 10240 KiB is kept", 10240, {10240u * 1024}, 1},
        {"picture bound: one byte more", 10240, {10240u * 1024 + 1, 100}, 2},
    };
    for (const auto& c : cases) {
        std::vector<double> asked;
        // The result reports the qualities tried, which must match what the encoder was asked.
        auto result = WXManager::reduceJpeg(sizesEncoder(c.sizes, asked), c.bound);
        EXPECT_EQ(asked.size(), c.encodings) << c.name;
        EXPECT_EQ(result.qualities, asked) << c.name;
        EXPECT_DOUBLE_EQ(asked.front(), 1.0) << c.name;
        for (size_t i = 1; i < asked.size(); ++i) EXPECT_NEAR(asked[i - 1] - asked[i], 0.1, 1e-9) << c.name;
        // The data kept is the last encoding's output: for "never fits", min(12, 1) - 1 = 0 gives
        // 1 << 20 bytes.
        EXPECT_EQ(result.data.size(), c.sizes[std::min(c.encodings, c.sizes.size()) - 1]) << c.name;
    }
}

// Twelve encodings start at 1.0, so the eleventh and twelfth qualities are the ones near and below
// zero.
TEST(WXManagerQualityLoopTest, TheLastStepsReachTheLowestQuality) {
    std::vector<double> asked;
    WXManager::reduceJpeg(sizesEncoder({1 << 20}, asked), 32);
    ASSERT_EQ(asked.size(), 12u);
    // Ten subtractions leave a tiny positive rest, so one more step goes below 0.
    EXPECT_GT(asked[10], 0);
    EXPECT_LT(asked[10], 1e-9);
    EXPECT_LT(asked[11], 0);
    // Both the tiny positive quality and the negative one map to step 1.
    EXPECT_EQ(jpegQualityStep(asked[10]), 1);
    EXPECT_EQ(jpegQualityStep(asked[11]), 1);
}

// An image within the bound comes back as the same pointer; a larger one comes back as a new image
// of the same pixel size, since only quality is lowered.
TEST_F(WeChatTest, ReduceImageKeepsAFittingImageAndShrinksALargeOne) {
    auto small = image(40, 40);
    EXPECT_EQ(WXManager::reduceImage(small, 32), small);

    // The assertion below makes sure this image really exceeds 32 KiB at full quality.
    auto noisy = image(300, 300, 1, true);
    ASSERT_GT(JPEGRepresentation(*noisy, 1.0).size(), 32768u);
    auto reduced = WXManager::reduceImage(noisy, 32);
    ASSERT_TRUE(reduced);
    EXPECT_NE(reduced, noisy);
    EXPECT_EQ(reduced->pixelWidth(), 300);
    EXPECT_EQ(reduced->pixelHeight(), 300);
}

// A picture and an article share the same image, so both thumbnails are checked against one
// expected size per case.
TEST_F(WeChatTest, ThumbnailsAreScaledOnlyWhenWiderThan128) {
    struct Case {
        int width, height;
        double scale;
        int thumbWidth, thumbHeight;
    };
    const Case cases[] = {
        {128, 64, 1, 128, 64},
        {129, 258, 1, 128, 256},
        {400, 200, 1, 128, 64},
        {200, 100, 2, 200, 100},  // 100 points wide: unscaled, its pixels at scale 1
    };
    for (const auto& c : cases) {
        // Reset and register per case so exactly two requests are seen.
        WeChatClient::resetForTests();
        WXManager::sharedManager()->registerApp();
        auto picture = std::make_shared<WXPictureData>();
        picture->mImage = image(c.width, c.height, c.scale);
        auto article = std::make_shared<WXArticleData>();
        article->mImage = picture->mImage;
        WXManager::sharedManager()->shareToWX(picture);
        WXManager::sharedManager()->shareToWX(article);
        auto requests = sent();
        ASSERT_EQ(requests.size(), 2u) << c.width;
        for (const auto& r : requests) {
            auto thumb = platform::Image::withData(r.share.message.thumbData);
            ASSERT_TRUE(thumb) << c.width;
            EXPECT_EQ(thumb->pixelWidth(), c.thumbWidth) << c.width;
            EXPECT_EQ(thumb->pixelHeight(), c.thumbHeight) << c.width;
        }
    }
}

// A 128-pixel image needs no scaling but is still too big at quality 1.0, so only the quality loop
// can bring it under the limit.
TEST_F(WeChatTest, ALargeNoisyThumbnailStillFitsWeChatsLimit) {
    NotificationLog shares(WeiXinShareDidCompletionNotification);
    auto article = std::make_shared<WXArticleData>();
    article->mImage = image(128, 128, 1, true);
    ASSERT_GT(JPEGRepresentation(*article->mImage, 1.0).size(), WeChatClient::kMaxThumbBytes);
    WXManager::sharedManager()->shareToWX(article);
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_LE(sent()[0].share.message.thumbData.size(), WeChatClient::kMaxThumbBytes);
    // Sending alone posts no share-completion notification.
    EXPECT_TRUE(shares.userInfos.empty());
}

// An unregistered client refuses the request, and the manager posts Code 0 synchronously instead
// of sending.
TEST_F(WeChatTest, ARefusedShareAnswersCodeZeroAtOnce) {
    WeChatClient::resetForTests();  // not registered: the library refuses every request
    NotificationLog shares(WeiXinShareDidCompletionNotification);
    auto url = std::make_shared<WXUrlData>();
    url->mUrl = "https://example.com/a";
    WXManager::sharedManager()->shareToWX(url);
    // Inside the call, before the main queue runs.
    ASSERT_EQ(shares.userInfos.size(), 1u);
    EXPECT_EQ(shares.userInfos[0], (platform::Json{{"Code", 0}}));
    EXPECT_TRUE(sent().empty());
}

// Limits count UTF-16 units: text and descriptions 1024, titles 512; an emoji is two units, so one
// crossing the limit is dropped whole.
TEST_F(WeChatTest, TextsAreCutAtTheirLimitInUtf16Units) {
    const std::string emoji = "😀";  // two UTF-16 units
    struct Case {
        const char* name;
        std::string input;
        size_t units;  // what is sent
    };
    const Case texts[] = {
        {"1024 sent whole", std::string(1024, 'a'), 1024},
        {"1025 cut", std::string(1025, 'a'), 1024},
        {"emoji across the edge dropped whole", std::string(1023, 'a') + emoji, 1023},
        {"emoji ending at the edge kept", std::string(1022, 'a') + emoji + "b", 1024},
        {"CJK counts one unit each", wechatText("微", 1030), 1024},
    };
    // 1022 "a" plus the emoji end exactly at unit 1024, so only the trailing "b" is cut; 1030 "微"
    // become 1024 units, 3072 bytes.
    for (const auto& c : texts) {
        WeChatClient::resetForTests();
        WXManager::sharedManager()->registerApp();
        WXTextData data;
        data.mText = c.input;
        WXManager::sharedManager()->shareToText(data);
        auto requests = sent();
        ASSERT_EQ(requests.size(), 1u) << c.name;
        const auto& text = requests[0].share.text;
        EXPECT_EQ(platform::utf16Length(text), c.units) << c.name;
        // The sent text must be a prefix of the input.
        EXPECT_EQ(c.input.compare(0, text.size(), text), 0) << c.name;
        // The cut must not fall inside a multibyte UTF-8 sequence.
        EXPECT_TRUE(platform::isValidUtf8(text)) << c.name;
    }

    const Case titles[] = {
        {"512 sent whole", std::string(512, 't'), 512},
        {"513 cut", std::string(513, 't'), 512},
        {"emoji across 512", std::string(511, 't') + emoji, 511},
    };
    const Case descriptions[] = {
        {"1024 sent whole", std::string(1024, 'd'), 1024},
        {"1025 cut", std::string(1025, 'd'), 1024},
        {"emoji across 1024", std::string(1023, 'd') + emoji, 1023},
    };
    // Titles and descriptions are paired by index, so each article share checks one case of each.
    for (size_t i = 0; i < 3; ++i) {
        WeChatClient::resetForTests();
        WXManager::sharedManager()->registerApp();
        WXArticleData data;
        data.mTitle = titles[i].input;
        data.mDescription = descriptions[i].input;
        WXManager::sharedManager()->shareToArticle(data);
        ASSERT_EQ(sent().size(), 1u) << titles[i].name;
        EXPECT_EQ(platform::utf16Length(sent()[0].share.message.title), titles[i].units) << titles[i].name;
        EXPECT_EQ(platform::utf16Length(sent()[0].share.message.description), descriptions[i].units)
            << descriptions[i].name;
    }
}

// WeChat's error codes map to Code: 0 gives 1, -2 gives 2, and every other code, even an unknown
// 7, gives 0.
TEST_F(WeChatTest, ShareAnswersMapToCodes) {
    const std::pair<int64_t, int> cases[] = {{0, 1}, {-2, 2}, {-1, 0}, {-3, 0}, {-4, 0}, {-5, 0}, {7, 0}};
    // A fresh log per case, so each share must post exactly one notification.
    for (auto [errCode, code] : cases) {
        NotificationLog shares(WeiXinShareDidCompletionNotification);
        WXTextData data;
        data.mText = "hi";
        WXManager::sharedManager()->shareToText(data);
        ASSERT_TRUE(WeChatClient::answerShare(errCode)) << errCode;
        ASSERT_EQ(shares.userInfos.size(), 1u) << errCode;
        EXPECT_EQ(shares.userInfos[0], (platform::Json{{"Code", code}})) << errCode;
    }
}

// Failed authorizations are taken but post nothing; a successful one posts the code and state
// exactly as sent, with "&", "=", "/" and a space kept intact.
TEST_F(WeChatTest, OnlyASuccessfulAuthorizationPostsTheBindNotification) {
    NotificationLog binds(WeiXinBindDidCompletionNotification);
    NotificationLog shares(WeiXinShareDidCompletionNotification);
    for (int64_t errCode : {-2, -4, -1}) {
        ASSERT_TRUE(WeChatClient::sendAuth({"snsapi_userinfo", "s1"}));
        auto url = WeChatClient::authAnswerURL(errCode, std::nullopt);
        ASSERT_TRUE(url);
        EXPECT_TRUE(WXManager::sharedManager()->handleOpenURL(*url)) << errCode;
    }
    EXPECT_TRUE(binds.userInfos.empty());

    // The state and code hold characters that would break unescaped URL parameters, so a correct
    // round-trip shows they are escaped and unescaped.
    ASSERT_TRUE(WeChatClient::sendAuth({"snsapi_userinfo", "state&=1"}));
    auto url = WeChatClient::authAnswerURL(0, std::string("c/o de"));
    ASSERT_TRUE(url);
    EXPECT_TRUE(WXManager::sharedManager()->handleOpenURL(*url));
    ASSERT_EQ(binds.userInfos.size(), 1u);
    EXPECT_EQ(binds.userInfos[0], (platform::Json{{"Code", "c/o de"}, {"State", "state&=1"}}));
    EXPECT_TRUE(shares.userInfos.empty());
}

// Each payload kind maps to its request, and the scene equals the payload's mType (0, 1 or 2).
TEST_F(WeChatTest, EachPayloadKindSendsItsRequest) {
    auto picture = image(64, 32);
    auto text = std::make_shared<WXTextData>();
    text->mType = 0;
    text->mText = "文字";
    auto pic = std::make_shared<WXPictureData>();
    pic->mType = 1;
    pic->mImage = picture;
    pic->mUrl = "https://img/p.jpg";
    auto article = std::make_shared<WXArticleData>();
    article->mType = 1;
    article->mTitle = "标题";
    article->mDescription = "描述";
    article->mUrl = "https://page";
    auto url = std::make_shared<WXUrlData>();
    url->mType = 2;
    url->mUrl = "https://bare";
    auto audio = std::make_shared<WXAudioData>();
    audio->mType = 1;
    audio->mUrl = "https://music";
    audio->mLowBandUrl = "https://music/low";
    auto video = std::make_shared<WXVideoData>();
    video->mType = 0;
    video->mUrl = "https://video";
    video->mLowBandUrl = "https://video/low";
    video->mImage = picture;

    struct Case {
        std::shared_ptr<WXData> data;
        bool textOnly;
        WeChatMediaObject::Kind kind;
        int64_t scene;
        std::string url, lowBand, title, description;
        bool appIconThumb;
    };
    // Only the picture and the video bring their own 64-pixel image as thumbnail; the article, URL
    // and audio use the 57-pixel app icon.
    const Case cases[] = {
        {text, true, WeChatMediaObject::Kind::WebPage, 0, "", "", "", "", false},
        {pic, false, WeChatMediaObject::Kind::Image, 1, "https://img/p.jpg", "", "", "", false},
        {article, false, WeChatMediaObject::Kind::WebPage, 1, "https://page", "", "标题", "描述", true},
        {url, false, WeChatMediaObject::Kind::WebPage, 2, "https://bare", "", "", "", true},
        {audio, false, WeChatMediaObject::Kind::Music, 1, "https://music", "https://music/low", "", "", true},
        {video, false, WeChatMediaObject::Kind::Video, 0, "https://video", "https://video/low", "", "", false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        WXManager::sharedManager()->shareToWX(c.data);
        auto requests = sent();
        ASSERT_EQ(requests.size(), i + 1) << i;
        const auto& r = requests.back().share;
        EXPECT_EQ(r.textOnly, c.textOnly) << i;
        EXPECT_EQ(r.scene, c.scene) << i;
        // A text-only share has no media message to check, so the loop moves on.
        if (c.textOnly) {
            EXPECT_EQ(r.text, "文字");
            continue;
        }
        EXPECT_EQ(r.message.object.kind, c.kind) << i;
        EXPECT_EQ(r.message.object.url, c.url) << i;
        EXPECT_EQ(r.message.object.lowBandUrl, c.lowBand) << i;
        EXPECT_EQ(r.message.title, c.title) << i;
        EXPECT_EQ(r.message.description, c.description) << i;
        auto thumb = platform::Image::withData(r.message.thumbData);
        ASSERT_TRUE(thumb) << i;
        // Without an image of its own the app icon stands in.
        EXPECT_EQ(thumb->pixelWidth(), c.appIconThumb ? 57 : 64) << i;
    }
    // The picture itself travels as JPEG data of its full size.
    auto data = platform::Image::withData(sent()[1].share.message.object.imageData);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->pixelWidth(), 64);
    EXPECT_EQ(data->format(), platform::Image::Format::JPEG);
}

// A null or bare payload is ignored silently; a picture without an image shows a one-button alert
// with a single full-width exclamation mark and sends nothing.
TEST_F(WeChatTest, NothingIsSentForAPictureWithoutImageOrAnUnknownPayload) {
    NotificationLog shares(WeiXinShareDidCompletionNotification);
    WXManager::sharedManager()->shareToWX(nullptr);
    WXManager::sharedManager()->shareToWX(std::make_shared<WXData>());
    EXPECT_FALSE(platform::AlertView::visibleAlert());

    WXManager::sharedManager()->shareToWX(std::make_shared<WXPictureData>());
    auto alert = platform::AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "分享失败！");
    EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"确定"});
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(shares.userInfos.empty());
}

// Two shares, each answering the install prompt with one of its buttons; only the install tap
// opens a URL, so exactly one is recorded, and no request or notification appears.
TEST_F(WeChatTest, TheInstallPromptsButtons) {
    WeChatClient::setInstalled(false);
    NotificationLog shares(WeiXinShareDidCompletionNotification);
    for (const char* button : {"取消", "现在安装"}) {
        auto url = std::make_shared<WXUrlData>();
        url->mUrl = "https://bare";
        WXManager::sharedManager()->shareToWX(url);
        auto alert = platform::AlertView::visibleAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "提示");
        EXPECT_EQ(alert->message(), "尚未安装\"微信\", 无法使用此功能");
        EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"取消", "现在安装"}));
        ASSERT_TRUE(alert->tapButton(std::string(button)));
    }
    EXPECT_EQ(platform::Application::shared().openedURLs(), std::vector<std::string>{WeChatClient::installUrl()});
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(shares.userInfos.empty());
}
