/*
 * Connects the app to Weibo for sign-in, profile reads and sharing through one lazily created,
 * lock-guarded manager. registerApp registers the app key and routes the Weibo library's web
 * requests through WXFetchTextAsync. didReceiveWeiboResponse serves two roles: share answers
 * become alerts, and every other answer is treated as a sign-in that updates the stored
 * credentials and posts the pending authorize completion. getUserInfo chains a sign-in with a
 * users/show web request whose reply arrives in weiboRequestDidFinish or weiboRequestDidFail, and
 * each share method builds a WeiboMessage that send hands to the library.
 */
#include "social/SAManager.h"

#include <fmt/format.h>

#include <mutex>

#include "kit/ImageExtension.h"
#include "kit/ImageRepresentation.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Settings.h"
#include "social/SAArticleData.h"
#include "social/SAAudioData.h"
#include "social/SAPictureData.h"
#include "social/SATextData.h"
#include "social/SAVideoData.h"
#include "social/WXManager.h"
#include "social/WXWebRequest.h"

using platform::Image;

namespace {

// Weibo's own bounds.
constexpr size_t kWeiboTextUnits = 140;
// mediaObject cuts titles and descriptions to these UTF-16 unit counts.
constexpr size_t kWeiboTitleUnits = 1024;
constexpr size_t kWeiboDescriptionUnits = 1024;
// Targets in KiB: 32 for thumbnails and 10240 for a shared picture; thumbnails wider than 128
// points are scaled down first.
constexpr double kWeiboThumbBoundKiB = 32;
constexpr double kWeiboImageBoundKiB = 10240;
constexpr double kWeiboThumbWidth = 128;

// Read and replaced only under weiboSharedLock.
std::shared_ptr<SAManager>& weiboSharedSlot() {
    static std::shared_ptr<SAManager> shared;
    return shared;
}
std::mutex& weiboSharedLock() {
    static std::mutex m;
    return m;
}

// Informational alert with no delegate.
void showResult(const char* message) {
    platform::AlertView::initWithTitle("提示", message, {}, std::nullopt, {"确定"})->show();
}

// The preview: the picture itself (over its own bitmap at scale 1), centre-scaled
// to 128 wide when wider, the app icon when there is none; JPEG within 32 KiB.
std::optional<std::string> thumbnailData(const std::shared_ptr<Image>& image) {
    std::shared_ptr<Image> thumb;
    if (!image) {
        thumb = Image::named("AppIcon57x57.png");
    } else if (image->size().width > kWeiboThumbWidth) {
        // Keeps the aspect ratio: a 512×256 picture becomes 128×64.
        thumb = cropImageCenterToSize({kWeiboThumbWidth, image->size().height * kWeiboThumbWidth / image->size().width},
                                      image);
    } else {
        // Rebuilds the same pixels at scale 1; if that fails the picture is used as is.
        thumb = Image::withPixels(image->pixelWidth(), image->pixelHeight(), image->pixels(), 1);
        if (!thumb) thumb = image;
    }
    // Any failure along the way leaves the media object without thumbnail data.
    if (!thumb) return std::nullopt;
    auto reduced = SAManager::reduceImage(thumb, kWeiboThumbBoundKiB);
    if (!reduced) return std::nullopt;
    return JPEGRepresentation(*reduced, 1.0);
}

// Builds the fields common to every media share; objectId is the clock value formatted with no
// decimals, so 12.6 gives "13".
platform::WeiboMediaObject mediaObject(platform::WeiboMediaObject::Kind kind, const std::optional<std::string>& title,
                                       const std::optional<std::string>& description, std::string url) {
    platform::WeiboMediaObject object;
    object.kind = kind;
    object.objectId = fmt::format("{:.0f}", platform::Clock::now());
    object.title = platform::utf16PrefixOrEmpty(title, kWeiboTitleUnits);
    object.description = platform::utf16PrefixOrEmpty(description, kWeiboDescriptionUnits);
    object.url = std::move(url);
    return object;
}

}  // namespace

std::shared_ptr<SAManager> SAManager::sharedManager() {
    std::lock_guard lock(weiboSharedLock());
    auto& slot = weiboSharedSlot();
    // No further setup is needed here, unlike the QQ manager; registerApp is a separate call.
    if (!slot) slot = std::make_shared<SAManager>();
    return slot;
}

// Callers holding the old instance keep it alive; the next sharedManager call builds a new one.
void SAManager::resetForTests() {
    std::lock_guard lock(weiboSharedLock());
    weiboSharedSlot().reset();
}

void SAManager::registerApp() {
    // The key is read from the "weibo_app_key" setting.
    platform::WeiboClient::registerApp(platform::Settings::string("weibo_app_key"));
    // The library's web requests go out through the app's own fetch.
    platform::WeiboClient::setFetcher([](const std::string& url, std::function<void(std::optional<std::string>)> done) {
        WXFetchTextAsync(url, std::move(done));
    });
}

bool SAManager::handleOpenURL(const std::string& url) { return platform::WeiboClient::handleOpenURL(url, *this); }

// Requests every scope ("all"); the answer comes back through didReceiveWeiboResponse.
void SAManager::authorize(const std::string& redirectUri, AuthorizeBlock completion) {
    authorizeBlock_ = std::move(completion);
    platform::WeiboClient::sendAuthorize(redirectUri, "all");
}

// Parks the profile completion first, then replaces any pending authorize completion with this
// chained one.
void SAManager::getUserInfo(const std::string& redirectUri, UserInfoBlock completion) {
    userInfoBlock_ = std::move(completion);
    std::weak_ptr<SAManager> weak = weak_from_this();
    // Captures the manager weakly; if it is gone by the time sign-in answers, nothing is
    // delivered.
    authorize(redirectUri, [weak](bool success, std::optional<SAAuthorization> signIn) {
        auto self = weak.lock();
        if (!self) return;
        // A failed or cancelled sign-in ends the chain with nullopt.
        if (!success || !signIn) {
            self->deliverProfile(std::nullopt);
            return;
        }
        // The path is appended directly, so the setting must end in '/'.
        std::string base = platform::Settings::string("weibo_api_base_url", "https://api.weibo.com/");
        // The manager is passed weakly as HTTP receiver; the "users/show" tag is ignored by both
        // handlers.
        platform::WeiboClient::requestWithAccessToken(signIn->accessToken, base + "2/users/show.json", "GET",
                                                      {{"uid", signIn->openId}}, weak, "users/show");
    });
}

// Runs the profile completion at most once: the slot is cleared before posting to the main queue.
void SAManager::deliverProfile(std::optional<platform::Json> profile) {
    if (!userInfoBlock_) return;
    auto block = std::exchange(userInfoBlock_, nullptr);
    platform::MainQueue::async([block = std::move(block), profile = std::move(profile)] { block(profile); });
}

// Skips parsing when no profile is awaited.
void SAManager::weiboRequestDidFinish(const std::string&, const std::string& replyText) {
    if (!userInfoBlock_) return;
    auto json = platform::parseJson(replyText);
    // A profile is an object; anything else is no profile.
    if (json && json->is_object())
        deliverProfile(std::move(json));
    else
        deliverProfile(std::nullopt);
}

// Every request failure ends the chain with nullopt.
void SAManager::weiboRequestDidFail(const std::string&, const platform::Error&) { deliverProfile(std::nullopt); }

void SAManager::didReceiveWeiboResponse(const platform::WeiboResponse& response) {
    if (response.kind == platform::WeiboResponse::Kind::Share) {
        // A cancelled share stays silent; success and every other code get an alert.
        if (response.statusCode == platform::WeiboStatusUserCancel) return;
        showResult(response.statusCode == platform::WeiboStatusSuccess ? "分享成功！" : "分享失败！");
        return;
    }
    // Every non-share answer replaces authorizeResponse_, even one without a token.
    authorizeResponse_ = response;
    std::optional<SAAuthorization> signIn;
    // Credentials are updated only when the token is present and non-empty.
    if (response.accessToken && !response.accessToken->empty()) {
        openId_ = response.userId;
        accessToken_ = response.accessToken;
        expirationDate_ = response.expirationDate;
        signIn = SAAuthorization{response.userId.value_or(""), *response.accessToken, response.expirationDate};
    }
    if (!authorizeBlock_) return;
    auto block = std::exchange(authorizeBlock_, nullptr);
    // success is true exactly when signIn exists, that is, when a non-empty token came back.
    platform::MainQueue::async(
        [block = std::move(block), signIn = std::move(signIn)] { block(signIn.has_value(), signIn); });
}

// SAAudioData and SAVideoData derive from SAUrlData, so they are tested before it; SAArticleData
// derives from SAData directly.
void SAManager::shareToSA(const std::shared_ptr<SAData>& data) {
    if (!data) return;
    if (auto* text = dynamic_cast<const SATextData*>(data.get()))
        shareToText(*text);
    else if (auto* picture = dynamic_cast<const SAPictureData*>(data.get()))
        shareToPicture(*picture);
    else if (auto* article = dynamic_cast<const SAArticleData*>(data.get()))
        shareToArticle(*article);
    else if (auto* audio = dynamic_cast<const SAAudioData*>(data.get()))
        shareToAudio(*audio);
    else if (auto* video = dynamic_cast<const SAVideoData*>(data.get()))
        shareToVideo(*video);
    else if (auto* url = dynamic_cast<const SAUrlData*>(data.get()))
        shareToUrl(*url);
}

void SAManager::shareToText(const SATextData& data) {
    if (!checkInstalled()) return;
    platform::WeiboMessage message;
    // Weibo text is cut to 140 UTF-16 units.
    message.text = platform::utf16PrefixOrEmpty(data.mText, kWeiboTextUnits);
    send(message);
}

void SAManager::shareToPicture(const SAPictureData& data) {
    if (!checkInstalled()) return;
    if (!data.mImage) {
        showResult("分享失败！！");
        return;
    }
    // Aimed at 10240 KiB; a failed reduction sends empty image data.
    auto reduced = reduceImage(data.mImage, kWeiboImageBoundKiB);
    platform::WeiboMessage message;
    message.imageData = reduced ? JPEGRepresentation(*reduced, 1.0) : std::string();
    send(message);
}

// A page with a thumbnail from its picture, or from the app icon when it has none.
void SAManager::shareToArticle(const SAArticleData& data) {
    if (!checkInstalled()) return;
    auto object =
        mediaObject(platform::WeiboMediaObject::Kind::WebPage, data.mTitle, data.mDescription, data.mUrl.value_or(""));
    object.thumbnailData = thumbnailData(data.mImage);
    send({std::nullopt, std::nullopt, std::move(object)});
}

// A plain page carries no thumbnail at all.
void SAManager::shareToUrl(const SAUrlData& data) {
    if (!checkInstalled()) return;
    auto object =
        mediaObject(platform::WeiboMediaObject::Kind::WebPage, data.mTitle, data.mDescription, data.mUrl.value_or(""));
    send({std::nullopt, std::nullopt, std::move(object)});
}

void SAManager::shareToAudio(const SAAudioData& data) {
    if (!checkInstalled()) return;
    // The media address is the audio address; the inherited mUrl is not used.
    auto object = mediaObject(platform::WeiboMediaObject::Kind::Music, data.mTitle, data.mDescription,
                              data.mAudioUrl.value_or(""));
    object.thumbnailData = thumbnailData(data.mImage);
    send({std::nullopt, std::nullopt, std::move(object)});
}

void SAManager::shareToVideo(const SAVideoData& data) {
    if (!checkInstalled()) return;
    // The media address is the video address; mUrl is not used.
    auto object = mediaObject(platform::WeiboMediaObject::Kind::Video, data.mTitle, data.mDescription,
                              data.mVideoUrl.value_or(""));
    object.thumbnailData = thumbnailData(data.mImage);
    send({std::nullopt, std::nullopt, std::move(object)});
}

// Reuses WeChat's quality-stepping JPEG reduction.
std::shared_ptr<Image> SAManager::reduceImage(const std::shared_ptr<Image>& image, double length) {
    return WXManager::reduceImage(image, length);
}

bool SAManager::checkInstalled() {
    if (platform::WeiboClient::isInstalled()) return true;
    platform::AlertView::initWithTitle("提示", "尚未安装\"微博\", 无法使用此功能", weak_from_this(), "取消",
                                       {"现在安装"})
        ->show();
    return false;
}

void SAManager::send(const platform::WeiboMessage& message) {
    // A request the library refuses never reaches Weibo, so no answer would come back.
    if (!platform::WeiboClient::sendShare(message)) showResult("分享失败！");
}

// Index 0 is the install prompt's "取消" button; any other index opens Weibo's install address.
void SAManager::alertViewClickedButtonAtIndex(platform::AlertView&, int64_t buttonIndex) {
    if (buttonIndex == 0) return;
    platform::Application::shared().openURL(platform::WeiboClient::installUrl());
}
