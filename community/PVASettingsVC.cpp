/*
 * The settings screen registers itself as a menu screen. In viewDidLoad it builds a navigation
 * view whose back action returns to the menu, then a grouped table for which the controller is
 * both data source and delegate. The table has two sections of one 44-point row each. A tap
 * deselects the row and pushes either a new password screen or a new about screen onto the
 * navigation controller.
 */
#include "community/PVASettingsVC.h"

#include "account/PVAAccountForm.h"
#include "account/PVAEditPasswordVC.h"
#include "account/PVAMenuScreens.h"
#include "community/PVAAboutVC.h"
#include "community/PVASettingsRows.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"

PAVO_REGISTER_MENU_SCREEN(PVASettingsVC);

void PVASettingsVC::viewDidLoad() {
    PBBaseVC::viewDidLoad();
    view()->setBackgroundColor(kPVASettingsGrey);
    // The back callback holds only a weak pointer, so the navigation view does not keep the
    // controller alive; once the controller is gone, a tap does nothing.
    std::weak_ptr<ViewController> weak = weak_from_this();
    navView_ = PVAMakeNavigationView("设置", [weak] {
        if (auto self = std::static_pointer_cast<PVASettingsVC>(weak.lock())) self->clickBackBtn();
    });
    view()->addSubview(navView_);
    tableView_ = createTableView();
    view()->addSubview(tableView_);
}

std::shared_ptr<platform::TableView> PVASettingsVC::createTableView() {
    // The same shared object is handed to the table in both roles; shared_from_this needs the
    // controller to already be owned by a shared_ptr.
    auto self = std::static_pointer_cast<PVASettingsVC>(shared_from_this());
    return PVAMakeSettingsTable(platform::TableViewCellSeparatorStyle::None,
                                std::static_pointer_cast<platform::TableViewDataSource>(self),
                                std::static_pointer_cast<platform::TableViewDelegate>(self));
}

void PVASettingsVC::clickBackBtn() { PVABackToMenu(*this); }

int64_t PVASettingsVC::numberOfSectionsInTableView(platform::TableView&) { return 2; }

int64_t PVASettingsVC::numberOfRowsInSection(platform::TableView&, int64_t) { return 1; }

std::shared_ptr<platform::TableViewCell> PVASettingsVC::cellForRowAtIndexPath(platform::TableView& tableView,
                                                                            const platform::IndexPath& indexPath) {
    // Both rows share one reuse identifier; section 0 gets "修改密码" and any other section gets
    // "关于Pavo".
    return PVASettingsRow(tableView, "PVASettingsCell", indexPath.section == 0 ? "修改密码" : "关于Pavo");
}

std::optional<double> PVASettingsVC::heightForRowAtIndexPath(platform::TableView&, const platform::IndexPath&) {
    return kPVASettingsRowHeight;
}

void PVASettingsVC::didSelectRowAtIndexPath(platform::TableView& tableView, const platform::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    // A new screen is made on every tap; with no navigation controller, it is simply dropped.
    std::shared_ptr<platform::ViewController> next;
    if (indexPath.section == 0)
        next = std::make_shared<PVAEditPasswordVC>();
    else
        next = std::make_shared<PVAAboutVC>();
    if (auto nav = navigationController()) nav->pushViewController(next, true);
}
