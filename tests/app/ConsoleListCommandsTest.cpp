/*
 * Drives the console's list commands (swipe left on a row, pull, pull up and pick) against a
 * screen that holds a table of cards with a refresh header and footer, above a picker.
 * CardListScreen is the data source and delegate for both the table and the picker. It records
 * each committed delete, each refresh start and each reported pick in its vectors, so each test
 * checks what a command caused by reading those records. The fixture sets the screen as the
 * window's root, shows the window and pumps the main queue once before any command runs. The
 * console's callback advances the main queue by half a second.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/Console.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/RefreshFooterView.h"
#include "platform/ui/RefreshHeaderView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/testing/TestContext.h"

using namespace platform;

namespace {

// A list of cards that pages and deletes, above a picker of banks.
class CardListScreen : public ViewController,
                       public TableViewDataSource,
                       public TableViewDelegate,
                       public RefreshViewDelegate,
                       public PickerViewDataSource,
                       public PickerViewDelegate {
public:
    std::vector<std::string> cards;
    // The picker's rows, in this order. The tests pick index 3 by its text, and they also try a
    // name that is not in this list.
    std::vector<std::string> banks = {"中国工商银行", "中国农业银行", "中国银行", "中国建设银行", "交通银行"};
    std::shared_ptr<TableView> table;
    std::shared_ptr<RefreshHeaderView> header;
    std::shared_ptr<RefreshFooterView> footer;
    std::shared_ptr<PickerView> picker;
    // Gets "header" or "footer" each time a refresh begins, in call order, so a test can check
    // both which view fired and the sequence.
    std::vector<std::string> refreshed;
    // Only records the title. The row stays in cards, so later index paths in the same test keep
    // pointing at the same cards.
    std::vector<std::string> deleted;
    // Rows reported through didSelectRow. Picking the row that is already selected adds nothing
    // here.
    std::vector<int64_t> picked;

    void viewDidLoad() override {
        // Builds thirty rows, "尾号1001" through "尾号1030". The last ones start below the visible
        // part of the table, which the swipe and pull-up tests depend on.
        for (int i = 1; i <= 30; ++i) cards.push_back("尾号" + std::to_string(1000 + i));
        double w = Screen::main().width, h = Screen::main().height;
        // Starts 64 points down and stops 180 points above the bottom, which is exactly the band
        // the picker takes, so the two views do not overlap.
        table = TableView::create({0, 64, w, h - 64 - 180});
        // shared_from_this requires that the screen is already owned by a shared_ptr. The
        // fixture's make_shared provides that before viewDidLoad can run.
        table->setDataSource(std::dynamic_pointer_cast<TableViewDataSource>(shared_from_this()));
        table->setDelegate(std::dynamic_pointer_cast<TableViewDelegate>(shared_from_this()));
        view()->addSubview(table);
        auto self = std::dynamic_pointer_cast<RefreshViewDelegate>(shared_from_this());
        // The header and the footer get the same delegate. refreshViewBeginRefreshing tells them
        // apart by comparing addresses.
        header = RefreshHeaderView::attachTo(table, self);
        footer = RefreshFooterView::attachTo(table, self);
        picker = PickerView::create({0, h - 180, w, 180});
        picker->setDataSource(std::dynamic_pointer_cast<PickerViewDataSource>(shared_from_this()));
        picker->setDelegate(std::dynamic_pointer_cast<PickerViewDelegate>(shared_from_this()));
        view()->addSubview(picker);
    }

    int64_t numberOfRowsInSection(TableView&, int64_t) override { return static_cast<int64_t>(cards.size()); }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath& p) override {
        auto cell = TableViewCell::initWithStyle(TableViewCellStyle::Default, "");
        // at() throws on a row past the end instead of reading outside the vector.
        cell->textLabel()->setText(cards.at(static_cast<size_t>(p.row)));
        return cell;
    }
    void commitEditingStyle(TableView&, TableViewCellEditingStyle, const IndexPath& p) override {
        deleted.push_back(cards.at(static_cast<size_t>(p.row)));
    }

    // Ends the refresh at once, so the view is not still refreshing when the next pull arrives.
    void refreshViewBeginRefreshing(RefreshView& view) override {
        refreshed.push_back(&view == header.get() ? "header" : "footer");
        view.endRefreshing();
    }

    int64_t numberOfRowsInComponent(PickerView&, int64_t) override { return static_cast<int64_t>(banks.size()); }
    // Every component uses a fixed 40-point row height.
    std::optional<double> rowHeightForComponent(PickerView&, int64_t) override { return 40; }
    std::shared_ptr<View> viewForRow(PickerView& p, int64_t row, int64_t, std::shared_ptr<View>) override {
        // The label is inset 10 points from each side of the picker's width.
        auto label = Label::create({10, 10, p.width() - 20, 20});
        label->setText(banks.at(static_cast<size_t>(row)));
        return label;
    }
    void didSelectRow(PickerView&, int64_t row, int64_t) override { picked.push_back(row); }
};

class ConsoleListCommandsTest : public ::testing::Test {
protected:
    // The root controller has to be set before the window is made key and visible. The pump then
    // lets queued work run before the first command.
    void SetUp() override {
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        MainQueue::pump();
    }

    Console::Outcome run(const std::string& line) { return console.execute(line); }

    platform::testing::TestContext context;
    std::shared_ptr<Window> window = Window::create(Screen::main().bounds());
    std::shared_ptr<CardListScreen> screen = std::make_shared<CardListScreen>();
    std::ostringstream out;
    // The first option is a callback that moves the main queue's clock forward by 0.5 seconds.
    Console console{out, Console::Options{[] { MainQueue::advance(0.5); }, 0.05, false}};
};

TEST_F(ConsoleListCommandsTest, SwipeLeftOnARowShowsItsDeleteControl) {
    ASSERT_EQ(run("swipe left 尾号1003"), Console::Outcome::Done) << console.lastFailure();
    // Section 0, row 2 is "尾号1003", because card i = 3 was pushed at index 2.
    EXPECT_EQ(screen->table->deleteConfirmationIndexPath(), (IndexPath{0, 2}));
    // Tapping the delete control's title commits the delete for that row, which shows up in
    // deleted.
    ASSERT_EQ(run("tap 删除"), Console::Outcome::Done) << console.lastFailure();
    EXPECT_EQ(screen->deleted, std::vector<std::string>{"尾号1003"});

    // A row that is not on screen cannot be swiped until the list shows it.
    EXPECT_EQ(run("swipe left 尾号1030"), Console::Outcome::Failed);
    // The failure names the reason, so a swipe on an off-screen row is not silently ignored.
    EXPECT_NE(console.lastFailure().find("no visible row shows it"), std::string::npos) << console.lastFailure();
}

TEST_F(ConsoleListCommandsTest, SwipeLeftAloneStillScrollsAndGivesNoDeleteControl) {
    ASSERT_EQ(run("swipe up"), Console::Outcome::Done) << console.lastFailure();
    // A plain swipe up scrolls the table down its content, which moves the offset above zero.
    EXPECT_GT(screen->table->contentOffset().y, 0);
    // With no row text, swipe left is only a scroll gesture, so no row enters its delete state.
    run("swipe left");
    EXPECT_EQ(screen->table->deleteConfirmationIndexPath(), std::nullopt);
}

TEST_F(ConsoleListCommandsTest, PullRefreshesFromTheTopAndPullUpFromTheEnd) {
    ASSERT_EQ(run("pull"), Console::Outcome::Done) << console.lastFailure();
    EXPECT_EQ(screen->refreshed, std::vector<std::string>{"header"});
    ASSERT_EQ(run("pull up"), Console::Outcome::Done) << console.lastFailure();
    // Pull up reaches the footer, which is only possible after scrolling to the end of the thirty
    // rows.
    EXPECT_EQ(screen->refreshed, (std::vector<std::string>{"header", "footer"}));
    // From the end of the list, a pull down travels back to the top first.
    ASSERT_EQ(run("pull"), Console::Outcome::Done) << console.lastFailure();
    EXPECT_EQ(screen->refreshed, (std::vector<std::string>{"header", "footer", "header"}));

    // Hiding the footer keeps it attached, so the command still succeeds but starts no refresh.
    screen->footer->setHidden(true);
    ASSERT_EQ(run("pull up"), Console::Outcome::Done) << console.lastFailure();
    EXPECT_EQ(screen->refreshed.size(), 3u) << "a hidden footer loads nothing";
}

TEST_F(ConsoleListCommandsTest, PickTurnsTheVisiblePickerToTheRowShowingTheText) {
    ASSERT_EQ(run("pick 中国建设银行"), Console::Outcome::Done) << console.lastFailure();
    // Row 3 is the fourth name in banks, which matches the picked text.
    EXPECT_EQ(screen->picker->selectedRow(), 3);
    EXPECT_EQ(screen->picked, std::vector<int64_t>{3});
    ASSERT_EQ(run("pick 中国建设银行"), Console::Outcome::Done) << console.lastFailure();
    EXPECT_EQ(screen->picked, std::vector<int64_t>{3}) << "no turn, no news";
}

TEST_F(ConsoleListCommandsTest, FailedListCommandsSayWhy) {
    struct Case {
        std::string command;
        std::string reason;
    };
    // Each case pairs a command with a fragment of its failure message. The missing picker row and
    // the row missing from the table fail for different reasons.
    for (const Case& c : std::vector<Case>{{"pick 招商银行", "no row of the picker shows it"},
                                           {"pick", "pick which row"},
                                           {"pull sideways", "pull up"},
                                           {"swipe left 没有这行", "no visible row shows it"}}) {
        EXPECT_EQ(run(c.command), Console::Outcome::Failed) << c.command;
        EXPECT_NE(console.lastFailure().find(c.reason), std::string::npos)
            << c.command << ": " << console.lastFailure();
    }
    // Once the footer is detached there is nothing to pull up, and the message says so.
    screen->footer->detach();
    EXPECT_EQ(run("pull up"), Console::Outcome::Failed);
    EXPECT_NE(console.lastFailure().find("no visible list can be pulled up"), std::string::npos);
    screen->picker->setHidden(true);
    EXPECT_EQ(run("pick 中国银行"), Console::Outcome::Failed);
    EXPECT_NE(console.lastFailure().find("no picker is visible"), std::string::npos);
    // None of the failed commands above reached the delegate methods, so all three records stay
    // empty.
    EXPECT_TRUE(screen->picked.empty());
    EXPECT_TRUE(screen->deleted.empty());
    EXPECT_TRUE(screen->refreshed.empty());
}

TEST_F(ConsoleListCommandsTest, HelpListsTheListCommands) {
    // The help text has to carry the usage line of each list command.
    std::string help = console.help();
    for (const char* usage : {"swipe left TEXT", "pull up", "pick TEXT"})
        EXPECT_NE(help.find(usage), std::string::npos) << usage;
}

}  // namespace
