/*
 * Builds the nearby-merchants page on top of PVASampleListVC: a white 38-point filter bar under
 * the navigation area, a grey 30-point section header holding an address label and a small blue
 * marker, and rows of a single fixed height, each a PVAMerchantCell made by sampleCell. The header
 * height returned here matches the strip createHeaderView builds.
 */
#include "community/PVAMerchantVC.h"

#include "community/PVAMerchantCell.h"
#include "community/PVAShopPieces.h"
#include "kit/PBUtils.h"
#include "platform/graphics/Color.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TextAlignment.h"

using platform::Color;

PAVO_REGISTER_SCREEN(PVAMerchantVC);

void PVAMerchantVC::addBarsBelowNavigation() {
    // The bar is kept in topView as well as being added to the view, so the controller can still
    // reach it afterwards.
    topView = createTopView();
    view()->addSubview(topView);
}

std::shared_ptr<platform::View> PVAMerchantVC::createTopView() {
    const double w = static_cast<double>(PBUtils::fetchScreenWidth());
    // y 64 puts the bar just under the 64-point navigation area.
    auto bar = platform::View::create({0, 64, w, 38});
    bar->setBackgroundColor(Color::whiteColor());
    // The four captions share one callback, and kFirstFilterTag is handed over as the starting
    // tag.
    PVAShopPieces::addToolButtons(*bar, {"全部分类", "全城", "默认排序", "筛选"}, kFirstFilterTag, 14, this,
                                  [this] { clickFilterBtn(); });
    return bar;
}

std::shared_ptr<platform::View> PVAMerchantVC::createHeaderView() {
    const double w = static_cast<double>(PBUtils::fetchScreenWidth());
    // 30 points high, the same value heightForHeaderInSection returns.
    auto strip = platform::View::create({0, 0, w, 30});
    strip->setBackgroundColor(Color::rgb(238, 238, 238));
    auto address = PVAShopPieces::makeLabel({20, 5, 240, 20}, platform::TextAlignment::Left, 16,
                                            Color::rgb(105, 105, 105), "某市某区某路1号");
    address->setTag(kAddressTag);
    strip->addSubview(address);
    // w - 38 leaves the 18-point marker 20 points from the right edge; on a 320-wide screen it
    // spans x 282 to 300.
    auto marker = platform::ImageView::create({w - 38, 6, 18, 18});
    marker->setBackgroundColor(Color::rgb(0, 0, 255));
    strip->addSubview(marker);
    return strip;
}

void PVAMerchantVC::clickFilterBtn() {}

// Table.

std::optional<double> PVAMerchantVC::heightForRowAtIndexPath(platform::TableView&, const platform::IndexPath&) {
    // Every row has the same height, whatever its index.
    return PVAMerchantCell::kRowHeight;
}

std::optional<double> PVAMerchantVC::heightForHeaderInSection(platform::TableView&, int64_t) { return 30.0; }

std::shared_ptr<platform::TableViewCell> PVAMerchantVC::cellForRowAtIndexPath(platform::TableView& tableView,
                                                                              const platform::IndexPath&) {
    return sampleCell<PVAMerchantCell>(tableView);
}
