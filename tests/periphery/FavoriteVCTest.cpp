/*
 * Drives the started app through the side menu to the favourites page. The tests check what the
 * page shows, how it lays out on several screen profiles and where its back area reacts.
 * openFromTheMenu opens the menu, taps the row and returns the page on top of the content
 * navigation controller, or nullptr when either cast fails.
 */
#include <gtest/gtest.h>

#include <memory>

#include "PeripheryFixture.h"
#include "community/PVAFavoriteVC.h"
#include "platform/ui/TableView.h"

namespace {

class FavoriteVCTest : public PeripheryTest {
protected:
    void SetUp() override {
        PeripheryTest::SetUp();
        startApp();
    }

    // The menu's way in: its row "收藏".
    std::shared_ptr<PVAFavoriteVC> openFromTheMenu() {
        sideMenu->presentLeftMenuViewController();
        driver.pump();
        // On failure this prints the driver's last failure and the whole screen.
        EXPECT_TRUE(driver.tapText("收藏")) << driver.lastFailure() << driver.printScreen();
        auto content = std::dynamic_pointer_cast<platform::NavigationController>(sideMenu->contentViewController());
        if (!content) return nullptr;
        EXPECT_TRUE(content->navigationBarHidden());
        return std::dynamic_pointer_cast<PVAFavoriteVC>(content->topViewController());
    }
};

// Both passes expect the same page, the empty-list text and no transport requests. clickBackBtn
// and a pump end each pass before the next opens the page again.
TEST_F(FavoriteVCTest, TheMenuRowOpensThePageWhateverTheUser) {
    for (bool loggedIn : {false, true}) {
        SCOPED_TRACE(loggedIn ? "logged in" : "nobody logged in");
        if (loggedIn) logIn();
        auto page = openFromTheMenu();
        ASSERT_TRUE(page) << driver.printScreen();
        EXPECT_FALSE(sideMenu->isMenuVisible());
        EXPECT_TRUE(driver.isShowing("我的收藏"));
        EXPECT_TRUE(driver.isShowing("没有收藏"));
        EXPECT_TRUE(transport->history().empty()) << "the page reads nothing";
        page->clickBackBtn();
        driver.pump();
    }
}

// The text is placed in the body's own coordinates, so it stands in the
// middle of the body, below the navigation view, on every screen.
TEST_F(FavoriteVCTest, TheTextIsCentredInTheBody) {
    // startApp runs again after each profile change, so the page is laid out for that screen. On
    // 375 x 667 the text's centre must be at (187.5, 64 + 603 / 2 = 365.5).
    for (const char* profile : {"320x480@2", "375x667@2", "414x736@3"}) {
        SCOPED_TRACE(profile);
        platform::Screen::setProfile(platform::ScreenProfile::parse(profile));
        startApp();
        auto page = openFromTheMenu();
        ASSERT_TRUE(page);
        const platform::Rect screen = platform::Screen::main().bounds();
        // The body starts 64 points down and fills the rest of the screen's width and height.
        EXPECT_EQ(page->contentView->frame(), (platform::Rect{0, 64, screen.width(), screen.height() - 64}));
        auto label = driver.findByText("没有收藏");
        ASSERT_TRUE(label);
        const platform::Rect inWindow = label->convertRectToView(label->bounds(), nullptr);
        EXPECT_DOUBLE_EQ(inWindow.midX(), screen.width() / 2);
        EXPECT_DOUBLE_EQ(inWindow.midY(), 64 + (screen.height() - 64) / 2);
    }
}

// Anywhere in the 60 x 30 back area, not only on the arrow.
TEST_F(FavoriteVCTest, TheWholeBackAreaShowsTheMenu) {
    // Points spread over the area. Each tap must show the menu over the tab bar, and the page is
    // reopened before the next point.
    const platform::Point points[] = {{10.5, 27.5}, {15, 42}, {69.5, 56.5}, {40, 30}, {65, 50}};
    for (const auto& point : points) {
        SCOPED_TRACE(std::to_string(point.x) + "," + std::to_string(point.y));
        ASSERT_TRUE(openFromTheMenu());
        ASSERT_FALSE(sideMenu->isMenuVisible());
        ASSERT_TRUE(driver.tapAt(point)) << driver.lastFailure();
        EXPECT_TRUE(menuShownOverTheTabBar());
    }
    // Beside the area the page stays.
    ASSERT_TRUE(openFromTheMenu());
    // x 75 lies outside the area, so the menu stays hidden and the page text remains.
    driver.tapAt({75, 42});
    EXPECT_FALSE(sideMenu->isMenuVisible());
    EXPECT_TRUE(driver.isShowing("没有收藏"));
}

}  // namespace
