/*
 * A full-screen ad screen. viewDidLoad builds the clear bar, the content scroll and the retry
 * view, then loads either the detail of adID_ or a random ad. takeLoad draws the ad's picture with
 * a like button at a random spot, stores the reply and id, and starts the countdown on the button.
 * A tapped like disables the button and sends makeMoney. On success a toast shows, and two seconds
 * later makeRandomAd loads the next ad, which replaces the shown one. A failed first load or retry
 * shows the retry view, and a retry always asks for a random ad.
 */
#include "ads/PVAAdRandomVC.h"

#include <string>

#include "ads/PVAAdContentVC.h"
#include "ads/PVAFullScreenAd.h"
#include "ads/PVALikeCountdown.h"
#include "kit/PBRequest.h"
#include "kit/PBUtils.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Toast.h"
#include "services/records/UserInfo.h"

PAVO_REGISTER_SCREEN(PVAAdRandomVC);

using platform::Color;
using platform::Font;
using platform::Json;

namespace {

const char* const kRandomDetailPath = "v1/ads/getAdDetail";
const char* const kRandomAdPath = "v1/ads/getRandomAd";
const char* const kRandomLikePath = "v1/user/makeMoney";
const char* const kRandomLikeTitle = kPVALikeTitle;
const char* const kRandomLoadingText = "获取广告...";

double randomScreenWidth() { return static_cast<double>(PBUtils::fetchScreenWidth()); }
double randomScreenHeight() { return static_cast<double>(PBUtils::fetchScreenHeight()); }

}  // namespace

PVAAdRandomVC::~PVAAdRandomVC() = default;

std::shared_ptr<platform::ScrollView> PVAAdRandomVC::scrollView() const {
    return contentView_ ? std::dynamic_pointer_cast<platform::ScrollView>(contentView_->viewWithTag(kScrollTag))
                        : nullptr;
}

void PVAAdRandomVC::viewDidLoad() {
    PBBaseVC::viewDidLoad();
    view()->setBackgroundColor(Color::whiteColor());
    adInfo_ = Json::object();
    navView_ = createNavigationView();
    contentView_ = createContentView();
    errorView_ = createErrorView();
    PVAInstallFullScreenViews(*view(), navView_, contentView_, errorView_);
    // adID_ must be set through setAdID before the view loads for the detail path to be taken.
    if (!adID_.empty())
        getAdDetail();
    else
        getRandomAd();
}

void PVAAdRandomVC::viewWillAppear(bool animated) {
    PBBaseVC::viewWillAppear(animated);
    PVAShowDarkStatusBar(true);
}

void PVAAdRandomVC::viewWillDisappear(bool animated) {
    PBBaseVC::viewWillDisappear(animated);
    PVAShowDarkStatusBar(false);
}

std::shared_ptr<platform::View> PVAAdRandomVC::createNavigationView() {
    return PVACreateClearNavView(kTitleTag, this, [this] { clickBackBtn(); });
}

std::shared_ptr<platform::View> PVAAdRandomVC::createContentView() {
    return PVACreateFullScreenContentView(kScrollTag);
}

std::shared_ptr<platform::View> PVAAdRandomVC::createErrorView() {
    return PVACreateRetryView(this, [this] { clickRefreshBtn(); });
}

// Loads.

void PVAAdRandomVC::getAdDetail() { loadFirstAd(kRandomDetailPath, true); }

void PVAAdRandomVC::getRandomAd() { loadFirstAd(kRandomAdPath, false); }

void PVAAdRandomVC::loadFirstAd(const std::string& path, bool withID) {
    PBRequest request;
    request.path = path;
    // The id is read from adID_ when the parameters are built. A random ad needs none.
    if (withID) request.parameters = [this] { return parameterList({{"id", adID_}}); };
    request.loadingText = kRandomLoadingText;
    // A first load: a reply without a usable id shows a message and the retry view.
    request.success = [this](const Json& reply) { takeLoad(reply, false); };
    request.failure = [this](const std::optional<platform::Error>&, const std::optional<Json>&) { showLoadFailed(); };
    PBSendRequest(shared_from_this(), std::move(request));
}

void PVAAdRandomVC::makeRandomAd() {
    PBRequest request;
    request.path = kRandomAdPath;
    request.loadingText = kRandomLoadingText;
    request.silentFailure = true;
    // A next load: a reply without a usable id keeps the ad already shown.
    request.success = [this](const Json& reply) { takeLoad(reply, true); };
    request.failure = [this](const std::optional<platform::Error>&, const std::optional<Json>&) { showLoadFailed(); };
    PBSendRequest(shared_from_this(), std::move(request));
}

void PVAAdRandomVC::takeLoad(const Json& reply, bool next) {
    // An ad without an id could not be liked: a first load fails; a next one
    // leaves the shown ad, or the retry view when none is shown.
    auto id = PVAUsableAdID(reply);
    if (!id) {
        if (!next) PBShowMessage("获取广告失败");
        auto scroll = scrollView();
        // Example: a next load after a like fails while the liked ad is still drawn; the scroll
        // has subviews, so nothing changes. After a retry the scroll was cleared, so the retry
        // view comes back.
        if (!next || !scroll || scroll->subviews().empty()) showLoadFailed();
        return;
    }
    // Only a next load has an old picture and button to remove. A first load draws into an empty
    // scroll.
    if (next) removeFromContentView();
    reloadContentView(reply);
    adInfo_ = reply;
    // Stored only for a usable id, so makeMoney always reports the ad that is shown.
    adID_ = *id;
    // Started after reloadContentView has made the new button; the old one was removed with its
    // ad.
    setLikeBtn();
}

void PVAAdRandomVC::showLoadFailed() {
    // Cleared so the retry view never sits over a stale ad.
    removeFromContentView();
    errorView_->setHidden(false);
}

void PVAAdRandomVC::clickRefreshBtn() {
    errorView_->setHidden(true);
    // A retry loads a random ad as a next load, even when the screen opened on a given id.
    makeRandomAd();
}

void PVAAdRandomVC::clickBackBtn() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// Drawing.

void PVAAdRandomVC::reloadContentView(const Json& reply) {
    const double w = randomScreenWidth();
    const double h = randomScreenHeight();
    const Json& result = PBReplyResult(reply);
    if (auto title = std::dynamic_pointer_cast<platform::Label>(navView_->viewWithTag(kTitleTag)))
        title->setText(platform::memberString(result, "Name").value_or(""));
    auto scroll = scrollView();
    // Without the scroll the title still changes but nothing is drawn, and likeButton_ keeps the
    // previous button.
    if (!scroll) return;

    auto image = platform::ImageView::create({0, 0, w, h});
    image->setTag(kImageTag);
    image->setBackgroundColor(Color::clearColor());
    scroll->addSubview(image);

    const int32_t wi = static_cast<int32_t>(w);
    const int32_t hi = static_cast<int32_t>(h);
    // Example: a width of 375 gives an x between 45 and 330; a height of 667 gives a y between 109
    // and 558.
    const int32_t x = PVARandomBetween(45, wi - 45);
    const int32_t y = PVARandomBetween(64 + 45, hi - 64 - 45);

    // A new button for each ad; removeFromContentView drops the old one with the scroll's
    // contents.
    likeButton_ = platform::Button::create({static_cast<double>(x), static_cast<double>(y), 50, 50});
    likeButton_->setTag(kLikeTag);
    likeButton_->setBackgroundColor(Color::rgb(255, 127, 0));
    likeButton_->setCornerRadius(25);
    likeButton_->setClipsToBounds(true);
    likeButton_->titleLabel()->setFont(Font::systemFontOfSize(17));
    likeButton_->setTitleColor(Color::whiteColor(), platform::ControlStateNormal);
    likeButton_->setTitle(kRandomLikeTitle, platform::ControlStateNormal);
    likeButton_->addTarget(
        this, [this](platform::Control&) { clickLikeBtn(); }, platform::ControlEventTouchUpInside);
    scroll->addSubview(likeButton_);

    // Without an image URL the picture stays clear and only the button shows.
    if (auto url = PVAFullScreenImageURL(result)) image->setImageWithURL(*url);
}

void PVAAdRandomVC::removeFromContentView() {
    PVAClearScrollView(scrollView());
}

// Countdown.

void PVAAdRandomVC::setLikeBtn() {
    if (!likeButton_) return;
    // The callback holds a shared_ptr, which keeps the screen alive while the countdown holds the
    // callback.
    auto self = std::static_pointer_cast<PVAAdRandomVC>(shared_from_this());
    countdown_.start(*likeButton_, [self] { self->timerFired(); });
}

// likeButton_ is set here, because setLikeBtn starts the countdown only when a button exists.
void PVAAdRandomVC::timerFired() { countdown_.tick(*likeButton_); }

// The like.

void PVAAdRandomVC::clickLikeBtn() {
    likeButton_->setEnabled(false);
    // The disabled state gets the same title, so the text does not change while the like is sent.
    likeButton_->setTitle(kRandomLikeTitle, platform::ControlStateDisabled);
    makeMoney();
}

void PVAAdRandomVC::makeMoney() {
    PBRequest request;
    request.path = kRandomLikePath;
    request.parameters = [this] { return parameterList({{"uid", UserInfo::userIdByLogin()}, {"aid", adID_}}); };
    request.loadingText = "处理中...";
    // Shared by success and completed so completed can tell whether the like went through.
    auto liked = std::make_shared<bool>(false);
    request.success = [this, liked](const Json& reply) {
        *liked = true;
        auto message = platform::memberString(reply, "Message");
        if (message && !message->empty()) makeToast(*message);
        // The button stays disabled until the next ad replaces it.
        performAfterDelay(2.0, [this] { makeRandomAd(); });
    };
    // Every failure, a 401 under renewal included, gives the button back at once.
    request.completed = [this, liked] {
        if (!*liked && likeButton_) likeButton_->setEnabled(true);
    };
    PBSendRequest(shared_from_this(), std::move(request));
}

void PVAAdRandomVC::makeToast(const std::string& text) {
    // Centred across the screen, 90 points above the bottom: a height of 667 puts it at 577.
    platform::Toast::show(view(), text, {randomScreenWidth() * 0.5, randomScreenHeight() - 50 - 40}, 2.0);
}
