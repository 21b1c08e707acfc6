/*
 * Drives the discovery screen through the shared ads fixture. Each test shows a PVADiscoveryVC,
 * answers its ad-list request through the scripted transport, settles the main queue, and then
 * checks the rows, the refresh header, alerts or the screen pushed on top. Opening without a login
 * sends nothing, so most tests start with pull, which drags the table past the refresh trigger.
 * The view-count text is checked on its own through the static countText, with no screen shown.
 */
#include <gtest/gtest.h>

#include <string>

#include "AdsFixture.h"
#include "ads/PVAAdContentVC.h"
#include "ads/PVADiscoveryCell.h"
#include "ads/PVADiscoveryVC.h"
#include "platform/ui/ScreenRegistry.h"

using platform::Json;

namespace {
// The transport matches replies and pending checks by this request path.
const char* kList = "v1/ads/getAdList";
}

class DiscoveryTest : public AdsTest {
protected:
    std::shared_ptr<PVADiscoveryVC> openDiscovery() { return show(std::make_shared<PVADiscoveryVC>()); }
    // Drags 20 points past the trigger height, so letting go starts a refresh. It returns false
    // when the driver could not scroll, and lastFailure then says why.
    bool pull(const PVADiscoveryVC& screen) {
        return driver.scroll(screen.tableView(), {0, platform::RefreshHeaderView::kTriggerHeight + 20});
    }
};

// Whatever "Clicks" holds, the row shows a whole count; 0 when there is no number.
TEST_F(DiscoveryTest, TheViewCountReadsAnyClicksValue) {
    // Each pair is a Clicks value and the row text it must give. A string is read from its leading
    // number after spaces (" 7 views" gives 7). A fraction is cut to a whole count (12.9 gives
    // 12). A value beyond 32 bits stays whole, and a negative keeps its sign. Arrays, objects,
    // null and non-numeric text give 0.
    const std::vector<std::pair<Json, std::string>> cases = {
        {123, "123次浏览"},
        {"45", "45次浏览"},
        {" 7 views", "7次浏览"},
        {"abc", "0次浏览"},
        {nullptr, "0次浏览"},
        {12.9, "12次浏览"},
        {5000000000LL, "5000000000次浏览"},
        {-3, "-3次浏览"},
        {Json::array({1}), "0次浏览"},
        {Json::object(), "0次浏览"},
    };
    for (const auto& [clicks, text] : cases)
        EXPECT_EQ(PVADiscoveryVC::countText({{"Clicks", clicks}}), text) << clicks.dump();
    // A missing Clicks key and a value that is not an ad object at all also fall back to 0.
    EXPECT_EQ(PVADiscoveryVC::countText({{"Name", "x"}}), "0次浏览");
    EXPECT_EQ(PVADiscoveryVC::countText("not an ad"), "0次浏览");
}

TEST_F(DiscoveryTest, RowsShowNameCountAndPicture) {
    logIn();
    auto screen = openDiscovery();
    // One full ad, one with null name and path, and a bare number. All three still get rows.
    Json ads = Json::array({
        {{"Id", 3}, {"Name", "咖啡"}, {"Clicks", "88"}, {"Path", "/ads/coffee cup.png"}},
        {{"Id", 4}, {"Name", nullptr}, {"Path", nullptr}},
        42,
    });
    ASSERT_TRUE(transport->replyJson(kList, {{"StatusCode", 1}, {"Result", ads}}));
    settle();
    EXPECT_TRUE(driver.isShowing("咖啡"));
    EXPECT_TRUE(driver.isShowing("88次浏览"));
    // Only the first ad starts a picture load. The space in its path is percent-encoded and the
    // list-size suffix is appended. A null path starts no load.
    EXPECT_EQ(images->urls(), std::vector<std::string>{"http://127.0.0.1:8080/ads/coffee%20cup.png@!list-scal-img"});
    auto table = screen->tableView();
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
    // The row height stays 245 even for an ad whose fields are null.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 1}).height(), 245);
    auto cell = std::dynamic_pointer_cast<PVADiscoveryCell>(table->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(cell);
    // A null name gives an empty title, a missing Clicks gives 0, and a null path leaves the image
    // empty.
    EXPECT_EQ(cell->mTitleLabel()->text(), "");
    EXPECT_EQ(cell->mCountLabel()->text(), "0次浏览");
    EXPECT_EQ(cell->mImageView()->image(), nullptr);
}

TEST_F(DiscoveryTest, NobodyLoggedInGetsNoListUntilAPull) {
    auto screen = openDiscovery();
    // An empty history proves that opening without a login sends no request.
    EXPECT_TRUE(transport->history().empty());
    ASSERT_TRUE(pull(*screen)) << driver.lastFailure();
    ASSERT_TRUE(transport->hasPending(kList));
    // The header stays refreshing while the request is pending and stops only once the reply has
    // settled.
    EXPECT_TRUE(screen->refreshHeaderView()->isRefreshing());
    ASSERT_TRUE(transport->replyJson(kList, adListReply(2)));
    settle();
    EXPECT_FALSE(screen->refreshHeaderView()->isRefreshing());
    EXPECT_EQ(screen->adList().size(), 2u);
    // A failed pull keeps the rows.
    ASSERT_TRUE(pull(*screen));
    // A successful status whose Result is a string and not an array counts as a failed load. The
    // two earlier rows stay, and no alert is raised.
    ASSERT_TRUE(transport->replyJson(kList, {{"StatusCode", 1}, {"Result", "none"}}));
    settle();
    EXPECT_EQ(screen->adList().size(), 2u);
    EXPECT_EQ(alertMessage(), std::nullopt);
}

TEST_F(DiscoveryTest, A401OnAPullEndsItAtOnceAndReloadsAfterTheRenewal) {
    installRenewal(true);
    auto screen = openDiscovery();
    ASSERT_TRUE(pull(*screen));
    ASSERT_TRUE(transport->reply(kList, 401, ""));
    // One pump delivers only the 401 reply. The header is already idle here, before settle lets
    // the renewal and the repeated request run.
    platform::MainQueue::pump();
    EXPECT_FALSE(screen->refreshHeaderView()->isRefreshing());
    settle();
    EXPECT_EQ(renewals, 1);
    ASSERT_TRUE(transport->replyJson(kList, adListReply(5)));
    settle();
    EXPECT_EQ(screen->adList().size(), 5u);
}

TEST_F(DiscoveryTest, ARowOpensItsAdWithoutALoginTest) {
    auto screen = openDiscovery();
    ASSERT_TRUE(pull(*screen));
    ASSERT_TRUE(transport->replyJson(kList, adListReply(2, 70)));
    settle();
    // The ids start at 70, so the second row holds ad 71. The content screen keeps that id as a
    // string.
    ASSERT_TRUE(driver.selectRow(screen->tableView(), {0, 1})) << driver.lastFailure();
    auto content = std::dynamic_pointer_cast<PVAAdContentVC>(nav->topViewController());
    ASSERT_TRUE(content);
    EXPECT_EQ(content->adID(), "71");
    // The row selection is cleared once the ad screen is pushed.
    EXPECT_FALSE(screen->tableView()->indexPathForSelectedRow());
}

// Only the category header turns the dots.
TEST_F(DiscoveryTest, HeaderDotsFollowOnlyTheHeader) {
    auto screen = openDiscovery();
    auto header = std::dynamic_pointer_cast<platform::ScrollView>(
        screen->headerView()->viewWithTag(PVADiscoveryVC::kHeaderScrollTag));
    ASSERT_TRUE(header);
    double w = platform::Screen::main().width;
    // A drag that decelerates turns the dot only once it has settled.
    ASSERT_TRUE(driver.scroll(header, {-w * 0.3, 0}, {-800, 0}));
    EXPECT_EQ(screen->headerControl()->currentPage(), 0);
    driver.advance(1);
    EXPECT_EQ(header->contentOffset().x, w);
    EXPECT_EQ(screen->headerControl()->currentPage(), 1);
    screen->tableView()->setContentOffset({0, 0});
    // Calls the screen's scroll callback directly with the table as sender. The page must not be
    // recomputed from the table's offset.
    screen->scrollViewDidEndDragging(*screen->tableView(), false);
    EXPECT_EQ(screen->headerControl()->currentPage(), 1);
    EXPECT_TRUE(driver.isShowing("化妆品"));
}

TEST_F(DiscoveryTest, CategoryButtonsOpenARandomAdOrTheLogin) {
    // Runs once logged in and once logged out, opening a fresh screen each time.
    for (bool loggedIn : {true, false}) {
        SCOPED_TRACE(loggedIn);
        if (loggedIn)
            logIn();
        else
            logOut();
        openDiscovery();
        ASSERT_TRUE(driver.tapText("热门")) << driver.lastFailure();
        if (loggedIn) {
            auto content = std::dynamic_pointer_cast<PVAAdContentVC>(nav->topViewController());
            ASSERT_TRUE(content);
            EXPECT_TRUE(transport->hasPending("v1/ads/getRandomAd"));
        } else if (platform::ScreenRegistry::create("PVAUserLoginVC")) {
            EXPECT_EQ(nav->topViewController()->className(), "PVAUserLoginVC");
        }
    }
}
