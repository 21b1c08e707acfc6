#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/PBBaseVC.h"
#include "platform/core/Foundation.h"
#include "platform/ui/RefreshHeaderView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

// The withdrawal records: a toggle between the pending ("待打款") and the paid
// ("已打款") list, each read from the server when chosen and on a pull-down.
// A reply for the list no longer chosen is dropped.
class PVACashListVC : public PBBaseVC,
                      public platform::TableViewDataSource,
                      public platform::TableViewDelegate,
                      public platform::RefreshViewDelegate {
public:
    static constexpr int64_t kPendingLabelTag = 3030;
    static constexpr int64_t kPaidLabelTag = 4040;
    static constexpr int64_t kToolButtonTag = 8324;
    static constexpr int64_t kIndicatorTag = 5050;

    ~PVACashListVC() override;

    // 0 pending, 1 paid.
    int32_t grantType() const { return grantType_; }
    std::shared_ptr<platform::View> navView() const { return navView_; }
    std::shared_ptr<platform::View> topView() const { return topView_; }
    std::shared_ptr<platform::TableView> tableView() const { return tableView_; }
    const std::vector<platform::Json>& cashList() const { return cashList_; }
    const std::string& userId() const { return userId_; }
    std::shared_ptr<platform::RefreshHeaderView> refreshHeaderView() const { return refreshHeaderView_; }

    void viewDidLoad() override;

    std::shared_ptr<platform::View> createNavigationView();
    std::shared_ptr<platform::View> createTopView();
    std::shared_ptr<platform::TableView> createTableView();
    void clickBackBtn();
    void clickToolBtn(int64_t tag);
    // The read with the overlay (load, toggle) and the silent one of a pull-down.
    void getCashList();
    void getRefreshCashList();

    // The texts of a record's row.
    static std::string typeText(const platform::Json& record);
    static std::string amountText(const platform::Json& record);
    static std::string bankText(const platform::Json& record);
    static std::string cardText(const platform::Json& record);
    // "打款时间：" on the paid list, "申请时间：" on the pending one.
    static std::string timeText(const platform::Json& record, int32_t grantType);

    // Table.
    int64_t numberOfRowsInSection(platform::TableView& tableView, int64_t section) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                   const platform::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(platform::TableView& tableView,
                                                  const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView& tableView, const platform::IndexPath& indexPath) override;
    // Pull-down.
    void refreshViewBeginRefreshing(platform::RefreshView& view) override;

    std::string className() const override { return "PVACashListVC"; }

private:
    std::shared_ptr<PVACashListVC> self();
    void readCashList(bool pulled);

    int32_t grantType_ = 0;
    std::shared_ptr<platform::View> navView_;
    std::shared_ptr<platform::View> topView_;
    std::shared_ptr<platform::TableView> tableView_;
    std::vector<platform::Json> cashList_;
    std::string userId_;
    std::shared_ptr<platform::RefreshHeaderView> refreshHeaderView_;
};
