#include "ads/PVAShareVC.h"

#include "account/PVABindVC.h"
#include "ads/PVAAdList.h"
#include "ads/PVAAdShareVC.h"
#include "ads/PVAListTab.h"
#include "ads/PVAShareCell.h"
#include "kit/PBRequest.h"
#include "kit/PBUtils.h"
#include "platform/ui/Button.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "services/records/UserInfo.h"
#include "services/records/WeiXinInfo.h"

using platform::Color;

PVAShareVC::~PVAShareVC() {
    if (refreshHeaderView_) refreshHeaderView_->detach();
}

void PVAShareVC::viewDidLoad() {
    PBBaseVC::viewDidLoad();
    view()->setBackgroundColor(Color::whiteColor());
    adList_.clear();
    navView_ = createNavigationView();
    view()->addSubview(navView_);
    headerView_ = createHeaderView();
    view()->addSubview(headerView_);
    tableView_ = createTableView();
    view()->addSubview(tableView_);
    tableView_->reloadData();
    auto self = std::static_pointer_cast<PVAShareVC>(shared_from_this());
    refreshHeaderView_ = platform::RefreshHeaderView::attachTo(tableView_, self);
}

void PVAShareVC::viewWillAppear(bool animated) {
    PBBaseVC::viewWillAppear(animated);
    if (!UserInfo::isLoginByOnly()) return;
    std::weak_ptr<PVAShareVC> weakSelf = std::static_pointer_cast<PVAShareVC>(shared_from_this());
    // Nothing bound: WeChat could only refuse, so no refresh is asked for.
    if (WeiXinInfo::openIdByBind().empty()) {
        platform::MainQueue::async([weakSelf] {
            if (auto self = weakSelf.lock()) self->showUnbound();
        });
        return;
    }
    // No cancel target: the renewal cannot be called off; its fetch has a time-out.
    PBUtils::addLoadingView("刷新中...");
    PVABindVC::refreshTokenWithCompletion([weakSelf](bool renewed) {
        PBUtils::removeLoadingView();
        auto self = weakSelf.lock();
        if (!self) return;
        if (renewed)
            self->getSharingList();
        else
            self->showUnbound();
    });
}

void PVAShareVC::showUnbound() {
    adList_.clear();
    tableView_->reloadData();
    std::string openId = WeiXinInfo::openIdByBind();
    if (!openId.empty()) WeiXinInfo::updateBindById(openId, 0);
    PBShowMessage("请绑定微信账号");
}

std::shared_ptr<platform::View> PVAShareVC::createNavigationView() {
    auto nav = PVAListTab::makeTitleBar("分享");
    double w = static_cast<double>(PBUtils::fetchScreenWidth());
    auto auth = platform::Button::create({w - 40, 27, 30, 30});
    auth->setImage(platform::Image::named("微信授权.png"), platform::ControlStateNormal);
    auth->addTarget(
        this, [this](platform::Control&) { clickAuthBtn(); }, platform::ControlEventTouchUpInside);
    nav->addSubview(auth);
    return nav;
}

std::shared_ptr<platform::View> PVAShareVC::createHeaderView() {
    auto header = PVAListTab::makeCategoryHeader(
        this, [this] { clickToolBtn(); }, std::static_pointer_cast<PVAShareVC>(shared_from_this()), kHeaderScrollTag);
    headerControl_ = header.pageControl;
    return header.view;
}

std::shared_ptr<platform::TableView> PVAShareVC::createTableView() {
    auto self = std::static_pointer_cast<PVAShareVC>(shared_from_this());
    return PVAListTab::makeAdTable(self, self);
}

// Actions.

void PVAShareVC::clickAuthBtn() {
    if (!UserInfo::isLoginByOnly()) {
        pushScreen(platform::ScreenRegistry::create("PVAUserLoginVC"));
        return;
    }
    auto bind = std::make_shared<PVABindVC>();
    if (!WeiXinInfo::openIdByBind().empty()) bind->setBind(1);
    pushScreen(bind);
}

void PVAShareVC::clickToolBtn() {
    if (!UserInfo::isLoginByOnly()) pushScreen(platform::ScreenRegistry::create("PVAUserLoginVC"));
}

void PVAShareVC::pushScreen(const std::shared_ptr<platform::ViewController>& screen) {
    auto nav = navigationController();
    if (screen && nav) nav->pushViewController(screen, true);
}

// Table.

int64_t PVAShareVC::numberOfSectionsInTableView(platform::TableView&) { return 1; }

int64_t PVAShareVC::numberOfRowsInSection(platform::TableView&, int64_t) {
    return static_cast<int64_t>(adList_.size());
}

std::optional<double> PVAShareVC::heightForRowAtIndexPath(platform::TableView&, const platform::IndexPath&) {
    return PVAShareCell::kRowHeight;
}

std::shared_ptr<platform::TableViewCell> PVAShareVC::cellForRowAtIndexPath(platform::TableView& tableView,
                                                                           const platform::IndexPath& indexPath) {
    return PVAListTab::adCell<PVAShareCell>(tableView, indexPath, adList_);
}

void PVAShareVC::didSelectRowAtIndexPath(platform::TableView& tableView, const platform::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    const platform::Json* ad = PVAListTab::adAt(adList_, indexPath);
    if (!ad) return;
    auto share = std::make_shared<PVAAdShareVC>();
    share->setAdID(PVAAdList::adID(*ad));
    pushScreen(share);
}

void PVAShareVC::scrollViewDidEndDragging(platform::ScrollView& scrollView, bool willDecelerate) {
    if (!willDecelerate) updateHeaderPage(scrollView);
}

void PVAShareVC::scrollViewDidEndDecelerating(platform::ScrollView& scrollView) { updateHeaderPage(scrollView); }

void PVAShareVC::updateHeaderPage(platform::ScrollView& scrollView) {
    PVAListTab::trackPage(scrollView, kHeaderScrollTag, headerControl_.get());
}

// List loads.

void PVAShareVC::getSharingList() { loadList(false); }

void PVAShareVC::getRefreshAdList() { loadList(true); }

void PVAShareVC::loadList(bool refresh) {
    PBRequest request;
    request.path = kListPath;
    request.parameters = [] { return parameterList({{"weChatId", WeiXinInfo::openIdByBind()}}); };
    if (!refresh) request.loadingText = "正在加载...";
    request.cancelTarget = !refresh;
    request.silentFailure = true;
    request.success = [this](const platform::Json& reply) {
        platform::Log::write(std::string(kListPath) + ": " +
                             reply.dump(-1, ' ', false, platform::Json::error_handler_t::replace));
        // A "Result" that is no list is a failed load: the rows stay.
        if (auto ads = PVAAdList::adsOfReply(reply)) {
            adList_ = std::move(*ads);
            tableView_->reloadData();
        }
    };
    if (refresh)
        request.completed = [this] {
            if (refreshHeaderView_) refreshHeaderView_->endRefreshing();
        };
    PBSendRequest(shared_from_this(), std::move(request));
}

void PVAShareVC::refreshViewBeginRefreshing(platform::RefreshView&) { getRefreshAdList(); }
