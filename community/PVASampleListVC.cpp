/*
 * Builds the skeleton shared by the tab pages. viewDidLoad places the title bar, any bars a
 * subclass adds, and the table, then attaches a pull-down and a pull-up refresh view with this
 * controller as their delegate. The table has one section of rowCount_ rows, headed by the
 * subclass's header view. A tapped row is deselected, and every pull ends as soon as it begins.
 * When one refresh view ends, the other is made fully opaque again.
 */
#include "community/PVASampleListVC.h"

#include "ads/PVAListTab.h"
#include "kit/PBUtils.h"
#include "platform/graphics/Color.h"
#include "platform/ui/TabBar.h"

using platform::Color;

PVASampleListVC::~PVASampleListVC() {
    // Each refresh view is detached only if viewDidLoad attached it, so a controller that never
    // loaded its view is destroyed without touching either.
    if (refreshHeaderView) refreshHeaderView->detach();
    if (refreshFooterView) refreshFooterView->detach();
}

void PVASampleListVC::viewDidLoad() {
    PBBaseVC::viewDidLoad();
    view()->setBackgroundColor(Color::whiteColor());
    navView = createNavigationView();
    view()->addSubview(navView);
    // The subclass hook runs once the title bar is on the page and before the table exists, so its
    // bars sit between the two; the base version adds nothing.
    addBarsBelowNavigation();
    // Not added to the page: the table shows it as its section's header.
    headerView = createHeaderView();
    // The header must exist before reloadData below, because the table asks viewForHeaderInSection
    // for it.
    tableView = createTableView();
    view()->addSubview(tableView);
    tableView->reloadData();
    // shared_from_this needs the controller to be owned by a shared_ptr by the time viewDidLoad
    // runs.
    auto self = std::static_pointer_cast<PVASampleListVC>(shared_from_this());
    refreshHeaderView = platform::RefreshHeaderView::attachTo(tableView, self);
    refreshFooterView = platform::RefreshFooterView::attachTo(tableView, self);
}

std::shared_ptr<platform::View> PVASampleListVC::createNavigationView() { return PVAListTab::makeTitleBar(title_); }

std::shared_ptr<platform::TableView> PVASampleListVC::createTableView() {
    const double w = static_cast<double>(PBUtils::fetchScreenWidth());
    const double h = static_cast<double>(PBUtils::fetchScreenHeight());
    // The table runs from tableTop_ to the tab bar: with tableTop_ 64 on a screen 667 high, it
    // starts at y 64 and is 667 − 64 − TabBar::kHeight high.
    auto table = platform::TableView::create({0, tableTop_, w, h - tableTop_ - platform::TabBar::kHeight},
                                             platform::TableViewStyle::Plain);
    table->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    auto self = std::static_pointer_cast<PVASampleListVC>(shared_from_this());
    table->setDataSource(self);
    table->setDelegate(self);
    return table;
}

// Table.

int64_t PVASampleListVC::numberOfSectionsInTableView(platform::TableView&) { return 1; }

// The count fixed at construction is returned for any section; only one section is reported.
int64_t PVASampleListVC::numberOfRowsInSection(platform::TableView&, int64_t) { return rowCount_; }

std::shared_ptr<platform::View> PVASampleListVC::viewForHeaderInSection(platform::TableView&, int64_t) {
    return headerView;
}

void PVASampleListVC::didSelectRowAtIndexPath(platform::TableView& tableView, const platform::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
}

// Pull to refresh.

void PVASampleListVC::refreshViewBeginRefreshing(platform::RefreshView& view) { view.endRefreshing(); }

// The finished view is identified by address, and the other refresh view's alpha is set back to 1.
void PVASampleListVC::refreshViewEndRefreshing(platform::RefreshView& view) {
    if (&view == refreshHeaderView.get() && refreshFooterView) refreshFooterView->setAlpha(1);
    if (&view == refreshFooterView.get() && refreshHeaderView) refreshHeaderView->setAlpha(1);
}
