#include "ads/PVADiscoveryVC.h"

#include "ads/PVAAdContentVC.h"
#include "ads/PVAAdList.h"
#include "ads/PVADiscoveryCell.h"
#include "ads/PVAListTab.h"
#include "platform/graphics/Color.h"
#include "platform/core/Log.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "services/records/UserInfo.h"

using platform::Color;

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

std::shared_ptr<platform::View> PVADiscoveryVC::createNavigationView() { return PVAListTab::makeTitleBar("发现"); }

std::shared_ptr<platform::View> PVADiscoveryVC::createHeaderView() {
    auto header = PVAListTab::makeCategoryHeader(
        this, [this] { clickToolBtn(); }, std::static_pointer_cast<PVADiscoveryVC>(shared_from_this()),
        kHeaderScrollTag);
    headerControl_ = header.pageControl;
    return header.view;
}

std::shared_ptr<platform::TableView> PVADiscoveryVC::createTableView() {
    auto self = std::static_pointer_cast<PVADiscoveryVC>(shared_from_this());
    return PVAListTab::makeAdTable(self, self);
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

std::string PVADiscoveryVC::countText(const platform::Json& ad) { return PVAAdRowCell::countText(ad); }

int64_t PVADiscoveryVC::numberOfSectionsInTableView(platform::TableView&) { return 1; }

int64_t PVADiscoveryVC::numberOfRowsInSection(platform::TableView&, int64_t) {
    return static_cast<int64_t>(adList_.size());
}

std::optional<double> PVADiscoveryVC::heightForRowAtIndexPath(platform::TableView&, const platform::IndexPath&) {
    return PVADiscoveryCell::kRowHeight;
}

std::shared_ptr<platform::TableViewCell> PVADiscoveryVC::cellForRowAtIndexPath(platform::TableView& tableView,
                                                                               const platform::IndexPath& indexPath) {
    return PVAListTab::adCell<PVADiscoveryCell>(tableView, indexPath, adList_);
}

void PVADiscoveryVC::didSelectRowAtIndexPath(platform::TableView& tableView, const platform::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    const platform::Json* ad = PVAListTab::adAt(adList_, indexPath);
    if (!ad) return;
    auto content = std::make_shared<PVAAdContentVC>();
    content->setAdID(PVAAdList::adID(*ad));
    pushScreen(content);
}

void PVADiscoveryVC::scrollViewDidEndDragging(platform::ScrollView& scrollView, bool willDecelerate) {
    if (!willDecelerate) updateHeaderPage(scrollView);
}

void PVADiscoveryVC::scrollViewDidEndDecelerating(platform::ScrollView& scrollView) { updateHeaderPage(scrollView); }

void PVADiscoveryVC::updateHeaderPage(platform::ScrollView& scrollView) {
    PVAListTab::trackPage(scrollView, kHeaderScrollTag, headerControl_.get());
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

void PVADiscoveryVC::refreshViewBeginRefreshing(platform::RefreshView&) { getRefreshAdList(); }
