#include "ads/PVAShareVC.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "account/PVABindVC.h"
#include "ads/PVAAdImageURL.h"
#include "ads/PVAAdList.h"
#include "ads/PVAAdShareVC.h"
#include "ads/PVAShareCell.h"
#include "kit/PBRequest.h"
#include "kit/PBUtils.h"
#include "platform/Button.h"
#include "platform/Color.h"
#include "platform/Font.h"
#include "platform/Image.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/NavigationController.h"
#include "platform/ScreenRegistry.h"
#include "platform/TextAlignment.h"
#include "services/records/UserInfo.h"
#include "services/records/WeiXinInfo.h"

using platform::Color;

namespace {

constexpr double kHeaderHeight = 125;

struct Tool {
    const char* title;
    const char* icon;
};
constexpr Tool kTools[] = {
    {"热门", "热门.png"},     {"吃喝", "吃喝.png"},     {"玩乐", "玩乐.png"},     {"生活", "生活.png"},
    {"奢侈品", "奢侈品.png"}, {"电器类", "家电类.png"}, {"化妆品", "化妆品.png"}, {"日用品", "日用品.png"},
};

double screenWidth() { return static_cast<double>(PBUtils::fetchScreenWidth()); }
double screenHeight() { return static_cast<double>(PBUtils::fetchScreenHeight()); }

// The "%d次浏览" text of an ad's "Clicks": whole, 0 when there is no number.
std::string countText(const platform::Json& ad) {
    int64_t clicks = 0;
    if (const platform::Json* value = platform::member(ad, "Clicks")) clicks = platform::integerValue(*value);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%" PRId64, clicks);
    return std::string(buf) + "次浏览";
}

}  // namespace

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
    double w = screenWidth();
    auto nav = platform::View::create({0, 0, w, 64});
    nav->setBackgroundColor(Color::rgb(255, 128, 0));
    auto title = platform::Label::create({(w - 100) / 2, 32, 100, 20});
    title->setTextAlignment(platform::TextAlignment::Center);
    title->setBackgroundColor(Color::clearColor());
    title->setFont(platform::Font::systemFontOfSize(17));
    title->setTextColor(Color::whiteColor());
    title->setText("分享");
    nav->addSubview(title);

    auto auth = platform::Button::create({w - 40, 27, 30, 30});
    auth->setImage(platform::Image::named("微信授权.png"), platform::ControlStateNormal);
    auth->addTarget(
        this, [this](platform::Control&) { clickAuthBtn(); }, platform::ControlEventTouchUpInside);
    nav->addSubview(auth);
    return nav;
}

std::shared_ptr<platform::View> PVAShareVC::createHeaderView() {
    double w = screenWidth();
    auto header = platform::View::create({0, 64, w, kHeaderHeight});
    header->setBackgroundColor(Color::rgb(238, 238, 238));

    auto scroll = platform::ScrollView::create({0, 0, w, 110});
    scroll->setPagingEnabled(true);
    scroll->setBackgroundColor(Color::whiteColor());
    scroll->setTag(kHeaderScrollTag);
    scroll->setContentSize({2 * w, 105});
    scroll->setBounces(true);
    scroll->setShowsHorizontalScrollIndicator(false);
    scroll->setShowsVerticalScrollIndicator(false);
    scroll->setDelegate(std::static_pointer_cast<PVAShareVC>(shared_from_this()));
    header->addSubview(scroll);

    double gap = (w - 240) / 5;
    for (int i = 0; i < 8; ++i) {
        double x = (i / 4) * w + gap + (gap + 60) * (i % 4);
        auto button = platform::Button::create({x, 15, 60, 75});
        button->titleLabel()->setFont(platform::Font::systemFontOfSize(12));
        button->setTitleColor(Color::blackColor());
        button->setTitle(kTools[i].title);
        button->setTitleEdgeInsets({0, 0, -40, 0});
        button->addTarget(
            this, [this](platform::Control&) { clickToolBtn(); }, platform::ControlEventTouchUpInside);
        scroll->addSubview(button);
        auto icon = platform::ImageView::create({0, 0, 48, 48});
        icon->setImage(platform::Image::named(kTools[i].icon));
        icon->setCenter({button->center().x, button->center().y - 18.5});
        scroll->addSubview(icon);
    }

    headerControl_ = platform::PageControl::create({(w - 50) / 2, 80, 50, 30});
    headerControl_->setNumberOfPages(2);
    headerControl_->setCurrentPage(0);
    headerControl_->setHidesForSinglePage(true);
    headerControl_->setPageIndicatorTintColor(Color::lightGrayColor());
    headerControl_->setCurrentPageIndicatorTintColor(Color::rgb(255, 80, 0));
    header->addSubview(headerControl_);
    return header;
}

std::shared_ptr<platform::TableView> PVAShareVC::createTableView() {
    double w = screenWidth();
    double h = screenHeight();
    auto table = platform::TableView::create({0, 189, w, h - 64 - kHeaderHeight - 49});
    table->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    table->setShowsHorizontalScrollIndicator(false);
    table->setShowsVerticalScrollIndicator(false);
    auto self = std::static_pointer_cast<PVAShareVC>(shared_from_this());
    table->setDataSource(self);
    table->setDelegate(self);
    return table;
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
    auto cell = std::dynamic_pointer_cast<PVAShareCell>(
        tableView.dequeueReusableCellWithIdentifier(PVAShareCell::kReuseIdentifier));
    if (!cell) {
        cell = PVAShareCell::initWithStyle(platform::TableViewCellStyle::Default, PVAShareCell::kReuseIdentifier);
        cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    }
    auto row = static_cast<size_t>(indexPath.row);
    if (indexPath.row < 0 || row >= adList_.size()) return cell;
    const platform::Json& ad = adList_[row];
    cell->mTitleLabel()->setText(PVAAdList::adName(ad));
    cell->mCountLabel()->setText(countText(ad));
    cell->mCategoryLabel()->setText("");
    // Cleared first, which also drops a load still under way for the row's previous ad.
    cell->mImageView()->setImage(nullptr);
    if (auto path = PVAAdList::adPath(ad))
        if (auto url = PVAAdImageURL(*path, "@!list-scal-img", true)) cell->mImageView()->setImageWithURL(*url);
    return cell;
}

void PVAShareVC::didSelectRowAtIndexPath(platform::TableView& tableView, const platform::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    auto row = static_cast<size_t>(indexPath.row);
    if (indexPath.row < 0 || row >= adList_.size()) return;
    auto share = std::make_shared<PVAAdShareVC>();
    share->setAdID(PVAAdList::adID(adList_[row]));
    pushScreen(share);
}

void PVAShareVC::scrollViewDidEndDragging(platform::ScrollView& scrollView, bool willDecelerate) {
    if (!willDecelerate) updateHeaderPage(scrollView);
}

void PVAShareVC::scrollViewDidEndDecelerating(platform::ScrollView& scrollView) { updateHeaderPage(scrollView); }

void PVAShareVC::updateHeaderPage(platform::ScrollView& scrollView) {
    // The list reports here too; only the header turns pages.
    if (scrollView.tag() != kHeaderScrollTag) return;
    double w = screenWidth();
    if (w <= 0) return;
    headerControl_->setCurrentPage(static_cast<int64_t>(std::trunc(scrollView.contentOffset().x / w)));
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

void PVAShareVC::refreshViewBeginRefreshing(platform::RefreshHeaderView&) { getRefreshAdList(); }
