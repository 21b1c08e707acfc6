/*
 * Drives the relation centre screen against a scripted transport that holds each request pending
 * until the test answers it by path. This lets a test set the exact order of replies, level
 * changes and segment changes. The screen asks one of two endpoints, chosen by the segment, for
 * one level of members at a time. It fills a count label per level and a table of member rows, and
 * shows a loading overlay for loads not started by a pull-down. The tests cover switching,
 * pull-down refreshes, login renewal after a 401, failure replies, odd reply shapes and a reply
 * that arrives after the screen is gone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommunityFixture.h"
#include "community/PVARelationCell.h"
#include "community/PVARelationCenterVC.h"
#include "platform/ui/ScrollView.h"

namespace {

// The endpoint used while the first segment is selected; kAdded serves the second.
const char* const kNormal = "v1/user/getUserRelations";
const char* const kAdded = "v1/user/getAddedUserRelations";

// A relations reply listing `count` members.
platform::Json relations(int count, const std::string& prefix = "成员") {
    // Member i gets the prefix plus i + 1 as its name, a phone ending in i % 10 and i as its coin
    // value. With the default prefix, row 1 reads 成员2, 13900139001, P币提成:1.
    platform::Json list = platform::Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back({{"Name", prefix + std::to_string(i + 1)},
                        {"Phone", "1390013900" + std::to_string(i % 10)},
                        {"clickintegrals", i}});
    return {{"StatusCode", 1}, {"Message", ""}, {"Result", {{"List", list}, {"ParentName", "张伟"}}}};
}

class RelationCenterTest : public CommunityTest {
protected:
    void open() {
        logIn();
        // The screen sends its first load as soon as it is shown, with the logged-in user's id as
        // uid.
        screen = show<PVARelationCenterVC>();
    }

    std::string count(int64_t level) const {
        auto label =
            std::dynamic_pointer_cast<platform::Label>(screen->topView()->viewWithTag(PVARelationCenterVC::countTag(level)));
        // A missing label returns a marker text, so the comparison fails visibly instead of
        // dereferencing null.
        return label ? label->text() : "<no label>";
    }
    std::vector<std::string> counts() const { return {count(1), count(2), count(3), count(4)}; }
    int64_t rows() const { return screen->tableView()->numberOfRowsInSection(0); }
    double indicatorX() const { return screen->topView()->viewWithTag(PVARelationCenterVC::kIndicatorTag)->frame().x(); }

    // The labels of the row on screen.
    std::vector<std::string> row(int64_t index) const {
        auto cell = std::dynamic_pointer_cast<PVARelationCell>(screen->tableView()->cellForRowAtIndexPath({0, index}));
        if (!cell) return {"<no row>"};
        return {cell->mNameLabel->text(), cell->mMobileLabel->text(), cell->mCoinLabel->text()};
    }

    bool tapSegment(int index) {
        auto control = screen->segmentedControl();
        platform::Rect frame = control->frame();
        // Taps at a quarter or three quarters of the control's width, the middle of its left or
        // right half. Index 0 selects the first segment and any other index the second.
        return driver.tapAt({frame.x() + frame.width() * (index == 0 ? 0.25 : 0.75), frame.midY()});
    }

    std::shared_ptr<PVARelationCenterVC> screen;
};

TEST_F(RelationCenterTest, OpensOnNormalLevelOneUnderTheOverlay) {
    open();
    EXPECT_TRUE(overlayShown());
    EXPECT_TRUE(driver.isShowing("正在加载..."));
    ASSERT_TRUE(transport->hasPending(kNormal));
    auto parameters = ScriptedTransport::parametersOf(*transport->pendingRequest(kNormal));
    EXPECT_EQ(parameters["uid"], "10001");
    EXPECT_EQ(parameters["level"], "1");
    // Before any reply, every level's count reads 0人.
    EXPECT_EQ(counts(), (std::vector<std::string>{"0人", "0人", "0人", "0人"}));
    for (const char* title : {"关注", "支持", "收藏", "点赞"}) EXPECT_TRUE(driver.isShowing(title)) << title;

    ASSERT_TRUE(answer(kNormal, relations(3)));
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(count(1), "3人");
    ASSERT_EQ(rows(), 3);
    EXPECT_EQ(row(1), (std::vector<std::string>{"成员2", "13900139001", "P币提成:1"}));
}

TEST_F(RelationCenterTest, EachVisitedLevelKeepsItsCountUntilTheSegmentChanges) {
    open();
    ASSERT_TRUE(answer(kNormal, relations(3)));
    // The indicator moves in quarter-width columns: level L sits at (L - 1) times a quarter of the
    // screen. On a screen 375 wide, level 3 sits at 187.5.
    const double column = platform::Screen::main().width / 4;

    // Each tuple holds a tag to tap, the level it requests and how many members the reply lists. A
    // level's count stays after moving to another level.
    for (auto [tag, level, members] : std::vector<std::tuple<int64_t, int64_t, int>>{{3087, 3, 4}, {3086, 2, 2}}) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(driver.tapTag(tag)) << driver.lastFailure();
        EXPECT_EQ(rows(), 0) << "the list empties before the reply";
        EXPECT_DOUBLE_EQ(indicatorX(), column * static_cast<double>(level - 1));
        EXPECT_EQ(lastParameters(kNormal)["level"], std::to_string(level));
        ASSERT_TRUE(answer(kNormal, relations(members)));
        EXPECT_EQ(rows(), members);
    }
    EXPECT_EQ(counts(), (std::vector<std::string>{"3人", "2人", "4人", "0人"}));

    ASSERT_TRUE(tapSegment(1)) << driver.lastFailure();
    // Changing the segment clears every count and the list, moves the indicator back to level 1,
    // and requests level 1 from the other endpoint.
    EXPECT_EQ(counts(), (std::vector<std::string>{"0人", "0人", "0人", "0人"}));
    EXPECT_EQ(rows(), 0);
    EXPECT_DOUBLE_EQ(indicatorX(), 0);
    ASSERT_TRUE(transport->hasPending(kAdded));
    EXPECT_EQ(lastParameters(kAdded)["level"], "1");
    ASSERT_TRUE(answer(kAdded, relations(1)));
    EXPECT_EQ(counts(), (std::vector<std::string>{"1人", "0人", "0人", "0人"}));

    // Back to normal: level 1 again, every count reset.
    ASSERT_TRUE(driver.tapTag(3088));
    ASSERT_TRUE(answer(kAdded, relations(5)));
    ASSERT_TRUE(tapSegment(0));
    EXPECT_EQ(counts(), (std::vector<std::string>{"0人", "0人", "0人", "0人"}));
    EXPECT_EQ(lastParameters(kNormal)["level"], "1");
}

TEST_F(RelationCenterTest, TheActiveLevelOrSegmentSendsNothing) {
    open();
    ASSERT_TRUE(answer(kNormal, relations(2)));
    // Tapping the level already shown and the segment already selected must add nothing to the
    // request history.
    const size_t before = transport->history().size();
    ASSERT_TRUE(driver.tapTag(3085));
    ASSERT_TRUE(tapSegment(0));
    EXPECT_EQ(transport->history().size(), before);
    EXPECT_EQ(rows(), 2);
    EXPECT_FALSE(overlayShown());
}

TEST_F(RelationCenterTest, ThePullDownKeepsTheScrollPositionAndTheOverlayLoadGoesToTheTop) {
    open();
    // Renewal succeeds in this test, so the second half sees a 401 followed by a fresh load.
    installRenewal(true);
    ASSERT_TRUE(answer(kNormal, relations(40)));
    auto table = screen->tableView();

    ASSERT_TRUE(driver.pullDown(table));
    ASSERT_TRUE(transport->hasPending(kNormal));
    EXPECT_FALSE(overlayShown()) << "the pull-down goes without overlay";
    ASSERT_TRUE(driver.scroll(table, {0, -300}));
    const double scrolled = table->contentOffset().y;
    ASSERT_GT(scrolled, 100);
    // The pull-down reply replaces the rows in place: row 10 now reads 新11, and the scroll offset
    // set while waiting is kept.
    ASSERT_TRUE(answer(kNormal, relations(40, "新")));
    EXPECT_EQ(row(10)[0], "新11");
    EXPECT_DOUBLE_EQ(table->contentOffset().y, scrolled);
    EXPECT_FALSE(screen->refreshHeaderView()->isRefreshing());

    // A pull-down answered 401 is followed, after the renewal, by the load
    // with the overlay, once, which shows the list from its top.
    ASSERT_TRUE(driver.pullDown(table));
    ASSERT_TRUE(driver.scroll(table, {0, -300}));
    ASSERT_TRUE(answer(kNormal, {{"StatusCode", 0}}, 401));
    EXPECT_FALSE(screen->refreshHeaderView()->isRefreshing()) << "the pull-down ends before the renewal answers";
    EXPECT_EQ(renewals, 1);
    EXPECT_TRUE(overlayShown());
    // Four requests have been sent: the first load, two pull-downs and one load after the renewal.
    // Answering that load sends nothing more.
    EXPECT_EQ(sent(kNormal), 4u);
    EXPECT_GT(table->contentOffset().y, 100);
    ASSERT_TRUE(answer(kNormal, relations(40, "再")));
    // Unlike the pull-down, the load after the renewal resets the offset to the top.
    EXPECT_DOUBLE_EQ(table->contentOffset().y, 0);
    EXPECT_EQ(row(0)[0], "再1");
    EXPECT_EQ(sent(kNormal), 4u);
}

TEST_F(RelationCenterTest, ARenewedLoadThatMeets401AgainEndsQuietly) {
    open();
    installRenewal(true);
    ASSERT_TRUE(answer(kNormal, relations(2)));
    ASSERT_TRUE(driver.pullDown(screen->tableView()));
    ASSERT_TRUE(answer(kNormal, {{"StatusCode", 0}}, 401));
    // The first 401 answers the pull-down and triggers the renewal; the second answers the renewed
    // load, which is not renewed again. That makes three requests and one renewal, with no alert
    // and the earlier two rows kept.
    ASSERT_TRUE(answer(kNormal, {{"StatusCode", 0}}, 401));
    EXPECT_EQ(renewals, 1);
    EXPECT_EQ(sent(kNormal), 3u);
    EXPECT_EQ(platform::AlertView::visibleAlert(), nullptr);
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(count(1), "2人");
}

TEST_F(RelationCenterTest, ARenewalThatFailsLeavesTheScreenAsItWas) {
    open();
    installRenewal(false);
    ASSERT_TRUE(answer(kNormal, {{"StatusCode", 0}}, 401));
    EXPECT_EQ(renewals, 1);
    // A failed renewal brings no retry: only the first request was sent, no alert shows, and the
    // count stays 0人.
    EXPECT_EQ(sent(kNormal), 1u);
    EXPECT_EQ(platform::AlertView::visibleAlert(), nullptr);
    EXPECT_EQ(count(1), "0人");
}

TEST_F(RelationCenterTest, APullDownReplyForAnotherLevelChangesNothing) {
    open();
    ASSERT_TRUE(answer(kNormal, relations(3)));
    ASSERT_TRUE(driver.pullDown(screen->tableView()));
    ASSERT_TRUE(screen->refreshHeaderView()->isRefreshing());
    // The level changes while the pull-down is out; its reply comes first.
    ASSERT_TRUE(driver.tapTag(3087));
    // Tag 3087 asks for level 3, as in the earlier test. The first reply answered is the
    // pull-down's for level 1: it ends the refresh but updates neither the counts nor the rows.
    ASSERT_TRUE(answer(kNormal, relations(9, "旧")));
    EXPECT_FALSE(screen->refreshHeaderView()->isRefreshing()) << "the stale reply still ends the pull-down";
    EXPECT_EQ(counts(), (std::vector<std::string>{"3人", "0人", "0人", "0人"}));
    EXPECT_EQ(rows(), 0);
    ASSERT_TRUE(answer(kNormal, relations(1, "新")));
    // Only the reply for level 3 fills that level's count and its row.
    EXPECT_EQ(counts(), (std::vector<std::string>{"3人", "0人", "1人", "0人"}));
    EXPECT_EQ(row(0)[0], "新1");

    // The same after a segment change.
    ASSERT_TRUE(driver.pullDown(screen->tableView()));
    ASSERT_TRUE(tapSegment(1));
    ASSERT_TRUE(answer(kNormal, relations(7, "旧")));
    // After the segment change, a stale reply from the first endpoint leaves the cleared counts
    // and the empty list unchanged.
    EXPECT_EQ(counts(), (std::vector<std::string>{"0人", "0人", "0人", "0人"}));
    EXPECT_EQ(rows(), 0);
}

TEST_F(RelationCenterTest, FailuresKeepListAndCounts) {
    struct Case {
        const char* name;
        bool pullDown;
        platform::Json body;
        long status;
        std::optional<std::string> alert;
    };
    // An overlay load that fails alerts with the server's message, or with 服务器错误 for a 500 that
    // has none. A failing pull-down ends quietly. Either way the rows and counts stay as they were
    // and the refresh is over.
    const std::vector<Case> cases = {
        {"overlay, refused", false, {{"StatusCode", 0}, {"Message", "关系层级错误"}}, 200, "关系层级错误"},
        {"overlay, server error", false, {{"StatusCode", 0}}, 500, "服务器错误"},
        {"pull-down, refused", true, {{"StatusCode", 0}, {"Message", "关系层级错误"}}, 200, std::nullopt},
        {"pull-down, server error", true, {{"StatusCode", 0}}, 500, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        ASSERT_TRUE(answer(kNormal, relations(2)));
        if (c.pullDown) {
            ASSERT_TRUE(driver.pullDown(screen->tableView()));
        } else {
            // A level visited and left again: the load with the overlay.
            ASSERT_TRUE(driver.tapTag(3086));
            // Visiting level 2 and then tapping back to level 1 makes the next level-1 load run
            // under the overlay rather than as a pull-down.
            ASSERT_TRUE(answer(kNormal, relations(4)));
            ASSERT_TRUE(driver.tapTag(3085));
        }
        const int64_t before = rows();
        const auto countsBefore = counts();
        ASSERT_TRUE(answer(kNormal, c.body, c.status));
        EXPECT_EQ(shownMessage(), c.alert);
        EXPECT_EQ(rows(), before);
        EXPECT_EQ(counts(), countsBefore);
        EXPECT_FALSE(screen->refreshHeaderView()->isRefreshing());
        // Clears the alert so the next case starts without one.
        platform::AlertView::resetForTests();
    }
}

// What a member's row shows, and how the count follows the list shown.
TEST_F(RelationCenterTest, RowsAndCountsReadAnyReply) {
    struct Case {
        const char* name;
        platform::Json result;
        const char* count;
        std::vector<std::vector<std::string>> rows;
    };
    // The count follows the number of list entries, whatever they hold, so three non-record
    // entries give 3人 and three blank rows. A list that is not an array, a missing list, a result
    // that is not an object and an empty list all give 0人. The coin value shows as given, whether
    // integer, fraction or text, and a null or missing value shows blank.
    const std::vector<Case> cases = {
        {"whole number", {{"List", {{{"Name", "李明"}, {"Phone", "13700137001"}, {"clickintegrals", 12}}}}}, "1人",
         {{"李明", "13700137001", "P币提成:12"}}},
        {"fraction", {{"List", {{{"Name", "a"}, {"Phone", "b"}, {"clickintegrals", 12.5}}}}}, "1人",
         {{"a", "b", "P币提成:12.5"}}},
        {"text", {{"List", {{{"Name", "a"}, {"Phone", "b"}, {"clickintegrals", "3.40"}}}}}, "1人",
         {{"a", "b", "P币提成:3.40"}}},
        {"null", {{"List", {{{"Name", "a"}, {"Phone", "b"}, {"clickintegrals", nullptr}}}}}, "1人",
         {{"a", "b", "P币提成:"}}},
        {"missing, with null name and phone", {{"List", {{{"Name", nullptr}}}}}, "1人", {{"", "", "P币提成:"}}},
        {"members that are no records", {{"List", {"x", 3, nullptr}}}, "3人",
         {{"", "", "P币提成:"}, {"", "", "P币提成:"}, {"", "", "P币提成:"}}},
        {"list not an array", {{"List", {{"Name", "a"}}}}, "0人", {}},
        {"no list", {{"ParentName", "张伟"}}, "0人", {}},
        {"result not an object", "列表", "0人", {}},
        {"empty list", {{"List", platform::Json::array()}}, "0人", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        ASSERT_TRUE(answer(kNormal, success(c.result)));
        EXPECT_EQ(count(1), c.count);
        ASSERT_EQ(rows(), static_cast<int64_t>(c.rows.size()));
        for (size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(row(static_cast<int64_t>(i)), c.rows[i]);
        // No null value may reach the screen as the text (null).
        EXPECT_FALSE(driver.isShowing("(null)"));
    }
}

TEST_F(RelationCenterTest, AReplyAfterTheScreenHasGoneStillShowsItsAlert) {
    open();
    // Drops every strong reference to the screen and checks through the weak pointer that it is
    // destroyed before answering. The overlay still goes and the alert still shows.
    std::weak_ptr<PVARelationCenterVC> weak = screen;
    screen.reset();
    window->setRootViewController(nullptr);
    nav.reset();
    driver.pump();
    ASSERT_TRUE(weak.expired());
    ASSERT_TRUE(answer(kNormal, {{"StatusCode", 0}, {"Message", "系统繁忙"}}));
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(shownMessage(), "系统繁忙");
}

}  // namespace
