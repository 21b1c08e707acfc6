#include "community/PVAInterlocutionVC.h"

#include "account/PVAUserLoginVC.h"
#include "ads/PVAAdDetailVC.h"
#include "ads/PVAAdList.h"
#include "ads/PVAListTab.h"
#include "community/PVAInterlocutionCell.h"
#include "platform/core/Log.h"
#include "platform/graphics/Color.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "services/records/UserInfo.h"

using platform::Color;

PAVO_REGISTER_SCREEN(PVAInterlocutionVC);

PVAInterlocutionVC::~PVAInterlocutionVC() {
    if (refreshHeaderView_) refreshHeaderView_->detach();
}

void PVAInterlocutionVC::viewDidLoad() {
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
    auto self = std::static_pointer_cast<PVAInterlocutionVC>(shared_from_this());
    refreshHeaderView_ = platform::RefreshHeaderView::attachTo(tableView_, self);
    if (UserInfo::isLoginByOnly()) getAdvertiseList();
}

std::shared_ptr<platform::View> PVAInterlocutionVC::createNavigationView() { return PVAListTab::makeTitleBar("问答"); }

std::shared_ptr<platform::View> PVAInterlocutionVC::createHeaderView() {
    auto header = PVAListTab::makeCategoryHeader(
        this, [this] { clickToolBtn(); }, std::static_pointer_cast<PVAInterlocutionVC>(shared_from_this()),
        kHeaderScrollTag);
    headerControl_ = header.pageControl;
    return header.view;
}

std::shared_ptr<platform::TableView> PVAInterlocutionVC::createTableView() {
    auto self = std::static_pointer_cast<PVAInterlocutionVC>(shared_from_this());
    return PVAListTab::makeAdTable(self, self);
}

void PVAInterlocutionVC::clickToolBtn() {
    if (UserInfo::isLoginByOnly())
        pushScreen(std::make_shared<PVAAdDetailVC>());
    else
        pushScreen(std::make_shared<PVAUserLoginVC>());
}

void PVAInterlocutionVC::pushScreen(const std::shared_ptr<platform::ViewController>& screen) {
    if (auto nav = navigationController()) nav->pushViewController(screen, true);
}

// Table.

int64_t PVAInterlocutionVC::numberOfSectionsInTableView(platform::TableView&) { return 1; }

int64_t PVAInterlocutionVC::numberOfRowsInSection(platform::TableView&, int64_t) {
    return static_cast<int64_t>(adList_.size());
}

std::optional<double> PVAInterlocutionVC::heightForRowAtIndexPath(platform::TableView&, const platform::IndexPath&) {
    return PVAInterlocutionCell::kRowHeight;
}

std::shared_ptr<platform::TableViewCell> PVAInterlocutionVC::cellForRowAtIndexPath(
    platform::TableView& tableView, const platform::IndexPath& indexPath) {
    return PVAListTab::adCell<PVAInterlocutionCell>(tableView, indexPath, adList_);
}

void PVAInterlocutionVC::didSelectRowAtIndexPath(platform::TableView& tableView, const platform::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    const platform::Json* ad = PVAListTab::adAt(adList_, indexPath);
    if (!ad) return;
    // Without an id the answer screen would show a random ad the user did not choose.
    const std::string adID = PVAAdList::adID(*ad);
    if (adID.empty()) return;
    auto detail = std::make_shared<PVAAdDetailVC>();
    detail->setAdID(adID);
    pushScreen(detail);
}

void PVAInterlocutionVC::scrollViewDidEndDragging(platform::ScrollView& scrollView, bool willDecelerate) {
    if (!willDecelerate) PVAListTab::trackPage(scrollView, kHeaderScrollTag, headerControl_.get());
}

void PVAInterlocutionVC::scrollViewDidEndDecelerating(platform::ScrollView& scrollView) {
    PVAListTab::trackPage(scrollView, kHeaderScrollTag, headerControl_.get());
}

// List loads: silent, one renewal with one repeat of the same load.

void PVAInterlocutionVC::getAdvertiseList() { loadList(false); }

void PVAInterlocutionVC::getRefreshAdList() { loadList(true); }

void PVAInterlocutionVC::loadList(bool refresh) {
    auto request = PVAAdList::request(
        [this](std::vector<platform::Json> ads) {
            adList_ = std::move(ads);
            tableView_->reloadData();
        },
        [this, refresh] {
            if (refresh && refreshHeaderView_) refreshHeaderView_->endRefreshing();
        });
    auto show = std::move(request.success);
    request.success = [show = std::move(show)](const platform::Json& reply) {
        platform::Log::write(std::string(PVAAdList::kPath) + ": " +
                             reply.dump(-1, ' ', false, platform::Json::error_handler_t::replace));
        show(reply);
    };
    PBSendRequest(shared_from_this(), std::move(request));
}

void PVAInterlocutionVC::refreshViewBeginRefreshing(platform::RefreshView&) { getRefreshAdList(); }
