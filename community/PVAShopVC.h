#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "community/PVASampleListVC.h"
#include "platform/ui/ScrollView.h"

// The shop tab page: a fixed layout over 20 sample rows. It holds no data and
// sends nothing; the tab bar creates it but never shows it.
class PVAShopVC : public PVASampleListVC {
public:
    static constexpr int64_t kFirstTitleTag = 2030;
    static constexpr int64_t kSecondTitleTag = 4020;
    static constexpr int64_t kStripBarTag = 5040;
    static constexpr int64_t kFirstToolTag = 6012;
    static constexpr int64_t kRowCount = 20;

    PVAShopVC() : PVASampleListVC("商城", 64, kRowCount) {}

    std::shared_ptr<platform::View> topView;
    std::shared_ptr<platform::ScrollView> adView;
    std::shared_ptr<platform::View> toolView;

    std::shared_ptr<platform::View> createHeaderView() override;
    std::shared_ptr<platform::View> createTopView();
    std::shared_ptr<platform::ScrollView> createAdView();
    std::shared_ptr<platform::View> createToolView();
    void clickToolBtn();
    // Three orange pages in the banner; nothing calls it, so the banner stays empty.
    void reloadScrollView();

    // Table.
    std::optional<double> heightForRowAtIndexPath(platform::TableView& tableView,
                                                  const platform::IndexPath& indexPath) override;
    std::optional<double> heightForHeaderInSection(platform::TableView& tableView, int64_t section) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                   const platform::IndexPath& indexPath) override;

    std::string className() const override { return "PVAShopVC"; }
};
