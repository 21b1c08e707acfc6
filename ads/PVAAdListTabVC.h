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

// A screen of ads under a title bar and a category header, with pull to
// refresh. Subclasses choose the row cells, what a row and a category button
// open, and how the list loads.
class PVAAdListTabVC : public PBBaseVC,
                       public platform::TableViewDataSource,
                       public platform::TableViewDelegate,
                       public platform::RefreshViewDelegate {
public:
    static constexpr int64_t kHeaderScrollTag = 3612;

    ~PVAAdListTabVC() override;

    std::shared_ptr<platform::View> navView() const { return navView_; }
    std::shared_ptr<platform::View> headerView() const { return headerView_; }
    std::shared_ptr<platform::PageControl> headerControl() const { return headerControl_; }
    std::shared_ptr<platform::TableView> tableView() const { return tableView_; }
    const std::vector<platform::Json>& adList() const { return adList_; }
    std::shared_ptr<platform::RefreshHeaderView> refreshHeaderView() const { return refreshHeaderView_; }

    void viewDidLoad() override;

    virtual std::shared_ptr<platform::View> createNavigationView();
    std::shared_ptr<platform::View> createHeaderView();
    std::shared_ptr<platform::TableView> createTableView();
    virtual void clickToolBtn() = 0;
    void getRefreshAdList();

    // Table.
    int64_t numberOfSectionsInTableView(platform::TableView& tableView) override;
    int64_t numberOfRowsInSection(platform::TableView& tableView, int64_t section) override;
    void didSelectRowAtIndexPath(platform::TableView& tableView, const platform::IndexPath& indexPath) override;
    // Header page tracking.
    void scrollViewDidEndDragging(platform::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(platform::ScrollView& scrollView) override;
    // Pull to refresh.
    void refreshViewBeginRefreshing(platform::RefreshView& view) override;

protected:
    explicit PVAAdListTabVC(std::string title) : title_(std::move(title)) {}

    // Loads the list; a refresh comes from a pull and must end it.
    virtual void loadList(bool refresh) = 0;
    // Opens the screen for a tapped row's ad.
    virtual void openAd(const platform::Json& ad) = 0;

    void showAds(std::vector<platform::Json> ads);
    void endRefreshing();
    void pushScreen(const std::shared_ptr<platform::ViewController>& screen);

private:
    void updateHeaderPage(platform::ScrollView& scrollView);

    std::string title_;
    std::shared_ptr<platform::View> navView_;
    std::shared_ptr<platform::View> headerView_;
    std::shared_ptr<platform::PageControl> headerControl_;
    std::shared_ptr<platform::TableView> tableView_;
    std::vector<platform::Json> adList_;
    std::shared_ptr<platform::RefreshHeaderView> refreshHeaderView_;
};
