/*
 * Checks the lottery, shop and merchants pages that the tab bar holds: fixed layouts with sample
 * rows that keep no data and send nothing. Layout tests switch the screen profile between widths
 * of 320 and 375 and compare frames within kTolerance against values worked out from the width.
 * Other tests tap, scroll and pull the pages and require the screen outline, the navigation stack,
 * the alerts and the transport history to stay unchanged. The last test shows that the pull views
 * detach from the table once their page is released.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PeripheryFixture.h"
#include "community/PVAMerchantCell.h"
#include "community/PVAMerchantVC.h"
#include "community/PVAShopCell.h"
#include "community/PVAShopPieces.h"
#include "community/PVAShopVC.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenRegistry.h"
#include "wallet/PVAAwardsVC.h"

namespace {

// Frames are given to two decimals; whole-point rounding would be off by a third of a point.
constexpr double kTolerance = 0.01;

// The lottery, shop and merchants pages the tab bar creates: fixed layouts
// that hold no data and send nothing.
class TabPagesTest : public PeripheryTest {
protected:
    // A width of 320 selects the 320x568 profile; any other width selects 375x667.
    void useScreen(double width) {
        platform::Screen::setProfile(platform::ScreenProfile::parse(width == 320 ? "320x568@2" : "375x667@2"));
    }

    // A null target converts the view's bounds into window coordinates.
    platform::Rect inWindow(const platform::View& view) const { return view.convertRectToView(view.bounds(), nullptr); }

    // The page as the user would see it, so every tap is a finger's.
    std::string outline() const { return driver.printScreen(); }

    // Null when no view has the tag or the view found is not a button.
    std::shared_ptr<platform::Button> button(int64_t tag) const {
        return std::dynamic_pointer_cast<platform::Button>(driver.findByTag(tag));
    }
};

// Compares each edge on its own, so the failure message names the coordinate that is off.
void expectFrame(const platform::Rect& actual, const platform::Rect& expected) {
    EXPECT_NEAR(actual.x(), expected.x(), kTolerance);
    EXPECT_NEAR(actual.y(), expected.y(), kTolerance);
    EXPECT_NEAR(actual.width(), expected.width(), kTolerance);
    EXPECT_NEAR(actual.height(), expected.height(), kTolerance);
}

TEST_F(TabPagesTest, CreatingTheTabBarLoadsNoneOfTheirViews) {
    startApp();
    const auto& children = app->tabVC()->viewControllers();
    // The tab bar holds six children; the last three must still have unloaded views.
    ASSERT_EQ(children.size(), 6u);
    for (size_t i = 3; i < 6; ++i) {
        SCOPED_TRACE(children[i]->className());
        EXPECT_FALSE(children[i]->isViewLoaded());
    }
    // Each page class is registered by name.
    for (const char* name : {"PVAShopVC", "PVAAwardsVC", "PVAMerchantVC"})
        EXPECT_TRUE(platform::ScreenRegistry::contains(name));
}

TEST_F(TabPagesTest, LotteryPrizeButtonsShareTheWidth) {
    struct Case {
        double width, button;
    };
    // 94 is the two 35-point margins plus the two 12-point gaps: (320 - 94) / 3 = 75.33 and (375 -
    // 94) / 3 = 93.67.
    for (const Case c : {Case{320, 75.33}, Case{375, 93.67}}) {
        SCOPED_TRACE(c.width);
        useScreen(c.width);
        auto page = show(std::make_shared<PVAAwardsVC>());
        const double b = (c.width - 94) / 3;
        EXPECT_NEAR(b, c.button, kTolerance);
        const char* titles[] = {"今日奖品", "我的奖品", "抽奖说明"};
        const char* icons[] = {"发现选中.png", "商城选中.png", "抽奖选中.png"};
        for (int i = 0; i < 3; ++i) {
            auto prize = button(PVAAwardsVC::kFirstPrizeButtonTag + i);
            ASSERT_TRUE(prize) << outline();
            EXPECT_EQ(prize->currentTitle(), titles[i]);
            // Button i starts at 35 + (b + 12) * i; at a width of 320 the third starts at 209.67
            // and ends at 285.
            expectFrame(prize->frame(), {35 + (b + 12) * i, 207, b, 64});
            auto icon = std::dynamic_pointer_cast<platform::ImageView>(prize->subviews().back());
            ASSERT_TRUE(icon);
            ASSERT_TRUE(icon->image());
            EXPECT_EQ(icon->image()->name(), icons[i]);
            // The 24-point icon is centred in its button; at a width of 320 it starts at (75.33 -
            // 24) / 2 = 25.67.
            expectFrame(icon->frame(), {(b - 24) / 2, 10, 24, 24});
        }
        // Three buttons and two gaps of 12 fill the width inside the 35-point margins.
        const auto last = button(PVAAwardsVC::kFirstPrizeButtonTag + 2)->frame();
        EXPECT_NEAR(last.maxX(), c.width - 35, kTolerance);

        // On the 568-point screen the panel is 568 - 143 = 425 points tall, while its content is
        // 440 tall.
        EXPECT_EQ(page->bottomView->frame(),
                  (platform::Rect{0, 94, c.width, platform::Screen::main().bounds().height() - 143}));
        EXPECT_EQ(page->bottomView->contentSize(), (platform::Size{c.width, 440}));
        // The bar is centred in the left half (x 30 at a width of 320), and the title is centred
        // in the right half (x 190).
        expectFrame(driver.findByTag(PVAAwardsVC::kStripBarTag)->frame(), {(c.width / 2 - 100) / 2, 28, 100, 2});
        expectFrame(driver.findByText("积分划奖")->frame(), {c.width / 2 + (c.width / 2 - 100) / 2, 5, 100, 20});
    }
}

// The turntable panel is built but never placed, and the strip switches nothing.
TEST_F(TabPagesTest, TheLotteryShowsOnlyThePrizePanel) {
    auto page = show(std::make_shared<PVAAwardsVC>());
    ASSERT_TRUE(page->turntableView);
    // The turntable has no superview, so its countdown is built but never seen.
    EXPECT_EQ(page->turntableView->superview(), nullptr);
    EXPECT_TRUE(page->turntableView->viewWithTag(PVAAwardsVC::kCountdownTag));
    EXPECT_FALSE(driver.isShowing("倒计时：0时00分00秒"));
    EXPECT_EQ(page->scoreView->superview(), page->bottomView);
    EXPECT_EQ(page->adView->superview(), page->bottomView);
    EXPECT_TRUE(driver.isShowing("抽奖"));
    EXPECT_TRUE(driver.isShowing("幸运转盘幸运转盘幸运转盘幸运转盘幸运转盘幸运转盘"));
    // The strip title has no button, so tapping it returns false and leaves the outline unchanged.
    const std::string before = outline();
    const platform::Rect title = inWindow(*driver.findByText("积分划奖"));
    EXPECT_FALSE(driver.tapAt({title.midX(), title.midY()})) << "the strip has no buttons";
    EXPECT_EQ(outline(), before);
}

TEST_F(TabPagesTest, ShopToolButtonsTakeAThirdEach) {
    struct Case {
        double width, button, firstMarker, otherMarker;
    };
    // Each button is a third of the width, 320 / 3 = 106.67; the markers sit at the listed offsets
    // inside each button.
    for (const Case c : {Case{320, 106.67, 63.33, 83.33}, Case{375, 125, 72.5, 92.5}}) {
        SCOPED_TRACE(c.width);
        useScreen(c.width);
        auto page = show(std::make_shared<PVAShopVC>());
        // The tool bar is 27 points tall at y 130.
        EXPECT_EQ(page->toolView->frame(), (platform::Rect{0, 130, c.width, 27}));
        const char* titles[] = {"全部", "全部分类", "全部范围"};
        for (int i = 0; i < 3; ++i) {
            auto tool = button(PVAShopVC::kFirstToolTag + i);
            ASSERT_TRUE(tool) << outline();
            EXPECT_EQ(tool->currentTitle(), titles[i]);
            expectFrame(tool->frame(), {c.button * i, 0, c.button, 27});
            auto marker = tool->viewWithTag(PVAShopPieces::kMarkerTag);
            ASSERT_TRUE(marker);
            expectFrame(marker->frame(), {i == 0 ? c.firstMarker : c.otherMarker, 0, 12, 8});
        }
        // Separators after the first and the second button, none after the last.
        std::vector<double> separators;
        // Only views that are not buttons and are 1 point wide count as separators; each sits at y
        // 8.5 on a button boundary.
        for (auto& v : page->toolView->subviews())
            if (!std::dynamic_pointer_cast<platform::Button>(v) && v->frame().width() == 1) {
                EXPECT_EQ(v->frame().y(), 8.5);
                separators.push_back(v->frame().x());
            }
        ASSERT_EQ(separators.size(), 2u);
        EXPECT_NEAR(separators[0], c.button, kTolerance);
        EXPECT_NEAR(separators[1], 2 * c.button, kTolerance);
        // The last subview is the full-width bottom line at y 26.
        EXPECT_EQ(page->toolView->subviews().back()->frame(), (platform::Rect{0, 26, c.width, 1}));
    }
}

TEST_F(TabPagesTest, MerchantFilterButtonsTakeAQuarterEach) {
    struct Case {
        double width, button, firstMarker, otherMarker;
    };
    // A quarter of the width each: 320 / 4 = 80 and 375 / 4 = 93.75.
    for (const Case c : {Case{320, 80, 50, 70}, Case{375, 93.75, 56.875, 76.875}}) {
        SCOPED_TRACE(c.width);
        useScreen(c.width);
        auto page = show(std::make_shared<PVAMerchantVC>());
        EXPECT_EQ(page->topView->frame(), (platform::Rect{0, 64, c.width, 38}));
        const char* titles[] = {"全部分类", "全城", "默认排序", "筛选"};
        for (int i = 0; i < 4; ++i) {
            auto filter = button(PVAMerchantVC::kFirstFilterTag + i);
            ASSERT_TRUE(filter) << outline();
            EXPECT_EQ(filter->currentTitle(), titles[i]);
            expectFrame(filter->frame(), {c.button * i, 0, c.button, 38});
            auto marker = filter->viewWithTag(PVAShopPieces::kMarkerTag);
            ASSERT_TRUE(marker);
            expectFrame(marker->frame(), {i == 0 ? c.firstMarker : c.otherMarker, 0, 12, 8});
        }
        std::vector<double> separators;
        // Here every view that is not a button counts, so finding exactly three rules out both a
        // right-edge line and a bottom line.
        for (auto& v : page->topView->subviews())
            if (!std::dynamic_pointer_cast<platform::Button>(v)) {
                EXPECT_EQ(v->frame().y(), 14);
                separators.push_back(v->frame().x());
            }
        ASSERT_EQ(separators.size(), 3u) << "none at the right edge, and no bottom line";
        for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(separators[i], c.button * (i + 1), kTolerance);
    }
}

// The fixed sample rows, all alike.
TEST_F(TabPagesTest, ShopAndMerchantsShowTheirSampleRows) {
    auto shop = show(std::make_shared<PVAShopVC>());
    // Twenty rows 80 points tall under a header 157 points tall.
    EXPECT_EQ(shop->tableView->numberOfRowsInSection(0), 20);
    EXPECT_EQ(shop->tableView->rectForRowAtIndexPath({0, 19}).height(), 80);
    EXPECT_EQ(shop->tableView->rectForHeaderInSection(0).height(), 157);
    for (const char* text : {"你好！商家", "所需P币", "3600", "距兑换点", "120.80km", "积分商城", "Pavo商城"})
        EXPECT_TRUE(driver.isShowing(text)) << text;
    auto shopCell = std::dynamic_pointer_cast<PVAShopCell>(shop->tableView->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(shopCell);
    EXPECT_EQ(shopCell->mCoinLabel->frame(), (platform::Rect{120, 56, 100, 20}));
    EXPECT_EQ(shopCell->mImageView->borderWidth(), 0.5);
    // The banner stays empty; its three pages come only when asked for.
    EXPECT_TRUE(shop->adView->subviews().empty());
    EXPECT_EQ(shop->adView->contentSize(), (platform::Size{platform::Screen::main().bounds().width(), 100}));
    // Only this call fills the banner with three pages and widens its content to three screen
    // widths.
    shop->reloadScrollView();
    EXPECT_EQ(shop->adView->subviews().size(), 3u);
    EXPECT_EQ(shop->adView->contentSize().width, 3 * platform::Screen::main().bounds().width());

    auto merchants = show(std::make_shared<PVAMerchantVC>());
    // Ten rows 165 points tall under a header 30 points tall.
    EXPECT_EQ(merchants->tableView->numberOfRowsInSection(0), 10);
    EXPECT_EQ(merchants->tableView->rectForRowAtIndexPath({0, 9}).height(), 165);
    EXPECT_EQ(merchants->tableView->rectForHeaderInSection(0).height(), 30);
    for (const char* text : {"某某火锅店", "4.1分", "30人评价", "某地  <500m", "10人优惠券！可叠加使用！", "￥10.0",
                             "已售 27", "某市某区某路1号", "附近商家"})
        EXPECT_TRUE(driver.isShowing(text)) << text;
    // Every visible merchant row shows the same distance and price.
    for (auto& cell : merchants->tableView->visibleCells()) {
        auto row = std::dynamic_pointer_cast<PVAMerchantCell>(cell);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->mDistanceLabel->text(), "某地  <500m");
        EXPECT_EQ(row->mPriceLabel->text(), "￥10.0");
    }
}

// Plain tables keep their only section's header at the top while the rows scroll.
TEST_F(TabPagesTest, TheListHeadersStayPinnedWhileScrolling) {
    struct Case {
        bool shop;
        double headerTop;
    };
    // The merchants header stays at 102 in the window, which is the top view's y of 64 plus its
    // height of 38.
    for (const Case c : {Case{true, 64}, Case{false, 102}}) {
        SCOPED_TRACE(c.shop ? "shop" : "merchants");
        std::shared_ptr<platform::TableView> table;
        std::shared_ptr<platform::View> header;
        if (c.shop) {
            auto page = show(std::make_shared<PVAShopVC>());
            table = page->tableView;
            header = page->headerView;
        } else {
            auto page = show(std::make_shared<PVAMerchantVC>());
            table = page->tableView;
            header = page->headerView;
        }
        // Scrolls 400 points and lets the motion settle, so more than 300 points have gone by.
        ASSERT_TRUE(driver.scroll(table, {0, -400}));
        driver.advance(2);
        ASSERT_GT(table->contentOffset().y, 300);
        EXPECT_NEAR(inWindow(*header).y(), c.headerTop, kTolerance);
        EXPECT_TRUE(driver.isVisible(*header));
        EXPECT_FALSE(table->cellForRowAtIndexPath({0, 0})) << "the first row has scrolled away beneath it";
    }
}

// Buttons and rows change nothing and send nothing.
TEST_F(TabPagesTest, TapsChangeNothing) {
    // Logged in throughout; the history must still be empty at the end.
    logIn();
    struct Case {
        std::function<std::shared_ptr<platform::ViewController>()> make;
        std::vector<int64_t> tags;
    };
    const std::vector<Case> cases = {
        {[] { return std::make_shared<PVAAwardsVC>(); }, {7024, 7025, 7026}},
        {[] { return std::make_shared<PVAShopVC>(); }, {6012, 6013, 6014}},
        {[] { return std::make_shared<PVAMerchantVC>(); }, {4017, 4018, 4019, 4020}},
    };
    for (const auto& c : cases) {
        auto page = show(c.make());
        SCOPED_TRACE(page->className());
        const std::string before = outline();
        for (int64_t tag : c.tags) ASSERT_TRUE(driver.tapTag(tag)) << tag << driver.lastFailure();
        // A page that has a table also gets row 1 selected, and that selection must not remain.
        if (auto table = driver.find<platform::TableView>()) {
            ASSERT_TRUE(driver.selectRow(table, {0, 1})) << driver.lastFailure();
            EXPECT_FALSE(table->indexPathForSelectedRow());
        }
        // The outline, the top screen and the absence of an alert all show that nothing moved.
        EXPECT_EQ(outline(), before);
        EXPECT_EQ(nav->topViewController(), page);
        EXPECT_EQ(platform::AlertView::visibleAlert(), nullptr);
    }
    EXPECT_TRUE(transport->history().empty());
}

// Nothing is reloaded, so a pull either way ends at once; the end gives the
// other view back its opacity.
TEST_F(TabPagesTest, APullEndsAtOnce) {
    for (bool shop : {true, false}) {
        SCOPED_TRACE(shop ? "shop" : "merchants");
        std::shared_ptr<platform::TableView> table;
        std::shared_ptr<platform::RefreshHeaderView> header;
        std::shared_ptr<platform::RefreshFooterView> footer;
        if (shop) {
            auto page = show(std::make_shared<PVAShopVC>());
            table = page->tableView, header = page->refreshHeaderView, footer = page->refreshFooterView;
        } else {
            auto page = show(std::make_shared<PVAMerchantVC>());
            table = page->tableView, header = page->refreshHeaderView, footer = page->refreshFooterView;
        }
        ASSERT_TRUE(header && footer);
        // The footer is dimmed first; a pull-down ends at once and restores it to full opacity.
        footer->setAlpha(0.5);
        ASSERT_TRUE(driver.pullDown(table)) << driver.lastFailure();
        EXPECT_FALSE(header->isRefreshing());
        EXPECT_EQ(footer->alpha(), 1);
        driver.advance(1);
        // After one second the table is back at offset 0.
        EXPECT_EQ(table->contentOffset().y, 0);

        // The same check in mirror: a pull-up ends at once and restores the header.
        header->setAlpha(0.5);
        ASSERT_TRUE(driver.pullUp(table)) << driver.lastFailure();
        EXPECT_FALSE(footer->isRefreshing());
        EXPECT_EQ(header->alpha(), 1);
        EXPECT_TRUE(transport->history().empty());
    }
}

// Leaving a page unhooks its pull views from the table.
TEST_F(TabPagesTest, AReleasedPageLeavesItsTableUnobserved) {
    // The table outlives the page that owns the pull views.
    std::shared_ptr<platform::TableView> table;
    {
        auto page = std::make_shared<PVAShopVC>();
        // Loading the view attaches the refresh header to the table.
        page->view();
        table = page->tableView;
        ASSERT_TRUE(page->refreshHeaderView->scrollView());
    }
    // Once the page is released, none of the table's subviews is a refresh view.
    for (auto& v : table->subviews()) EXPECT_FALSE(std::dynamic_pointer_cast<platform::RefreshView>(v));
    // The offset change runs with no page left to observe it.
    table->setContentOffset({0, -100});
}

}  // namespace
