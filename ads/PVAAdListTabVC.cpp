/*
 * A base screen for ad lists. viewDidLoad builds the title bar, the category header and the table,
 * then attaches pull-to-refresh to the table. The screen is the table's data source and delegate,
 * tracks the header's page from scroll callbacks, and handles the refresh pull. A pull calls
 * getRefreshAdList, which calls the subclass's loadList(true). The subclass then hands the ads to
 * showAds and calls endRefreshing. adList_ supplies the row count and the ad a tapped row opens
 * through openAd.
 */
#include "ads/PVAAdListTabVC.h"

#include "ads/PVAListTab.h"
#include "platform/graphics/Color.h"
#include "platform/ui/NavigationController.h"

using platform::Color;

PVAAdListTabVC::~PVAAdListTabVC() {
    // Detaches the refresh header from the table before the screen goes.
    if (refreshHeaderView_) refreshHeaderView_->detach();
}

void PVAAdListTabVC::viewDidLoad() {
    PBBaseVC::viewDidLoad();
    view()->setBackgroundColor(Color::whiteColor());
    // Starting empty makes the first reloadData show no rows until a load arrives.
    adList_.clear();
    navView_ = createNavigationView();
    view()->addSubview(navView_);
    headerView_ = createHeaderView();
    view()->addSubview(headerView_);
    tableView_ = createTableView();
    view()->addSubview(tableView_);
    tableView_->reloadData();
    // shared_from_this needs the screen to already be owned by a shared_ptr, so viewDidLoad must
    // run after that. The header and table builders above rely on the same.
    auto self = std::static_pointer_cast<PVAAdListTabVC>(shared_from_this());
    refreshHeaderView_ = platform::RefreshHeaderView::attachTo(tableView_, self);
}

std::shared_ptr<platform::View> PVAAdListTabVC::createNavigationView() { return PVAListTab::makeTitleBar(title_); }

std::shared_ptr<platform::View> PVAAdListTabVC::createHeaderView() {
    auto header = PVAListTab::makeCategoryHeader(
        this, [this] { clickToolBtn(); }, std::static_pointer_cast<PVAAdListTabVC>(shared_from_this()),
        kHeaderScrollTag);
    // Kept so the scroll callbacks can move the header's page dots.
    headerControl_ = header.pageControl;
    return header.view;
}

std::shared_ptr<platform::TableView> PVAAdListTabVC::createTableView() {
    auto self = std::static_pointer_cast<PVAAdListTabVC>(shared_from_this());
    return PVAListTab::makeAdTable(self, self);
}

void PVAAdListTabVC::pushScreen(const std::shared_ptr<platform::ViewController>& screen) {
    auto nav = navigationController();
    if (screen && nav) nav->pushViewController(screen, true);
}

// Table.

int64_t PVAAdListTabVC::numberOfSectionsInTableView(platform::TableView&) { return 1; }

int64_t PVAAdListTabVC::numberOfRowsInSection(platform::TableView&, int64_t) {
    return static_cast<int64_t>(adList_.size());
}

void PVAAdListTabVC::didSelectRowAtIndexPath(platform::TableView& tableView, const platform::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    // Opens nothing when adAt finds no ad for the row.
    if (const platform::Json* ad = PVAListTab::adAt(adList_, indexPath)) openAd(*ad);
}

void PVAAdListTabVC::scrollViewDidEndDragging(platform::ScrollView& scrollView, bool willDecelerate) {
    // When deceleration follows, scrollViewDidEndDecelerating does the update, so the page changes
    // once per scroll.
    if (!willDecelerate) updateHeaderPage(scrollView);
}

void PVAAdListTabVC::scrollViewDidEndDecelerating(platform::ScrollView& scrollView) { updateHeaderPage(scrollView); }

void PVAAdListTabVC::updateHeaderPage(platform::ScrollView& scrollView) {
    PVAListTab::trackPage(scrollView, kHeaderScrollTag, headerControl_.get());
}

// List loads.

void PVAAdListTabVC::getRefreshAdList() { loadList(true); }

void PVAAdListTabVC::refreshViewBeginRefreshing(platform::RefreshView&) { getRefreshAdList(); }

void PVAAdListTabVC::showAds(std::vector<platform::Json> ads) {
    // The whole list is replaced, then the table reloads so row count and contents match.
    adList_ = std::move(ads);
    tableView_->reloadData();
}

void PVAAdListTabVC::endRefreshing() {
    // Null before viewDidLoad has attached the refresh header.
    if (refreshHeaderView_) refreshHeaderView_->endRefreshing();
}
