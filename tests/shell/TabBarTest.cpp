/*
 * Tests the app's own tab bar after launch and the splash: the fixture keeps the PVATabBarVC and
 * finds buttons by tag equal to their index, and icons by tag PVATabBarView::kIconTagBase plus the
 * index, both among the tab bar view's subviews. The tests check six children but only three
 * buttons, how taps change the selection and the lit icons, how autoMenu puts the current tab
 * controller back into the side menu, and how dragging the side menu open depends on a stored
 * login and sends one coins request.
 */
#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "ads/PVADiscoveryVC.h"
#include "ads/PVAHomeVC.h"
#include "ads/PVAShareVC.h"
#include "community/PVAMerchantVC.h"
#include "community/PVAShopVC.h"
#include "platform/ui/ImageView.h"
#include "shell/PVANavigationVC.h"
#include "shell/PVATabBarButton.h"
#include "shell/PVATabBarView.h"
#include "wallet/PVAAwardsVC.h"

namespace {

class TabBarTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The base SetUp() must run first so that the scripted transport catches the launch's
        // requests; a failed ASSERT here stops the test before its body runs.
        launch();
        enterWithDefaultSplash();
        tabs = app->tabVC();
        ASSERT_TRUE(tabs);
    }

    std::shared_ptr<platform::ImageView> icon(int index) const {
        // The cast gives null when the tag is missing or does not belong to an ImageView.
        return std::dynamic_pointer_cast<platform::ImageView>(
            tabs->tabBarView()->viewWithTag(PVATabBarView::kIconTagBase + index));
    }
    std::vector<bool> highlightedIcons() const {
        // Only the first three indexes are read, since no icon exists for index 3 and up.
        return {icon(0)->isHighlighted(), icon(1)->isHighlighted(), icon(2)->isHighlighted()};
    }
    std::shared_ptr<PVATabBarButton> button(int index) const {
        // Buttons are matched by tag, not by their position among the subviews; null when none has
        // this tag.
        for (auto& v : tabs->tabBarView()->subviews())
            if (auto b = std::dynamic_pointer_cast<PVATabBarButton>(v); b && b->tag() == index) return b;
        return nullptr;
    }
    std::vector<bool> selectedButtons() const {
        std::vector<bool> selected;
        // This list follows subview order, so it lines up with the button indexes only while the
        // buttons are added in that order.
        for (auto& v : tabs->tabBarView()->subviews())
            if (auto b = std::dynamic_pointer_cast<PVATabBarButton>(v)) selected.push_back(b->isSelected());
        return selected;
    }

    std::shared_ptr<PVATabBarVC> tabs;
};

TEST_F(TabBarTest, SixChildrenThreeButtonsAndTheStartingState) {
    const auto& children = tabs->viewControllers();
    ASSERT_EQ(children.size(), 6u);
    EXPECT_TRUE(std::dynamic_pointer_cast<PVAHomeVC>(children[0]));
    EXPECT_TRUE(std::dynamic_pointer_cast<PVADiscoveryVC>(children[1]));
    EXPECT_TRUE(std::dynamic_pointer_cast<PVAShareVC>(children[2]));
    EXPECT_TRUE(std::dynamic_pointer_cast<PVAShopVC>(children[3]));
    EXPECT_TRUE(std::dynamic_pointer_cast<PVAAwardsVC>(children[4]));
    EXPECT_TRUE(std::dynamic_pointer_cast<PVAMerchantVC>(children[5]));
    EXPECT_EQ(tabs->selectedIndex(), 0);

    // The system bar is gone; the app's own bar sits at the bottom.
    EXPECT_EQ(driver.findByClass("TabBar"), nullptr);
    auto bar = tabs->tabBarView();
    const auto screen = platform::Screen::main();
    // The bar is 49 points high and as wide as the screen.
    EXPECT_EQ(bar->frame(), (platform::Rect{0, screen.height - 49, screen.width, 49}));
    EXPECT_TRUE(driver.isVisible(*bar));

    // No button starts selected, only the home icon is lit, the share button shows the lottery icons.
    EXPECT_EQ(selectedButtons(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(highlightedIcons(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(icon(2)->image()->name(), "抽奖未选中.png");
    EXPECT_EQ(icon(2)->highlightedImage()->name(), "抽奖选中.png");
    EXPECT_EQ(driver.findByTag(PVATabBarView::kIconTagBase + 3), nullptr);

    // Three buttons of a third of the width each; icons centred over them, 8 points up.
    const int64_t third = static_cast<int64_t>(screen.width) / 3;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(button(i));
        EXPECT_EQ(button(i)->frame(), (platform::Rect{static_cast<double>(third * i), 0, static_cast<double>(third), 49}));
        EXPECT_EQ(icon(i)->center(),
                  (platform::Point{static_cast<double>(static_cast<int64_t>(screen.width) / 6 * (2 * i + 1)), 16.5}));
    }
}

TEST_F(TabBarTest, TappingAButtonSelectsItsChildOnce) {
    ASSERT_TRUE(driver.tapText("发现")) << driver.lastFailure();
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_EQ(selectedButtons(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(highlightedIcons(), (std::vector<bool>{false, true, false}));
    auto discovery = tabs->viewControllers()[1];
    EXPECT_EQ(discovery->appearanceState(), platform::AppearanceState::Appeared);

    // The second tap changes nothing, not even the buttons marked by hand.
    button(1)->setSelected(false);
    ASSERT_TRUE(driver.tapText("发现"));
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_EQ(selectedButtons(), (std::vector<bool>{false, false, false}));

    // The bar stays above the newly shown child, so the other buttons still take taps.
    ASSERT_TRUE(driver.tapText("分享")) << driver.lastFailure();
    EXPECT_EQ(tabs->selectedIndex(), 2);
    EXPECT_EQ(highlightedIcons(), (std::vector<bool>{false, false, true}));
    // Moving to another tab takes the earlier child through its disappearance.
    EXPECT_EQ(discovery->appearanceState(), platform::AppearanceState::Disappeared);
    ASSERT_TRUE(driver.tapText("首页")) << driver.lastFailure();
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_EQ(highlightedIcons(), (std::vector<bool>{true, false, false}));
}

TEST_F(TabBarTest, AutoMenuShowsTheCurrentTabBarController) {
    auto sideMenu = app->sideMenu();
    // A menu screen takes the content, as the user centre's rows do; a logout installs new tabs.
    auto elsewhere = platform::NavigationController::initWithRootViewController<PVANavigationVC>(
        std::make_shared<platform::ViewController>());
    // Putting another controller in and a new tab controller on the app shows that autoMenu uses
    // app->tabVC() at the time of the call, not the tabs made at launch.
    sideMenu->setContentViewController(elsewhere, false);
    auto replacement = std::make_shared<PVATabBarVC>();
    app->setTabVC(replacement);

    app->autoMenu(*sideMenu);
    // autoMenu wraps the current tab controller in a new PVANavigationVC with its bar hidden, and
    // it opens the menu too.
    auto content = std::dynamic_pointer_cast<PVANavigationVC>(sideMenu->contentViewController());
    ASSERT_TRUE(content);
    EXPECT_NE(content, elsewhere);
    EXPECT_TRUE(content->navigationBarHidden());
    EXPECT_EQ(content->topViewController(), replacement);
    EXPECT_NE(content->topViewController(), tabs);
    EXPECT_TRUE(sideMenu->isMenuVisible());
    EXPECT_EQ(replacement->appearanceState(), platform::AppearanceState::Appeared);
}

TEST_F(TabBarTest, TheMenuOpensByDragOnlyWhileSomebodyIsLoggedIn) {
    auto sideMenu = app->sideMenu();
    EXPECT_EQ(sideMenu->contentViewInPortraitOffsetCenterX(), 53);
    // While nobody is logged in, dragging from x 40 to 300 neither opens the menu nor asks for
    // coins.
    driver.drag({40, 300}, {300, 300});
    EXPECT_FALSE(sideMenu->isMenuVisible());
    EXPECT_FALSE(sideMenu->panGestureEnabled());
    EXPECT_EQ(sent(kUserCoins), 0u);

    // logIn() only stores a user; with no other call before the next drag, the same drag now opens
    // the menu, so the gesture follows the stored login.
    logIn();
    driver.drag({40, 300}, {300, 300});
    EXPECT_TRUE(sideMenu->isMenuVisible());
    EXPECT_TRUE(sideMenu->panGestureEnabled());
    // Opened, the content's centre lies 53 points past the screen's right edge, which matches the
    // portrait offset read above.
    EXPECT_EQ(sideMenu->contentViewController()->view()->superview()->centerX(),
              platform::Screen::main().width + 53);
    EXPECT_EQ(sent(kUserCoins), 1u);
}

}  // namespace
