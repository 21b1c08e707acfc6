#include "community/PVAShopVC.h"

#include "ads/PVAListTab.h"
#include "community/PVAShopCell.h"
#include "community/PVAShopPieces.h"
#include "kit/PBUtils.h"
#include "platform/graphics/Color.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScreenRegistry.h"

using platform::Color;

PAVO_REGISTER_SCREEN(PVAShopVC);

PVAShopVC::~PVAShopVC() {
    if (refreshHeaderView) refreshHeaderView->detach();
    if (refreshFooterView) refreshFooterView->detach();
}

void PVAShopVC::viewDidLoad() {
    PBBaseVC::viewDidLoad();
    view()->setBackgroundColor(Color::whiteColor());
    navView = createNavigationView();
    view()->addSubview(navView);
    // Not added to the page: the table shows it as its section's header.
    headerView = createHeaderView();
    tableView = createTableView();
    view()->addSubview(tableView);
    tableView->reloadData();
    auto self = std::static_pointer_cast<PVAShopVC>(shared_from_this());
    refreshHeaderView = platform::RefreshHeaderView::attachTo(tableView, self);
    refreshFooterView = platform::RefreshFooterView::attachTo(tableView, self);
}

std::shared_ptr<platform::View> PVAShopVC::createNavigationView() { return PVAListTab::makeTitleBar("商城"); }

std::shared_ptr<platform::View> PVAShopVC::createHeaderView() {
    const double w = static_cast<double>(PBUtils::fetchScreenWidth());
    auto header = platform::View::create({0, 0, w, 157});
    header->setBackgroundColor(Color::whiteColor());
    topView = createTopView();
    header->addSubview(topView);
    adView = createAdView();
    header->addSubview(adView);
    toolView = createToolView();
    header->addSubview(toolView);
    return header;
}

std::shared_ptr<platform::View> PVAShopVC::createTopView() {
    return PVAShopPieces::makeTitleStrip(0, "积分商城", "Pavo商城", kFirstTitleTag, kSecondTitleTag, kStripBarTag);
}

std::shared_ptr<platform::ScrollView> PVAShopVC::createAdView() {
    const double w = static_cast<double>(PBUtils::fetchScreenWidth());
    auto banner = platform::ScrollView::create({0, 30, w, 100});
    banner->setBackgroundColor(Color::clearColor());
    banner->setBounces(true);
    banner->setPagingEnabled(true);
    banner->setShowsHorizontalScrollIndicator(false);
    banner->setShowsVerticalScrollIndicator(false);
    banner->setContentSize({w, 100});
    return banner;
}

std::shared_ptr<platform::View> PVAShopVC::createToolView() {
    const double w = static_cast<double>(PBUtils::fetchScreenWidth());
    auto bar = platform::View::create({0, 130, w, 27});
    PVAShopPieces::addToolButtons(*bar, {"全部", "全部分类", "全部范围"}, kFirstToolTag, 8.5, this,
                                  [this] { clickToolBtn(); });
    auto bottomLine = platform::View::create({0, 26, w, 1});
    bottomLine->setBackgroundColor(Color::rgb(230, 230, 230));
    bar->addSubview(bottomLine);
    return bar;
}

std::shared_ptr<platform::TableView> PVAShopVC::createTableView() {
    const double w = static_cast<double>(PBUtils::fetchScreenWidth());
    const double h = static_cast<double>(PBUtils::fetchScreenHeight());
    auto table = platform::TableView::create({0, 64, w, h - 113}, platform::TableViewStyle::Plain);
    table->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    auto self = std::static_pointer_cast<PVAShopVC>(shared_from_this());
    table->setDataSource(self);
    table->setDelegate(self);
    return table;
}

void PVAShopVC::clickToolBtn() {}

void PVAShopVC::reloadScrollView() {
    const double w = static_cast<double>(PBUtils::fetchScreenWidth());
    adView->setContentSize({3 * w, 100});
    for (int i = 0; i < 3; ++i) {
        auto page = platform::ImageView::create({w * i, 0, w, 100});
        page->setBackgroundColor(Color::orangeColor());
        adView->addSubview(page);
    }
}

// Table.

int64_t PVAShopVC::numberOfSectionsInTableView(platform::TableView&) { return 1; }

int64_t PVAShopVC::numberOfRowsInSection(platform::TableView&, int64_t) { return kRowCount; }

std::optional<double> PVAShopVC::heightForRowAtIndexPath(platform::TableView&, const platform::IndexPath&) {
    return PVAShopCell::kRowHeight;
}

std::optional<double> PVAShopVC::heightForHeaderInSection(platform::TableView&, int64_t) {
    return headerView->height();
}

std::shared_ptr<platform::View> PVAShopVC::viewForHeaderInSection(platform::TableView&, int64_t) { return headerView; }

std::shared_ptr<platform::TableViewCell> PVAShopVC::cellForRowAtIndexPath(platform::TableView& tableView,
                                                                          const platform::IndexPath&) {
    auto cell = std::dynamic_pointer_cast<PVAShopCell>(
        tableView.dequeueReusableCellWithIdentifier(PVAShopCell::kReuseIdentifier));
    if (!cell) {
        cell = std::make_shared<PVAShopCell>(platform::TableViewCellStyle::Default, PVAShopCell::kReuseIdentifier);
        cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    }
    return cell;
}

void PVAShopVC::didSelectRowAtIndexPath(platform::TableView& tableView, const platform::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
}

// Pull to refresh: there is nothing to reload, so a pull ends at once rather
// than leaving the indicator running.

void PVAShopVC::refreshViewBeginRefreshing(platform::RefreshView& view) { view.endRefreshing(); }

void PVAShopVC::refreshViewEndRefreshing(platform::RefreshView& view) {
    if (&view == refreshHeaderView.get() && refreshFooterView) refreshFooterView->setAlpha(1);
    if (&view == refreshFooterView.get() && refreshHeaderView) refreshHeaderView->setAlpha(1);
}
