/*
 * Drives the message list screen over messages stored directly in the local database. The tests
 * open the screen, pull its table up and down through the test driver, and swipe rows to delete
 * them. They then read back the rows, titles, footer state and page index. Each message is stored
 * with a time built from a minute count, which fixes the order the screen lists them in. Pages
 * hold twenty titled messages: a pull-up appends the next page and a pull-down reloads from the
 * first, and several tests check how deletes and later arrivals shift what those reads return.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "CommunityFixture.h"
#include "community/PVAMessageCell.h"
#include "community/PVAMessageVC.h"
#include "platform/graphics/Font.h"
#include "services/records/MessageInfo.h"
#include "services/records/PVADatabaseSession.h"
#include "services/records/PVADatabaseStatement.h"

namespace {

class MessageListTest : public CommunityTest {
protected:
    // Stores a message as a push would, dated by `minute` so that a later
    // minute lists first.
    static void store(int minute, const std::string& title, const std::string& content = "内容") {
        MessageInfo message;
        message.mMsgId = "m" + std::to_string(minute);
        message.mTitle = title;
        message.mContent = content;
        message.mTime = fmt::format("2016-01-01 {:02}:{:02}:00", minute / 60, minute % 60);
        ASSERT_TRUE(message.saveItem());
    }
    // Messages numbered 1 (the newest) to `count`.
    static void storeNumbered(int count) {
        // Message i is stored at minute 1000 - i with id m(1000 - i). So 消息1 is m999 and the
        // newest, 消息2 is m998, and so on.
        for (int i = 1; i <= count; ++i) store(1000 - i, "消息" + std::to_string(i));
    }

    void open() { screen = show<PVAMessageVC>(); }

    int64_t rows() const { return screen->tableView()->numberOfRowsInSection(0); }
    std::vector<std::string> titles() const {
        std::vector<std::string> out;
        for (const auto& m : screen->messages()) out.push_back(m->mTitle.value_or(""));
        return out;
    }
    static std::vector<std::string> numbered(int from, int to) {
        std::vector<std::string> out;
        for (int i = from; i <= to; ++i) out.push_back("消息" + std::to_string(i));
        return out;
    }
    // The footer is hidden once no further page is expected, and the tests never pull a hidden
    // footer.
    bool footerShown() const { return !screen->refreshFooterView()->isHidden(); }
    bool emptyTextShown() const { return driver.isShowing("没有消息"); }
    bool pullUp() { return driver.pullUp(screen->tableView()); }
    bool pullDown() { return driver.pullDown(screen->tableView()); }

    // Every later delete from the message table fails, as on a broken disk.
    static void breakDeletes() {
        // A trigger on the message table aborts every DELETE with an error. The screen's next
        // delete therefore fails while reads still work.
        PVADatabaseSession session;
        ASSERT_TRUE(session);
        PVADatabaseStatement statement(
            session.handle(), "CREATE TRIGGER no_delete BEFORE DELETE ON tbl_messageinfo BEGIN SELECT RAISE(ABORT, 'no'); END");
        ASSERT_TRUE(statement.run());
    }
    // A record loaded for an id that is no longer stored has no title, and this check treats that
    // as deleted.
    static bool stored(const std::string& id) { return MessageInfo::initById(id)->mTitle.has_value(); }

    std::shared_ptr<PVAMessageVC> screen;
};

TEST_F(MessageListTest, PagesOfTwentyFollowThePullUps) {
    struct Case {
        int stored;
        // Titles listed at start, then after each pull-up; the footer after each.
        std::vector<int> listed;
        std::vector<bool> footer;
        std::vector<int> pageIndex;
    };
    // With 45 stored, the list shows 20 at start, 40 after the first pull-up and 45 after the
    // second. The footer stays until the last page comes back short, and the page index counts the
    // pulls: 0, 1, 2. With exactly 20 stored the footer still shows, but the pull-up finds
    // nothing, hides the footer and leaves the index at 0.
    const std::vector<Case> cases = {
        {0, {0, 0}, {false, false}, {0, 0}},
        {20, {20, 20}, {true, false}, {0, 0}},
        {45, {20, 40, 45}, {true, true, false}, {0, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Each case starts from an empty database, so earlier cases leave no messages behind.
        PVADatabaseManager::resetForTests();
        storeNumbered(c.stored);
        open();
        EXPECT_EQ(screen->pageCount(), 20);
        EXPECT_EQ(emptyTextShown(), c.stored == 0);
        EXPECT_FALSE(overlayShown()) << "the overlay goes once the page is read";
        for (size_t step = 0; step < c.listed.size(); ++step) {
            SCOPED_TRACE(step);
            if (step > 0) ASSERT_TRUE(pullUp()) << driver.lastFailure();
            EXPECT_EQ(rows(), c.listed[step]);
            EXPECT_EQ(titles(), numbered(1, c.listed[step]));
            EXPECT_EQ(footerShown(), c.footer[step]);
            EXPECT_EQ(screen->pageIndex(), c.pageIndex[step]);
            if (!c.footer[step]) break;  // a hidden footer is not pulled
        }
        if (c.stored == 0) continue;
        EXPECT_FALSE(emptyTextShown());
        EXPECT_EQ(screen->refreshHeaderView()->alpha(), 1) << "the header is back once the pull-up ended";

        // A pull-down starts again from the first page.
        ASSERT_TRUE(pullDown()) << driver.lastFailure();
        EXPECT_EQ(titles(), numbered(1, 20));
        EXPECT_EQ(screen->pageIndex(), 0);
        EXPECT_TRUE(footerShown());
        EXPECT_EQ(screen->refreshFooterView()->alpha(), 1);
    }
}

TEST_F(MessageListTest, NewestFirstWithTheirTimeTitleAndContent) {
    store(10, "早的", "第一条");
    store(30, "晚的", "第二条");
    open();
    // Minute 30 is later than minute 10, so 晚的 lists above 早的 and fills the first cell.
    ASSERT_EQ(titles(), (std::vector<std::string>{"晚的", "早的"}));
    auto cell = std::dynamic_pointer_cast<PVAMessageCell>(screen->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->mTimeLabel->text(), "2016-01-01 00:30:00");
    EXPECT_EQ(cell->mTitleLabel->text(), "晚的");
    EXPECT_EQ(cell->mContentLabel->text(), "第二条");
    EXPECT_TRUE(driver.isShowing("我的消息"));
}

// An untitled message stays unlisted but takes no place on a page: the page
// still holds twenty messages, the footer shows, the later ones are reached.
TEST_F(MessageListTest, AnUntitledMessageNeverHidesLaterOnes) {
    // Message 5 gets an empty title. The first page still shows twenty titles, 1 to 4 and 6 to 21,
    // and the pull-up adds 22 to 25, making 24 rows.
    for (int i = 1; i <= 25; ++i) store(1000 - i, i == 5 ? "" : "消息" + std::to_string(i));
    open();
    EXPECT_EQ(rows(), 20);
    EXPECT_TRUE(footerShown());
    ASSERT_TRUE(pullUp());
    EXPECT_EQ(rows(), 24);
    EXPECT_FALSE(footerShown());
    std::vector<std::string> expected;
    for (int i = 1; i <= 25; ++i)
        if (i != 5) expected.push_back("消息" + std::to_string(i));
    EXPECT_EQ(titles(), expected);
}

TEST_F(MessageListTest, AHiddenFooterNeverStarts) {
    storeNumbered(5);
    open();
    ASSERT_FALSE(footerShown());
    // With the footer hidden, the pull-up starts nothing, so neither the rows nor the page index
    // change despite the new messages.
    storeNumbered(30);  // more arrive while the list is open
    pullUp();
    EXPECT_FALSE(screen->refreshFooterView()->isRefreshing());
    EXPECT_EQ(rows(), 5);
    EXPECT_EQ(screen->pageIndex(), 0);
    // A pull-down lists them.
    ASSERT_TRUE(pullDown());
    EXPECT_EQ(rows(), 20);
    EXPECT_TRUE(footerShown());
}

TEST_F(MessageListTest, RowHeightsComeFromTheMeasuredContent) {
    const platform::Font font = platform::Font::fontWithName("Helvetica", 14);
    const double width = platform::Screen::main().width - 20;
    const std::string longText(400, 'x');
    struct Case {
        const char* name;
        std::string content;
    };
    const std::vector<Case> cases = {
        {"one line", "你好"},
        {"wrapped", longText},
        {"line breaks", "一\n二\n三"},
        {"chinese wrapped at any character", std::string(60, 'a') + "中文中文中文中文中文中文中文中文中文中文中文"},
        {"empty", ""},
    };
    // The cases are stored at minutes 100 down to 96, so they list in vector order and row i shows
    // case i.
    for (size_t i = 0; i < cases.size(); ++i) store(100 - static_cast<int>(i), cases[i].name, cases[i].content);
    open();
    auto table = screen->tableView();
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const double h = font.measure(cases[i].content, width, platform::LineBreakMode::CharWrap).height;
        // A non-empty row is its measured text height plus 110. On a screen 414 wide the text box
        // is 394 wide, and a text measured at 34 gives a row of 144. An empty content gives a
        // zero-height row.
        const double expected = cases[i].content.empty() ? 0 : h + 110;
        EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath({0, static_cast<int64_t>(i)}).height(), expected);
        EXPECT_DOUBLE_EQ(PVAMessageVC::boundingSizeWithString(cases[i].content).height, h);
        if (cases[i].content.empty()) continue;
        table->scrollToRowAtIndexPath({0, static_cast<int64_t>(i)}, platform::TableViewScrollPosition::Top, false);
        driver.pump();
        auto cell = std::dynamic_pointer_cast<PVAMessageCell>(table->cellForRowAtIndexPath({0, static_cast<int64_t>(i)}));
        ASSERT_TRUE(cell);
        // The content label sits 10 in and 80 down at the measured height. It lies inside a
        // content view placed 40 down, 50 taller than the text and as wide as the screen.
        EXPECT_EQ(cell->mContentLabel->frame(), (platform::Rect{10, 80, width, h}));
        EXPECT_EQ(cell->mContentView->frame(), (platform::Rect{0, 40, width + 20, h + 50}));
    }
    // A long text wraps past three lines. A far longer one is still capped by the height of the
    // box it is measured in.
    EXPECT_GT(PVAMessageVC::boundingSizeWithString(longText).height, 3 * font.lineHeight());
    // A text longer than the box counts only the lines that fit in it.
    EXPECT_LE(PVAMessageVC::boundingSizeWithString(std::string(20000, 'x')).height, 1000);
}

TEST_F(MessageListTest, DeletingAsksFirst) {
    storeNumbered(3);
    open();
    ASSERT_TRUE(driver.swipeRowShowing("消息2")) << driver.lastFailure();
    ASSERT_TRUE(driver.tapText("删除")) << driver.printScreen();
    EXPECT_EQ(driver.alertMessage(), "你确定要删除消息？");
    // The confirmation has a message but no title, and cancel is listed before confirm.
    EXPECT_EQ(driver.alertTitle(), std::nullopt);
    EXPECT_EQ(driver.alertButtons(), (std::vector<std::string>{"取消", "确定"}));

    ASSERT_TRUE(driver.tapAlertButton("取消"));
    EXPECT_EQ(screen->tableView()->deleteConfirmationButton(), nullptr) << "the row's delete control closes";
    EXPECT_EQ(titles(), numbered(1, 3));
    // m998 is 消息2, the swiped row, so it must survive the cancel. After the confirm only m998
    // goes, while m999 and m997 stay.
    EXPECT_TRUE(stored("m998"));

    ASSERT_TRUE(driver.swipeRowShowing("消息2"));
    ASSERT_TRUE(driver.tapText("删除"));
    ASSERT_TRUE(driver.tapAlertButton("确定"));
    EXPECT_EQ(titles(), (std::vector<std::string>{"消息1", "消息3"}));
    EXPECT_FALSE(stored("m998"));
    EXPECT_TRUE(stored("m999"));
    EXPECT_TRUE(stored("m997"));
}

TEST_F(MessageListTest, DeletingTheLastRowLeavesNoEmptyTextUntilAPullDown) {
    storeNumbered(1);
    open();
    ASSERT_TRUE(driver.swipeRowShowing("消息1"));
    ASSERT_TRUE(driver.tapText("删除"));
    ASSERT_TRUE(driver.tapAlertButton("确定"));
    EXPECT_EQ(rows(), 0);
    // Removing the last row does not show the empty text by itself; only the reload from a
    // pull-down does.
    EXPECT_FALSE(emptyTextShown());
    ASSERT_TRUE(pullDown());
    EXPECT_TRUE(emptyTextShown());
    EXPECT_FALSE(footerShown());
}

// An empty first page on a pull-down shows "没有消息" but leaves the rows
// that were listed.
TEST_F(MessageListTest, AnEmptyPullDownKeepsTheListedRows) {
    storeNumbered(2);
    open();
    // Deletes both messages straight from the database, so the screen still lists them while the
    // next read finds nothing. After that read the content view stays visible and the footer
    // hides.
    for (const char* id : {"m999", "m998"}) ASSERT_TRUE(MessageInfo::initById(id)->deleteItem());
    ASSERT_TRUE(pullDown());
    EXPECT_EQ(titles(), numbered(1, 2));
    EXPECT_EQ(rows(), 2);
    EXPECT_FALSE(screen->contentView()->isHidden());
    EXPECT_EQ(screen->pageIndex(), 0);
    EXPECT_FALSE(footerShown());
}

TEST_F(MessageListTest, ADeleteTheDatabaseRefusesKeepsTheRow) {
    storeNumbered(2);
    open();
    breakDeletes();
    ASSERT_TRUE(driver.swipeRowShowing("消息1"));
    ASSERT_TRUE(driver.tapText("删除"));
    ASSERT_TRUE(driver.tapAlertButton("确定"));
    // The failed delete shows no alert and leaves both the row and the stored message in place.
    EXPECT_EQ(driver.alert(), nullptr);
    EXPECT_EQ(titles(), numbered(1, 2));
    EXPECT_TRUE(stored("m999"));
}

// Pages are counted by row at the moment of the pull: a delete shifts what
// the next pull-up reads until a pull-down.
TEST_F(MessageListTest, APullUpAfterADeleteReadsByOffset) {
    storeNumbered(25);
    open();
    ASSERT_TRUE(driver.swipeRowShowing("消息1"));
    ASSERT_TRUE(driver.tapText("删除"));
    ASSERT_TRUE(driver.tapAlertButton("确定"));
    // After 消息1 is deleted, the list shows nineteen rows, 消息2 to 消息20, and 24 messages remain
    // stored. The pull-up reads page index 1, meaning offset 20 of those 24.
    ASSERT_TRUE(pullUp());
    // Rows 21 to 24 of what is stored now: 消息22 to 消息25; 消息21 is skipped.
    std::vector<std::string> expected = numbered(2, 20);
    for (auto& t : numbered(22, 25)) expected.push_back(t);
    EXPECT_EQ(titles(), expected);
}

}  // namespace
