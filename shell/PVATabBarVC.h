#pragma once

#include <memory>

#include "kit/PBBaseTabBarVC.h"
#include "shell/PVATabBarDelegate.h"

class PVATabBarView;

// The main tabs: home, discovery and share with buttons in the app's own bar,
// and three more children (shop, awards, merchants) that no button selects.
class PVATabBarVC : public PBBaseTabBarVC, public PVATabBarDelegate {
public:
    void viewDidLoad() override;
    void initViewControllers() override;
    void hideTabBarView() override;
    void initTabBarView() override;
    void refreshTabBarView() override;
    void tabBarClick(int64_t index) override;
    // Keeps the app's bar above the newly shown child.
    void setSelectedIndex(int64_t index) override;

    std::shared_ptr<PVATabBarView> tabBarView() const { return tabBarView_; }
    std::string className() const override { return "PVATabBarVC"; }

private:
    std::shared_ptr<PVATabBarView> tabBarView_;
};
