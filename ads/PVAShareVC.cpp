/*
 * Drives the share tab on top of the shared ad-list screen. Each time a logged-in user sees it,
 * the WeChat token is renewed and the list loaded; with no binding, it goes straight to the
 * unbound state. Loads send the bound openId and replace the rows only when the reply holds a
 * list.
 */
#include "ads/PVAShareVC.h"

#include "account/PVABindVC.h"
#include "ads/PVAAdList.h"
#include "ads/PVAAdShareVC.h"
#include "ads/PVAListTab.h"
#include "ads/PVAShareCell.h"
#include "kit/PBRequest.h"
#include "kit/PBUtils.h"
#include "platform/ui/Button.h"
#include "platform/graphics/Image.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "services/records/UserInfo.h"
#include "services/records/WeiXinInfo.h"

void PVAShareVC::viewWillAppear(bool animated) {
    PBBaseVC::viewWillAppear(animated);
    // A logged-out user sees whatever rows are already there; nothing is loaded or cleared.
    if (!UserInfo::isLoginByOnly()) return;
    std::weak_ptr<PVAShareVC> weakSelf = std::static_pointer_cast<PVAShareVC>(shared_from_this());
    // Nothing bound: WeChat could only refuse, so no refresh is asked for.
    if (WeiXinInfo::openIdByBind().empty()) {
        // Deferred to the main queue so it runs after viewWillAppear returns, and only if the
        // screen still exists.
        platform::MainQueue::async([weakSelf] {
            if (auto self = weakSelf.lock()) self->showUnbound();
        });
        return;
    }
    // No cancel target: the renewal cannot be called off; its fetch has a time-out.
    PBUtils::addLoadingView("刷新中...");
    PVABindVC::refreshTokenWithCompletion([weakSelf](bool renewed) {
        // The loading view is removed whether or not the screen is still alive, since it was added
        // regardless.
        PBUtils::removeLoadingView();
        auto self = weakSelf.lock();
        if (!self) return;
        if (renewed)
            self->getSharingList();
        else
            self->showUnbound();
    });
}

// Clears the rows, marks the stored binding as 0 for its openId when there is one, and tells the
// user to bind.
void PVAShareVC::showUnbound() {
    showAds({});
    std::string openId = WeiXinInfo::openIdByBind();
    if (!openId.empty()) WeiXinInfo::updateBindById(openId, 0);
    PBShowMessage("请绑定微信账号");
}

std::shared_ptr<platform::View> PVAShareVC::createNavigationView() {
    auto nav = PVAAdListTabVC::createNavigationView();
    double w = static_cast<double>(PBUtils::fetchScreenWidth());
    // A 30-point button, 10 points in from the bar's right edge.
    auto auth = platform::Button::create({w - 40, 27, 30, 30});
    auth->setImage(platform::Image::named("微信授权.png"), platform::ControlStateNormal);
    auth->addTarget(
        this, [this](platform::Control&) { clickAuthBtn(); }, platform::ControlEventTouchUpInside);
    nav->addSubview(auth);
    return nav;
}

// Actions.

void PVAShareVC::clickAuthBtn() {
    // Logged-out users go to the login screen instead of binding.
    if (!UserInfo::isLoginByOnly()) {
        pushScreen(platform::ScreenRegistry::create("PVAUserLoginVC"));
        return;
    }
    auto bind = std::make_shared<PVABindVC>();
    // Tells the binding screen that an account is already bound.
    if (!WeiXinInfo::openIdByBind().empty()) bind->setBind(1);
    pushScreen(bind);
}

void PVAShareVC::clickToolBtn() {
    // Category taps do nothing for a logged-in user; a logged-out user is sent to the login
    // screen.
    if (!UserInfo::isLoginByOnly()) pushScreen(platform::ScreenRegistry::create("PVAUserLoginVC"));
}

// Table.

std::optional<double> PVAShareVC::heightForRowAtIndexPath(platform::TableView&, const platform::IndexPath&) {
    return PVAShareCell::kRowHeight;
}

std::shared_ptr<platform::TableViewCell> PVAShareVC::cellForRowAtIndexPath(platform::TableView& tableView,
                                                                           const platform::IndexPath& indexPath) {
    return PVAListTab::adCell<PVAShareCell>(tableView, indexPath, adList());
}

void PVAShareVC::openAd(const platform::Json& ad) {
    auto share = std::make_shared<PVAAdShareVC>();
    share->setAdID(PVAAdList::adID(ad));
    pushScreen(share);
}

// List loads.

void PVAShareVC::getSharingList() { loadList(false); }

// A pull-to-refresh load shows no loading text, leaves cancelTarget off and ends the refresh
// control when it completes; other loads do the reverse. Failures stay silent either way.
void PVAShareVC::loadList(bool refresh) {
    PBRequest request;
    request.path = kListPath;
    // A function, so the openId is read whenever it is called, not when the request is built.
    request.parameters = [] { return parameterList({{"weChatId", WeiXinInfo::openIdByBind()}}); };
    if (!refresh) request.loadingText = "正在加载...";
    request.cancelTarget = !refresh;
    request.silentFailure = true;
    request.success = [this](const platform::Json& reply) {
        platform::Log::write(std::string(kListPath) + ": " +
                             reply.dump(-1, ' ', false, platform::Json::error_handler_t::replace));
        // A "Result" that is no list is a failed load: the rows stay.
        if (auto ads = PVAAdList::adsOfReply(reply)) showAds(std::move(*ads));
    };
    if (refresh)
        request.completed = [this] { endRefreshing(); };
    PBSendRequest(shared_from_this(), std::move(request));
}
