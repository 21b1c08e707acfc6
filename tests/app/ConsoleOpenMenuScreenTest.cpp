#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "account/PVAMenuScreens.h"
#include "account/PVAUserInfoVC.h"
#include "app/Console.h"
#include "community/PVAFavoriteVC.h"
#include "community/PVAShopVC.h"
#include "platform/ui/SideMenuController.h"
#include "tests/support/AppStart.h"
#include "tests/support/ScreenFixture.h"
#include "wallet/PVAPresentVC.h"

namespace {

const std::string kPresent = "v1/user/presentCoins";

// The console over the app's side menu, logged in, requests held by the
// scripted transport.
class ConsoleOpenMenuScreenTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        logIn();
        window = platform::Window::create(platform::Screen::main().bounds());
        app = installAppDelegate(window);
        sideMenu = startSideMenu(*app, *window);
        ASSERT_TRUE(sideMenu);
        driver.pump();
    }

    void run(const std::string& line) {
        ASSERT_EQ(console.execute(line), Console::Outcome::Done) << line << ": " << console.lastFailure() << "\n"
                                                                 << driver.printScreen();
    }

    // The side menu's content: a bar-less stack, and its root.
    std::shared_ptr<platform::ViewController> contentRoot() const {
        auto content = std::dynamic_pointer_cast<platform::NavigationController>(sideMenu->contentViewController());
        if (!content || content->viewControllers().empty()) return nullptr;
        EXPECT_TRUE(content->navigationBarHidden());
        return content->viewControllers().front();
    }

    // The menu's own stack holds the menu alone.
    bool menuStackIsTheMenuAlone() const {
        auto left = std::dynamic_pointer_cast<platform::NavigationController>(sideMenu->leftMenuViewController());
        return left && left->viewControllers().size() == 1 &&
               std::dynamic_pointer_cast<PVAUserInfoVC>(left->viewControllers().front());
    }

    std::shared_ptr<AppDelegate> app;
    std::shared_ptr<platform::SideMenuController> sideMenu;
    std::ostringstream out;
    Console console{out, Console::Options{[this] { settle(); }, 0.05, false}};
};

// Opened while the menu shows, the gift becomes the menu's content; its alert
// then brings back the tab bar and the menu, whose rows still work.
TEST_F(ConsoleOpenMenuScreenTest, TheGiftOpenedOverTheMenuGoesBackToTheMenu) {
    sideMenu->presentLeftMenuViewController();
    driver.pump();
    ASSERT_TRUE(sideMenu->isMenuVisible());

    run("open PVAPresentVC");
    EXPECT_TRUE(std::dynamic_pointer_cast<PVAPresentVC>(contentRoot()));
    EXPECT_FALSE(sideMenu->isMenuVisible());
    EXPECT_TRUE(menuStackIsTheMenuAlone());

    run("type 手机号 13900139000");
    run("type P币数量 10");
    run("tap 确定赠送");
    ASSERT_TRUE(transport->replyJson(kPresent, {{"StatusCode", 1}, {"Message", "赠送成功"}}));
    settle();
    EXPECT_EQ(shownMessage(), "赠送成功");
    run("alert 确定");

    EXPECT_EQ(contentRoot(), app->tabVC());
    EXPECT_TRUE(sideMenu->isMenuVisible());
    EXPECT_TRUE(menuStackIsTheMenuAlone());
    EXPECT_FALSE(driver.isShowing("确定赠送")) << driver.printScreen();

    run("tap 收藏");
    EXPECT_TRUE(std::dynamic_pointer_cast<PVAFavoriteVC>(contentRoot()));
    EXPECT_FALSE(sideMenu->isMenuVisible());
}

// With the menu closed a menu screen still replaces the tab bar as content,
// so its back button finds the menu; any other screen is pushed as before.
TEST_F(ConsoleOpenMenuScreenTest, OnlyMenuScreensBecomeTheContent) {
    run("open PVAPresentVC");
    EXPECT_TRUE(std::dynamic_pointer_cast<PVAPresentVC>(contentRoot()));
    run("tap 15,42");
    EXPECT_EQ(contentRoot(), app->tabVC());
    EXPECT_TRUE(sideMenu->isMenuVisible());

    sideMenu->hideMenuViewController();
    driver.pump();
    run("open PVAShopVC");
    auto content = std::dynamic_pointer_cast<platform::NavigationController>(sideMenu->contentViewController());
    ASSERT_TRUE(content);
    EXPECT_EQ(content->viewControllers().front(), app->tabVC());
    EXPECT_TRUE(std::dynamic_pointer_cast<PVAShopVC>(content->topViewController()));
}

// Every screen a menu row opens is known as a menu screen, so `open` puts it
// where the row does.
TEST_F(ConsoleOpenMenuScreenTest, EveryMenuRowOpensAMenuScreen) {
    auto left = std::dynamic_pointer_cast<platform::NavigationController>(sideMenu->leftMenuViewController());
    ASSERT_TRUE(left);
    auto menu = std::dynamic_pointer_cast<PVAUserInfoVC>(left->viewControllers().front());
    ASSERT_TRUE(menu);
    menu->view();
    int opened = 0;
    for (int64_t section = 0; section < menu->numberOfSectionsInTableView(*menu->tableView); ++section) {
        for (int64_t row = 0; row < menu->numberOfRowsInSection(*menu->tableView, section); ++row) {
            const std::string& title = menu->tableTitles[section][row];
            if (title == "注销账号") continue;
            SCOPED_TRACE(title);
            menu->didSelectRowAtIndexPath(*menu->tableView, {section, row});
            driver.pump();
            auto root = contentRoot();
            ASSERT_TRUE(root);
            ASSERT_NE(root, app->tabVC());
            EXPECT_TRUE(PVAIsMenuScreen(root->className())) << root->className();
            ++opened;
        }
    }
    EXPECT_GT(opened, 0);
}

}  // namespace
