/*
 * Runs the discovery tab: the first list load and every refresh go through loadList, whose reply
 * is handed to the list base by showAds, and taps open the ad content screen or the login screen.
 * Rows use the discovery cell at its fixed height. The request's second callback ends the
 * pull-to-refresh spinner only when the load was a refresh.
 */
#include "ads/PVADiscoveryVC.h"

#include "ads/PVAAdContentVC.h"
#include "ads/PVAAdList.h"
#include "ads/PVADiscoveryCell.h"
#include "ads/PVAListTab.h"
#include "platform/core/Log.h"
#include "platform/ui/ScreenRegistry.h"
#include "services/records/UserInfo.h"

void PVADiscoveryVC::viewDidLoad() {
    PVAAdListTabVC::viewDidLoad();
    // A logged-out user gets no first load, so the list starts empty.
    if (UserInfo::isLoginByOnly()) getAdvertiseList();
}

void PVADiscoveryVC::clickToolBtn() {
    if (UserInfo::isLoginByOnly())
        pushScreen(std::make_shared<PVAAdContentVC>());
    else
        pushScreen(platform::ScreenRegistry::create("PVAUserLoginVC"));
}

void PVADiscoveryVC::openAd(const platform::Json& ad) {
    auto content = std::make_shared<PVAAdContentVC>();
    content->setAdID(PVAAdList::adID(ad));
    pushScreen(content);
}

// Table.

std::string PVADiscoveryVC::countText(const platform::Json& ad) { return PVAAdRowCell::countText(ad); }

std::optional<double> PVADiscoveryVC::heightForRowAtIndexPath(platform::TableView&, const platform::IndexPath&) {
    return PVADiscoveryCell::kRowHeight;
}

std::shared_ptr<platform::TableViewCell> PVADiscoveryVC::cellForRowAtIndexPath(platform::TableView& tableView,
                                                                               const platform::IndexPath& indexPath) {
    return PVAListTab::adCell<PVADiscoveryCell>(tableView, indexPath, adList());
}

// List loads.

void PVADiscoveryVC::getAdvertiseList() { loadList(false); }

void PVADiscoveryVC::loadList(bool refresh) {
    auto request = PVAAdList::request(
        [this](std::vector<platform::Json> ads) {
            platform::Log::write("v1/ads/getAdList: " + std::to_string(ads.size()) + " ads");
            // The reply is logged with its ad count before the list shows it.
            showAds(std::move(ads));
        },
        [this, refresh] {
            // The first load from viewDidLoad passes false and never started the spinner, so only
            // a refresh ends it.
            if (refresh) endRefreshing();
        });
    PBSendRequest(shared_from_this(), std::move(request));
}
