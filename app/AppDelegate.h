#pragma once

#include <functional>
#include <memory>

#include "platform/AlertViewDelegate.h"
#include "platform/ApplicationDelegate.h"
#include "platform/SideMenuController.h"

namespace platform {
class Window;
}
class PVATabBarVC;

// The application's delegate: the launch sequence and splash pages, the side
// menu over the tab bar, login renewal, activation, push hand-off and the
// URLs the app is asked to open.
class AppDelegate : public platform::ApplicationDelegate,
                    public platform::SideMenuDelegate,
                    public platform::AlertViewDelegate,
                    public std::enable_shared_from_this<AppDelegate> {
public:
    // The running application's delegate, or null when another (or none) is set.
    static std::shared_ptr<AppDelegate> shared();

    // Renews the login token with the stored credentials; the completion (may
    // be empty) runs later on the main queue with the outcome.
    static void autoLoginWithCompletion(std::function<void(bool success)> completion);
    // Shows the stored balance in the left menu and refreshes it from the server.
    static void autoUpdateInfo(platform::SideMenuController& sideMenu);
    static void checkAppVersion();

    // Puts the current tab-bar controller back as the container's content and
    // opens the left menu.
    void autoMenu(platform::SideMenuController& sideMenu);

    std::shared_ptr<platform::Window> window() const { return window_; }
    void setWindow(std::shared_ptr<platform::Window> window) { window_ = std::move(window); }
    std::shared_ptr<platform::SideMenuController> sideMenu() const { return sideMenu_; }
    void setSideMenu(std::shared_ptr<platform::SideMenuController> sideMenu) { sideMenu_ = std::move(sideMenu); }
    std::shared_ptr<PVATabBarVC> tabVC() const { return tabVC_; }
    void setTabVC(std::shared_ptr<PVATabBarVC> tabVC) { tabVC_ = std::move(tabVC); }

    void createViewController();
    void getSplashAds();
    void createDefaultSplash();
    void createSideMenu();

    // platform::ApplicationDelegate, platform::SideMenuDelegate and
    // platform::AlertViewDelegate overrides are declared by the implementation.
    bool didFinishLaunchingWithOptions(const platform::Json& launchOptions) override;

private:
    std::shared_ptr<platform::Window> window_;
    std::shared_ptr<platform::SideMenuController> sideMenu_;
    std::shared_ptr<PVATabBarVC> tabVC_;
};
