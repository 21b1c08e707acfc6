#pragma once

#include <memory>

#include "app/AppDelegate.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SideMenuController.h"
#include "platform/ui/Window.h"
#include "shell/PVANavigationVC.h"

// A new app delegate, made the application's, with `window` as its window.
inline std::shared_ptr<AppDelegate> installAppDelegate(const std::shared_ptr<platform::Window>& window) {
    auto app = std::make_shared<AppDelegate>();
    platform::Application::shared().setDelegate(app);
    app->setWindow(window);
    return app;
}

// The app's side menu over the tab bar in its key window, as after start-up.
inline std::shared_ptr<platform::SideMenuController> startSideMenu(AppDelegate& app, platform::Window& window) {
    app.createSideMenu();
    window.makeKeyAndVisible();
    return app.sideMenu();
}

// `screen` at the root of a bar-less stack made the side menu's content, the
// menu hidden, as the menu opens its screens.
inline std::shared_ptr<platform::NavigationController> openAsMenuContent(
    platform::SideMenuController& sideMenu, const std::shared_ptr<platform::ViewController>& screen) {
    auto stack = platform::NavigationController::initWithRootViewController<PVANavigationVC>(screen);
    stack->setNavigationBarHidden(true);
    sideMenu.setContentViewController(stack, true);
    sideMenu.hideMenuViewController();
    return stack;
}
