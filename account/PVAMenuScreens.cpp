#include "account/PVAMenuScreens.h"

#include "app/AppDelegate.h"
#include "platform/ui/SideMenuController.h"

void PVABackToMenu(platform::ViewController& screen) {
    auto sideMenu = platform::SideMenuController::containing(screen);
    if (!sideMenu) return;
    if (auto app = AppDelegate::shared()) app->autoMenu(*sideMenu);
}
