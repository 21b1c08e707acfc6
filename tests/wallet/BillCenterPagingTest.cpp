/*
 * Drives the bill screen through the BillCenterTest fixture. Each test opens the screen, answers
 * or fails its bills requests through the fixture's transport, and then checks the days shown, the
 * page index, the pull-up footer, alerts and the loading overlay. A request carries the page
 * number, a page size of 20 and the type, price and date filters. Searches and pull-downs ask page
 * 1 and replace the list. Pull-ups step the page index and append, and they take the step back
 * when they fail or come back empty. Later tests cover a search overtaking a pending load, 401
 * replies and login renewal, unreadable or oversized replies, the log, and a screen that is gone
 * before its reply arrives.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "BillCenterFixture.h"
#include "app/AppDelegate.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Settings.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/SideMenuController.h"
#include "shell/PVATabBarVC.h"
#include "wallet/PVABillCenterCell.h"
#include "wallet/PVABillFooterCell.h"

namespace {

using platform::Json;

TEST_F(BillCenterTest, TheMenuRowOpensItAndItsBackButtonReturns) {
    // The screen reached through the menu row is kept in `screen`, the member that the fixture's
    // helpers and the later checks read.
    auto opened = openFromMenu("账单中心");
    ASSERT_TRUE(opened.content);
    screen = std::dynamic_pointer_cast<PVABillCenterVC>(opened.content->topViewController());
    ASSERT_TRUE(screen);
    // The list stays empty until the first request is answered, so the day label can only be
    // looked for after this.
    ASSERT_TRUE(answerBills(fullFirstPage()));
    EXPECT_TRUE(driver.isShowing("01月31日")) << driver.printScreen();
    expectBackToMenu(opened);
}

TEST_F(BillCenterTest, TheFirstLoadAsksPageOneUnderItsOverlayAndShowsTheDays) {
    // Overridden before open() so that the contact line checked below is built from these two
    // settings.
    platform::Settings::overrideValue("service_hotline", "400-123-4567");
    platform::Settings::overrideValue("company_name", "某某公司");
    open();
    EXPECT_EQ(overlayTitle(), "获取账单...");
    // The first load asks page 1 of 20 under type "0" with empty price and date, which is the
    // state before any panel is used.
    EXPECT_EQ(
        pending(),
        (std::map<std::string, std::string>{
            {"uid", "10001"}, {"pageNumber", "1"}, {"pageSize", "20"}, {"type", "0"}, {"price", ""}, {"date", ""}}));
    EXPECT_FALSE(footerShown());

    // The bar: three filter buttons in the room left of "搜索" on the 375-point screen.
    EXPECT_EQ(screen->navView()->frame(), (platform::Rect{0, 0, 375, 64}));
    // Keyed by view tag, the expected left edges are 1, 2 and 3 times 305/4 = 76.25 points. The
    // 50-point search button sits at x 315.
    const std::map<int64_t, double> xs = {{1122, 76.25}, {2233, 152.5}, {3344, 228.75}};
    for (const auto& [tag, x] : xs) {
        EXPECT_EQ(screen->navView()->viewWithTag(tag)->frame(), (platform::Rect{x, 27, 50, 30})) << tag;
    }
    EXPECT_EQ(driver.findByText("搜索")->frame(), (platform::Rect{315, 27, 50, 30}));
    // The table takes what the 64-point bar and the 125-point bottom view leave of the 667-point
    // height: 667 - 64 - 125 = 478.
    EXPECT_EQ(screen->tableView()->frame(), (platform::Rect{0, 64, 375, 478}));
    EXPECT_EQ(screen->bottomView()->frame(), (platform::Rect{0, 542, 375, 125}));
    EXPECT_TRUE(driver.isShowing("如果发现有任何疑问请联系:400-123-4567\n@某某公司")) << driver.printScreen();

    // Two days of 2 and 1 entries. Each day becomes a section whose header repeats the third
    // argument with two decimals, so 356.5 reads "356.50" and 354 reads "354.00".
    ASSERT_TRUE(answerBills(billPage({billDay("2016/03/10", 2, 356.5), billDay("2016/03/09", 1, 354)})));
    EXPECT_FALSE(overlayShown());
    EXPECT_FALSE(shownMessage());
    EXPECT_FALSE(footerShown()) << "three entries are no full page";
    EXPECT_EQ(days(), (std::vector<std::string>{"03月10日", "03月09日"}));
    EXPECT_EQ(header(0), (std::pair<std::string, std::string>{"03月10日", "356.50"}));
    EXPECT_EQ(header(1), (std::pair<std::string, std::string>{"03月09日", "354.00"}));
    for (const char* text : {"03月10日", "03月09日", "你今天还有余额", "20点59", "355.50+1.00->356.50", "20点58"})
        EXPECT_TRUE(driver.isShowing(text)) << text;

    auto table = screen->tableView();
    // Rows stack under a 30-point header. Row 0 is 66 high from y 30, and row 1 is 96 high from 30
    // + 66 = 96. Section 1's header then starts at 96 + 96 = 192.
    EXPECT_EQ(table->rectForHeaderInSection(0), (platform::Rect{0, 0, 375, 30}));
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}), (platform::Rect{0, 30, 375, 66}));
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 1}), (platform::Rect{0, 96, 375, 96}));
    EXPECT_EQ(table->rectForHeaderInSection(1), (platform::Rect{0, 192, 375, 30}));
    // Row 0 is not its day's last row, so it is the short cell. Its content reads the old balance
    // plus the amount, an arrow, then the new balance, in the colour the reuse test pairs with a
    // positive amount.
    auto cell = std::dynamic_pointer_cast<PVABillCenterCell>(table->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->className(), "PVABillCenterCell");
    EXPECT_EQ(cell->mTimeLabel->text(), "20点59");
    EXPECT_EQ(cell->mTitleLabel->text(), "点击广告");
    EXPECT_EQ(cell->mContentLabel->text(), "355.50+1.00->356.50");
    EXPECT_EQ(cell->mContentLabel->textColor(), platform::Color::rgb(122, 196, 100));
    EXPECT_EQ(cell->mTimeLabel->frame(), (platform::Rect{0, 28, 75, 20}));
    EXPECT_EQ(cell->mContentLabel->frame(), (platform::Rect{120, 50, 235, 20}));
}

// The lower line of a day's last row runs down its taller cell; a day of one
// entry is one such row.
TEST_F(BillCenterTest, ADaysLastRowIsTheTallCellWithTheLongLine) {
    openWith(billPage({billDay("2016/03/10", 2, 356.5), billDay("2016/03/09", 1, 354)}));
    auto table = screen->tableView();
    // Picks the image view whose top is at y 48. Its height shows how far the line runs: 66 - 48 =
    // 18 in the short cell and 96 - 48 = 48 in the tall one.
    auto lowerLine = [](const std::shared_ptr<platform::TableViewCell>& cell) {
        platform::Rect line;
        for (auto& v : cell->contentView()->subviews())
            if (auto image = std::dynamic_pointer_cast<platform::ImageView>(v); image && v->frame().y() == 48)
                line = v->frame();
        return line;
    };
    struct Case {
        platform::IndexPath row;
        const char* cellClass;
        double height;
        platform::Rect line;
    };
    // Section 0 has two rows, so only {0,1} is its last row. Section 1 has a single row, which is
    // last and so tall.
    for (const Case& c : std::vector<Case>{{{0, 0}, "PVABillCenterCell", 66, {99, 48, 2, 18}},
                                           {{0, 1}, "PVABillFooterCell", 96, {99, 48, 2, 48}},
                                           {{1, 0}, "PVABillFooterCell", 96, {99, 48, 2, 48}}}) {
        SCOPED_TRACE(std::to_string(c.row.section) + "/" + std::to_string(c.row.row));
        auto cell = table->cellForRowAtIndexPath(c.row);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->className(), c.cellClass);
        EXPECT_EQ(cell->reuseIdentifier(), c.cellClass);
        EXPECT_EQ(table->rectForRowAtIndexPath(c.row).height(), c.height);
        EXPECT_EQ(lowerLine(cell), c.line);
    }
}

// Each row of the paging table, from a list of two pages (pageIndex 2, footer shown).
TEST_F(BillCenterTest, EachLoadTakesItsOwnRowOfThePagingTable) {
    // Three loads times four replies make twelve cases, each run from the same two-page list.
    enum class Event { Search, PullDown, PullUp };
    enum class Reply { FullPage, PartPage, NoGroups, TimedOut };
    struct Case {
        const char* name;
        Event event;
        Reply reply;
        const char* asked;
        int32_t pageIndex;
        std::vector<std::string> days;
        bool footer;
        std::optional<std::string> alert;
    };
    // The days of the two-page list: page 1 gives the first two and the pull-up before each case
    // gives the third.
    const std::vector<std::string> before = {"01月31日", "01月30日", "01月29日"};
    // Builds a pull-up's expected list: the days already shown, followed by the new ones.
    auto plus = [&](std::vector<std::string> days) {
        days.insert(days.begin(), before.begin(), before.end());
        return days;
    };
    // Reading the table: a search or pull-down asks page 1 and replaces the list, while a pull-up
    // asks page 3 and appends. A failure keeps the old list at page 2 with "请求超时". An empty reply
    // alerts "没有账单" only for a search. The footer stays after a failed pull-up or an empty
    // pull-down.
    const std::vector<Case> cases = {
        {"search, full page", Event::Search, Reply::FullPage, "1", 1, {"01月20日"}, true, std::nullopt},
        {"search, part page", Event::Search, Reply::PartPage, "1", 1, {"01月20日"}, false, std::nullopt},
        {"search, no groups", Event::Search, Reply::NoGroups, "1", 1, {}, false, "没有账单"},
        {"search fails", Event::Search, Reply::TimedOut, "1", 2, before, false, "请求超时"},
        {"pull-down, full page", Event::PullDown, Reply::FullPage, "1", 1, {"01月20日"}, true, std::nullopt},
        {"pull-down, part page", Event::PullDown, Reply::PartPage, "1", 1, {"01月20日"}, false, std::nullopt},
        {"pull-down, no groups", Event::PullDown, Reply::NoGroups, "1", 1, {}, true, std::nullopt},
        {"pull-down fails", Event::PullDown, Reply::TimedOut, "1", 2, before, false, "请求超时"},
        {"pull-up, full page", Event::PullUp, Reply::FullPage, "3", 3, plus({"01月20日"}), true, std::nullopt},
        {"pull-up, part page", Event::PullUp, Reply::PartPage, "3", 3, plus({"01月20日"}), false, std::nullopt},
        {"pull-up, no groups", Event::PullUp, Reply::NoGroups, "3", 2, before, false, std::nullopt},
        {"pull-up fails", Event::PullUp, Reply::TimedOut, "3", 2, before, true, "请求超时"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from openWith and one answered pull-up, which reaches page 2 with a
        // full second page and the footer on.
        openWith(fullFirstPage());
        ASSERT_TRUE(pullUp());
        ASSERT_TRUE(answerBills(billPage({billDay("2016/01/29", 20, 280)})));
        ASSERT_EQ(screen->pageIndex(), 2);
        ASSERT_TRUE(footerShown());

        switch (c.event) {
            case Event::Search:
                // With no panel open, the search sends at once under its own overlay title.
                ASSERT_TRUE(driver.tapText("搜索")) << driver.lastFailure();
                EXPECT_EQ(overlayTitle(), "正在查询...");
                break;
            case Event::PullDown:
                ASSERT_TRUE(pullDown());
                // While one pull runs, the opposite refresh view is faded to alpha 0. The end of
                // each case checks that both views are back at 1.
                EXPECT_EQ(screen->refreshFooterView()->alpha(), 0);
                break;
            case Event::PullUp:
                ASSERT_TRUE(pullUp());
                EXPECT_EQ(screen->refreshHeaderView()->alpha(), 0);
                break;
        }
        EXPECT_EQ(askedPage(), c.asked);
        switch (c.reply) {
            case Reply::FullPage:
                // 12 + 8 = 20 entries make a full page. The part-page reply below has 5.
                ASSERT_TRUE(answerBills(billPage({billDay("2016/01/20", 12, 100), billDay("2016/01/19", 8, 88)})));
                break;
            case Reply::PartPage:
                ASSERT_TRUE(answerBills(billPage({billDay("2016/01/20", 5, 100)})));
                break;
            case Reply::NoGroups:
                ASSERT_TRUE(answerBills(billPage({})));
                break;
            case Reply::TimedOut:
                ASSERT_TRUE(timeOut(kBillsPath));
                break;
        }
        EXPECT_EQ(shownMessage(), c.alert);
        dismissMessage();
        EXPECT_EQ(screen->pageIndex(), c.pageIndex);
        auto shown = days();
        // A full reply brings two days, but the case table lists only the first. The second is
        // checked and removed here, and only where the reply was kept.
        if (c.reply == Reply::FullPage && !shown.empty()) {
            // The second day of a full reply.
            EXPECT_EQ(shown.back(), "01月19日");
            shown.pop_back();
        }
        EXPECT_EQ(shown, c.days);
        // One section per billList entry: the table and the list must agree after every kind of
        // reply.
        EXPECT_EQ(screen->tableView()->numberOfSections(), static_cast<int64_t>(screen->billList().size()));
        EXPECT_EQ(footerShown(), c.footer);
        // Every pull has ended, and both views take pulls again.
        EXPECT_FALSE(screen->refreshHeaderView()->isRefreshing());
        EXPECT_FALSE(screen->refreshFooterView()->isRefreshing());
        EXPECT_EQ(screen->refreshHeaderView()->alpha(), 1);
        EXPECT_EQ(screen->refreshFooterView()->alpha(), 1);
        EXPECT_FALSE(overlayShown());
        EXPECT_FALSE(transport->hasPending(kBillsPath));
    }
}

// A page is full by its entries, over however many days they fall on.
TEST_F(BillCenterTest, OnlyAFullPageOffersThePullUp) {
    struct Case {
        const char* name;
        Json page;
        bool footer;
    };
    for (const Case& c : std::vector<Case>{
             {"twenty entries on one day", billPage({billDay("2016/01/31", 20, 300)}), true},
             {"ten and ten", billPage({billDay("2016/01/31", 10, 300), billDay("2016/01/30", 10, 290)}), true},
             {"nineteen over three days",
              billPage({billDay("2016/01/31", 9, 300), billDay("2016/01/30", 9, 290), billDay("2016/01/29", 1, 280)}),
              false},
         }) {
        SCOPED_TRACE(c.name);
        openWith(c.page);
        EXPECT_EQ(footerShown(), c.footer);
        // A pull-up sends only while the footer shows. Twenty entries do, on one day or split 10 +
        // 10. 9 + 9 + 1 = 19 entries over three days do not.
        const size_t before = sent(kBillsPath);
        pullUp();
        EXPECT_EQ(sent(kBillsPath), before + (c.footer ? 1 : 0));
        if (c.footer) {
            // Nothing more: the page goes back, the pull-up goes, and no alert says so.
            ASSERT_TRUE(answerBills(billPage({})));
            EXPECT_EQ(screen->pageIndex(), 1);
            EXPECT_FALSE(footerShown());
            EXPECT_FALSE(shownMessage());
        }
    }
}

TEST_F(BillCenterTest, AnEmptyFirstReplySaysSoAndAPullDownLoadsAgain) {
    open();
    ASSERT_TRUE(answerBills(billPage({})));
    EXPECT_EQ(shownMessage(), "没有账单");
    dismissMessage();
    EXPECT_EQ(screen->tableView()->numberOfSections(), 0);
    EXPECT_FALSE(footerShown());
    // An empty list leaves the pull-down as the way to load again. It asks page 1, like any
    // pull-down.
    ASSERT_TRUE(pullDown());
    EXPECT_EQ(askedPage(), "1");
    ASSERT_TRUE(answerBills(fullFirstPage()));
    EXPECT_EQ(days(), (std::vector<std::string>{"01月31日", "01月30日"}));
    EXPECT_TRUE(footerShown());
}

// The day split by the page boundary shows twice, each header with the balance
// of its own first entry; header views are made anew each time the table asks.
TEST_F(BillCenterTest, ADaySplitBetweenPagesShowsTwoHeaders) {
    // Page 1 ends on a day of 10 entries, and page 2 starts with 4 more on that same day. The day
    // gets one section per page, with headers "320.00" and "310.00".
    openWith(billPage({billDay("2016/02/23", 10, 330), billDay("2016/02/22", 10, 320)}));
    ASSERT_TRUE(pullUp());
    ASSERT_TRUE(answerBills(billPage({billDay("2016/02/22", 4, 310), billDay("2016/02/19", 16, 306)})));
    EXPECT_EQ(days(), (std::vector<std::string>{"02月23日", "02月22日", "02月22日", "02月19日"}));
    EXPECT_EQ(header(1), (std::pair<std::string, std::string>{"02月22日", "320.00"}));
    EXPECT_EQ(header(2), (std::pair<std::string, std::string>{"02月22日", "310.00"}));
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(1), 10);
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(2), 4);

    auto table = screen->tableView();
    // Scrolls so that section 2's header is on screen and laid out before its view is taken.
    table->setContentOffset({0, table->rectForHeaderInSection(2).y()});
    table->layoutIfNeeded();
    auto shown = table->headerViewForSection(2);
    ASSERT_TRUE(shown);
    // After reloadData the table asks for the header again and must get a new view, not the one it
    // held.
    table->reloadData();
    table->layoutIfNeeded();
    EXPECT_NE(table->headerViewForSection(2), shown);
    EXPECT_NE(screen->createHeaderViewInSection(2), screen->createHeaderViewInSection(2));
}

// Rows reuse cells; a reused cell takes the colour of its new row.
TEST_F(BillCenterTest, AReusedCellShowsItsOwnRowsColour) {
    // Twenty entries on one day cycle the amounts 4.3, -4.3 and 0. The balance argument drops by
    // each amount in turn, so row i carries amounts[i % 3].
    Json list = Json::array();
    const Json amounts[] = {4.3, -4.3, 0};
    double balance = 500;
    for (int i = 0; i < 20; ++i) {
        list.push_back(billEntry("10:00", "t" + std::to_string(i), amounts[i % 3], balance));
        balance -= amounts[i % 3].get<double>();
    }
    openWith(billPage({{{"Date", "2016/03/01"}, {"List", list}}}));
    auto table = screen->tableView();
    // Indexed like the amounts: green for positive, red for negative, black for zero.
    const platform::Color colors[] = {platform::Color::rgb(122, 196, 100), platform::Color::rgb(253, 77, 53),
                                      platform::Color::blackColor()};
    std::set<const platform::TableViewCell*> made;
    // Scrolls 40 points at a time down to the bottom and checks every visible row after each
    // layout. A cell reused from an earlier row must therefore show its new row's title and
    // colour.
    for (double y = 0; y <= table->maximumContentOffset().y; y += 40) {
        table->setContentOffset({0, y});
        table->layoutIfNeeded();
        for (const auto& path : table->indexPathsForVisibleRows()) {
            auto cell = std::dynamic_pointer_cast<PVABillCenterCell>(table->cellForRowAtIndexPath(path));
            ASSERT_TRUE(cell);
            made.insert(cell.get());
            EXPECT_EQ(cell->mTitleLabel->text(), "t" + std::to_string(path.row));
            EXPECT_EQ(cell->mContentLabel->textColor(), colors[path.row % 3]) << path.row;
        }
    }
    EXPECT_LT(made.size(), 14u) << "cells are reused";
}

TEST_F(BillCenterTest, TheContactLinesFitEachScreenClass) {
    struct Case {
        const char* profile;
        double bottom;
    };
    // For 375x667 the bottom view is 125 high from y 542, and the table is 667 - 64 - 125 = 478
    // high. The 300-wide contact lines sit at x (375 - 300) / 2 = 37.5 and y 125 - 55 = 70.
    for (const Case& c :
         std::vector<Case>{{"320x480@2", 90}, {"320x568@2", 105}, {"375x667@2", 125}, {"414x736@3", 140}}) {
        SCOPED_TRACE(c.profile);
        auto profile = platform::ScreenProfile::parse(c.profile);
        platform::Screen::setProfile(profile);
        EXPECT_EQ(PVABillCenterVC::bottomHeight(), c.bottom);
        auto bills = std::make_shared<PVABillCenterVC>();
        // The screen is never pushed, and its frames are read after calling view() alone.
        bills->view();
        EXPECT_EQ(bills->bottomView()->frame(),
                  (platform::Rect{0, profile.height - c.bottom, profile.width, c.bottom}));
        EXPECT_EQ(bills->tableView()->frame(), (platform::Rect{0, 64, profile.width, profile.height - 64 - c.bottom}));
        auto contact = bills->bottomView()->subviews().front();
        EXPECT_EQ(contact->frame(), (platform::Rect{(profile.width - 300) / 2, c.bottom - 55, 300, 40}));
    }
    // Restores the screen profile so the tests that follow keep the 375 x 667 layout they check
    // against.
    platform::Screen::reset();
}

// A search given while a pull-up waits: whichever reply comes first, the list
// is the search's and the page count starts again from it.
TEST_F(BillCenterTest, ASearchWinsOverAPullUpWhicheverAnswersFirst) {
    // Run twice, once for each order in which the two replies can arrive.
    for (bool searchFirst : {false, true}) {
        SCOPED_TRACE(searchFirst ? "search answered first" : "pull-up answered first");
        openWith(fullFirstPage());
        // In the search-first run the pull-up's request is held back, so the first answerBills
        // reaches the search's request.
        if (searchFirst) holding->holdNext();
        ASSERT_TRUE(pullUp());
        EXPECT_EQ(screen->pageIndex(), 2);
        ASSERT_TRUE(driver.tapText("搜索")) << driver.lastFailure();
        // The pull-up's page step is taken back at once.
        EXPECT_EQ(screen->pageIndex(), 1);

        const Json searched = billPage({billDay("2016/01/20", 20, 100)});
        const Json pulled = billPage({billDay("2016/01/29", 20, 280)});
        if (searchFirst) {
            ASSERT_TRUE(answerBills(searched));
            EXPECT_EQ(days(), (std::vector<std::string>{"01月20日"}));
            EXPECT_TRUE(screen->refreshFooterView()->isRefreshing()) << "the pull-up still waits";
            // Releasing the held pull-up lets its reply arrive after the search has answered, and
            // that reply must change nothing.
            holding->release();
            ASSERT_TRUE(answerBills(pulled));
        } else {
            ASSERT_TRUE(answerBills(pulled));
            EXPECT_EQ(days(), (std::vector<std::string>{"01月31日", "01月30日"})) << "a superseded page is dropped";
            EXPECT_FALSE(screen->refreshFooterView()->isRefreshing());
            EXPECT_TRUE(overlayShown()) << "the search's overlay stays";
            ASSERT_TRUE(answerBills(searched));
        }
        EXPECT_FALSE(shownMessage());
        EXPECT_EQ(days(), (std::vector<std::string>{"01月20日"}));
        EXPECT_EQ(screen->pageIndex(), 1);
        EXPECT_FALSE(screen->refreshFooterView()->isRefreshing());
        EXPECT_EQ(screen->refreshHeaderView()->alpha(), 1);
        EXPECT_TRUE(footerShown());
        // The next pull-up steps from the search's page 1 to page 2. The empty answer then ends
        // it.
        ASSERT_TRUE(pullUp());
        EXPECT_EQ(askedPage(), "2");
        ASSERT_TRUE(answerBills(billPage({})));
    }
}

// A superseded pull-down changes nothing but ends its pull.
TEST_F(BillCenterTest, ASearchSupersedesAPullDown) {
    openWith(fullFirstPage());
    ASSERT_TRUE(pullDown());
    ASSERT_TRUE(driver.tapText("搜索")) << driver.lastFailure();
    // The timeout lands on the pull-down that the search has superseded, while the search's
    // request still waits.
    ASSERT_TRUE(timeOut(kBillsPath));
    EXPECT_FALSE(shownMessage()) << "a superseded failure says nothing";
    EXPECT_FALSE(screen->refreshHeaderView()->isRefreshing());
    EXPECT_EQ(screen->refreshFooterView()->alpha(), 1);
    EXPECT_TRUE(footerShown()) << "a superseded failure keeps the footer";
    // Three entries from the search replace the list and, being short of a page, hide the footer.
    ASSERT_TRUE(answerBills(billPage({billDay("2016/01/20", 3, 100)})));
    EXPECT_EQ(days(), (std::vector<std::string>{"01月20日"}));
    EXPECT_FALSE(footerShown());
}

// A filter stored by closing its panel without a search waits for the next
// page 1; pull-ups go on under the filter of the list's first page.
TEST_F(BillCenterTest, APullUpAsksUnderTheFilterOfTheListShown) {
    openWith(fullFirstPage());
    tapAndSlide("分类");
    // The tap makes the type string "20,8". Closing through the dimmed area stores that string
    // without a request.
    ASSERT_TRUE(driver.tapText("点击广告")) << driver.lastFailure();
    EXPECT_EQ(screen->typeString(), "20,8");
    const size_t before = sent(kBillsPath);
    tapDimmedArea();
    driver.advance(PVABillCenterVC::kSlideDuration);
    EXPECT_EQ(screen->toolView(), nullptr);
    EXPECT_EQ(sent(kBillsPath), before) << "closing a panel searches nothing";

    // Page 2 of the shown list still asks under type "0", the filter its page 1 was loaded under.
    ASSERT_TRUE(pullUp());
    EXPECT_EQ(pending().at("type"), "0");
    EXPECT_EQ(askedPage(), "2");
    ASSERT_TRUE(answerBills(billPage({billDay("2016/01/29", 20, 280)})));

    // A pull-down is page 1, so it takes the stored "20,8". The pull-up after it keeps that
    // filter.
    ASSERT_TRUE(pullDown());
    EXPECT_EQ(pending().at("type"), "20,8");
    EXPECT_EQ(askedPage(), "1");
    ASSERT_TRUE(answerBills(fullFirstPage()));
    ASSERT_TRUE(pullUp());
    EXPECT_EQ(pending().at("type"), "20,8");
    EXPECT_EQ(askedPage(), "2");
    ASSERT_TRUE(answerBills(billPage({})));
}

TEST_F(BillCenterTest, APullWhoseRenewalFailsEndsAsAFailureWithoutAlert) {
    // With renewal made to fail, a 401 on a pull-up ends the pull with no alert. It takes the page
    // step back, so the footer can ask page 2 again.
    installRenewal(false);
    openWith(fullFirstPage());
    ASSERT_TRUE(pullUp());
    ASSERT_TRUE(answer401(kBillsPath));
    EXPECT_EQ(renewals, 1);
    EXPECT_FALSE(shownMessage());
    EXPECT_EQ(screen->pageIndex(), 1);
    EXPECT_TRUE(footerShown()) << "the same page can be asked again";
    EXPECT_FALSE(screen->refreshFooterView()->isRefreshing());
    EXPECT_EQ(screen->refreshHeaderView()->alpha(), 1);

    // A failed renewal on a pull-down hides the footer but leaves the days shown.
    ASSERT_TRUE(pullDown());
    ASSERT_TRUE(answer401(kBillsPath));
    EXPECT_FALSE(shownMessage());
    EXPECT_FALSE(footerShown());
    EXPECT_FALSE(screen->refreshHeaderView()->isRefreshing());
    EXPECT_EQ(days(), (std::vector<std::string>{"01月31日", "01月30日"}));
}

TEST_F(BillCenterTest, APullRenewedRepeatsItsPageOnceAndStaysOpenUntilThen) {
    installRenewal(true);
    openWith(fullFirstPage());
    // After a successful renewal the pull-up stays running and repeats page 2. The answer to the
    // repeat adds the third day.
    ASSERT_TRUE(pullUp());
    ASSERT_TRUE(answer401(kBillsPath));
    EXPECT_EQ(renewals, 1);
    EXPECT_TRUE(screen->refreshFooterView()->isRefreshing());
    EXPECT_EQ(askedPage(), "2");
    ASSERT_TRUE(answerBills(billPage({billDay("2016/01/29", 20, 280)})));
    EXPECT_EQ(days().size(), 3u);
    EXPECT_FALSE(screen->refreshFooterView()->isRefreshing());

    // A second 401 on the repeat renews nothing: an ordinary failure.
    ASSERT_TRUE(pullUp());
    // renewals reaches 2 by counting the first pull-up's renewal. This pull-up's step to page 3 is
    // taken back to 2.
    ASSERT_TRUE(answer401(kBillsPath));
    ASSERT_TRUE(answer401(kBillsPath));
    EXPECT_EQ(renewals, 2);
    EXPECT_TRUE(shownMessage());
    dismissMessage();
    EXPECT_EQ(screen->pageIndex(), 2);
    EXPECT_TRUE(footerShown());
    EXPECT_FALSE(screen->refreshFooterView()->isRefreshing());
}

// A search while a pull-up waits for its renewal: the pull-up ends at once and
// is not repeated; however the renewal answers, the next pull-up is untouched.
TEST_F(BillCenterTest, ASearchEndsAPullUpWaitingForItsRenewal) {
    for (bool renewed : {true, false}) {
        SCOPED_TRACE(renewed ? "renewed" : "not renewed");
        // Renewal completions are collected here instead of answered, so the test decides when and
        // how the renewal ends.
        std::vector<PBLoginRenewal::Completion> held;
        PBLoginRenewal::install([&held](PBLoginRenewal::Completion done) { held.push_back(std::move(done)); });
        openWith(fullFirstPage());
        ASSERT_TRUE(pullUp());
        ASSERT_TRUE(answer401(kBillsPath));
        EXPECT_TRUE(screen->refreshFooterView()->isRefreshing());
        // The search ends the pull-up waiting for its renewal at once and takes back its page
        // step.
        ASSERT_TRUE(driver.tapText("搜索"));
        EXPECT_EQ(screen->pageIndex(), 1);
        EXPECT_FALSE(screen->refreshFooterView()->isRefreshing());
        ASSERT_TRUE(answerBills(billPage({billDay("2016/01/20", 20, 100)})));

        // A new pull-up is under way when the old renewal answers.
        ASSERT_TRUE(pullUp());
        EXPECT_EQ(screen->pageIndex(), 2);
        const size_t before = sent(kBillsPath);
        ASSERT_EQ(held.size(), 1u);
        // The old completion is called only now, while the new page-2 pull-up is pending, and it
        // must neither repeat nor disturb that pull-up.
        held.front()(renewed);
        settle();
        EXPECT_EQ(sent(kBillsPath), before) << "nothing is repeated";
        EXPECT_FALSE(shownMessage());
        EXPECT_TRUE(screen->refreshFooterView()->isRefreshing());
        EXPECT_EQ(screen->pageIndex(), 2);
        EXPECT_EQ(askedPage(), "2");
        ASSERT_TRUE(answerBills(billPage({billDay("2016/01/19", 20, 80)})));
        EXPECT_EQ(days(), (std::vector<std::string>{"01月20日", "01月19日"}));
        EXPECT_FALSE(screen->refreshFooterView()->isRefreshing());
        // Removes the capturing renewal. The next run installs its own.
        PBLoginRenewal::install(nullptr);
    }
}

TEST_F(BillCenterTest, AFirstLoadAnswered401RenewsWithoutAlert) {
    for (bool renewed : {true, false}) {
        SCOPED_TRACE(renewed ? "renewed" : "not renewed");
        // Zeroed each run because both runs share one fixture instance.
        renewals = 0;
        installRenewal(renewed);
        open();
        ASSERT_TRUE(answer401(kBillsPath));
        EXPECT_EQ(renewals, 1);
        EXPECT_FALSE(shownMessage());
        // Only a renewed load is repeated. The overlay and a pending request are there exactly
        // when the renewal succeeded.
        EXPECT_EQ(overlayShown(), renewed) << "the repeat has its overlay";
        EXPECT_EQ(transport->hasPending(kBillsPath), renewed);
        if (renewed) {
            EXPECT_EQ(overlayTitle(), "获取账单...");
            ASSERT_TRUE(answerBills(fullFirstPage()));
            EXPECT_EQ(days().size(), 2u);
        } else {
            EXPECT_EQ(screen->tableView()->numberOfSections(), 0);
        }
    }
}

// A reply the screen cannot read is a failed load: the client's text, and the
// failure rules for the list, the page and the footer.
TEST_F(BillCenterTest, AnUnreadableReplyIsAFailedLoad) {
    // The client's text for a reply it cannot read, shown as the alert.
    const std::string unreadable = "未能读取数据，因为它的格式不正确。";
    open();
    // A bare array is no bill reply. The first load fails with that alert and leaves no sections.
    ASSERT_TRUE(answerBills(Json::array({1, 2})));
    EXPECT_EQ(shownMessage(), unreadable);
    dismissMessage();
    EXPECT_EQ(screen->tableView()->numberOfSections(), 0);

    ASSERT_TRUE(pullDown());
    ASSERT_TRUE(answerBills(fullFirstPage()));
    ASSERT_TRUE(pullUp());
    // A page whose group list the screen cannot read fails the pull-up too. The page index returns
    // to 1, the footer stays and the two days remain.
    ASSERT_TRUE(answerBills({{"ResultList", Json::array({{{"Date", "2016/01/29"}, {"List", {{"a", 1}}}}})}}));
    EXPECT_EQ(shownMessage(), unreadable);
    dismissMessage();
    EXPECT_EQ(screen->pageIndex(), 1);
    EXPECT_TRUE(footerShown());
    EXPECT_EQ(days().size(), 2u);

    // Missing parts are no failure: a page without groups.
    ASSERT_TRUE(pullUp());
    // A null body has no groups to read, so it counts as an empty page: the footer goes and no
    // alert shows.
    ASSERT_TRUE(answerOk(kBillsPath, nullptr));
    EXPECT_FALSE(shownMessage());
    EXPECT_FALSE(footerShown());
}

TEST_F(BillCenterTest, TheLogGetsThePageAndItsCountsButNotTheStatement) {
    std::vector<std::string> lines;
    // Every log line is captured while the page loads, and the sink is removed right after.
    platform::Log::setSink([&lines](const std::string& line) { lines.push_back(line); });
    openWith(billPage({billDay("2016/03/10", 2, 356.5), billDay("2016/03/09", 1, 354)}));
    platform::Log::setSink(nullptr);
    bool counted = false;
    for (const auto& line : lines) {
        if (line.find("v1/user/getUserBills page 1: 2 groups, 3 entries") != std::string::npos) counted = true;
        // None of the page's balance, title, field name or day may reach any log line. Only the
        // page number and counts do.
        for (const char* secret : {"356.5", "点击广告", "ResultList", "2016/03/10"})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
    EXPECT_TRUE(counted);
}

// A reply after the screen went changes nothing on it; its alert still shows.
TEST_F(BillCenterTest, AReplyAfterTheScreenWentOnlyAlerts) {
    open();
    // The screen is released from every holder the test controls and the queue is pumped, so the
    // weak pointer proves the screen is gone before the reply.
    std::weak_ptr<PVABillCenterVC> weak = screen;
    screen.reset();
    window->setRootViewController(nullptr);
    nav.reset();
    driver.pump();
    EXPECT_TRUE(weak.expired());
    // The timeout after the screen is gone still clears the overlay and raises its alert.
    ASSERT_TRUE(timeOut(kBillsPath));
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(shownMessage(), "请求超时");
}

// A page keeps the entries it asked for, however many the reply holds: a
// pull-up answered with 100,000 days of one entry adds 20 rows, the first 20,
// and the log says once how many were left out.
TEST_F(BillCenterTest, AnOversizedPageAddsOnlyTheEntriesItAskedFor) {
    std::string groups;
    // Builds 100,000 one-entry groups as raw JSON text, titled t0 to t99999.
    for (int i = 0; i < 100000; ++i) {
        if (i > 0) groups += ',';
        groups += R"({"Date":"2016/02/01","List":[{"Title":"t)" + std::to_string(i) + R"("}]})";
    }
    const std::string body = R"({"StatusCode":1,"Message":"","Result":{"ResultList":[)" + groups + "]}}";
    std::vector<std::string> lines;
    platform::Log::setSink([&lines](const std::string& line) { lines.push_back(line); });
    openWith(fullFirstPage());
    ASSERT_TRUE(pullUp());
    ASSERT_TRUE(transport->reply(kBillsPath, 200, body));
    ASSERT_TRUE(platform::MainQueue::pumpUntil([&] { return !screen->refreshFooterView()->isRefreshing(); }, 60));
    driver.pump();
    platform::Log::setSink(nullptr);

    std::vector<std::string> titles;
    // Days 0 and 1 came from page 1. Index 2 onward holds the groups page 2 added.
    for (size_t day = 2; day < screen->billList().size(); ++day)
        for (const auto& entry : screen->billList()[day].entries) titles.push_back(entry.title);
    ASSERT_EQ(titles.size(), 20u);
    EXPECT_EQ(titles.front(), "t0");
    EXPECT_EQ(titles.back(), "t19");
    // 2 sections from page 1 plus one for each of the 20 kept one-entry groups gives 22.
    EXPECT_EQ(screen->tableView()->numberOfSections(), 22);
    EXPECT_EQ(screen->pageIndex(), 2);
    EXPECT_TRUE(footerShown()) << "a full page";
    std::vector<std::string> dropped;
    for (const auto& line : lines)
        if (line.find("dropped") != std::string::npos) dropped.push_back(line);
    // Exactly one "dropped" line, counting 100,000 - 20 = 99,980 entries.
    EXPECT_EQ(
        dropped,
        (std::vector<std::string>{"v1/user/getUserBills page 2: 99980 entries past the page size of 20 dropped"}));
}

}  // namespace
