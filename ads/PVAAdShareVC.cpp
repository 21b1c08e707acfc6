/*
 * A screen that shows one ad full screen and shares it to WeChat Moments. viewDidLoad registers
 * for WeChat's share-completion notification, builds the views and loads the sharing ad for adID_
 * and the logged-in user. A loaded ad is drawn with a translucent bar and a share button. A tap
 * builds a WXArticleData from the reply's "Share" and hands it to WXManager, marking a share as
 * outstanding. The notification handler then either reports a sent share through addShareAd or
 * gives the button back. The destructor removes every registration of this screen.
 */
#include "ads/PVAAdShareVC.h"

#include <optional>

#include "ads/PVAFullScreenAd.h"
#include "kit/PBRequest.h"
#include "kit/PBUtils.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "services/records/UserInfo.h"
#include "services/records/WeiXinInfo.h"
#include "social/WXArticleData.h"
#include "social/WXManager.h"

PAVO_REGISTER_SCREEN(PVAAdShareVC);

using platform::Color;
using platform::Json;

namespace {

const char* const kLoadPath = "v1/ads/getSharingAd";
const char* const kReportPath = "v1/ads/addWeChatSharing";
const char* const kShareFailed = "分享失败!";
constexpr int64_t kMomentsScene = 1;

// Share codes of WXManager's notification.
constexpr int64_t kShareSent = 1;
constexpr int64_t kShareFailedCode = 0;

Color shareOrange() { return Color::rgb(255, 127, 0); }

void showShared() { PBShowMessage("分享成功!"); }

}  // namespace

// The observer callback captures this, so it must not be called after the screen is destroyed.
PVAAdShareVC::~PVAAdShareVC() { platform::NotificationCenter::removeAll(this); }

std::shared_ptr<platform::ScrollView> PVAAdShareVC::scrollView() const {
    return contentView_ ? std::dynamic_pointer_cast<platform::ScrollView>(contentView_->viewWithTag(kScrollTag))
                        : nullptr;
}

std::shared_ptr<platform::Button> PVAAdShareVC::shareButton() const {
    auto scroll = scrollView();
    // Found by tag each time, so it is null while no ad is drawn.
    return scroll ? std::dynamic_pointer_cast<platform::Button>(scroll->viewWithTag(kShareTag)) : nullptr;
}

void PVAAdShareVC::viewDidLoad() {
    PBBaseVC::viewDidLoad();
    view()->setBackgroundColor(Color::whiteColor());
    adInfo_ = Json::object();
    // Registered before any share can start, so no answer is missed.
    platform::NotificationCenter::addObserver(WeiXinShareDidCompletionNotification, this,
                                              [this](const platform::Notification& n) { didShareWeixin(n); });
    navView_ = createNavigationView();
    contentView_ = createContentView();
    errorView_ = createErrorView();
    PVAInstallFullScreenViews(*view(), navView_, contentView_, errorView_);
    getShareAdInfo();
}

void PVAAdShareVC::viewWillAppear(bool animated) {
    PBBaseVC::viewWillAppear(animated);
    PVAShowDarkStatusBar(true);
}

void PVAAdShareVC::viewWillDisappear(bool animated) {
    PBBaseVC::viewWillDisappear(animated);
    PVAShowDarkStatusBar(false);
}

std::shared_ptr<platform::View> PVAAdShareVC::createNavigationView() {
    return PVACreateClearNavView(kTitleTag, this, [this] { clickBackBtn(); });
}

std::shared_ptr<platform::View> PVAAdShareVC::createContentView() { return PVACreateFullScreenContentView(kScrollTag); }

std::shared_ptr<platform::View> PVAAdShareVC::createErrorView() {
    return PVACreateRetryView(this, [this] { clickRefreshBtn(); });
}

void PVAAdShareVC::clickBackBtn() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void PVAAdShareVC::clickRefreshBtn() {
    errorView_->setHidden(true);
    getShareAdInfo();
}

// The load.

void PVAAdShareVC::getShareAdInfo() {
    PBRequest request;
    request.path = kLoadPath;
    // The user id is read each time the parameters are built.
    request.parameters = [this] { return parameterList({{"aid", adID_}, {"uid", UserInfo::userIdByLogin()}}); };
    request.loadingText = "获取广告...";
    request.success = [this](const Json& reply) {
        reloadContentView(reply);
        // Kept so clickShareBtn can read "Share" later.
        adInfo_ = reply;
        // A reply without a usable id still shows the ad that was asked for.
        if (auto id = platform::memberText(PBReplyResult(reply), "Id"); id && !id->empty()) adID_ = *id;
    };
    // Every failure but a 401 under renewal: the picture goes and the retry shows.
    request.failure = [this](const std::optional<platform::Error>&, const std::optional<Json>&) {
        removeFromContentView();
        errorView_->setHidden(false);
    };
    PBSendRequest(shared_from_this(), std::move(request));
}

void PVAAdShareVC::reloadContentView(const Json& reply) {
    const double w = static_cast<double>(PBUtils::fetchScreenWidth());
    const double h = static_cast<double>(PBUtils::fetchScreenHeight());
    const Json& result = PBReplyResult(reply);
    if (auto title = std::dynamic_pointer_cast<platform::Label>(navView_->viewWithTag(kTitleTag)))
        title->setText(platform::memberString(result, "Name").value_or(""));
    auto scroll = scrollView();
    if (!scroll) return;

    auto image = platform::ImageView::create({0, 0, w, h});
    image->setTag(kImageTag);
    image->setBackgroundColor(Color::clearColor());
    scroll->addSubview(image);

    auto bar = platform::View::create({0, h - 50, w, 50});
    bar->setBackgroundColor(Color::whiteColor());
    // Only the bar is translucent. The button on the same frame is a separate view, so its title
    // is not faded.
    bar->setAlpha(0.5);
    scroll->addSubview(bar);

    auto share = platform::Button::create({0, h - 50, w, 50});
    share->setTag(kShareTag);
    share->titleLabel()->setFont(platform::Font::systemFontOfSize(18));
    share->setTitle("分享到朋友圈", platform::ControlStateNormal);
    share->setTitleColor(shareOrange(), platform::ControlStateNormal);
    share->addTarget(
        this, [this](platform::Control&) { clickShareBtn(); }, platform::ControlEventTouchUpInside);
    scroll->addSubview(share);

    if (auto url = PVAFullScreenImageURL(result)) image->setImageWithURL(*url);
}

void PVAAdShareVC::removeFromContentView() {
    PVAClearScrollView(scrollView());
}

// The share.

void PVAAdShareVC::setShareButtonUsable(bool usable) {
    auto button = shareButton();
    if (!button) return;
    button->setEnabled(usable);
    // The grey title marks the button as unusable.
    button->setTitleColor(usable ? shareOrange() : Color::grayColor(), platform::ControlStateNormal);
}

void PVAAdShareVC::clickShareBtn() {
    // Disabled first so a second tap cannot start another share.
    setShareButtonUsable(false);
    const Json& share = [this]() -> const Json& {
        // A missing or non-object "Share" gives an empty Json, so every lookup below finds
        // nothing.
        static const Json none;
        const Json* s = platform::member(PBReplyResult(adInfo_), "Share");
        return s && s->is_object() ? *s : none;
    }();
    // Without a page address WeChat could never answer: fail here instead.
    auto url = platform::memberString(share, "Url");
    if (!url || url->empty()) {
        setShareButtonUsable(true);
        PBShowMessage(kShareFailed);
        return;
    }
    auto data = std::make_shared<WXArticleData>();
    data->mTitle = platform::memberString(share, "Title");
    data->mDescription = platform::memberString(share, "Content");
    data->mUrl = url;
    // The picture as it shows now; none while it is still loading.
    if (auto scroll = scrollView())
        if (auto image = std::dynamic_pointer_cast<platform::ImageView>(scroll->viewWithTag(kImageTag)))
            data->mImage = image->image();
    data->mType = kMomentsScene;
    // Set just before sending, so a completion notification is ignored unless this screen started
    // a share.
    shareOutstanding_ = true;
    WXManager::sharedManager()->shareToWX(data);
}

void PVAAdShareVC::didShareWeixin(const platform::Notification& notification) {
    // Only the answer to this screen's own share, and only once.
    if (!shareOutstanding_) return;
    shareOutstanding_ = false;
    int64_t code = kShareFailedCode;
    // A notification without "Code" counts as a failure.
    if (const Json* value = platform::member(notification.userInfo, "Code")) code = platform::integerValue(*value);
    if (code == kShareSent) {
        // A sent share keeps the button disabled, so the same ad cannot be credited twice from
        // this screen.
        addShareAd();
        return;
    }
    setShareButtonUsable(true);
    // A code other than sent or failed gives the button back without a message.
    if (code == kShareFailedCode) PBShowMessage(kShareFailed);
}

void PVAAdShareVC::addShareAd() {
    PBRequest request;
    request.path = kReportPath;
    // Gathered afresh at each send; the list ends at the first absent value.
    request.parameters = [this] {
        // When initById finds no account, nick, album and gender stay empty, so by the rule above
        // the list ends after "weChatId".
        std::string openId = WeiXinInfo::openIdByBind();
        auto account = WeiXinInfo::initById(openId);
        std::optional<std::string> nick, album, gender;
        if (account) {
            nick = account->mNickName;
            album = account->mHeadUrl;
            gender = account->mSex;
        }
        return parameterList({{"aid", adID_},
                              {"uid", UserInfo::userIdByLogin()},
                              {"weChatId", openId},
                              {"weChatNick", nick},
                              {"weChatAlbum", album},
                              {"weChatGender", gender}});
    };
    request.loadingText = "处理中...";
    request.success = [](const Json&) { showShared(); };
    // The user learns of the credit even after leaving the screen.
    request.successWithoutScreen = [](const Json&) { showShared(); };
    PBSendRequest(shared_from_this(), std::move(request));
}
