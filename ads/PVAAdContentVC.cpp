/*
 * Shows one ad and lets the user like it. viewDidLoad builds a navigation bar, a top block and a
 * bottom bar, then loads either the ad named by adID_ or a random one. A reply with a usable id is
 * written into the top block through its tags, the id is kept in adID_, and the countdown starts
 * on the like button. A tap restarts the countdown and posts the like. Its success shows the
 * server's message and quietly fetches a random ad to replace the liked one. A reply without a
 * usable id keeps the button disabled on the first load and keeps the current ad afterwards.
 */
#include "ads/PVAAdContentVC.h"

#include <string>

#include "ads/PVAAdImageURL.h"
#include "ads/PVALikeCountdown.h"
#include "kit/PBRequest.h"
#include "kit/PBUtils.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TextAlignment.h"
#include "platform/ui/Toast.h"
#include "services/records/UserInfo.h"

PAVO_REGISTER_SCREEN(PVAAdContentVC);

using platform::Color;
using platform::Font;
using platform::Json;

namespace {

const char* const kContentDetailPath = "v1/ads/getAdDetail";
const char* const kContentRandomPath = "v1/ads/getRandomAd";
// The like goes to the same path that PVAAdDetailVC uses for its answers.
const char* const kContentLikePath = "v1/user/makeMoney";
const char* const kContentLikeTitle = kPVALikeTitle;

// Builds a transparent, left-aligned label in the system font. Callers set its text and, where
// needed, a tag or centring.
std::shared_ptr<platform::Label> contentLabel(platform::Rect frame, double fontSize, Color color) {
    auto label = platform::Label::create(frame);
    label->setBackgroundColor(Color::clearColor());
    label->setTextAlignment(platform::TextAlignment::Left);
    label->setFont(Font::systemFontOfSize(fontSize));
    label->setTextColor(color);
    return label;
}

}  // namespace

// Accepts only a string or number Id under the reply's result and returns it as text. A missing
// Id, null, an object or an empty string yields none, so callers never keep an id that the like
// request could not use.
std::optional<std::string> PVAUsableAdID(const Json& reply) {
    const Json* id = platform::member(PBReplyResult(reply), "Id");
    if (!id || !(id->is_string() || id->is_number())) return std::nullopt;
    std::string text = platform::textValue(*id);
    if (text.empty()) return std::nullopt;
    return text;
}

PVAAdContentVC::~PVAAdContentVC() = default;

// The like button is created disabled, so nothing can be liked until a load succeeds. An adID_ set
// by the opener before the view loads selects the detail request; otherwise a random ad is loaded.
void PVAAdContentVC::viewDidLoad() {
    PBBaseVC::viewDidLoad();
    view()->setBackgroundColor(Color::rgb(239, 239, 244));
    navView_ = createNavigationView();
    view()->addSubview(navView_);
    topView_ = createTopView();
    view()->addSubview(topView_);
    bottomView_ = createBottomView();
    view()->addSubview(bottomView_);
    if (!adID_.empty())
        getAdDetail();
    else
        getRandomAd();
}

// The bar is a fixed 64 points high. A wider transparent button lies over the small back image, so
// a tap near the arrow also goes back. The title is centred at (w − 100) / 2, which is 110 on a
// 320-wide screen.
std::shared_ptr<platform::View> PVAAdContentVC::createNavigationView() {
    double w = PBUtils::fetchScreenWidth();
    auto nav = platform::View::create({0, 0, w, 64});
    nav->setBackgroundColor(Color::rgb(255, 128, 0));

    auto backImage = platform::ImageView::create({10, 33, 10, 18});
    backImage->setImage(platform::Image::named("返回.png"));
    nav->addSubview(backImage);

    auto back = platform::Button::create({10, 27, 60, 30});
    back->setBackgroundColor(Color::clearColor());
    back->addTarget(
        this, [this](platform::Control&) { clickBackBtn(); }, platform::ControlEventTouchUpInside);
    nav->addSubview(back);

    auto title = contentLabel({(w - 100) / 2, 32, 100, 20}, 17, Color::whiteColor());
    title->setTextAlignment(platform::TextAlignment::Center);
    title->setText(kContentLikeTitle);
    nav->addSubview(title);
    return nav;
}

// The top block starts below the 64-point bar. It holds a 210-high image, then a white 70-high
// panel from y 210. The caption, name and description labels are siblings of the panel, placed
// over it at y 215, 235 and 255.
std::shared_ptr<platform::View> PVAAdContentVC::createTopView() {
    double w = PBUtils::fetchScreenWidth();
    auto top = platform::View::create({0, 64, w, 280});
    top->setBackgroundColor(Color::clearColor());

    auto image = platform::ImageView::create({0, 0, w, 210});
    image->setTag(kImageTag);
    image->setBackgroundColor(Color::clearColor());
    top->addSubview(image);

    auto panel = platform::View::create({0, 210, w, 70});
    panel->setBackgroundColor(Color::whiteColor());
    top->addSubview(panel);

    auto caption = contentLabel({5, 215, 200, 20}, 15, Color::rgb(0, 121, 255));
    caption->setText("跳转至商家官网");
    top->addSubview(caption);

    auto name = contentLabel({5, 235, w - 40, 20}, 15, Color::blackColor());
    name->setTag(kNameTag);
    top->addSubview(name);

    auto description = contentLabel({5, 255, w - 40, 20}, 15, Color::grayColor());
    description->setTag(kDescriptionTag);
    top->addSubview(description);
    return top;
}

// The bar is pinned to the screen bottom; on a 568-high screen it starts at y 518. The button
// starts disabled, and its light grey disabled title shows the wait.
std::shared_ptr<platform::View> PVAAdContentVC::createBottomView() {
    double w = PBUtils::fetchScreenWidth();
    double h = PBUtils::fetchScreenHeight();
    auto bottom = platform::View::create({0, h - 50, w, 50});
    bottom->setBackgroundColor(Color::whiteColor());

    auto line = platform::View::create({0, 0, w, 1});
    line->setBackgroundColor(Color::rgb(195, 195, 200));
    bottom->addSubview(line);

    likeButton_ = platform::Button::create({0, 1, w, 49});
    likeButton_->titleLabel()->setFont(Font::systemFontOfSize(18));
    likeButton_->setTitleColor(Color::rgb(255, 127, 0), platform::ControlStateNormal);
    likeButton_->setTitleColor(Color::lightGrayColor(), platform::ControlStateDisabled);
    likeButton_->setTitle(kContentLikeTitle, platform::ControlStateNormal);
    likeButton_->addTarget(
        this, [this](platform::Control&) { clickLikeBtn(); }, platform::ControlEventTouchUpInside);
    likeButton_->setEnabled(false);
    bottom->addSubview(likeButton_);
    return bottom;
}

// First load.

void PVAAdContentVC::getAdDetail() { loadFirstAd(kContentDetailPath, true); }

void PVAAdContentVC::getRandomAd() { loadFirstAd(kContentRandomPath, false); }

void PVAAdContentVC::loadFirstAd(const std::string& path, bool withID) {
    PBRequest request;
    request.path = path;
    // Parameters are given as a lambda rather than a value, so adID_ is read whenever the request
    // takes them.
    if (withID) request.parameters = [this] { return parameterList({{"id", adID_}}); };
    request.loadingText = "获取广告...";
    request.success = [this](const Json& reply) {
        auto id = PVAUsableAdID(reply);
        // An unusable reply shows a message and leaves the button disabled. A usable one is drawn,
        // kept in adID_, and then the countdown starts.
        if (!id) {
            likeButton_->setEnabled(false);
            PBShowMessage("获取广告失败");
            return;
        }
        reloadTopView(reply);
        adID_ = *id;
        setLikeBtn();
    };
    request.failure = [this](const std::optional<platform::Error>&, const std::optional<Json>&) {
        likeButton_->setEnabled(false);
    };
    PBSendRequest(shared_from_this(), std::move(request));
}

// Views are found by tag inside topView_; a view that is missing or of another type is skipped. A
// missing Paths, or a URL that PVAAdImageURL rejects, clears the old image, so the previous ad's
// picture never stays under a new name. A missing Name or Description writes an empty label for
// the same reason.
void PVAAdContentVC::reloadTopView(const Json& reply) {
    const Json& result = PBReplyResult(reply);
    auto image = std::dynamic_pointer_cast<platform::ImageView>(topView_->viewWithTag(kImageTag));
    if (image) {
        // The bare path: no escaping and no size suffix.
        auto path = platform::memberString(result, "Paths");
        auto url = path ? PVAAdImageURL(*path, "", false) : std::nullopt;
        if (url)
            image->setImageWithURL(*url);
        else
            image->setImage(nullptr);
    }
    if (auto name = std::dynamic_pointer_cast<platform::Label>(topView_->viewWithTag(kNameTag)))
        name->setText(platform::memberString(result, "Name").value_or(""));
    if (auto description = std::dynamic_pointer_cast<platform::Label>(topView_->viewWithTag(kDescriptionTag)))
        description->setText(platform::memberString(result, "Description").value_or(""));
}

// Countdown.

int32_t PVAAdContentVC::getRandom(int32_t from, int32_t to) { return PVARandomBetween(from, to); }

void PVAAdContentVC::setLikeBtn() {
    // The timer holds the screen until the countdown stops.
    auto self = std::static_pointer_cast<PVAAdContentVC>(shared_from_this());
    countdown_.start(*likeButton_, [self] { self->timerFired(); });
}

void PVAAdContentVC::timerFired() { countdown_.tick(*likeButton_); }

// The like.

void PVAAdContentVC::clickLikeBtn() {
    // The countdown restarts before the like is sent, so the button is held through the wait again
    // at once.
    setLikeBtn();
    makeMoney();
}

void PVAAdContentVC::makeMoney() {
    PBRequest request;
    request.path = kContentLikePath;
    // Read at each send: a repeat after a renewal takes the renewed login's id.
    request.parameters = [this] { return parameterList({{"uid", UserInfo::userIdByLogin()}, {"aid", adID_}}); };
    request.loadingText = "处理中...";
    request.success = [this](const Json& reply) {
        auto message = platform::memberString(reply, "Message");
        // Only a missing or empty Message skips the toast. A random ad is fetched either way.
        if (message && !message->empty()) makeToast(*message);
        makeRandomAd();
    };
    PBSendRequest(shared_from_this(), std::move(request));
}

void PVAAdContentVC::makeToast(const std::string& text) {
    double w = PBUtils::fetchScreenWidth();
    double h = PBUtils::fetchScreenHeight();
    // The toast is centred horizontally, 40 points above the 50-high bottom bar; on a 568-high
    // screen that is y 478.
    platform::Toast::show(view(), text, {w * 0.5, h - 50 - 40}, 2.0);
}

void PVAAdContentVC::makeRandomAd() {
    // Any random-ad request still pending is cancelled first, so quick repeated likes leave only
    // the latest reply to draw. Failures stay silent and a 401 is not renewed, because losing the
    // replacement only keeps the liked ad on screen.
    PBUtils::cancelRequestWithTarget(kContentRandomPath);
    PBRequest request;
    request.path = kContentRandomPath;
    request.cancelTarget = false;
    request.silentFailure = true;
    request.renewOn401 = false;
    request.success = [this](const Json& reply) {
        // An ad without an id could not be liked: keep the liked one.
        auto id = PVAUsableAdID(reply);
        if (!id) return;
        reloadTopView(reply);
        adID_ = *id;
    };
    PBSendRequest(shared_from_this(), std::move(request));
}

void PVAAdContentVC::clickBackBtn() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
