#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ads/PVAAdListTabVC.h"

// The second tab: eight category buttons on two swipeable pages over the list
// of ads from "v1/ads/getAdList", which loads at start only for a logged-in
// user and again on every pull to refresh.
class PVADiscoveryVC : public PVAAdListTabVC {
public:
    PVADiscoveryVC() : PVAAdListTabVC("发现") {}

    void viewDidLoad() override;

    void clickToolBtn() override;
    void getAdvertiseList();

    // The "%d次浏览" text of an ad's "Clicks".
    static std::string countText(const platform::Json& ad);

    // Table.
    std::optional<double> heightForRowAtIndexPath(platform::TableView& tableView,
                                                  const platform::IndexPath& indexPath) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                   const platform::IndexPath& indexPath) override;

    std::string className() const override { return "PVADiscoveryVC"; }

protected:
    void loadList(bool refresh) override;
    void openAd(const platform::Json& ad) override;
};
