#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Foundation.h"
#include "platform/core/IndexPath.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

// The pieces the discovery and share tabs are both built from: title bar,
// category header over a list of ads, and the header's page tracking.
namespace PVAListTab {

inline constexpr double kHeaderHeight = 125;

// The orange 64-high bar with a centred white title.
std::shared_ptr<platform::View> makeTitleBar(const std::string& title);

struct CategoryHeader {
    std::shared_ptr<platform::View> view;
    std::shared_ptr<platform::PageControl> pageControl;
};

// Eight category buttons on two swipeable pages, with their page dots. Taps go
// to onTap under `owner`; the pages' scroll view carries scrollTag and reports
// to scrollDelegate.
CategoryHeader makeCategoryHeader(const void* owner, std::function<void()> onTap,
                                  std::weak_ptr<platform::ScrollViewDelegate> scrollDelegate, int64_t scrollTag);

// The list below the header, filling the rest of the screen above the tab bar.
std::shared_ptr<platform::TableView> makeAdTable(std::weak_ptr<platform::TableViewDataSource> dataSource,
                                                 std::weak_ptr<platform::TableViewDelegate> delegate);

// Turns the dots to the page a paging scroll view rests on. Other scroll views
// report to the same delegate, so only the one with pagesTag counts.
void trackPage(platform::ScrollView& scrollView, int64_t pagesTag, platform::PageControl* dots);

// The row's ad; nullptr for a row outside the list.
inline const platform::Json* adAt(const std::vector<platform::Json>& ads, const platform::IndexPath& indexPath) {
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= ads.size()) return nullptr;
    return &ads[static_cast<size_t>(indexPath.row)];
}

// A reused or new cell of the list's class, showing the row's ad.
template <class Cell>
std::shared_ptr<platform::TableViewCell> adCell(platform::TableView& tableView, const platform::IndexPath& indexPath,
                                                const std::vector<platform::Json>& ads) {
    auto cell = std::dynamic_pointer_cast<Cell>(tableView.dequeueReusableCellWithIdentifier(Cell::kReuseIdentifier));
    if (!cell) {
        cell = Cell::initWithStyle(platform::TableViewCellStyle::Default, Cell::kReuseIdentifier);
        cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    }
    if (const platform::Json* ad = adAt(ads, indexPath)) cell->showAd(*ad);
    return cell;
}

}  // namespace PVAListTab
