/*
 * Keeps a process-wide set of class names for screens that are shown as side-menu content. It also
 * provides the helpers that put such a screen in place and that return from it to the menu.
 * Registration runs from static initialisers in other files. The set is therefore reached through
 * a function-local static, which is built on first use whatever the order in which files
 * initialise.
 */
#include "account/PVAMenuScreens.h"

#include <functional>
#include <mutex>
#include <set>

#include "app/AppDelegate.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SideMenuController.h"
#include "shell/PVANavigationVC.h"

namespace {

// Filled from static initialisers of the screens' files; guarded for that reason.
struct MenuScreens {
    std::mutex mutex;
    // std::less<> is transparent, so PVAIsMenuScreen can search with a string_view without
    // building a std::string.
    std::set<std::string, std::less<>> names;
};

MenuScreens& menuScreens() {
    static MenuScreens screens;
    return screens;
}

}  // namespace

void PVABackToMenu(platform::ViewController& screen) {
    auto sideMenu = platform::SideMenuController::containing(screen);
    if (!sideMenu) return;
    if (auto app = AppDelegate::shared()) app->autoMenu(*sideMenu);
}

std::shared_ptr<platform::NavigationController> PVAShowAsMenuContent(platform::SideMenuController& sideMenu,
                                                                     std::shared_ptr<platform::ViewController> screen) {
    auto nav = platform::NavigationController::initWithRootViewController<PVANavigationVC>(std::move(screen));
    nav->setNavigationBarHidden(true);
    sideMenu.setContentViewController(nav, true);
    sideMenu.hideMenuViewController();
    return nav;
}

bool PVARegisterMenuScreen(std::string className) {
    auto& screens = menuScreens();
    std::lock_guard lock(screens.mutex);
    // Registering a name twice still leaves one entry. The return value only exists so the macro
    // has something to initialise its static flag with.
    screens.names.insert(std::move(className));
    return true;
}

bool PVAIsMenuScreen(std::string_view className) {
    auto& screens = menuScreens();
    std::lock_guard lock(screens.mutex);
    return screens.names.find(className) != screens.names.end();
}
