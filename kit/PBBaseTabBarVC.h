#pragma once

#include "platform/ui/TabBarController.h"

// The base of the app's tab-bar controllers. The hooks are empty: a subclass
// fills them in and calls them itself; viewDidLoad calls none of them.
class PBBaseTabBarVC : public platform::TabBarController {
public:
    void viewDidLoad() override;
    void didReceiveMemoryWarning() override;

    // Builds the child screens.
    virtual void initViewControllers() {}
    // Builds a custom tab bar view.
    virtual void initTabBarView() {}
    // Hides the tab bar.
    virtual void hideTabBarView() {}
    // Redraws the tab bar.
    virtual void refreshTabBarView() {}
};
