/*
 * The settings controller serves as its own table data source and delegate. It keeps the
 * navigation view and table built in viewDidLoad, and the accessors return those views, which are
 * null until viewDidLoad has run.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "kit/PBBaseVC.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

// Settings: "修改密码" pushes the password change, "关于Pavo" the about screen.
class PVASettingsVC : public PBBaseVC, public platform::TableViewDataSource, public platform::TableViewDelegate {
public:
    std::shared_ptr<platform::View> navView() const { return navView_; }
    std::shared_ptr<platform::TableView> tableView() const { return tableView_; }

    void viewDidLoad() override;
    // Returns to the menu through PVABackToMenu; the navigation view's back action calls it.
    void clickBackBtn();

    // Table: two sections of one row each.
    int64_t numberOfSectionsInTableView(platform::TableView& tableView) override;
    int64_t numberOfRowsInSection(platform::TableView& tableView, int64_t section) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                   const platform::IndexPath& indexPath) override;
    // Gives every row kPVASettingsRowHeight, which is 44.
    std::optional<double> heightForRowAtIndexPath(platform::TableView& tableView,
                                                  const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView& tableView, const platform::IndexPath& indexPath) override;

    std::string className() const override { return "PVASettingsVC"; }

private:
    std::shared_ptr<platform::View> createNavigationView();
    std::shared_ptr<platform::TableView> createTableView();

    // Set by viewDidLoad and kept for the controller's lifetime, alongside their place in the view
    // hierarchy.
    std::shared_ptr<platform::View> navView_;
    std::shared_ptr<platform::TableView> tableView_;
};
