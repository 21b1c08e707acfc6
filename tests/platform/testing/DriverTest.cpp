/*
 * Drives whole screens through the testing Driver as a user would: it finds views by their text,
 * taps, types, scrolls, swipes table rows, answers alerts and advances the main-queue clock. It
 * then checks both what the screen shows and what delegates received. Two small view controllers
 * give the end-to-end test a real navigation path: a greeting screen pushes a detail screen, and
 * the detail screen asks through an alert before deleting. Each test builds its view tree in the
 * fixture's window, and the fixture's TestContext and alert resets keep one test's state out of
 * the next. Many checks read lastFailure to see why the Driver refused an action.
 */
#include <gtest/gtest.h>

#include "platform/core/Foundation.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/Screen.h"
#include "platform/testing/Driver.h"
#include "platform/testing/TestContext.h"
#include "platform/ui/AlertLayout.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

using namespace platform;
using platform::testing::Driver;

namespace {

// Wraps a plain callback as a touch-up-inside target, so tests only say what a tap does. The
// target object is null, and the callback is moved into a handler that ignores the Control it is
// given.
std::shared_ptr<Button> makeButton(Rect frame, const std::string& title, std::function<void()> action) {
    auto b = Button::create(frame);
    b->setTitle(title);
    b->addTarget(
        nullptr, [action = std::move(action)](Control&) { action(); }, ControlEventTouchUpInside);
    return b;
}

// The second screen: deleting asks first.
class DetailScreen : public ViewController, public AlertViewDelegate {
public:
    // Button indexes the alert reported, in order. The end-to-end test expects exactly {1} after
    // one confirmation.
    std::vector<int64_t> answers;

    void viewDidLoad() override {
        status_ = Label::create({20, 100, 200, 20});
        status_->setText("详情");
        view()->addSubview(status_);
        // Captured weakly so that the button's handler, which lives in this screen's own view
        // tree, does not own the screen. The lock simply fails once the screen is gone.
        std::weak_ptr<ViewController> weakSelf = weak_from_this();
        view()->addSubview(makeButton({20, 140, 100, 40}, "删除", [weakSelf] {
            // weak_from_this is typed as the ViewController base, so the cast recovers
            // DetailScreen to reach askToDelete.
            if (auto self = std::dynamic_pointer_cast<DetailScreen>(weakSelf.lock())) self->askToDelete();
        }));
    }
    // With cancel "取消" at index 0 and "确定" at 1, index 1 means the user confirmed. Any other
    // index, cancel included, shows the cancelled text.
    void alertViewClickedButtonAtIndex(AlertView&, int64_t index) override {
        answers.push_back(index);
        status_->setText(index == 1 ? "已删除" : "已取消");
    }

private:
    void askToDelete() {
        // shared_from_this yields the ViewController base, so a dynamic cast across to the
        // AlertViewDelegate side is needed to pass this screen as the alert's delegate.
        auto self = std::dynamic_pointer_cast<AlertViewDelegate>(shared_from_this());
        AlertView::initWithTitle("确认删除？", "删除后不能恢复", self, "取消", {"确定"})->show();
    }
    std::shared_ptr<Label> status_;
};

// The first screen: a greeting button and a way on.
class GreetingScreen : public ViewController {
public:
    // Tag 1 on the greeting label is what printScreen shows as "#1". The greeting button holds the
    // label itself. The next-page button holds the screen only weakly and pushes a new
    // DetailScreen, animated, onto the navigation controller.
    void viewDidLoad() override {
        auto label = Label::create({20, 100, 200, 20});
        label->setText("你好");
        label->setTag(1);
        view()->addSubview(label);
        view()->addSubview(makeButton({20, 140, 100, 40}, "打招呼", [label] { label->setText("已点击"); }));
        std::weak_ptr<ViewController> weakSelf = weak_from_this();
        view()->addSubview(makeButton({20, 200, 100, 40}, "下一页", [weakSelf] {
            if (auto self = weakSelf.lock())
                self->navigationController()->pushViewController(std::make_shared<DetailScreen>(), true);
        }));
    }
};

}  // namespace

class DriverTest : public ::testing::Test {
protected:
    // Declared first, so the context is built before the window and destroyed after it.
    platform::testing::TestContext context;
    std::shared_ptr<Window> window = Window::create(Screen::main().bounds());
    Driver driver;

    // The destructor body runs before members are destroyed, so the reset at the end happens while
    // the window and context still exist.
    DriverTest() { AlertView::resetForTests(); }
    ~DriverTest() override { AlertView::resetForTests(); }

    // Puts one content view inside a bare ViewController and makes that controller the key
    // window's root. It returns the controller so a test can add views over the content, as the
    // covering cases do.
    std::shared_ptr<ViewController> show(std::shared_ptr<View> content) {
        auto screen = std::make_shared<ViewController>();
        screen->view()->addSubview(std::move(content));
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        return screen;
    }
};

TEST_F(DriverTest, AUserGreetsOpensTheDetailsAndConfirmsTheDeletion) {
    auto nav =
        NavigationController::initWithRootViewController<NavigationController>(std::make_shared<GreetingScreen>());
    // With the bar hidden, the greeting screen's own views are all that is on screen.
    nav->setNavigationBarHidden(true);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();

    EXPECT_TRUE(driver.isShowing("你好"));
    ASSERT_TRUE(driver.tapText("打招呼")) << driver.lastFailure();
    EXPECT_TRUE(driver.isShowing("已点击"));

    ASSERT_TRUE(driver.tapText("下一页")) << driver.lastFailure();
    // The push must have made a DetailScreen the top controller. The pointer is kept so its
    // recorded answers can be read at the end.
    auto detail = std::dynamic_pointer_cast<DetailScreen>(nav->topViewController());
    ASSERT_NE(detail, nullptr);
    EXPECT_FALSE(driver.isShowing("已点击"));  // the first screen left the window
    EXPECT_TRUE(driver.isShowing("详情"));

    ASSERT_TRUE(driver.tapText("删除")) << driver.lastFailure();
    EXPECT_EQ(driver.alertTitle(), "确认删除？");
    EXPECT_EQ(driver.alertMessage(), "删除后不能恢复");
    EXPECT_EQ(driver.alertButtons(), (std::vector<std::string>{"取消", "确定"}));
    // findByText still locates the delete button behind the alert; only the tap is refused.
    EXPECT_FALSE(driver.tap(driver.findByText("删除")));  // the alert covers the screen
    ASSERT_TRUE(driver.tapText("确定")) << driver.lastFailure();

    // After the click the alert is gone, one answer was recorded, and the status label shows the
    // deleted text.
    EXPECT_EQ(driver.alert(), nullptr);
    EXPECT_EQ(detail->answers, (std::vector<int64_t>{1}));
    EXPECT_TRUE(driver.isShowing("已删除"));
}

TEST_F(DriverTest, HiddenDisabledCoveredAndOffScreenViewsRefuseTaps) {
    // Each case starts from a fresh Driver and a new 375x667 holder with a button at
    // (10,10,80,30), applies one change through arrange, then taps. A landed tap must run the
    // action once and leave lastFailure empty. A refused one must leave taps at 0 and give a
    // reason.
    struct Case {
        const char* what;
        std::function<void(Button&, View& root)> arrange;
        bool tapped;
    };
    std::vector<Case> cases = {
        {"plain", [](Button&, View&) {}, true},
        {"hidden", [](Button& b, View&) { b.setHidden(true); }, false},
        {"transparent", [](Button& b, View&) { b.setAlpha(0); }, false},
        {"disabled", [](Button& b, View&) { b.setEnabled(false); }, false},
        {"hidden parent", [](Button& b, View&) { b.superview()->setHidden(true); }, false},
        {"covered",
         [](Button&, View& root) {
             // Added to the screen's root after the holder, a plain 400x400 view lies over the
             // button and takes the touch.
             root.addSubview(View::create({0, 0, 400, 400}));
         },
         false},
        {"covered by a label",
         [](Button&, View& root) {
             // Same frame as the covering view above, but a label, so this case expects the tap to
             // land.
             auto label = Label::create({0, 0, 400, 400});
             label->setText("遮挡");
             root.addSubview(label);  // labels let touches through
         },
         true},
        {"off screen",
         [](Button& b, View&) {
             // x 500 lies past the right edge of the 375-point-wide screen.
             b.setFrame({500, 10, 80, 30});
         },
         false},
        {"scrolled out",
         [](Button& b, View&) {
             // A 100-point-tall scroller at offset 0 shows content y 0 to 100. Moving the button
             // into it at y 500 keeps it in the content but outside what is visible.
             auto scroller = ScrollView::create({0, 0, 375, 100});
             scroller->setContentSize({375, 1000});
             b.superview()->addSubview(scroller);
             // shared_from_this on the Button reference gives the owning pointer that addSubview
             // takes.
             scroller->addSubview(b.shared_from_this());
             b.setFrame({10, 500, 80, 30});
         },
         false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        int taps = 0;
        // A fresh Driver per case, so a reason left by an earlier case cannot spoil the empty
        // check.
        driver = Driver();
        auto holder = View::create({0, 0, 375, 667});
        auto button = makeButton({10, 10, 80, 30}, "确定", [&taps] { ++taps; });
        holder->addSubview(button);
        auto screen = show(holder);
        c.arrange(*button, *screen->view());
        EXPECT_EQ(driver.tap(button), c.tapped) << driver.lastFailure();
        EXPECT_EQ(taps, c.tapped ? 1 : 0);
        EXPECT_EQ(driver.lastFailure().empty(), c.tapped);
    }
}

TEST_F(DriverTest, AButtonThatDisablesItselfInItsActionWasStillTapped) {
    int taps = 0;
    auto holder = View::create({0, 0, 375, 667});
    std::weak_ptr<Button> weak;
    // The action holds the button weakly, so it does not own the button it disables. weak is
    // filled in once the button exists.
    auto button = makeButton({10, 10, 80, 30}, "喜欢", [&taps, &weak] {
        ++taps;
        if (auto b = weak.lock()) b->setEnabled(false);
    });
    weak = button;
    holder->addSubview(button);
    show(holder);
    // The tap counts even though the action leaves the button disabled. The second tap then meets
    // a disabled button and does not run the action.
    EXPECT_TRUE(driver.tap(button)) << driver.lastFailure();
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(driver.tap(button));  // now it is disabled
    EXPECT_EQ(taps, 1);
}

TEST_F(DriverTest, TypingGoesThroughTheFieldDelegateOneKeyAtATime) {
    struct FourDigits : TextFieldDelegate {
        int asked = 0;
        // Called once per key. With the field holding "1234", an empty range and s = "5", 4 - 0 +
        // 1 = 5 exceeds 4, so the key is refused. Lengths are counted in UTF-16 units.
        std::optional<bool> shouldChangeCharactersInRange(TextField& f, Range range, const std::string& s) override {
            ++asked;
            return utf16Length(f.text()) - range.length + utf16Length(s) <= 4;
        }
    };
    auto delegate = std::make_shared<FourDigits>();
    auto field = TextField::create({10, 10, 200, 30});
    field->setPlaceholder("验证码");
    field->setDelegate(delegate);
    show(field);

    // The empty field is found through its placeholder text.
    EXPECT_FALSE(driver.typeText(driver.findByText("验证码"), "123456"));  // the last two keys are refused
    EXPECT_EQ(field->text(), "1234");
    // All six keys reached the delegate, including the two it refused.
    EXPECT_EQ(delegate->asked, 6);
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(driver.clearText(field)) << driver.lastFailure();
    EXPECT_EQ(field->text(), "");
    // Once disabled and no longer first responder, the field must refuse typing and stay empty.
    field->setEnabled(false);
    field->resignFirstResponder();
    EXPECT_FALSE(driver.typeText(field, "1"));
    EXPECT_EQ(field->text(), "");
}

TEST_F(DriverTest, ScrollingBringsPagedContentIntoView) {
    auto pages = ScrollView::create({0, 0, 375, 667});
    pages->setPagingEnabled(true);
    // Two pages, each one screen wide. Content is 750 points across, so the label at content x 395
    // stays off screen until the page turns.
    pages->setContentSize({375 * 2, 667});
    auto second = Label::create({375 + 20, 100, 200, 20});
    second->setText("第二页");
    pages->addSubview(second);
    show(pages);

    EXPECT_FALSE(driver.isShowing("第二页"));
    // A 300-point leftward drag is less than a full page. Once the deceleration time has passed,
    // paging is expected to settle on offset 375, where the label sits at screen x 20.
    ASSERT_TRUE(driver.scroll(pages, {-300, 0})) << driver.lastFailure();
    driver.advance(ScrollView::kDecelerationDuration);
    EXPECT_EQ(pages->contentOffset().x, 375);
    EXPECT_TRUE(driver.isShowing("第二页"));
}

TEST_F(DriverTest, SelectingARowOffScreenScrollsToItFirst) {
    struct Rows : TableViewDataSource, TableViewDelegate {
        std::vector<IndexPath> selected;
        // Rows 0 to 39, so {0, 40} at the end is past the last row and must be refused.
        int64_t numberOfRowsInSection(TableView&, int64_t) override { return 40; }
        std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& p) override {
            auto cell = table.dequeueReusableCellWithIdentifier("row");
            if (!cell) cell = TableViewCell::initWithStyle(TableViewCellStyle::Default, "row");
            cell->textLabel()->setText("第" + std::to_string(p.row) + "行");
            return cell;
        }
        void didSelectRowAtIndexPath(TableView&, const IndexPath& p) override { selected.push_back(p); }
    };
    auto rows = std::make_shared<Rows>();
    // The table starts 64 points down and is 603 tall, so early rows show and row 30 does not.
    auto table = TableView::create({0, 64, 375, 603});
    table->setDataSource(rows);
    table->setDelegate(rows);
    show(table);

    EXPECT_TRUE(driver.isShowing("第0行"));
    EXPECT_FALSE(driver.isShowing("第30行"));
    // selectRow must bring row 30 into view and select it. The delegate records {0, 30} once, and
    // the row's text is then showing.
    ASSERT_TRUE(driver.selectRow(table, {0, 30})) << driver.lastFailure();
    EXPECT_EQ(rows->selected, (std::vector<IndexPath>{{0, 30}}));
    EXPECT_TRUE(driver.isShowing("第30行"));
    EXPECT_FALSE(driver.selectRow(table, {0, 40}));
}

// A swipe reaches only a row a finger could reach, and only one that offers deletion.
TEST_F(DriverTest, SwipingARowShowsItsDeleteControlWhereTheRowOffersOne) {
    struct Cards : TableViewDataSource, TableViewDelegate {
        int64_t numberOfRowsInSection(TableView&, int64_t) override { return 3; }
        std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath& p) override {
            auto cell = TableViewCell::initWithStyle(TableViewCellStyle::Default, "");
            // Row 0 reads "标题" and, per editingStyleForRowAtIndexPath, offers no deletion. Rows 1
            // and 2 read "卡1" and "卡2" and offer Delete.
            cell->textLabel()->setText(p.row == 0 ? "标题" : "卡" + std::to_string(p.row));
            return cell;
        }
        TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView&, const IndexPath& p) override {
            return p.row == 0 ? TableViewCellEditingStyle::None : TableViewCellEditingStyle::Delete;
        }
    };
    auto cards = std::make_shared<Cards>();
    auto table = TableView::create({0, 64, 375, 603});
    table->setDataSource(cards);
    table->setDelegate(cards);
    auto screen = show(table);

    EXPECT_FALSE(driver.swipeRowShowing("标题"));
    EXPECT_NE(driver.lastFailure().find("offers no delete control"), std::string::npos) << driver.lastFailure();
    ASSERT_TRUE(driver.swipeRowShowing("卡2")) << driver.lastFailure();
    // The swiped row now holds the delete confirmation, whose "删除" control is on screen.
    EXPECT_EQ(table->deleteConfirmationIndexPath(), (IndexPath{0, 2}));
    EXPECT_TRUE(driver.isShowing("删除"));

    // An alert with no delegate blocks the swipe to row 1 until it is answered.
    AlertView::initWithTitle(std::nullopt, "稍等", {}, "确定")->show();
    EXPECT_FALSE(driver.swipeRow(table, {0, 1}));
    ASSERT_TRUE(driver.tapAlertButton("确定"));
    // A plain full-screen view over the table then blocks the same swipe, and the reason names it
    // covered.
    auto cover = View::create({0, 0, 375, 667});
    screen->view()->addSubview(cover);
    EXPECT_FALSE(driver.swipeRow(table, {0, 1}));
    EXPECT_NE(driver.lastFailure().find("covered"), std::string::npos) << driver.lastFailure();
    // Neither refused swipe moved the delete confirmation off row 2.
    EXPECT_EQ(table->deleteConfirmationIndexPath(), (IndexPath{0, 2}));
}

TEST_F(DriverTest, AdvancingTheClockRunsTimersAndPumpUntilWaitsForACondition) {
    auto label = Label::create({10, 10, 100, 20});
    label->setText("3");
    show(label);
    int left = 3;
    // Repeats every second, counting the label down from left = 3. Advancing 2.0 seconds fires it
    // twice: 3 to 2 to 1.
    auto timer = Timer::scheduled(1.0, true, [&] { label->setText(std::to_string(--left)); });
    driver.advance(2.0);
    EXPECT_TRUE(driver.isShowing("1"));
    // Work posted to the main queue waits to be pumped. pumpUntil must run it and report true once
    // the text shows.
    MainQueue::async([&] { label->setText("完成"); });
    EXPECT_TRUE(driver.pumpUntil([&] { return driver.isShowing("完成"); }));
    // Stopped before left and label go out of scope, since the callback refers to both.
    timer->invalidate();
}

TEST_F(DriverTest, TextTypedIntoAnAlertReachesItsDelegate) {
    // Reads the alert's first text field inside the click callback, capturing what was typed at
    // the moment of the tap.
    struct Reader : AlertViewDelegate {
        std::string typed;
        int64_t index = -1;
        void alertViewClickedButtonAtIndex(AlertView& alert, int64_t i) override {
            index = i;
            typed = alert.textFieldAtIndex(0)->text();
        }
    };
    show(View::create({0, 0, 10, 10}));
    auto reader = std::make_shared<Reader>();
    // No cancel and one other button, so "确定" is index 0 and index 3 does not exist.
    auto alert = AlertView::initWithTitle("请输入身份证", std::nullopt, reader, std::nullopt, {"确定"});
    alert->setAlertViewStyle(AlertViewStyle::PlainTextInput);
    alert->show();
    ASSERT_TRUE(driver.typeInAlert("11010519491231002X")) << driver.lastFailure();
    EXPECT_FALSE(driver.tapAlertButton(3));
    ASSERT_TRUE(driver.tapAlertButton(0)) << driver.lastFailure();
    EXPECT_EQ(reader->index, 0);
    EXPECT_EQ(reader->typed, "11010519491231002X");
    EXPECT_FALSE(driver.tapAlertButton("确定"));  // it is gone
}

TEST_F(DriverTest, PrintScreenOutlinesOnlyWhatIsVisible) {
    auto nav =
        NavigationController::initWithRootViewController<NavigationController>(std::make_shared<GreetingScreen>());
    nav->setNavigationBarHidden(true);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    auto hiddenLabel = Label::create({0, 300, 50, 20});
    hiddenLabel->setText("看不见");
    hiddenLabel->setHidden(true);
    nav->topViewController()->view()->addSubview(hiddenLabel);

    // Each line indents two spaces per level and gives the view kind, "#tag" when a tag is set,
    // the frame, the controller class in angle brackets for a controller's view, and quoted text.
    // The first line is the window itself.
    std::string screen = driver.printScreen();
    EXPECT_EQ(screen.substr(0, screen.find('\n')), "Window (0,0,375,667)");
    EXPECT_NE(screen.find("  View (0,0,375,667) <NavigationController>\n"
                          "    View (0,0,375,667) <GreetingScreen>\n"
                          "      Label #1 (20,100,200,20) \"你好\"\n"
                          "      Button (20,140,100,40) \"打招呼\""),
              std::string::npos)
        << screen;
    // The hidden label and the hidden navigation bar get no line at all.
    EXPECT_EQ(screen.find("看不见"), std::string::npos);
    EXPECT_EQ(screen.find("NavigationBar"), std::string::npos);
}

// A finger on the alert reaches only its buttons, where they are drawn: a
// point on one taps it (a disabled one refuses), any other point fails and
// the alert stays.
TEST_F(DriverTest, ATapAtAPointOnTheAlertTapsTheButtonDrawnThere) {
    // Records every click. It also lets the test switch off the first other button, "确定", through
    // alertViewShouldEnableFirstOtherButton.
    struct Answers : AlertViewDelegate {
        std::vector<int64_t> clicked;
        bool enableFirstOther = true;
        void alertViewClickedButtonAtIndex(AlertView&, int64_t i) override { clicked.push_back(i); }
        std::optional<bool> alertViewShouldEnableFirstOtherButton(AlertView&) override { return enableFirstOther; }
    };
    bool tappedUnder = false;
    // A full-screen button under the alert shows whether any tap leaked past it.
    show(makeButton({0, 0, 375, 667}, "底下", [&] { tappedUnder = true; }));
    auto answers = std::make_shared<Answers>();
    auto alert = AlertView::initWithTitle("确认删除？", "删除后不能恢复", answers, "取消", {"确定"});
    auto size = window->frame().size;
    auto centre = [](Rect r) { return Point{r.midX(), r.midY()}; };

    alert->show();
    // Computed once for the shown alert; the same rects are reused after the alert is shown again.
    auto layout = AlertLayout::of(*alert, size);
    ASSERT_EQ(layout.buttons.size(), 2u);
    // The message, the title, a point outside the box and a point just above the first button.
    // None of them is a button, so each tap fails, names the alert as the reason and leaves the
    // alert shown.
    for (Point p : {centre(layout.messageBox), centre(layout.titleBox), Point{5, 5},
                    Point{layout.box.midX(), layout.buttons[0].minY() - 1}}) {
        EXPECT_FALSE(driver.tapAt(p)) << p.x << "," << p.y;
        EXPECT_NE(driver.lastFailure().find("an alert is up"), std::string::npos) << driver.lastFailure();
        EXPECT_EQ(driver.alert(), alert);
    }
    // While the delegate disables "确定", a tap at its centre is refused and nothing is clicked.
    answers->enableFirstOther = false;
    EXPECT_FALSE(driver.tapAt(centre(layout.buttons[1])));  // "确定", disabled
    EXPECT_EQ(driver.alert(), alert);
    EXPECT_TRUE(answers->clicked.empty());

    ASSERT_TRUE(driver.tapAt(centre(layout.buttons[0]))) << driver.lastFailure();
    answers->enableFirstOther = true;
    // Shown again with "确定" enabled. A point one inside its maxX and maxY still counts as on the
    // button.
    alert->show();
    ASSERT_TRUE(driver.tapAt({layout.buttons[1].maxX() - 1, layout.buttons[1].maxY() - 1})) << driver.lastFailure();
    EXPECT_EQ(answers->clicked, (std::vector<int64_t>{0, 1}));
    EXPECT_EQ(driver.alert(), nullptr);
    EXPECT_FALSE(tappedUnder);
    ASSERT_TRUE(driver.tapAt(centre(layout.buttons[1])));  // the alert gone, the finger reaches the screen
    EXPECT_TRUE(tappedUnder);
}
