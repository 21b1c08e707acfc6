#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/PBBaseVC.h"
#include "platform/core/Foundation.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/RefreshHeaderView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

// The question-and-answer list: eight category buttons on two swipeable pages
// over the ads of "v1/ads/getAdList". A row opens the answer screen for its
// ad; a category button opens it with a random ad, or the login screen.
// Nothing in the app opens this list.
class PVAInterlocutionVC : public PBBaseVC,
                           public platform::TableViewDataSource,
                           public platform::TableViewDelegate,
                           public platform::RefreshViewDelegate {
public:
    static constexpr int64_t kHeaderScrollTag = 3612;

    ~PVAInterlocutionVC() override;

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

    std::string className() const override { return "PVAInterlocutionVC"; }

private:
    void loadList(bool refresh);
    void pushScreen(const std::shared_ptr<platform::ViewController>& screen);

    std::shared_ptr<platform::View> navView_;
    std::shared_ptr<platform::View> headerView_;
    std::shared_ptr<platform::PageControl> headerControl_;
    std::shared_ptr<platform::TableView> tableView_;
    std::vector<platform::Json> adList_;
    std::shared_ptr<platform::RefreshHeaderView> refreshHeaderView_;
};
