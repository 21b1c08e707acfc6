#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "kit/PBBaseVC.h"
#include "platform/ui/RefreshFooterView.h"
#include "platform/ui/RefreshHeaderView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"

// The shop tab page: a fixed layout over 20 sample rows. It holds no data and
// sends nothing; the tab bar creates it but never shows it.
class PVAShopVC : public PBBaseVC,
                  public platform::TableViewDataSource,
                  public platform::TableViewDelegate,
                  public platform::RefreshViewDelegate {
public:
    static constexpr int64_t kFirstTitleTag = 2030;
    static constexpr int64_t kSecondTitleTag = 4020;
    static constexpr int64_t kStripBarTag = 5040;
    static constexpr int64_t kFirstToolTag = 6012;
    static constexpr int64_t kRowCount = 20;

    ~PVAShopVC() override;

    std::shared_ptr<platform::View> navView;
    std::shared_ptr<platform::View> headerView;
    std::shared_ptr<platform::View> topView;
    std::shared_ptr<platform::ScrollView> adView;
    std::shared_ptr<platform::View> toolView;
    std::shared_ptr<platform::TableView> tableView;
    std::shared_ptr<platform::RefreshHeaderView> refreshHeaderView;
    std::shared_ptr<platform::RefreshFooterView> refreshFooterView;

    void viewDidLoad() override;

    std::shared_ptr<platform::View> createNavigationView();
    std::shared_ptr<platform::View> createHeaderView();
    std::shared_ptr<platform::View> createTopView();
    std::shared_ptr<platform::ScrollView> createAdView();
    std::shared_ptr<platform::View> createToolView();
    std::shared_ptr<platform::TableView> createTableView();
    void clickToolBtn();
    // Three orange pages in the banner; nothing calls it, so the banner stays empty.
    void reloadScrollView();

    // Table.
    int64_t numberOfSectionsInTableView(platform::TableView& tableView) override;
    int64_t numberOfRowsInSection(platform::TableView& tableView, int64_t section) override;
    std::optional<double> heightForRowAtIndexPath(platform::TableView& tableView,
                                                  const platform::IndexPath& indexPath) override;
    std::optional<double> heightForHeaderInSection(platform::TableView& tableView, int64_t section) override;
    std::shared_ptr<platform::View> viewForHeaderInSection(platform::TableView& tableView, int64_t section) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                   const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView& tableView, const platform::IndexPath& indexPath) override;
    // Pull to refresh.
    void refreshViewBeginRefreshing(platform::RefreshView& view) override;
    void refreshViewEndRefreshing(platform::RefreshView& view) override;

    std::string className() const override { return "PVAShopVC"; }
};
