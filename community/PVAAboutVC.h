#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/PVAUpdateAlert.h"
#include "kit/PBBaseVC.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

// About the app: the QR code, the version and an invitation over two rows,
// "功能介绍" (no action) and "公司资质" (the credentials page). It also
// carries an update check that nothing in the app starts.
class PVAAboutVC : public PBBaseVC,
                   public platform::TableViewDataSource,
                   public platform::TableViewDelegate,
                   public platform::AlertViewDelegate {
public:
    static constexpr double kHeaderHeight = 220;

    std::shared_ptr<platform::View> navView() const { return navView_; }
    std::shared_ptr<platform::View> headerView() const { return headerView_; }
    std::shared_ptr<platform::TableView> tableView() const { return tableView_; }

    void viewDidLoad() override;
    void clickBackBtn();
    // Asks the server for the newest version: an offer when it is newer,
    // "当前已是最新版本！" when not; silent on every failure.
    void checkAppVersion();

    // Table: two sections of one row each, the header over the first.
    int64_t numberOfSectionsInTableView(platform::TableView& tableView) override;
    int64_t numberOfRowsInSection(platform::TableView& tableView, int64_t section) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                   const platform::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(platform::TableView& tableView,
                                                  const platform::IndexPath& indexPath) override;
    std::optional<double> heightForHeaderInSection(platform::TableView& tableView, int64_t section) override;
    std::shared_ptr<platform::View> viewForHeaderInSection(platform::TableView& tableView, int64_t section) override;
    void didSelectRowAtIndexPath(platform::TableView& tableView, const platform::IndexPath& indexPath) override;

    // The update offer.
    void alertViewClickedButtonAtIndex(platform::AlertView& alert, int64_t buttonIndex) override;

    std::string className() const override { return "PVAAboutVC"; }

private:
    std::shared_ptr<platform::View> createHeaderView();
    std::shared_ptr<platform::TableView> createTableView();

    std::shared_ptr<platform::View> navView_;
    std::shared_ptr<platform::View> headerView_;
    std::shared_ptr<platform::TableView> tableView_;
    PVAUpdateAlert updateAlert_;
};
