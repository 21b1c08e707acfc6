#include "ads/PVADiscoveryVC.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "ads/PVAAdContentVC.h"
#include "ads/PVAAdImageURL.h"
#include "ads/PVAAdList.h"
#include "ads/PVADiscoveryCell.h"
#include "kit/PBUtils.h"
#include "platform/Button.h"
#include "platform/Color.h"
#include "platform/Font.h"
#include "platform/Image.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/Log.h"
#include "platform/NavigationController.h"
#include "platform/ScreenRegistry.h"
#include "platform/TextAlignment.h"
#include "services/records/UserInfo.h"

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

}  // namespace

PVADiscoveryVC::~PVADiscoveryVC() {
    if (refreshHeaderView_) refreshHeaderView_->detach();
}

void PVADiscoveryVC::viewDidLoad() {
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
    auto self = std::static_pointer_cast<PVADiscoveryVC>(shared_from_this());
    refreshHeaderView_ = platform::RefreshHeaderView::attachTo(tableView_, self);
    if (UserInfo::isLoginByOnly()) getAdvertiseList();
}

std::shared_ptr<platform::View> PVADiscoveryVC::createNavigationView() {
    double w = PBUtils::fetchScreenWidth();
    auto nav = platform::View::create({0, 0, w, 64});
    nav->setBackgroundColor(Color::rgb(255, 128, 0));
    auto title = platform::Label::create({(w - 100) / 2, 32, 100, 20});
    title->setTextAlignment(platform::TextAlignment::Center);
    title->setBackgroundColor(Color::clearColor());
    title->setFont(platform::Font::systemFontOfSize(17));
    title->setTextColor(Color::whiteColor());
    title->setText("发现");
    nav->addSubview(title);
    return nav;
}

std::shared_ptr<platform::View> PVADiscoveryVC::createHeaderView() {
    double w = PBUtils::fetchScreenWidth();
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
    scroll->setDelegate(std::static_pointer_cast<PVADiscoveryVC>(shared_from_this()));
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

std::shared_ptr<platform::TableView> PVADiscoveryVC::createTableView() {
    double w = PBUtils::fetchScreenWidth();
    double h = PBUtils::fetchScreenHeight();
    auto table = platform::TableView::create({0, 189, w, h - 64 - kHeaderHeight - 49});
    table->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    table->setShowsHorizontalScrollIndicator(false);
    table->setShowsVerticalScrollIndicator(false);
    auto self = std::static_pointer_cast<PVADiscoveryVC>(shared_from_this());
    table->setDataSource(self);
    table->setDelegate(self);
    return table;
}

void PVADiscoveryVC::clickToolBtn() {
    if (UserInfo::isLoginByOnly())
        pushScreen(std::make_shared<PVAAdContentVC>());
    else
        pushScreen(platform::ScreenRegistry::create("PVAUserLoginVC"));
}

void PVADiscoveryVC::pushScreen(const std::shared_ptr<platform::ViewController>& screen) {
    auto nav = navigationController();
    if (screen && nav) nav->pushViewController(screen, true);
}

// Table.

std::string PVADiscoveryVC::countText(const platform::Json& ad) {
    // Whole, however large: a count beyond 32 bits is still a count.
    int64_t clicks = 0;
    if (const platform::Json* value = platform::member(ad, "Clicks")) clicks = platform::integerValue(*value);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%" PRId64, clicks);
    return std::string(buf) + "次浏览";
}

int64_t PVADiscoveryVC::numberOfSectionsInTableView(platform::TableView&) { return 1; }

int64_t PVADiscoveryVC::numberOfRowsInSection(platform::TableView&, int64_t) {
    return static_cast<int64_t>(adList_.size());
}

std::optional<double> PVADiscoveryVC::heightForRowAtIndexPath(platform::TableView&, const platform::IndexPath&) {
    return PVADiscoveryCell::kRowHeight;
}

std::shared_ptr<platform::TableViewCell> PVADiscoveryVC::cellForRowAtIndexPath(platform::TableView& tableView,
                                                                               const platform::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<PVADiscoveryCell>(
        tableView.dequeueReusableCellWithIdentifier(PVADiscoveryCell::kReuseIdentifier));
    if (!cell) {
        cell =
            PVADiscoveryCell::initWithStyle(platform::TableViewCellStyle::Default, PVADiscoveryCell::kReuseIdentifier);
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

void PVADiscoveryVC::didSelectRowAtIndexPath(platform::TableView& tableView, const platform::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    auto row = static_cast<size_t>(indexPath.row);
    if (indexPath.row < 0 || row >= adList_.size()) return;
    auto content = std::make_shared<PVAAdContentVC>();
    content->setAdID(PVAAdList::adID(adList_[row]));
    pushScreen(content);
}

void PVADiscoveryVC::scrollViewDidEndDragging(platform::ScrollView& scrollView, bool willDecelerate) {
    if (!willDecelerate) updateHeaderPage(scrollView);
}

void PVADiscoveryVC::scrollViewDidEndDecelerating(platform::ScrollView& scrollView) { updateHeaderPage(scrollView); }

void PVADiscoveryVC::updateHeaderPage(platform::ScrollView& scrollView) {
    // The list reports here too; only the header turns pages.
    if (scrollView.tag() != kHeaderScrollTag) return;
    double w = PBUtils::fetchScreenWidth();
    if (w <= 0) return;
    headerControl_->setCurrentPage(static_cast<int64_t>(std::trunc(scrollView.contentOffset().x / w)));
}

// List loads.

void PVADiscoveryVC::getAdvertiseList() { loadList(false); }

void PVADiscoveryVC::getRefreshAdList() { loadList(true); }

void PVADiscoveryVC::loadList(bool refresh) {
    auto request = PVAAdList::request(
        [this](std::vector<platform::Json> ads) {
            platform::Log::write("v1/ads/getAdList: " + std::to_string(ads.size()) + " ads");
            adList_ = std::move(ads);
            tableView_->reloadData();
        },
        [this, refresh] {
            if (refresh && refreshHeaderView_) refreshHeaderView_->endRefreshing();
        });
    PBSendRequest(shared_from_this(), std::move(request));
}

void PVADiscoveryVC::refreshViewBeginRefreshing(platform::RefreshHeaderView&) { getRefreshAdList(); }
