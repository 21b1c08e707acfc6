#include "community/PVAMerchantVC.h"

#include "ads/PVAListTab.h"
#include "community/PVAMerchantCell.h"
#include "community/PVAShopPieces.h"
#include "kit/PBUtils.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TextAlignment.h"

using platform::Color;

PAVO_REGISTER_SCREEN(PVAMerchantVC);

PVAMerchantVC::~PVAMerchantVC() {
    if (refreshHeaderView) refreshHeaderView->detach();
    if (refreshFooterView) refreshFooterView->detach();
}

void PVAMerchantVC::viewDidLoad() {
    PBBaseVC::viewDidLoad();
    view()->setBackgroundColor(Color::whiteColor());
    navView = createNavigationView();
    view()->addSubview(navView);
    topView = createTopView();
    view()->addSubview(topView);
    // Not added to the page: the table shows it as its section's header.
    headerView = createHeaderView();
    tableView = createTableView();
    view()->addSubview(tableView);
    tableView->reloadData();
    auto self = std::static_pointer_cast<PVAMerchantVC>(shared_from_this());
    refreshHeaderView = platform::RefreshHeaderView::attachTo(tableView, self);
    refreshFooterView = platform::RefreshFooterView::attachTo(tableView, self);
}

std::shared_ptr<platform::View> PVAMerchantVC::createNavigationView() { return PVAListTab::makeTitleBar("附近商家"); }

std::shared_ptr<platform::View> PVAMerchantVC::createTopView() {
    const double w = static_cast<double>(PBUtils::fetchScreenWidth());
    auto bar = platform::View::create({0, 64, w, 38});
    bar->setBackgroundColor(Color::whiteColor());
    PVAShopPieces::addToolButtons(*bar, {"全部分类", "全城", "默认排序", "筛选"}, kFirstFilterTag, 14, this,
                                  [this] { clickFilterBtn(); });
    return bar;
}

std::shared_ptr<platform::View> PVAMerchantVC::createHeaderView() {
    const double w = static_cast<double>(PBUtils::fetchScreenWidth());
    auto strip = platform::View::create({0, 0, w, 30});
    strip->setBackgroundColor(Color::rgb(238, 238, 238));
    auto address = platform::Label::create({20, 5, 240, 20});
    address->setTag(kAddressTag);
    address->setBackgroundColor(Color::clearColor());
    address->setTextAlignment(platform::TextAlignment::Left);
    address->setFont(platform::Font::systemFontOfSize(16));
    address->setTextColor(Color::rgb(105, 105, 105));
    address->setText("某市某区某路1号");
    strip->addSubview(address);
    auto marker = platform::ImageView::create({w - 38, 6, 18, 18});
    marker->setBackgroundColor(Color::rgb(0, 0, 255));
    strip->addSubview(marker);
    return strip;
}

std::shared_ptr<platform::TableView> PVAMerchantVC::createTableView() {
    const double w = static_cast<double>(PBUtils::fetchScreenWidth());
    const double h = static_cast<double>(PBUtils::fetchScreenHeight());
    auto table = platform::TableView::create({0, 102, w, h - 151}, platform::TableViewStyle::Plain);
    table->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    auto self = std::static_pointer_cast<PVAMerchantVC>(shared_from_this());
    table->setDataSource(self);
    table->setDelegate(self);
    return table;
}

void PVAMerchantVC::clickFilterBtn() {}

// Table.

int64_t PVAMerchantVC::numberOfSectionsInTableView(platform::TableView&) { return 1; }

int64_t PVAMerchantVC::numberOfRowsInSection(platform::TableView&, int64_t) { return kRowCount; }

std::optional<double> PVAMerchantVC::heightForRowAtIndexPath(platform::TableView&, const platform::IndexPath&) {
    return PVAMerchantCell::kRowHeight;
}

std::optional<double> PVAMerchantVC::heightForHeaderInSection(platform::TableView&, int64_t) { return 30.0; }

std::shared_ptr<platform::View> PVAMerchantVC::viewForHeaderInSection(platform::TableView&, int64_t) {
    return headerView;
}

std::shared_ptr<platform::TableViewCell> PVAMerchantVC::cellForRowAtIndexPath(platform::TableView& tableView,
                                                                              const platform::IndexPath&) {
    auto cell = std::dynamic_pointer_cast<PVAMerchantCell>(
        tableView.dequeueReusableCellWithIdentifier(PVAMerchantCell::kReuseIdentifier));
    if (!cell) {
        cell =
            std::make_shared<PVAMerchantCell>(platform::TableViewCellStyle::Default, PVAMerchantCell::kReuseIdentifier);
        cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    }
    return cell;
}

void PVAMerchantVC::didSelectRowAtIndexPath(platform::TableView& tableView, const platform::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
}

// Pull to refresh: there is nothing to reload, so a pull ends at once rather
// than leaving the indicator running.

void PVAMerchantVC::refreshViewBeginRefreshing(platform::RefreshView& view) { view.endRefreshing(); }

void PVAMerchantVC::refreshViewEndRefreshing(platform::RefreshView& view) {
    if (&view == refreshHeaderView.get() && refreshFooterView) refreshFooterView->setAlpha(1);
    if (&view == refreshFooterView.get() && refreshHeaderView) refreshHeaderView->setAlpha(1);
}
