#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "kit/PBBaseVC.h"
#include "platform/ui/RefreshFooterView.h"
#include "platform/ui/RefreshHeaderView.h"
#include "platform/ui/TableView.h"

// A tab page of fixed sample rows under a title bar: the table's section
// header comes from the subclass, and both pulls end at once since there is
// nothing to reload.
class PVASampleListVC : public PBBaseVC,
                        public platform::TableViewDataSource,
                        public platform::TableViewDelegate,
                        public platform::RefreshViewDelegate {
public:
    ~PVASampleListVC() override;

    std::shared_ptr<platform::View> navView;
    std::shared_ptr<platform::View> headerView;
    std::shared_ptr<platform::TableView> tableView;
    std::shared_ptr<platform::RefreshHeaderView> refreshHeaderView;
    std::shared_ptr<platform::RefreshFooterView> refreshFooterView;

    void viewDidLoad() override;

    std::shared_ptr<platform::View> createNavigationView();
    virtual std::shared_ptr<platform::View> createHeaderView() = 0;
    std::shared_ptr<platform::TableView> createTableView();

    // Table.
    int64_t numberOfSectionsInTableView(platform::TableView& tableView) override;
    int64_t numberOfRowsInSection(platform::TableView& tableView, int64_t section) override;
    std::shared_ptr<platform::View> viewForHeaderInSection(platform::TableView& tableView, int64_t section) override;
    void didSelectRowAtIndexPath(platform::TableView& tableView, const platform::IndexPath& indexPath) override;
    // Pull to refresh.
    void refreshViewBeginRefreshing(platform::RefreshView& view) override;
    void refreshViewEndRefreshing(platform::RefreshView& view) override;

protected:
    // The table runs from tableTop down to the tab bar.
    PVASampleListVC(std::string title, double tableTop, int64_t rowCount)
        : title_(std::move(title)), tableTop_(tableTop), rowCount_(rowCount) {}

    // Bars a subclass puts on the page between the title bar and the table.
    virtual void addBarsBelowNavigation() {}

    // A reused or new row of the sample cell class.
    template <class Cell>
    static std::shared_ptr<platform::TableViewCell> sampleCell(platform::TableView& tableView) {
        auto cell = std::dynamic_pointer_cast<Cell>(tableView.dequeueReusableCellWithIdentifier(Cell::kReuseIdentifier));
        if (!cell) {
            cell = std::make_shared<Cell>(platform::TableViewCellStyle::Default, Cell::kReuseIdentifier);
            cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
        }
        return cell;
    }

private:
    std::string title_;
    double tableTop_;
    int64_t rowCount_;
};
