#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/PBBaseVC.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TableView.h"

class UserInfo;

// After a local logout: a new tab-bar controller becomes the application's
// current one and, in a new navigation controller, the side menu's content;
// the menu is hidden when asked, and the login screen is pushed. Answers false
// when the application delegate has no side menu to show them in.
bool PVAShowLoginAfterLogout(bool animated, bool hideMenu);

// The left menu: who is logged in, the two balances, the rows that open the
// wallet and community screens, and logout.
class PVAUserInfoVC : public PBBaseVC,
                      public platform::TableViewDataSource,
                      public platform::TableViewDelegate,
                      public platform::AlertViewDelegate {
public:
    static constexpr int64_t kAvatarTag = 3200;
    static constexpr int64_t kNameTag = 4200;
    static constexpr int64_t kMobileTag = 5200;
    static constexpr int64_t kGradeTag = 6200;
    static constexpr int64_t kCoinTag = 7200;
    static constexpr int64_t kGoldTag = 8200;

    std::shared_ptr<platform::View> topView;
    std::shared_ptr<platform::TableView> tableView;
    // Three sections of row titles and of their bundle icons, fixed.
    std::vector<std::vector<std::string>> tableTitles;
    std::vector<std::vector<std::string>> tableImages;

    // The menu's width on this device.
    static double viewWidth();

    void viewDidLoad() override;
    // Writes the record into the header labels.
    void reloadTopView(const UserInfo& user);
    void logout();

    // platform::TableViewDataSource / TableViewDelegate
    int64_t numberOfSectionsInTableView(platform::TableView& table) override;
    int64_t numberOfRowsInSection(platform::TableView& table, int64_t section) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                   const platform::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(platform::TableView& table,
                                                  const platform::IndexPath& indexPath) override;
    std::optional<double> heightForHeaderInSection(platform::TableView& table, int64_t section) override;
    std::shared_ptr<platform::View> viewForHeaderInSection(platform::TableView& table, int64_t section) override;
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;

    // platform::AlertViewDelegate (the logout question)
    void alertViewClickedButtonAtIndex(platform::AlertView& alert, int64_t buttonIndex) override;

    std::string className() const override { return "PVAUserInfoVC"; }

private:
    std::shared_ptr<PVAUserInfoVC> self();
    std::shared_ptr<platform::View> createTopView();
    std::shared_ptr<platform::TableView> createTableView();
    std::shared_ptr<platform::View> createHeaderView();
    void setLabelText(int64_t tag, const std::string& text);
};
