/*
 * Tests PVABackToMenu, which takes a screen shown as the side menu's content and puts the app's
 * tab bar back as the content, inside a barless PVANavigationVC, with the menu visible. The
 * fixture builds on AccountScreenTest, installs the app delegate into its window and starts the
 * side menu. openMenuScreen makes a MenuScreen the root of the content stack and pumps the driver.
 * The tests call PVABackToMenu from the stack's root, from a pushed screen, from a screen outside
 * the side menu, and after the application's delegate is cleared. In the last two cases the
 * content and the menu state must stay as they were.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AccountTestSupport.h"
#include "account/PVAMenuScreens.h"
#include "app/AppDelegate.h"
#include "platform/ui/Application.h"
#include "platform/ui/SideMenuController.h"
#include "shell/PVANavigationVC.h"
#include "shell/PVATabBarVC.h"
#include "tests/support/AppStart.h"

namespace {

// A bare PBBaseVC that only reports its class name, so any number of instances can fill a stack.
class MenuScreen : public PBBaseVC {
public:
    std::string className() const override { return "MenuScreen"; }
};

class MenuScreensTest : public AccountScreenTest {
protected:
    void SetUp() override {
        AccountScreenTest::SetUp();
        app = installAppDelegate(window);
        // *app is dereferenced here, so installAppDelegate must run first; the assert ends the
        // test at once if no side menu came back.
        sideMenu = startSideMenu(*app, *window);
        ASSERT_TRUE(sideMenu);
    }

    // A menu screen as the menu opens it: the root of a barless stack that is the container's content.
    std::shared_ptr<platform::NavigationController> openMenuScreen(const std::shared_ptr<MenuScreen>& screen) {
        auto stack = openAsMenuContent(*sideMenu, screen);
        // Pumped so the content switch has taken effect before the caller inspects the stack or
        // the menu.
        driver.pump();
        return stack;
    }

    std::shared_ptr<AppDelegate> app;
    std::shared_ptr<platform::SideMenuController> sideMenu;
};

// From the menu screen itself or a screen it pushed: the tab bar is the content
// again and the menu shows.
TEST_F(MenuScreensTest, BackToMenuShowsTheTabBarAndOpensTheMenu) {
    // The same check runs twice: false calls PVABackToMenu on the stack's root, true on a screen
    // pushed above it.
    for (bool fromPushed : {false, true}) {
        SCOPED_TRACE(fromPushed ? "from a pushed screen" : "from the menu screen");
        auto root = std::make_shared<MenuScreen>();
        auto stack = openMenuScreen(root);
        auto pushed = std::make_shared<MenuScreen>();
        if (fromPushed) stack->pushViewController(pushed, true);
        driver.pump();
        // The menu is hidden before the call, so a visible menu afterwards can only come from
        // PVABackToMenu.
        ASSERT_FALSE(sideMenu->isMenuVisible());

        // The cast gives both branches of the conditional the same type, ViewController&.
        PVABackToMenu(fromPushed ? static_cast<platform::ViewController&>(*pushed) : *root);
        driver.pump();
        auto content = std::dynamic_pointer_cast<PVANavigationVC>(sideMenu->contentViewController());
        ASSERT_TRUE(content);
        // The content is a new navigation controller wrapping the tab bar, not the menu screen's
        // stack.
        EXPECT_NE(content, stack);
        EXPECT_EQ(content->viewControllers().front(), app->tabVC());
        EXPECT_TRUE(content->navigationBarHidden());
        EXPECT_TRUE(sideMenu->isMenuVisible());
    }
}

TEST_F(MenuScreensTest, AScreenOutsideTheSideMenuChangesNothing) {
    auto stack = openMenuScreen(std::make_shared<MenuScreen>());
    auto loose = std::make_shared<MenuScreen>();
    // loose was never placed in any container, so it has no side menu to act on.
    PVABackToMenu(*loose);
    driver.pump();
    EXPECT_EQ(sideMenu->contentViewController(), stack);
    EXPECT_FALSE(sideMenu->isMenuVisible());
}

TEST_F(MenuScreensTest, WithoutTheAppsDelegateNothingHappens) {
    auto root = std::make_shared<MenuScreen>();
    auto stack = openMenuScreen(root);
    // With no delegate there is no tab bar to go back to, and the content must stay the menu
    // screen's stack.
    platform::Application::shared().setDelegate(nullptr);
    PVABackToMenu(*root);
    driver.pump();
    EXPECT_EQ(sideMenu->contentViewController(), stack);
    EXPECT_FALSE(sideMenu->isMenuVisible());
}

}  // namespace
