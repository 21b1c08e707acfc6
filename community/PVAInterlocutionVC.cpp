/*
 * Drives the question-and-answer list on top of PVAAdListTabVC. The list loads on viewDidLoad only
 * when UserInfo::isLoginByOnly() holds. Rows are PVAInterlocutionCell cells built by
 * PVAListTab::adCell from adList(), and a tapped ad opens PVAAdDetailVC with that ad's id. The
 * tool button opens PVAAdDetailVC when the same check holds and PVAUserLoginVC otherwise. Each
 * load writes the raw reply to the log before handing it on to showAds.
 */
#include "community/PVAInterlocutionVC.h"

#include "account/PVAUserLoginVC.h"
#include "ads/PVAAdDetailVC.h"
#include "ads/PVAAdList.h"
#include "ads/PVAListTab.h"
#include "community/PVAInterlocutionCell.h"
#include "platform/core/Log.h"
#include "platform/ui/ScreenRegistry.h"
#include "services/records/UserInfo.h"

PAVO_REGISTER_SCREEN(PVAInterlocutionVC);

void PVAInterlocutionVC::viewDidLoad() {
    PVAAdListTabVC::viewDidLoad();
    if (UserInfo::isLoginByOnly()) getAdvertiseList();
}

void PVAInterlocutionVC::clickToolBtn() {
    if (UserInfo::isLoginByOnly())
        pushScreen(std::make_shared<PVAAdDetailVC>());
    else
        pushScreen(std::make_shared<PVAUserLoginVC>());
}

void PVAInterlocutionVC::openAd(const platform::Json& ad) {
    // Without an id the answer screen would show a random ad the user did not choose.
    const std::string adID = PVAAdList::adID(ad);
    if (adID.empty()) return;
    auto detail = std::make_shared<PVAAdDetailVC>();
    detail->setAdID(adID);
    pushScreen(detail);
}

// Table.

std::optional<double> PVAInterlocutionVC::heightForRowAtIndexPath(platform::TableView&, const platform::IndexPath&) {
    return PVAInterlocutionCell::kRowHeight;
}

std::shared_ptr<platform::TableViewCell> PVAInterlocutionVC::cellForRowAtIndexPath(
    platform::TableView& tableView, const platform::IndexPath& indexPath) {
    return PVAListTab::adCell<PVAInterlocutionCell>(tableView, indexPath, adList());
}

// List loads: silent, one renewal with one repeat of the same load.

void PVAInterlocutionVC::getAdvertiseList() { loadList(false); }

void PVAInterlocutionVC::loadList(bool refresh) {
    auto request = PVAAdList::request([this](std::vector<platform::Json> ads) { showAds(std::move(ads)); },
                                      [this, refresh] {
                                          // Only a refreshing load calls endRefreshing;
                                          // getAdvertiseList passes false.
                                          if (refresh) endRefreshing();
                                      });
    auto show = std::move(request.success);
    // Wraps the success handler so the reply is written to the log before the original handler
    // runs; invalid UTF-8 is replaced in the dump rather than thrown on.
    request.success = [show = std::move(show)](const platform::Json& reply) {
        platform::Log::write(std::string(PVAAdList::kPath) + ": " +
                             reply.dump(-1, ' ', false, platform::Json::error_handler_t::replace));
        show(reply);
    };
    PBSendRequest(shared_from_this(), std::move(request));
}
