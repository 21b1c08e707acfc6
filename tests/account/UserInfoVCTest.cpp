/*
 * Tests PVAUserInfoVC, the side menu's left screen: its header labels, sizes per screen profile,
 * rows, row navigation, logout, and how the open menu sits beside the shrunk content. Rows open
 * screens that platform::ScreenRegistry builds by class name. For names not yet registered, the
 * tests register MenuTestScreen or NamedScreen, and TearDown unregisters exactly those names, so
 * the registry ends as it was found. enter() starts the side menu over the tab bar, takes the menu
 * from the top of the left navigation controller and opens it. After a row has opened its screen,
 * app->autoMenu puts the tab bar back with the menu open, which lets one test walk every row.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "AccountTestSupport.h"
#include "account/PVAUserInfoCell.h"
#include "account/PVAUserInfoVC.h"
#include "account/PVAUserLoginVC.h"
#include "app/AppDelegate.h"
#include "kit/PBLoadingView.h"
#include "kit/PBUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/SideMenuController.h"
#include "shell/PVANavigationVC.h"
#include "shell/PVATabBarVC.h"
#include "tests/support/AppStart.h"

namespace {

// A screen the menu can open by name.
class MenuTestScreen : public PBBaseVC {
public:
    std::string className() const override { return "MenuTestScreen"; }
};

// A stand-in that answers to the class name it was opened under.
class NamedScreen : public PBBaseVC {
public:
    // Reports the class name it was registered under, so a test can tell which row opened it.
    explicit NamedScreen(std::string name) : name_(std::move(name)) {}
    std::string className() const override { return name_; }

private:
    std::string name_;
};

class UserInfoVCTest : public AccountScreenTest {
protected:
    void SetUp() override {
        AccountScreenTest::SetUp();
        app = installAppDelegate(window);
    }
    void TearDown() override {
        // Only names this fixture added are removed; classes the app registered itself stay.
        if (registeredForTest) platform::ScreenRegistry::unregisterClass("PVASettingsVC");
        for (auto& name : standIns) platform::ScreenRegistry::unregisterClass(name);
        AccountScreenTest::TearDown();
    }

    // A stand-in for a menu screen that is not built yet; the real one serves as well.
    void registerStandIn(const std::string& className) {
        // An already registered class is left alone and not recorded, so TearDown will not remove
        // it.
        if (platform::ScreenRegistry::contains(className)) return;
        platform::ScreenRegistry::registerClass(className, [] { return std::make_shared<MenuTestScreen>(); });
        standIns.push_back(className);
    }

    // The app as after entering: the side menu over the tab bar, the menu open.
    void enter() {
        // *app must be installed first, which SetUp does.
        sideMenu = startSideMenu(*app, *window);
        ASSERT_TRUE(sideMenu);
        auto left = std::dynamic_pointer_cast<platform::NavigationController>(sideMenu->leftMenuViewController());
        ASSERT_TRUE(left);
        menu = std::dynamic_pointer_cast<PVAUserInfoVC>(left->topViewController());
        ASSERT_TRUE(menu);
        sideMenu->presentLeftMenuViewController();
        driver.pump();
    }

    std::string label(int64_t tag) const {
        auto l = std::dynamic_pointer_cast<platform::Label>(menu->topView->viewWithTag(tag));
        // A missing or non-label view gives "<no label>", so the assertion shows a mismatch
        // instead of crashing.
        return l ? l->text() : "<no label>";
    }

    bool tapRow(const std::string& title) {
        auto cells = driver.findAll<PVAUserInfoCell>();
        for (auto& cell : cells)
            if (cell->mTitleLabel->text() == title) return driver.tap(cell);
        ADD_FAILURE() << "no row " << title << "\n" << driver.printScreen();
        return false;
    }

    std::shared_ptr<platform::NavigationController> content() const {
        return std::dynamic_pointer_cast<platform::NavigationController>(sideMenu->contentViewController());
    }

    std::shared_ptr<AppDelegate> app;
    std::shared_ptr<platform::SideMenuController> sideMenu;
    std::shared_ptr<PVAUserInfoVC> menu;
    bool registeredForTest = false;
    std::vector<std::string> standIns;
};

// The menu rows and the screen class each opens.
const std::vector<std::pair<std::string, std::string>> kScreenRows = {
    {"账单中心", "PVABillCenterVC"}, {"粉丝中心", "PVARelationCenterVC"},
    {"提现功能", "PVACashVC"},       {"收藏", "PVAFavoriteVC"},
    {"消息", "PVAMessageVC"},        {"反馈", "PVASuggestionVC"},
    {"设置", "PVASettingsVC"},
};

TEST_F(UserInfoVCTest, HeaderShowsTheRecordWithTwoDecimalCoinsAndWholeGold) {
    struct Case {
        double coin;
        int32_t gold;
        const char* coinText;
        const char* goldText;
    };
    // Coins show with two decimals, so 356.456 gives "356.46" and 0.005 gives "0.01", while gold
    // shows whole, including negatives. The cases run in order: infinities, NaN and 1e308 leave
    // the coin label unchanged, so they expect the "0.01" the 0.005 case left there.
    const std::vector<Case> cases = {
        {12.5, 120, "12.50", "120"},
        {0, 0, "0.00", "0"},
        {356.456, 7, "356.46", "7"},
        {0.005, -3, "0.01", "-3"},
        // No amount: the coin label keeps what it showed.
        {std::numeric_limits<double>::infinity(), 1, "0.01", "1"},
        {-std::numeric_limits<double>::infinity(), 2, "0.01", "2"},
        {std::numeric_limits<double>::quiet_NaN(), 3, "0.01", "3"},
        {1e308, 4, "0.01", "4"},
    };
    enter();
    // The header labels stay empty until reloadTopView first fills them.
    EXPECT_EQ(label(PVAUserInfoVC::kNameTag), "") << "empty until the first fill";
    EXPECT_TRUE(driver.isShowing("P币"));
    EXPECT_TRUE(driver.isShowing("金币"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coinText);
        UserInfo user;
        user.mUserName = "演示用户";
        user.mUserMobile = "13800138000";
        user.mUserGrade = "普通会员";
        user.mUserCoin = c.coin;
        user.mUserGold = c.gold;
        menu->reloadTopView(user);
        EXPECT_EQ(label(PVAUserInfoVC::kNameTag), "演示用户");
        EXPECT_EQ(label(PVAUserInfoVC::kMobileTag), "13800138000");
        EXPECT_EQ(label(PVAUserInfoVC::kGradeTag), "普通会员");
        EXPECT_EQ(label(PVAUserInfoVC::kCoinTag), c.coinText);
        EXPECT_EQ(label(PVAUserInfoVC::kGoldTag), c.goldText);
    }
}

TEST_F(UserInfoVCTest, TheMenuWidthFollowsTheScreenClass) {
    struct Case {
        const char* profile;
        double width;
    };
    // The menu and its cells take 261 points on 320-wide screens, 306 on 375 and 336 on 414.
    const std::vector<Case> cases = {{"320x480@2", 261}, {"320x568@2", 261}, {"375x667@2", 306}, {"414x736@3", 336}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        platform::Screen::setProfile(platform::ScreenProfile::parse(c.profile));
        EXPECT_EQ(PVAUserInfoVC::viewWidth(), c.width);
        EXPECT_EQ(PVAUserInfoCell::cellWidth(), c.width);
        auto screen = std::make_shared<PVAUserInfoVC>();
        // Calling view() loads the screen, so its subviews have frames to check.
        screen->view();
        // The table sits below a 218-point header and takes the rest of the height; on 375x667
        // that is {0, 218, 306, 449}.
        EXPECT_EQ(screen->tableView->frame(), (platform::Rect{0, 218, c.width, platform::Screen::main().height - 218}));
        // The name label is 100 wide and centred: (306 − 100) / 2 = 103 on a 375-wide screen.
        EXPECT_EQ(screen->topView->viewWithTag(PVAUserInfoVC::kNameTag)->frame().x(), (c.width - 100) / 2);
        // Gold takes the right third at y 188: on 375 wide, x = 204 and width 102.
        EXPECT_EQ(screen->topView->viewWithTag(PVAUserInfoVC::kGoldTag)->frame(),
                  (platform::Rect{2 * c.width / 3, 188, c.width / 3, 20}));
        auto cell = std::make_shared<PVAUserInfoCell>();
        // Each cell's arrow starts 48 points left of the menu's right edge, 258 on a 375-wide
        // screen.
        EXPECT_EQ(cell->mArrowView->frame().x(), c.width - 48);
    }
}

TEST_F(UserInfoVCTest, ShowsTheEightRowsInThreeSections) {
    enter();
    std::vector<std::string> titles;
    // Rows per section, 3 + 4 + 1 = 8, matching the titles expected below.
    const int64_t rows[] = {3, 4, 1};
    for (int64_t section = 0; section < 3; ++section)
        for (int64_t row = 0; row < rows[section]; ++row) {
            auto cell =
                std::dynamic_pointer_cast<PVAUserInfoCell>(menu->tableView->cellForRowAtIndexPath({section, row}));
            ASSERT_TRUE(cell) << section << "," << row;
            EXPECT_TRUE(driver.isVisible(*cell));
            titles.push_back(cell->mTitleLabel->text());
        }
    EXPECT_EQ(titles, (std::vector<std::string>{"账单中心", "粉丝中心", "提现功能", "收藏", "消息", "反馈", "设置",
                                                "注销账号"}));
}

TEST_F(UserInfoVCTest, ARowOpensItsScreenAsTheNewContent) {
    // A real settings screen, once there is one, serves as well as the stand-in.
    std::string expected = "PVASettingsVC";
    // When no settings screen is registered, the test registers MenuTestScreen and expects that
    // class name instead.
    if (!platform::ScreenRegistry::contains("PVASettingsVC")) {
        platform::ScreenRegistry::registerClass("PVASettingsVC", [] { return std::make_shared<MenuTestScreen>(); });
        registeredForTest = true;
        expected = "MenuTestScreen";
    }
    storeLoggedInUser();
    enter();
    ASSERT_TRUE(tapRow("设置")) << driver.lastFailure();
    auto nav = content();
    ASSERT_TRUE(nav);
    EXPECT_TRUE(std::dynamic_pointer_cast<PVANavigationVC>(nav));
    ASSERT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(nav->viewControllers().front()->className(), expected);
    // The chosen screen is the single root of a new barless PVANavigationVC, and the menu closes.
    EXPECT_TRUE(nav->navigationBarHidden());
    EXPECT_FALSE(sideMenu->isMenuVisible());

    // Its back button's way home shows the tab bar again with the menu open.
    app->autoMenu(*sideMenu);
    EXPECT_EQ(content()->viewControllers().front(), app->tabVC());
    EXPECT_TRUE(sideMenu->isMenuVisible());
}

// Each row opens the screen of its own class, whether built or a stand-in,
// and the back way home opens the menu for the next row.
TEST_F(UserInfoVCTest, EachRowOpensItsOwnScreen) {
    // Each missing class gets a NamedScreen reporting that name, so the class check below holds
    // whether or not the real screen is registered.
    for (const auto& [title, className] : kScreenRows)
        if (!platform::ScreenRegistry::contains(className)) {
            platform::ScreenRegistry::registerClass(className,
                                                    [name = className] { return std::make_shared<NamedScreen>(name); });
            standIns.push_back(className);
        }
    storeLoggedInUser();
    enter();
    for (const auto& [title, className] : kScreenRows) {
        SCOPED_TRACE(title);
        ASSERT_TRUE(sideMenu->isMenuVisible());
        ASSERT_TRUE(tapRow(title)) << driver.lastFailure();
        auto nav = content();
        ASSERT_TRUE(nav);
        ASSERT_FALSE(nav->viewControllers().empty());
        EXPECT_EQ(nav->viewControllers().front()->className(), className);
        EXPECT_FALSE(sideMenu->isMenuVisible());
        // A built screen's first load stays unanswered; its overlay would cover the menu.
        while (window->viewWithTag(PBLoadingView::kTag)) PBUtils::removeLoadingView();
        // Puts the tab bar back with the menu open, the state the next row's tap needs.
        app->autoMenu(*sideMenu);
        driver.pump();
    }
}

TEST_F(UserInfoVCTest, AnUnknownScreenOnlyHidesTheMenu) {
    storeLoggedInUser();
    enter();
    auto before = sideMenu->contentViewController();
    std::string unknown;
    for (const auto& [title, className] : kScreenRows)
        if (!platform::ScreenRegistry::contains(className)) unknown = title;
    if (unknown.empty()) GTEST_SKIP() << "every menu screen is registered";
    ASSERT_TRUE(tapRow(unknown)) << driver.lastFailure();
    // An unregistered class leaves the content as it was and only closes the menu.
    EXPECT_EQ(sideMenu->contentViewController(), before);
    EXPECT_FALSE(sideMenu->isMenuVisible());
}

TEST_F(UserInfoVCTest, CancellingTheLogoutChangesNothing) {
    storeLoggedInUser();
    enter();
    auto tabs = app->tabVC();
    auto before = sideMenu->contentViewController();
    ASSERT_TRUE(tapRow("注销账号")) << driver.lastFailure();
    EXPECT_EQ(driver.alertMessage(), "你确定要注销账户？");
    // The logout alert offers 取消 and 确定, in that order.
    EXPECT_EQ(driver.alertButtons(), (std::vector<std::string>{"取消", "确定"}));
    ASSERT_TRUE(driver.tapAlertButton("取消"));
    EXPECT_TRUE(UserInfo::isLoginByOnly());
    EXPECT_EQ(app->tabVC(), tabs);
    EXPECT_EQ(sideMenu->contentViewController(), before);
    EXPECT_TRUE(sideMenu->isMenuVisible());
}

TEST_F(UserInfoVCTest, LogoutInstallsNewTabsAndTheLoginScreen) {
    storeLoggedInUser();
    enter();
    auto oldTabs = app->tabVC();
    ASSERT_TRUE(tapRow("注销账号")) << driver.lastFailure();
    ASSERT_TRUE(driver.tapAlertButton("确定"));

    EXPECT_FALSE(UserInfo::isLoginByOnly());
    auto row = UserInfo::initById("10001");
    EXPECT_EQ(row->mUserLogin, 0);
    EXPECT_EQ(row->mUserAuth, "");
    // Logging out clears the login flag and the auth value, and keeps the user's row and password
    // digest.
    EXPECT_EQ(row->mUserPassword, passwordDigest("123456")) << "the row itself stays";

    ASSERT_TRUE(app->tabVC());
    EXPECT_NE(app->tabVC(), oldTabs);
    auto nav = content();
    ASSERT_TRUE(nav);
    // The new tab bar is the root and the login screen is pushed on top of it, with no navigation
    // bar.
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(nav->viewControllers().front(), app->tabVC());
    EXPECT_TRUE(std::dynamic_pointer_cast<PVAUserLoginVC>(nav->topViewController()));
    EXPECT_TRUE(nav->navigationBarHidden());
    EXPECT_FALSE(sideMenu->isMenuVisible());
    EXPECT_TRUE(driver.isShowing("手机号码")) << driver.printScreen();

    // The way back from a menu screen shows the tab bar the logout made.
    app->autoMenu(*sideMenu);
    EXPECT_EQ(content()->viewControllers().front(), app->tabVC());
}

TEST_F(UserInfoVCTest, AFailedLogoutWriteSaysSoAndStaysLoggedIn) {
    storeLoggedInUser();
    enter();
    auto tabs = app->tabVC();
    auto before = sideMenu->contentViewController();
    // After this the user writes fail, so the logout cannot be stored.
    breakUserWrites();
    ASSERT_TRUE(tapRow("注销账号")) << driver.lastFailure();
    ASSERT_TRUE(driver.tapAlertButton("确定"));
    // The failure is reported and the tab bar, content and login stay as they were.
    EXPECT_EQ(shownMessage(), "注销失败，请重试");
    EXPECT_TRUE(UserInfo::isLoginByOnly());
    EXPECT_EQ(app->tabVC(), tabs);
    EXPECT_EQ(sideMenu->contentViewController(), before);
}

// The open menu's right side shows beside the shrunk content on every phone:
// the gold balance and each row's arrow take the finger, not the content, and
// show in a picture; closing brings back exactly the screen there was.
TEST_F(UserInfoVCTest, TheMenuRightSideShowsAndTakesTapsBesideTheContent) {
    registerStandIn("PVABillCenterVC");
    for (const char* profile : {"320x480@2", "320x568@2", "375x667@2", "414x736@3"}) {
        SCOPED_TRACE(profile);
        platform::Screen::setProfile(platform::ScreenProfile::parse(profile));
        // Each profile gets a new window of its size, and the app and side menu are restarted in
        // it.
        window = platform::Window::create(platform::Screen::main().bounds());
        app->setWindow(window);
        sideMenu = startSideMenu(*app, *window);
        driver.pump();
        // Picture of the closed state, compared at the end with the state after the menu closes
        // again.
        auto closedPicture = platform::Renderer::draw(*window, 1);
        ASSERT_TRUE(closedPicture);

        auto left = std::dynamic_pointer_cast<platform::NavigationController>(sideMenu->leftMenuViewController());
        menu = std::dynamic_pointer_cast<PVAUserInfoVC>(left->topViewController());
        ASSERT_TRUE(menu);
        UserInfo user;
        // A gold value of 120 gives the label something to draw.
        user.mUserGold = 120;
        menu->reloadTopView(user);
        sideMenu->presentLeftMenuViewController();
        driver.pump();
        auto contentView = sideMenu->contentViewController()->view();

        auto centreOf = [](const platform::View& v) {
            auto r = v.convertRectToView(v.bounds(), nullptr);
            return platform::Point{r.midX(), r.midY()};
        };
        auto gold = menu->topView->viewWithTag(PVAUserInfoVC::kGoldTag);
        ASSERT_TRUE(gold);
        // The gold label's centre must hit the menu, not the container of the shrunk content.
        auto goldHit = window->hitTest(centreOf(*gold));
        ASSERT_TRUE(goldHit);
        EXPECT_TRUE(goldHit->isDescendantOf(menu->view().get())) << driver.printScreen();
        EXPECT_FALSE(goldHit->isDescendantOf(contentView->superview().get()));
        EXPECT_TRUE(driver.isVisible(*gold));

        // The gold value shows in the picture: it differs where "120" stands from one without it.
        auto goldRect = gold->convertRectToView(gold->bounds(), nullptr);
        auto withGold = platform::Renderer::draw(*window, 1);
        std::dynamic_pointer_cast<platform::Label>(gold)->setText("");
        auto withoutGold = platform::Renderer::draw(*window, 1);
        ASSERT_TRUE(withGold && withoutGold);
        // Counts differing pixels inside the gold label's rectangle in device pixels; scale turns
        // points into pixels, so at @3 a 20-point-high label covers 60 pixel rows.
        int differing = 0;
        double scale = withGold->scale();
        for (int y = int(goldRect.minY() * scale); y < int(goldRect.maxY() * scale); ++y)
            for (int x = int(goldRect.minX() * scale); x < int(goldRect.maxX() * scale); ++x)
                differing += withGold->pixelAt(x, y) != withoutGold->pixelAt(x, y);
        // More than 20 differing pixels means the value was drawn and not covered by the content.
        EXPECT_GT(differing, 20) << "\"120\" is drawn where the gold value stands";

        // The first row's arrow chooses the row: its screen becomes the content.
        auto firstRow = std::dynamic_pointer_cast<PVAUserInfoCell>(menu->tableView->cellForRowAtIndexPath({0, 0}));
        ASSERT_TRUE(firstRow);
        auto arrowCentre = centreOf(*firstRow->mArrowView);
        auto arrowHit = window->hitTest(arrowCentre);
        ASSERT_TRUE(arrowHit);
        // The hit lands in the first row's cell, so tapping the arrow selects that row.
        EXPECT_TRUE(arrowHit->isDescendantOf(firstRow.get())) << driver.printScreen();
        auto before = sideMenu->contentViewController();
        ASSERT_TRUE(driver.tapAt(arrowCentre)) << driver.lastFailure();
        EXPECT_FALSE(sideMenu->isMenuVisible());
        EXPECT_NE(sideMenu->contentViewController(), before) << "the row was chosen, not the menu closed";

        // Closed, the screen is as it was before the menu opened (the chosen
        // screen's load may have put up the loading overlay: it goes first).
        PBUtils::removeLoadingView();
        // Puts the earlier content back without animation, so the picture can be compared right
        // away.
        sideMenu->setContentViewController(before, false);
        driver.pump();
        auto closedAgain = platform::Renderer::draw(*window, 1);
        ASSERT_TRUE(closedAgain);
        // The redrawn window must match the closed picture pixel for pixel, and the content must
        // fill the whole screen again.
        EXPECT_TRUE(closedAgain->pixels() == closedPicture->pixels());
        EXPECT_EQ(contentView->convertRectToView(contentView->bounds(), nullptr), platform::Screen::main().bounds());
    }
}

}  // namespace
