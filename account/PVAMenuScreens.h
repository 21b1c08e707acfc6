#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/ScreenRegistry.h"

namespace platform {
class NavigationController;
class SideMenuController;
class ViewController;
}  // namespace platform

// The back button of every screen the left menu opens: the application
// delegate puts the tab bar back as the side menu's content and opens the
// menu. Nothing happens for a screen that no side menu holds.
void PVABackToMenu(platform::ViewController& screen);

// Where the menu's rows put their screens: at the root of a new navigation
// controller without bar, made the side menu's content; the menu is hidden.
std::shared_ptr<platform::NavigationController> PVAShowAsMenuContent(platform::SideMenuController& sideMenu,
                                                                     std::shared_ptr<platform::ViewController> screen);

// The screens that go back through PVABackToMenu are shown as the side menu's
// content, never pushed, or their back button would leave them on a stack.
// Each registers itself from its .cpp file, in place of PAVO_REGISTER_SCREEN:
//   PAVO_REGISTER_MENU_SCREEN(PVACashVC)
// so that whoever opens one by its class name knows where it goes.
bool PVARegisterMenuScreen(std::string className);
bool PVAIsMenuScreen(std::string_view className);

#define PAVO_REGISTER_MENU_SCREEN(ClassName) \
    PAVO_REGISTER_SCREEN(ClassName);         \
    [[maybe_unused]] static const bool pavoMenuScreenRegistered_##ClassName = PVARegisterMenuScreen(#ClassName)
