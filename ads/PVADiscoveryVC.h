#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/PBBaseVC.h"
#include "platform/core/Foundation.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/RefreshHeaderView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

// The second tab: eight category buttons on two swipeable pages over the list
// of ads from "v1/ads/getAdList", which loads at start only for a logged-in
// user and again on every pull to refresh.
class PVADiscoveryVC : public PBBaseVC,
                       public platform::TableViewDataSource,
                       public platform::TableViewDelegate,
                       public platform::RefreshViewDelegate {
public:
    static constexpr int64_t kHeaderScrollTag = 3612;

    ~PVADiscoveryVC() override;

    std::shared_ptr<platform::View> navView() const { return navView_; }
    std::shared_ptr<platform::View> headerView() const { return headerView_; }
    std::shared_ptr<platform::PageControl> headerControl() const { return headerControl_; }
    std::shared_ptr<platform::TableView> tableView() const { return tableView_; }
    const std::vector<platform::Json>& adList() const { return adList_; }
    std::shared_ptr<platform::RefreshHeaderView> refreshHeaderView() const { return refreshHeaderView_; }

    void viewDidLoad() override;

    std::shared_ptr<platform::View> createNavigationView();
    std::shared_ptr<platform::View> createHeaderView();
    std::shared_ptr<platform::TableView> createTableView();
    void clickToolBtn();
    void getAdvertiseList();
    void getRefreshAdList();

    // The "%d次浏览" text of an ad's "Clicks".
    static std::string countText(const platform::Json& ad);

    // Table.
    int64_t numberOfSectionsInTableView(platform::TableView& tableView) override;
    int64_t numberOfRowsInSection(platform::TableView& tableView, int64_t section) override;
    std::optional<double> heightForRowAtIndexPath(platform::TableView& tableView,
                                                  const platform::IndexPath& indexPath) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                   const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView& tableView, const platform::IndexPath& indexPath) override;
    // Header page tracking.
    void scrollViewDidEndDragging(platform::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(platform::ScrollView& scrollView) override;
    // Pull to refresh.
    void refreshViewBeginRefreshing(platform::RefreshView& view) override;

    std::string className() const override { return "PVADiscoveryVC"; }

private:
    void loadList(bool refresh);
    void updateHeaderPage(platform::ScrollView& scrollView);
    void pushScreen(const std::shared_ptr<platform::ViewController>& screen);

    std::shared_ptr<platform::View> navView_;
    std::shared_ptr<platform::View> headerView_;
    std::shared_ptr<platform::PageControl> headerControl_;
    std::shared_ptr<platform::TableView> tableView_;
    std::vector<platform::Json> adList_;
    std::shared_ptr<platform::RefreshHeaderView> refreshHeaderView_;
};
