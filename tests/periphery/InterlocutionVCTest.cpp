/*
 * Drives the ad list page that loads ads from a list endpoint, shows one row per ad and opens a
 * detail screen for a chosen row. Each test opens a page through the fixture, answers the page's
 * requests through the scripted transport, calls settle() so the replies are handled, and then
 * reads the page, its table and its header pager. The helpers share one order: a pull-down sends
 * the list request, a reply answers it, and only then do rows exist to inspect. Logins, renewals
 * and the image loader come from the fixture and carry over between the passes of a looped test.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PeripheryFixture.h"
#include "account/PVAUserLoginVC.h"
#include "ads/PVAAdDetailVC.h"
#include "community/PVAInterlocutionCell.h"
#include "community/PVAInterlocutionVC.h"
#include "platform/ui/ScrollView.h"

using platform::Json;

namespace {

// Path under which the transport records and answers the list request.
const std::string kList = "v1/ads/getAdList";

// Wraps a list in a success reply; the refusal case below shows that StatusCode 0 is read as a
// refusal.
Json listReply(const Json& ads) { return {{"StatusCode", 1}, {"Message", ""}, {"Result", ads}}; }

// `count` ads numbered from `firstId`.
Json ads(int count, int firstId = 1) {
    Json list = Json::array();
    // For example, ads(2, 122) gives ids 122 and 123, paths "/ads/122.jpg" and "/ads/123.jpg", and
    // Clicks 10 and 11.
    for (int i = 0; i < count; ++i)
        list.push_back({{"Id", firstId + i},
                        {"Name", "广告" + std::to_string(firstId + i)},
                        {"Path", "/ads/" + std::to_string(firstId + i) + ".jpg"},
                        {"Clicks", 10 + i}});
    return list;
}

// Every helper works on a page from open(); rows exist only after a list reply has been settled.
class InterlocutionVCTest : public PeripheryTest {
protected:
    std::shared_ptr<PVAInterlocutionVC> open() { return show(std::make_shared<PVAInterlocutionVC>()); }

    // False when the driver could not make the gesture; driver.lastFailure() then says why.
    bool pull(const PVAInterlocutionVC& page) { return driver.pullDown(page.tableView()); }

    // Loads `list` through a pull-down.
    void load(const PVAInterlocutionVC& page, const Json& list) {
        ASSERT_TRUE(pull(page)) << driver.lastFailure();
        // Answers the request that the pull-down has just sent.
        ASSERT_TRUE(transport->replyJson(kList, listReply(list)));
        settle();
    }

    // Null when the row is not loaded or is not this cell type, so rows off screen must be
    // scrolled to first.
    std::shared_ptr<PVAInterlocutionCell> cell(const PVAInterlocutionVC& page, int64_t row) const {
        return std::dynamic_pointer_cast<PVAInterlocutionCell>(page.tableView()->cellForRowAtIndexPath({0, row}));
    }
};

// A user logged in at open gets the request at once, with no overlay, and rows 245 points tall.
TEST_F(InterlocutionVCTest, LoggedInAtLoadTheListLoadsSilently) {
    logIn();
    auto page = open();
    auto request = transport->pendingRequest(kList);
    ASSERT_TRUE(request);
    EXPECT_EQ(ScriptedTransport::parametersOf(*request),
              (std::map<std::string, std::string>{{"count", "20"}, {"type", "0"}}));
    EXPECT_FALSE(overlayShown());
    ASSERT_TRUE(transport->replyJson(kList, listReply(ads(3))));
    settle();
    EXPECT_EQ(page->adList().size(), 3u);
    EXPECT_TRUE(driver.isShowing("广告1"));
    EXPECT_TRUE(driver.isShowing("问答"));
    EXPECT_EQ(page->tableView()->rectForRowAtIndexPath({0, 2}).height(), 245);
}

// Nobody logged in when the view loads: nothing is sent, and a later login
// does not load either; a pull-down loads whoever is logged in.
TEST_F(InterlocutionVCTest, NobodyLoggedInAtLoadGetsTheListOnlyFromAPull) {
    auto page = open();
    EXPECT_TRUE(transport->history().empty());
    logIn();
    // Pushing and popping another screen makes the page appear again; no request follows, so the
    // login is checked only when the view loads.
    nav->pushViewController(std::make_shared<PBBaseVC>(), false);
    nav->popViewControllerAnimated(false);
    driver.pump();
    EXPECT_TRUE(transport->history().empty());

    // With the user logged out again, the pull-down still sends the list request.
    UserInfo::logoutByUserId("10001");
    ASSERT_TRUE(pull(*page));
    // The refresh header keeps spinning until the reply has been handled.
    EXPECT_TRUE(page->refreshHeaderView()->isRefreshing());
    ASSERT_TRUE(transport->hasPending(kList));
    ASSERT_TRUE(transport->replyJson(kList, listReply(ads(2))));
    settle();
    EXPECT_FALSE(page->refreshHeaderView()->isRefreshing());
    EXPECT_EQ(page->adList().size(), 2u);
}

// An empty list empties; a failure of any kind keeps the rows and says
// nothing; the pull-down ends after every reply.
TEST_F(InterlocutionVCTest, RepliesReplaceOrKeepTheRows) {
    // answer returns false when the transport had nothing pending to answer; rows is the row count
    // expected after the reply.
    struct Case {
        const char* name;
        std::function<bool(ScriptedTransport&)> answer;
        size_t rows;
    };
    // Every failure keeps the two loaded rows; only a well-formed empty list clears them.
    const std::vector<Case> cases = {
        {"a refusal",
         [](ScriptedTransport& t) {
             return t.replyJson(kList, {{"StatusCode", 0}, {"Message", "错误"}});
         },
         2},
        {"a Result that is no list",
         [](ScriptedTransport& t) {
             return t.replyJson(kList, {{"StatusCode", 1}, {"Result", {{"Id", 1}}}});
         },
         2},
        {"no Result",
         [](ScriptedTransport& t) {
             return t.replyJson(kList, {{"StatusCode", 1}});
         },
         2},
        {"a server error", [](ScriptedTransport& t) { return t.reply(kList, 500, "oops"); }, 2},
        {"a time-out", [](ScriptedTransport& t) { return t.timeOut(kList); }, 2},
        {"no connection", [](ScriptedTransport& t) { return t.failConnection(kList); }, 2},
        {"an empty list", [](ScriptedTransport& t) { return t.replyJson(kList, listReply(Json::array())); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = open();
        // Loads two rows first, so that a reply which keeps the rows can be told apart from one
        // that clears them.
        load(*page, ads(2));
        ASSERT_EQ(page->adList().size(), 2u);
        ASSERT_TRUE(pull(*page));
        ASSERT_TRUE(c.answer(*transport));
        settle();
        EXPECT_EQ(page->adList().size(), c.rows);
        // The model and the table must agree on the row count.
        EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), static_cast<int64_t>(c.rows));
        EXPECT_FALSE(page->refreshHeaderView()->isRefreshing());
        EXPECT_EQ(platform::AlertView::visibleAlert(), nullptr);
        EXPECT_FALSE(overlayShown());
    }
}

// A 401 renews the login and repeats the same kind of load once.
TEST_F(InterlocutionVCTest, A401RepeatsTheLoadOnce) {
    // Covers both ways a load starts: at open while logged in, and from a pull-down while logged
    // out.
    for (bool fromPull : {false, true}) {
        SCOPED_TRACE(fromPull ? "pull-down" : "first load");
        // The renewal counter belongs to the fixture and would otherwise carry over from the first
        // pass.
        renewals = 0;
        installRenewal(true);
        if (fromPull)
            UserInfo::logoutByUserId("10001");
        else
            logIn();
        auto page = open();
        if (fromPull) {
            ASSERT_TRUE(pull(*page));
        }
        // Taken after the first request, so the checks below count only the repeat.
        const size_t before = sent(kList);
        ASSERT_TRUE(transport->reply(kList, 401, ""));
        // A single pump, before settle(), shows that the header stops on the first reply and not
        // after the repeat.
        platform::MainQueue::pump();
        EXPECT_FALSE(page->refreshHeaderView()->isRefreshing()) << "the pull ends with the first reply";
        settle();
        EXPECT_EQ(renewals, 1);
        // Exactly one repeat follows a successful renewal.
        ASSERT_EQ(sent(kList), before + 1);
        // A second 401 renews nothing and says nothing.
        ASSERT_TRUE(transport->reply(kList, 401, ""));
        settle();
        EXPECT_EQ(renewals, 1);
        EXPECT_EQ(sent(kList), before + 1);
        EXPECT_EQ(platform::AlertView::visibleAlert(), nullptr);
    }
}

TEST_F(InterlocutionVCTest, AFailedRenewalRepeatsNothing) {
    // A failed renewal gives one renewal attempt, no repeat and no rows.
    installRenewal(false);
    logIn();
    auto page = open();
    ASSERT_TRUE(transport->reply(kList, 401, ""));
    settle();
    EXPECT_EQ(renewals, 1);
    EXPECT_EQ(sent(kList), 1u);
    EXPECT_TRUE(page->adList().empty());
}

// Whatever shape an ad has, its row shows something sensible.
TEST_F(InterlocutionVCTest, RowsShowNameCountAndPicture) {
    // Rows built from malformed ads: names that are null, numeric or missing show an empty title;
    // Clicks that are null, text or missing count as 0; and an entry that is not an object still
    // becomes a row.
    auto page = open();
    load(*page, Json::array({
                    {{"Id", 3}, {"Name", "咖啡"}, {"Clicks", 12}, {"Path", "/ads/coffee cup.png"}},
                    {{"Id", 4}, {"Name", nullptr}, {"Clicks", nullptr}, {"Path", nullptr}},
                    {{"Id", 5}, {"Name", 42}, {"Clicks", 5000000000LL}, {"Path", ""}},
                    {{"Id", 6}, {"Clicks", "abc"}},
                    "not an ad",
                }));
    // Every element becomes a row, including the plain string.
    ASSERT_EQ(page->adList().size(), 5u);
    struct Row {
        const char* title;
        const char* count;
    };
    const Row rows[] = {
        {"咖啡", "12次浏览"}, {"", "0次浏览"}, {"", "5000000000次浏览"}, {"", "0次浏览"}, {"", "0次浏览"}};
    for (int64_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // Scrolling loads the row, so cell() can return it.
        page->tableView()->scrollToRowAtIndexPath({0, i}, platform::TableViewScrollPosition::Top, false);
        auto row = cell(*page, i);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->mTitleLabel()->text(), rows[i].title);
        EXPECT_EQ(row->mCountLabel()->text(), rows[i].count);
        EXPECT_EQ(row->mCategoryLabel()->text(), "");
        // Rows 1 to 4 have no usable path and no image; row 0 is left out of this check.
        if (i > 0) {
            EXPECT_EQ(row->mImageView()->image(), nullptr);
        }
    }
    // Only the ad with a path asks for a picture, in the list's size.
    EXPECT_EQ(images->urls, std::vector<std::string>{"http://127.0.0.1:8080/ads/coffee%20cup.png@!list-scal-img"});
}

TEST_F(InterlocutionVCTest, ARowOpensTheAnswerScreenForItsAd) {
    // When logged in, the list comes from the request sent at open; when not, it comes from a
    // pull-down.
    for (bool loggedIn : {false, true}) {
        SCOPED_TRACE(loggedIn ? "logged in" : "nobody logged in: no login check");
        if (loggedIn) logIn();
        auto page = open();
        if (loggedIn) {
            ASSERT_TRUE(transport->replyJson(kList, listReply(ads(2, 122))));
            settle();
        } else {
            load(*page, ads(2, 122));
        }
        // Row 1 of ads(2, 122) has id 123, which becomes both the detail screen's id and the aid
        // parameter of its request.
        ASSERT_TRUE(driver.selectRow(page->tableView(), {0, 1})) << driver.lastFailure();
        auto detail = std::dynamic_pointer_cast<PVAAdDetailVC>(nav->topViewController());
        ASSERT_TRUE(detail);
        EXPECT_EQ(detail->adID(), "123");
        auto request = transport->pendingRequest("v1/ads/getAdInfo");
        ASSERT_TRUE(request);
        EXPECT_EQ(ScriptedTransport::parametersOf(*request).at("aid"), "123");
        // The tap leaves no row selected.
        EXPECT_FALSE(page->tableView()->indexPathForSelectedRow());
        // Failing the detail request and clearing alerts lets the next pass start from a clean
        // state.
        transport->failConnection("v1/ads/getAdInfo");
        settle();
        platform::AlertView::resetForTests();
    }
}

// Without an id the answer screen would show a random ad nobody chose.
TEST_F(InterlocutionVCTest, ARowWithoutAnIdOpensNothing) {
    auto page = open();
    // The ids are missing, null or empty text, and the last entry is not an object at all.
    load(*page, Json::array({{{"Name", "无编号"}}, {{"Id", nullptr}, {"Name", "空编号"}}, {{"Id", ""}}, 7}));
    for (int64_t row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(driver.selectRow(page->tableView(), {0, row})) << driver.lastFailure();
        EXPECT_EQ(nav->topViewController(), page);
        EXPECT_FALSE(page->tableView()->indexPathForSelectedRow());
    }
    // Neither the detail request nor the random-ad request may go out.
    EXPECT_EQ(sent("v1/ads/getAdInfo") + sent("v1/ads/getSrandomAd"), 0u);
}

TEST_F(InterlocutionVCTest, CategoryButtonsOpenARandomQuestionOrTheLogin) {
    // Logged in, the category button opens the detail screen with an empty id and asks for a
    // random ad; logged out, it opens the login screen.
    for (bool loggedIn : {true, false}) {
        SCOPED_TRACE(loggedIn ? "logged in" : "nobody logged in");
        if (loggedIn)
            logIn();
        else
            UserInfo::logoutByUserId("10001");
        // The returned page is not kept; the checks read the navigation controller's top screen.
        open();
        ASSERT_TRUE(driver.tapText("热门")) << driver.lastFailure();
        if (loggedIn) {
            auto detail = std::dynamic_pointer_cast<PVAAdDetailVC>(nav->topViewController());
            ASSERT_TRUE(detail);
            EXPECT_EQ(detail->adID(), "");
            EXPECT_TRUE(transport->hasPending("v1/ads/getSrandomAd"));
            EXPECT_EQ(sent("v1/ads/getAdInfo"), 0u);
            transport->failConnection("v1/ads/getSrandomAd");
            settle();
            platform::AlertView::resetForTests();
        } else {
            EXPECT_TRUE(std::dynamic_pointer_cast<PVAUserLoginVC>(nav->topViewController()));
        }
    }
}

// Only the category pager turns the dots; the list never does.
TEST_F(InterlocutionVCTest, TheDotsFollowThePager) {
    auto page = open();
    // Five ads give the table rows to scroll in the step on the list.
    load(*page, ads(5));
    auto pager = std::dynamic_pointer_cast<platform::ScrollView>(
        page->headerView()->viewWithTag(PVAInterlocutionVC::kHeaderScrollTag));
    ASSERT_TRUE(pager);
    auto dots = page->headerControl();
    // Two pages of categories; the dots are hidden when only one page exists.
    EXPECT_EQ(dots->numberOfPages(), 2);
    EXPECT_TRUE(dots->hidesForSinglePage());
    EXPECT_EQ(dots->currentPageIndicatorTintColor(), platform::Color::rgb(255, 80, 0));
    const double w = platform::Screen::main().bounds().width();

    // A drag that decelerates turns the dot once it has settled.
    ASSERT_TRUE(driver.scroll(pager, {-w * 0.3, 0}, {-800, 0}));
    EXPECT_EQ(dots->currentPage(), 0);
    driver.advance(1);
    EXPECT_EQ(pager->contentOffset().x, w);
    EXPECT_EQ(dots->currentPage(), 1);
    EXPECT_TRUE(driver.isShowing("化妆品"));

    // The list scrolls and its end-of-drag callback is called directly; the dot must stay at 1.
    ASSERT_TRUE(driver.scroll(page->tableView(), {0, -300}));
    driver.advance(1);
    page->scrollViewDidEndDragging(*page->tableView(), false);
    EXPECT_EQ(dots->currentPage(), 1);

    // A drag of 0.6 widths to the right with no fling settles back on page 0.
    ASSERT_TRUE(driver.scroll(pager, {w * 0.6, 0}));
    driver.advance(1);
    EXPECT_EQ(pager->contentOffset().x, 0);
    EXPECT_EQ(dots->currentPage(), 0);
}

// The load holds its page weakly: a reply for a page that has gone changes nothing.
TEST_F(InterlocutionVCTest, AReplyAfterThePageHasGoneIsDropped) {
    // Logged in, so the list request is sent at open and is still pending when the page is gone.
    logIn();
    std::weak_ptr<PVAInterlocutionVC> gone;
    {
        auto page = open();
        gone = page;
        // Clearing the root and the navigation controller drops the last strong owners, leaving
        // only the weak pointer.
        window->setRootViewController(nullptr);
        nav.reset();
    }
    driver.pump();
    ASSERT_TRUE(gone.expired());
    ASSERT_TRUE(transport->replyJson(kList, listReply(ads(2))));
    settle();
    // The late reply shows no alert.
    EXPECT_EQ(platform::AlertView::visibleAlert(), nullptr);
}

}  // namespace
