/*
 * Connects the app to QQ for sign-in, profile reads and sharing, all through one shared manager.
 * sharedManager builds it under a lock and then calls init, which creates the sign-in object with
 * a weak reference back to the manager; init must come after make_shared because weak_from_this is
 * empty before a shared_ptr owns the object. authorize and getUserInfo each park one completion,
 * and the sign-in delegate callbacks hand it over once through deliverAuthorization or
 * deliverProfile. shareToQQ picks a share method by the payload's dynamic type, and QQ's later
 * answer reaches qqDidReceiveResponse, which shows the alert.
 */
#include "social/QQManager.h"

#include <charconv>
#include <mutex>

#include "kit/ImageRepresentation.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Settings.h"
#include "social/QQArticleData.h"
#include "social/QQAudioData.h"
#include "social/QQPictureData.h"
#include "social/QQTextData.h"
#include "social/QQVideoData.h"
#include "social/WXManager.h"

using platform::Image;
using platform::QQShareContent;

namespace {

// QQ's own bounds.
constexpr size_t kQQTextUnits = 1536;
// page() cuts titles and descriptions to these counts of UTF-16 units.
constexpr size_t kQQTitleUnits = 128;
constexpr size_t kQQDescriptionUnits = 512;
// Targets in KiB for reduceImage: 1024 for previews and 5120 for a shared picture.
constexpr double kQQPreviewBoundKiB = 1024;
constexpr double kQQImageBoundKiB = 5120;

// The slot is read and replaced only while qqSharedLock is held, so a lookup and a reset cannot
// interleave.
std::shared_ptr<QQManager>& qqSharedSlot() {
    static std::shared_ptr<QQManager> shared;
    return shared;
}
std::mutex& qqSharedLock() {
    static std::mutex m;
    return m;
}

// Informational alert with no delegate, so its single button triggers nothing.
void showAlert(const char* message) {
    platform::AlertView::initWithTitle("提示", message, {}, std::nullopt, {"确定"})->show();
}

// The result text as a whole integer; anything else (blank, "0x", "1.5", "ok") is none.
std::optional<int64_t> strictInteger(const std::string& text) {
    int64_t value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // std::from_chars does not accept a leading '+', so it is skipped here by hand: "+5" gives 5.
    if (first != last && *first == '+') ++first;
    auto [end, ec] = std::from_chars(first, last, value);
    // first == last catches blank text and a lone "+"; end != last catches trailing text, so "1.5"
    // stops at '.' and gives none. An out-of-range number fails through ec.
    if (ec != std::errc() || end != last || first == last) return std::nullopt;
    return value;
}

// The preview: the whole picture (or the app icon) as JPEG within 1 MiB.
std::string previewData(const std::shared_ptr<Image>& image) {
    // With no picture the bundled icon is used; if that cannot load either, the preview is an
    // empty string.
    auto source = image ? image : Image::named("AppIcon57x57.png");
    auto reduced = source ? QQManager::reduceImage(source, kQQPreviewBoundKiB) : nullptr;
    return reduced ? JPEGRepresentation(*reduced, 1.0) : std::string();
}

// Shared fields for every web-page kind: a missing address becomes "", and the title and
// description go through utf16PrefixOrEmpty with the 128 and 512 unit limits.
QQShareContent page(QQShareContent::Kind kind, const QQUrlData& data) {
    QQShareContent content;
    content.kind = kind;
    content.url = data.mUrl.value_or("");
    content.title = platform::utf16PrefixOrEmpty(data.mTitle, kQQTitleUnits);
    content.description = platform::utf16PrefixOrEmpty(data.mDescription, kQQDescriptionUnits);
    return content;
}

}  // namespace

// The lock is held through creation and init, so concurrent first calls cannot build two managers.
std::shared_ptr<QQManager> QQManager::sharedManager() {
    std::lock_guard lock(qqSharedLock());
    auto& slot = qqSharedSlot();
    if (!slot) {
        slot = std::make_shared<QQManager>();
        // Must follow make_shared: init relies on weak_from_this.
        slot->init();
    }
    return slot;
}

// The next sharedManager call builds a new manager and a new sign-in object; existing holders keep
// the old one alive.
void QQManager::resetForTests() {
    std::lock_guard lock(qqSharedLock());
    qqSharedSlot().reset();
}

void QQManager::init() {
    // The sign-in object gets only a weak reference as its delegate, so it does not keep the
    // manager alive.
    tencentOAuth_ = platform::QQSignIn::create(platform::Settings::string("qq_app_id"), weak_from_this());
}

// The sign-in object sees the URL first; only URLs it does not handle go to QQClient, with this
// manager receiving share answers.
bool QQManager::handleOpenURL(const std::string& url) {
    if (tencentOAuth_ && tencentOAuth_->handleOpenURL(url)) return true;
    return platform::QQClient::handleOpenURL(url, *this);
}

void QQManager::authorize(const std::vector<std::string>& permissions, AuthorizeBlock completion) {
    authorizeBlock_ = std::move(completion);
    // The outcome comes back through qqDidSignIn, qqDidNotSignIn or qqDidNotConnect.
    tencentOAuth_->signIn(permissions, false);
}

// A valid session asks for the profile at once, as does a successful signInAgain; the answer
// arrives in qqDidReceiveProfile.
void QQManager::getUserInfo(const std::vector<std::string>& permissions, UserInfoBlock completion) {
    userInfoBlock_ = std::move(completion);
    if (tencentOAuth_->isSignInValid() || tencentOAuth_->signInAgain(permissions)) {
        tencentOAuth_->requestProfile();
        return;
    }
    // QQ refused to sign in again: no profile will come, so say so now.
    deliverProfile(std::nullopt);
}

// Does nothing when no completion is pending. The slot is cleared before posting, so each
// completion runs at most once, and an authorize call made meanwhile installs its own.
void QQManager::deliverAuthorization(int64_t status, std::optional<QQAuthorization> result) {
    if (!authorizeBlock_) return;
    auto block = std::exchange(authorizeBlock_, nullptr);
    platform::MainQueue::async(
        [block = std::move(block), status, result = std::move(result)] { block(status, result); });
}

// Same single-delivery rule as deliverAuthorization, for the profile completion.
void QQManager::deliverProfile(std::optional<platform::Json> profile) {
    if (!userInfoBlock_) return;
    auto block = std::exchange(userInfoBlock_, nullptr);
    platform::MainQueue::async([block = std::move(block), profile = std::move(profile)] { block(profile); });
}

// A missing or empty token counts as failure, and the stored credentials from the previous sign-in
// stay untouched.
void QQManager::qqDidSignIn() {
    const auto& token = tencentOAuth_->accessToken();
    if (!token || token->empty()) {
        deliverAuthorization(QQAuthorizeFailed, std::nullopt);
        return;
    }
    // Stored before delivery, so the getters already show the new sign-in when the completion
    // runs. A missing openId is stored as nullopt but passed to the completion as "".
    openId_ = tencentOAuth_->openId();
    accessToken_ = token;
    expirationDate_ = tencentOAuth_->expirationDate();
    deliverAuthorization(QQAuthorizeSucceeded, QQAuthorization{openId_.value_or(""), *token, expirationDate_});
}

void QQManager::qqDidNotSignIn(bool cancelled) {
    deliverAuthorization(cancelled ? QQAuthorizeCancelled : QQAuthorizeFailed, std::nullopt);
}

void QQManager::qqDidNotConnect() { deliverAuthorization(QQAuthorizeNoNetwork, std::nullopt); }

// Only retCode 0 with a JSON object reply counts as a profile; anything else delivers nullopt.
void QQManager::qqDidReceiveProfile(const std::optional<platform::QQProfileResponse>& response) {
    if (response && response->retCode == 0 && response->reply.is_object())
        deliverProfile(response->reply);
    else
        deliverProfile(std::nullopt);
}

// Answers of any type other than 2 are ignored.
void QQManager::qqDidReceiveResponse(const platform::QQShareResponse& response) {
    if (response.type != 2) return;
    auto result = strictInteger(response.result);
    // Only -4 is silent. 0 reports success; any other value, or text that is not a whole integer
    // (nullopt), reports failure: "0" succeeds, "abc" fails.
    if (result == -4) return;  // cancelled by the user
    showAlert(result == 0 ? "分享成功!" : "分享失败!");
}

// The first matching kind wins, so the three page kinds are tested before their base QQUrlData;
// payloads of no listed kind are ignored.
void QQManager::shareToQQ(const std::shared_ptr<QQData>& data) {
    if (!data) return;
    if (auto* text = dynamic_cast<const QQTextData*>(data.get()))
        shareToText(*text);
    else if (auto* picture = dynamic_cast<const QQPictureData*>(data.get()))
        shareToPicture(*picture);
    else if (auto* article = dynamic_cast<const QQArticleData*>(data.get()))
        shareToArticle(*article);
    else if (auto* audio = dynamic_cast<const QQAudioData*>(data.get()))
        shareToAudio(*audio);
    else if (auto* video = dynamic_cast<const QQVideoData*>(data.get()))
        shareToVideo(*video);
    else if (auto* url = dynamic_cast<const QQUrlData*>(data.get()))
        shareToUrl(*url);
}

// Only mType 1 is refused; every other value, including 2, goes to a chat.
void QQManager::shareToText(const QQTextData& data) {
    if (!checkInstalled()) return;
    if (data.mType == 1) {
        showAlert("QQ空间不支持纯文字分享！");
        return;
    }
    QQShareContent content;
    content.kind = QQShareContent::Kind::Text;
    // Text is cut to 1536 UTF-16 units.
    content.text = platform::utf16PrefixOrEmpty(data.mText, kQQTextUnits);
    send(content, false);
}

void QQManager::shareToPicture(const QQPictureData& data) {
    if (!checkInstalled()) return;
    if (data.mType == 1) {
        showAlert("QQ空间不支持纯图片分享！");
        return;
    }
    if (!data.mImage) {
        showAlert("分享失败！！");
        return;
    }
    // Aimed at 5120 KiB; if reduction yields no image the data is empty and is still sent.
    auto reduced = reduceImage(data.mImage, kQQImageBoundKiB);
    QQShareContent content;
    content.kind = QQShareContent::Kind::Image;
    content.data = reduced ? JPEGRepresentation(*reduced, 1.0) : std::string();
    // The picture doubles as its own preview.
    content.previewData = content.data;
    send(content, false);
}

// Unlike text and pictures, page kinds send every non-zero mType to QZone.
void QQManager::shareToArticle(const QQArticleData& data) {
    if (!checkInstalled()) return;
    auto content = page(QQShareContent::Kind::News, data);
    content.previewData = previewData(data.mImage);
    send(content, data.mType != 0);
}

void QQManager::shareToUrl(const QQUrlData& data) {
    if (!checkInstalled()) return;
    auto content = page(QQShareContent::Kind::WebPage, data);
    // A plain page always previews with the app icon.
    content.previewData = previewData(nullptr);
    content.contentType = 0;
    send(content, data.mType != 0);
}

// Music carries only addresses, so no preview data is built.
void QQManager::shareToAudio(const QQAudioData& data) {
    if (!checkInstalled()) return;
    auto content = page(QQShareContent::Kind::Audio, data);
    content.previewImageUrl = data.mImageUrl.value_or("");
    content.playUrl = data.mAudioUrl.value_or("");
    send(content, data.mType != 0);
}

void QQManager::shareToVideo(const QQVideoData& data) {
    if (!checkInstalled()) return;
    auto content = page(QQShareContent::Kind::Video, data);
    content.previewImageUrl = data.mImageUrl.value_or("");
    content.playUrl = data.mVideoUrl.value_or("");
    send(content, data.mType != 0);
}

// Reuses WeChat's quality-stepping JPEG reduction.
std::shared_ptr<Image> QQManager::reduceImage(const std::shared_ptr<Image>& image, double length) {
    return WXManager::reduceImage(image, length);
}

// The prompt names this manager as its delegate, so alertViewClickedButtonAtIndex handles its
// buttons.
bool QQManager::checkInstalled() {
    if (platform::QQClient::isInstalled()) return true;
    platform::AlertView::initWithTitle("提示", "尚未安装\"QQ\", 无法使用此功能", weak_from_this(), "取消", {"现在安装"})
        ->show();
    return false;
}

void QQManager::send(const QQShareContent& content, bool toQZone) {
    // The destination depends only on toQZone; content.kind plays no part here.
    bool sent = toQZone ? platform::QQClient::sendToQZone(content) : platform::QQClient::sendToChat(content);
    // A request the library refuses never reaches QQ, so no answer would come back.
    if (!sent) showAlert("分享失败!");
}

// Only the install prompt uses this manager as delegate; index 0 is its "取消" button, and any other
// index opens QQ's install address.
void QQManager::alertViewClickedButtonAtIndex(platform::AlertView&, int64_t buttonIndex) {
    if (buttonIndex == 0) return;
    platform::Application::shared().openURL(platform::QQClient::installUrl());
}
