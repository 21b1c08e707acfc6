/*
 * The shop page builds on PVASampleListVC. createHeaderView, which the base viewDidLoad calls,
 * stacks three pieces into a 157-high header: a 30-high title strip, a 100-high paging banner at y
 * 30, and a 27-high tool bar at y 130. The table takes its section header height from that header
 * and shows identical PVAShopCell rows. The screen is registered through PAVO_REGISTER_SCREEN.
 */
#include "community/PVAShopVC.h"

#include "community/PVAShopCell.h"
#include "community/PVAShopPieces.h"
#include "kit/PBUtils.h"
#include "platform/graphics/Color.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScreenRegistry.h"

using platform::Color;

PAVO_REGISTER_SCREEN(PVAShopVC);

std::shared_ptr<platform::View> PVAShopVC::createHeaderView() {
    const double w = static_cast<double>(PBUtils::fetchScreenWidth());
    // 157 = 30 for the title strip + 100 for the banner + 27 for the tool bar.
    auto header = platform::View::create({0, 0, w, 157});
    header->setBackgroundColor(Color::whiteColor());
    // Each piece is also kept in a member, so later calls such as reloadScrollView can reach it.
    topView = createTopView();
    header->addSubview(topView);
    adView = createAdView();
    header->addSubview(adView);
    toolView = createToolView();
    header->addSubview(toolView);
    return header;
}

std::shared_ptr<platform::View> PVAShopVC::createTopView() {
    // The strip sits at y 0 of the header, with both titles and the bar tagged from the class
    // constants.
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
    // With the content only one screen wide, the banner has nothing to page through until
    // reloadScrollView widens it.
    banner->setContentSize({w, 100});
    return banner;
}

std::shared_ptr<platform::View> PVAShopVC::createToolView() {
    const double w = static_cast<double>(PBUtils::fetchScreenWidth());
    auto bar = platform::View::create({0, 130, w, 27});
    // A separatorY of 8.5 centres the 10-high separators in the 27-high bar: (27 − 10) / 2 = 8.5.
    PVAShopPieces::addToolButtons(*bar, {"全部", "全部分类", "全部范围"}, kFirstToolTag, 8.5, this,
                                  [this] { clickToolBtn(); });
    // The grey line fills the bar's last point, at y 26 of 27.
    auto bottomLine = platform::View::create({0, 26, w, 1});
    bottomLine->setBackgroundColor(Color::rgb(230, 230, 230));
    bar->addSubview(bottomLine);
    return bar;
}

void PVAShopVC::clickToolBtn() {}

void PVAShopVC::reloadScrollView() {
    const double w = static_cast<double>(PBUtils::fetchScreenWidth());
    // Three pages, each one screen wide: at width 375, the content is 1125 wide and the pages
    // start at x 0, 375 and 750, so paging moves one page at a time.
    adView->setContentSize({3 * w, 100});
    for (int i = 0; i < 3; ++i) {
        auto page = platform::ImageView::create({w * i, 0, w, 100});
        page->setBackgroundColor(Color::orangeColor());
        adView->addSubview(page);
    }
}

// Table.

std::optional<double> PVAShopVC::heightForRowAtIndexPath(platform::TableView&, const platform::IndexPath&) {
    return PVAShopCell::kRowHeight;
}

std::optional<double> PVAShopVC::heightForHeaderInSection(platform::TableView&, int64_t) {
    // The section header height follows the header view, which is 157 here.
    return headerView->height();
}

std::shared_ptr<platform::TableViewCell> PVAShopVC::cellForRowAtIndexPath(platform::TableView& tableView,
                                                                          const platform::IndexPath&) {
    // Rows carry no data, so every row is the same sample cell, either reused or new.
    return sampleCell<PVAShopCell>(tableView);
}
