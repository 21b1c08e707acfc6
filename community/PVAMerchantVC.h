#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "community/PVASampleListVC.h"

// The nearby-merchants tab page: a filter bar over 10 sample rows. It holds no
// data and sends nothing; the tab bar creates it but never shows it.
class PVAMerchantVC : public PVASampleListVC {
public:
    static constexpr int64_t kFirstFilterTag = 4017;
    static constexpr int64_t kAddressTag = 7132;
    static constexpr int64_t kRowCount = 10;

    PVAMerchantVC() : PVASampleListVC("附近商家", 102, kRowCount) {}

    std::shared_ptr<platform::View> topView;

    std::shared_ptr<platform::View> createTopView();
    std::shared_ptr<platform::View> createHeaderView() override;
    void clickFilterBtn();

    // Table.
    std::optional<double> heightForRowAtIndexPath(platform::TableView& tableView,
                                                  const platform::IndexPath& indexPath) override;
    std::optional<double> heightForHeaderInSection(platform::TableView& tableView, int64_t section) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                   const platform::IndexPath& indexPath) override;

    std::string className() const override { return "PVAMerchantVC"; }

protected:
    void addBarsBelowNavigation() override;
};
