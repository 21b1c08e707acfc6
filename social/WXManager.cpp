/*
 * Builds WeChat share requests and turns WeChat's answers into notifications. A single manager
 * lives for the whole process. shareToWX picks a share method by the payload's type; each checks
 * that WeChat is installed, builds a request with a JPEG thumbnail and a media object, and sends
 * it. Results are posted as WeiXinShareDidCompletionNotification or
 * WeiXinBindDidCompletionNotification rather than shown as alerts. reduceJpeg is the
 * quality-stepping routine that the QQ and Weibo managers also reach through reduceImage.
 */
#include "social/WXManager.h"

#include "kit/ImageExtension.h"
#include "kit/ImageRepresentation.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/core/Foundation.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Settings.h"
#include "social/WXArticleData.h"
#include "social/WXAudioData.h"
#include "social/WXPictureData.h"
#include "social/WXTextData.h"
#include "social/WXUrlData.h"
#include "social/WXVideoData.h"

using platform::Image;
using platform::WeChatMediaObject;
using platform::WeChatShareRequest;

namespace {

// WeChat's own bounds, in KiB.
constexpr double kWXThumbBoundKiB = 32;
// Shared pictures aim at 10240 KiB; thumbnails wider than 128 points are scaled down first.
constexpr double kWXImageBoundKiB = 10240;
constexpr double kWXThumbWidth = 128;
// Limits in UTF-16 units for titles, descriptions and plain text.
constexpr size_t kWXTitleUnits = 512;
constexpr size_t kWXDescriptionUnits = 1024;
constexpr size_t kWXTextUnits = 1024;

std::string orEmpty(const std::optional<std::string>& text) { return text ? *text : std::string(); }

// A reduced image together with the JPEG encoding it came from.
struct Reduced {
    std::shared_ptr<Image> image;
    std::string data;  // the encoding the image stands for
};

// A null image gives an empty pair.
Reduced reduce(const std::shared_ptr<Image>& image, double length) {
    if (!image) return {};
    auto result = WXManager::reduceJpeg([&](double q) { return JPEGRepresentation(*image, q); }, length);
    // One entry means quality 1.0 already fit, so the original image is kept. Otherwise the last
    // JPEG is decoded so the image matches the smaller data, falling back to the original if
    // decoding fails.
    if (result.qualities.size() <= 1) return {image, std::move(result.data)};
    auto decoded = Image::withData(result.data);
    return {decoded ? decoded : image, std::move(result.data)};
}

// A thumbnail source: wider than 128 points, centre-scaled to 128 wide.
std::shared_ptr<Image> scaledForThumb(const std::shared_ptr<Image>& image) {
    if (!image || image->size().width <= kWXThumbWidth) return image;
    // Keeps the aspect ratio: 300×200 points becomes 128×85.33.
    double height = image->size().height * kWXThumbWidth / image->size().width;
    auto scaled = cropImageCenterToSize({kWXThumbWidth, height}, image);
    return scaled ? scaled : image;
}

// Article, music and video: the payload's image or the app icon.
std::string thumbFor(const std::shared_ptr<Image>& image) {
    // The icon is used unscaled.
    auto source = image ? scaledForThumb(image) : Image::named("AppIcon57x57.png");
    return reduce(source, kWXThumbBoundKiB).data;
}

// Every media share uses this; textOnly is false and the scene is passed through as is.
WeChatShareRequest mediaRequest(int64_t scene, std::string thumb, WeChatMediaObject object) {
    WeChatShareRequest request;
    request.textOnly = false;
    request.scene = scene;
    request.message.thumbData = std::move(thumb);
    request.message.object = std::move(object);
    return request;
}

}  // namespace

std::shared_ptr<WXManager> WXManager::sharedManager() {
    // Created once, on first call; there is no reset.
    static const std::shared_ptr<WXManager> shared = std::make_shared<WXManager>();
    return shared;
}

std::string WXManager::getAppId() const { return platform::Settings::string("wechat_app_id"); }
std::string WXManager::getAppSecret() const { return platform::Settings::string("wechat_app_secret"); }

void WXManager::registerApp() { platform::WeChatClient::registerApp(getAppId()); }

bool WXManager::handleOpenURL(const std::string& url) { return platform::WeChatClient::handleOpenURL(url, *this); }

void WXManager::shareToWX(const std::shared_ptr<WXData>& data) {
    if (!data) return;
    if (auto* text = dynamic_cast<const WXTextData*>(data.get()))
        shareToText(*text);
    else if (auto* picture = dynamic_cast<const WXPictureData*>(data.get()))
        shareToPicture(*picture);
    else if (auto* article = dynamic_cast<const WXArticleData*>(data.get()))
        shareToArticle(*article);
    else if (auto* url = dynamic_cast<const WXUrlData*>(data.get()))
        shareToUrl(*url);
    else if (auto* audio = dynamic_cast<const WXAudioData*>(data.get()))
        shareToAudio(*audio);
    else if (auto* video = dynamic_cast<const WXVideoData*>(data.get()))
        shareToVideo(*video);
}

void WXManager::shareToText(const WXTextData& data) {
    if (!checkInstalled()) return;
    WeChatShareRequest request;
    request.textOnly = true;
    // Text is cut to 1024 UTF-16 units, and the scene is passed as given.
    request.text = platform::utf16PrefixOrEmpty(data.mText, kWXTextUnits);
    request.scene = data.mType;
    send(request);
}

void WXManager::shareToPicture(const WXPictureData& data) {
    if (!checkInstalled()) return;
    if (!data.mImage) {
        platform::AlertView::initWithTitle("提示", "分享失败！", {}, std::nullopt, {"确定"})->show();
        return;
    }
    std::shared_ptr<Image> thumb;
    // The thumbnail follows the same rule as Weibo's: wider than 128 points is scaled down,
    // otherwise the same pixels at scale 1.
    if (data.mImage->size().width > kWXThumbWidth) {
        thumb = scaledForThumb(data.mImage);
    } else {
        // The same bitmap at scale 1.
        thumb = Image::withPixels(data.mImage->pixelWidth(), data.mImage->pixelHeight(), data.mImage->pixels(), 1);
        if (!thumb) thumb = data.mImage;
    }
    WeChatMediaObject object;
    object.kind = WeChatMediaObject::Kind::Image;
    object.url = orEmpty(data.mUrl);
    // The reduced picture is encoded again at quality 1.0 for the media data.
    auto picture = reduce(data.mImage, kWXImageBoundKiB).image;
    object.imageData = picture ? JPEGRepresentation(*picture, 1.0) : std::string();
    // The thumbnail is aimed at 32 KiB.
    send(mediaRequest(data.mType, reduce(thumb, kWXThumbBoundKiB).data, std::move(object)));
}

void WXManager::shareToArticle(const WXArticleData& data) {
    if (!checkInstalled()) return;
    WeChatMediaObject object;
    object.kind = WeChatMediaObject::Kind::WebPage;
    object.url = orEmpty(data.mUrl);
    // Only articles set a title and description here.
    auto request = mediaRequest(data.mType, thumbFor(data.mImage), std::move(object));
    request.message.title = platform::utf16PrefixOrEmpty(data.mTitle, kWXTitleUnits);
    request.message.description = platform::utf16PrefixOrEmpty(data.mDescription, kWXDescriptionUnits);
    send(request);
}

void WXManager::shareToUrl(const WXUrlData& data) {
    if (!checkInstalled()) return;
    WeChatMediaObject object;
    object.kind = WeChatMediaObject::Kind::WebPage;
    object.url = orEmpty(data.mUrl);
    // A plain page always uses the app icon as thumbnail.
    send(mediaRequest(data.mType, thumbFor(nullptr), std::move(object)));
}

void WXManager::shareToAudio(const WXAudioData& data) {
    if (!checkInstalled()) return;
    WeChatMediaObject object;
    object.kind = WeChatMediaObject::Kind::Music;
    object.url = orEmpty(data.mUrl);
    // Music carries both its normal and low-bandwidth addresses.
    object.lowBandUrl = orEmpty(data.mLowBandUrl);
    send(mediaRequest(data.mType, thumbFor(data.mImage), std::move(object)));
}

void WXManager::shareToVideo(const WXVideoData& data) {
    if (!checkInstalled()) return;
    WeChatMediaObject object;
    object.kind = WeChatMediaObject::Kind::Video;
    object.url = orEmpty(data.mUrl);
    object.lowBandUrl = orEmpty(data.mLowBandUrl);
    send(mediaRequest(data.mType, thumbFor(data.mImage), std::move(object)));
}

std::shared_ptr<Image> WXManager::reduceImage(const std::shared_ptr<Image>& image, double length) {
    return reduce(image, length).image;
}

// qualities records every quality tried, and reduce uses its length to tell whether any reduction
// took place. Example with a 32 KiB bound: 50 KiB at 1.0, 35 KiB at 0.9, 30 KiB at 0.8 stops with
// qualities [1.0, 0.9, 0.8]. When the lowest quality still exceeds the bound, that last oversized
// encoding is returned.
WXManager::JpegReduction WXManager::reduceJpeg(const std::function<std::string(double)>& encode, double length) {
    JpegReduction result;
    double quality = 1.0;
    result.qualities.push_back(quality);
    result.data = encode(quality);
    // Lowered by 0.1 in double precision: eleven steps at most, the last ones
    // at the encoder's lowest quality.
    while (static_cast<double>(result.data.size()) / 1024.0 > length && quality > 0) {
        quality -= 0.1;
        result.qualities.push_back(quality);
        result.data = encode(quality);
    }
    return result;
}

void WXManager::alertViewClickedButtonAtIndex(platform::AlertView&, int64_t buttonIndex) {
    if (buttonIndex == 0) return;
    // Index 0 is the install prompt's cancel button.
    platform::Application::shared().openURL(platform::WeChatClient::installUrl());
}

void WXManager::onWeChatResponse(const platform::WeChatResponse& response) {
    using Kind = platform::WeChatResponse::Kind;
    if (response.kind == Kind::Share) {
        // Share results map to 1 for success, 2 for a user cancel and 0 for every other code.
        int code = response.errCode == platform::WeChatSuccess           ? 1
                   : response.errCode == platform::WeChatErrorUserCancel ? 2
                                                                         : 0;
        platform::NotificationCenter::post(WeiXinShareDidCompletionNotification, {{kWeiXinCodeKey, code}});
        return;
    }
    // Failed sign-ins and answers of other kinds post nothing.
    if (response.kind == Kind::Auth && response.errCode == platform::WeChatSuccess) {
        platform::Json info = platform::Json::object();
        // Code and state are included only when present, so listeners may receive an empty object.
        if (response.code) info[kWeiXinCodeKey] = *response.code;
        if (response.state) info[kWeiXinStateKey] = *response.state;
        platform::NotificationCenter::post(WeiXinBindDidCompletionNotification, info);
    }
}

bool WXManager::checkInstalled() {
    if (platform::WeChatClient::isInstalled()) return true;
    // The manager is the prompt's delegate, so its button reaches alertViewClickedButtonAtIndex.
    WXShowInstallPrompt(weak_from_this());
    return false;
}

void WXManager::send(const WeChatShareRequest& request) {
    // A refused request never reaches WeChat, so no answer would come back.
    if (!platform::WeChatClient::sendShare(request))
        platform::NotificationCenter::post(WeiXinShareDidCompletionNotification, {{kWeiXinCodeKey, 0}});
}

// The delegate is held weakly; "取消" is the cancel button and "现在安装" the only other one.
void WXShowInstallPrompt(std::weak_ptr<platform::AlertViewDelegate> delegate) {
    platform::AlertView::initWithTitle("提示", "尚未安装\"微信\", 无法使用此功能", std::move(delegate), "取消",
                                       {"现在安装"})
        ->show();
}
