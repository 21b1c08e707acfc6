/*
 * Tests a container that slides and shrinks its content screen to uncover a left menu, checking
 * visibility, the content container's centre x and scale, hit testing and the order of appearance
 * callbacks. The fixture builds labelled content and menu screens and a recording delegate that
 * all write into the fixture's log, makes the container the window's root and drains the log with
 * take(), so each test starts from an empty log. Tests act through direct present and hide calls
 * or through a Driver that drags, taps and finds label text. Some tests loop over screen profiles,
 * setting Screen's profile before building a fresh window and container for it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/platform/RecordingController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/SideMenuController.h"
#include "platform/testing/Driver.h"

using namespace platform;
using platform::testing::Driver;

namespace {

// Writes each callback into the log; answers the pan callback with `allowPan`.
class RecordingMenuDelegate : public SideMenuDelegate {
public:
    // Delegate and screens write into one log, so their entries interleave in true call order.
    explicit RecordingMenuDelegate(EventLog log) : log_(std::move(log)) {}
    void sideMenuDidRecognizePanGesture(SideMenuController& menu, PanGestureRecognizer&) override {
        log_->push_back("delegate.pan");
        // Every pan callback overwrites the pan flag with allowPan, so the delegate's answer wins
        // over any flag a test set earlier.
        menu.setPanGestureEnabled(allowPan);
    }
    void sideMenuWillShowMenu(SideMenuController&, ViewController&) override { log_->push_back("delegate.willShow"); }
    void sideMenuDidShowMenu(SideMenuController&, ViewController&) override { log_->push_back("delegate.didShow"); }
    void sideMenuWillHideMenu(SideMenuController&, ViewController&) override { log_->push_back("delegate.willHide"); }
    void sideMenuDidHideMenu(SideMenuController&, ViewController&) override { log_->push_back("delegate.didHide"); }

    bool allowPan = true;

private:
    EventLog log_;
};

// A screen with one label, so the driver can tell what shows.
class LabelledScreen : public RecordingController {
public:
    // The name serves both as the screen's recording name and as the label text the driver
    // searches for.
    LabelledScreen(std::string name, EventLog log) : RecordingController(name, std::move(log)), text_(name) {}
    void viewDidLoad() override {
        RecordingController::viewDidLoad();
        // The label sits 20 points in; under the 0.7 scale it shows at 14 points in and 70 wide.
        auto label = Label::create({20, 100, 100, 20});
        label->setText(text_);
        view()->addSubview(label);
    }

private:
    std::string text_;
};

class SideMenuControllerTest : public ControllerTestBase {
protected:
    void SetUp() override {
        content = std::make_shared<LabelledScreen>("content", log);
        menuScreen = std::make_shared<LabelledScreen>("menu", log);
        sideMenu = SideMenuController::initWithContentViewController(content, menuScreen);
        // While the menu shows, the content's container centre x stands at screen width + 53;
        // every expected position below is derived from this.
        sideMenu->setContentViewInPortraitOffsetCenterX(53);
        delegate = std::make_shared<RecordingMenuDelegate>(log);
        sideMenu->setDelegate(delegate);
        window->setRootViewController(sideMenu);
        window->makeKeyAndVisible();
        // Drops the appearance entries from making the window visible.
        take();
    }

    // The content view's superview is the container that moves and scales; the content view itself
    // keeps its frame.
    double contentCenterX() const { return content->view()->superview()->centerX(); }
    double width() const { return Screen::main().width; }

    std::shared_ptr<LabelledScreen> content;
    std::shared_ptr<LabelledScreen> menuScreen;
    std::shared_ptr<SideMenuController> sideMenu;
    std::shared_ptr<RecordingMenuDelegate> delegate;
    Driver driver{window};
};

TEST_F(SideMenuControllerTest, PresentingSlidesTheContentByTheOffsetAndShowsTheMenu) {
    EXPECT_FALSE(sideMenu->isMenuVisible());
    EXPECT_FALSE(driver.isShowing("menu"));
    EXPECT_DOUBLE_EQ(contentCenterX(), width() / 2);

    sideMenu->presentLeftMenuViewController();
    EXPECT_TRUE(sideMenu->isMenuVisible());
    // On a 375-point screen the centre moves from 187.5 to 428.
    EXPECT_DOUBLE_EQ(contentCenterX(), width() + 53);
    EXPECT_TRUE(driver.isShowing("menu"));
    EXPECT_EQ(take(), (std::vector<std::string>{"delegate.willShow", "menu.willAppear", "menu.didAppear",
                                                 "delegate.didShow"}));

    // A second present on a shown menu changes nothing and logs nothing.
    sideMenu->presentLeftMenuViewController();  // already shown: nothing more
    EXPECT_TRUE(take().empty());

    sideMenu->hideMenuViewController();
    EXPECT_FALSE(sideMenu->isMenuVisible());
    EXPECT_DOUBLE_EQ(contentCenterX(), width() / 2);
    EXPECT_FALSE(driver.isShowing("menu"));
    EXPECT_EQ(take(), (std::vector<std::string>{"delegate.willHide", "menu.willDisappear", "menu.didDisappear",
                                                 "delegate.didHide"}));
}

TEST_F(SideMenuControllerTest, TheOffsetHoldsOnEveryScreenProfile) {
    // Each profile is width x height @ pixel scale.
    for (const char* profile : {"320x480@2", "320x568@2", "375x667@2", "414x736@3"}) {
        SCOPED_TRACE(profile);
        Screen::setProfile(ScreenProfile::parse(profile));
        auto screenContent = std::make_shared<ViewController>();
        auto menu = SideMenuController::initWithContentViewController(screenContent, std::make_shared<ViewController>());
        menu->setContentViewInPortraitOffsetCenterX(53);
        auto w = Window::create(Screen::main().bounds());
        w->setRootViewController(menu);
        w->makeKeyAndVisible();
        menu->presentLeftMenuViewController();
        EXPECT_DOUBLE_EQ(screenContent->view()->superview()->centerX(), Screen::main().width + 53);
    }
}

// Shown, the content stands at 0.7 of its size around its centre, so the menu's
// right side shows beside it: drawn, hit and printed at that frame.
TEST_F(SideMenuControllerTest, TheShownContentShrinksAroundItsCentreOnEveryScreenProfile) {
    // For 320x480: 0.7 gives 224 by 336, centred on x 373 and y 240, so x = 373 - 112 = 261 and y
    // = 240 - 168 = 72.
    struct Case {
        const char* profile;
        Rect shown;  // the content's frame in the window while the menu shows
    };
    const std::vector<Case> cases = {
        {"320x480@2", {261, 72, 224, 336}},
        {"320x568@2", {261, 85.2, 224, 397.6}},
        {"375x667@2", {296.75, 100.05, 262.5, 466.9}},
        {"414x736@3", {322.1, 110.4, 289.8, 515.2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        Screen::setProfile(ScreenProfile::parse(c.profile));
        // A fresh log per profile keeps these entries out of the fixture's log.
        auto screenLog = makeLog();
        auto shownContent = std::make_shared<LabelledScreen>("content", screenLog);
        auto menu = SideMenuController::initWithContentViewController(
            shownContent, std::make_shared<LabelledScreen>("menu", screenLog));
        menu->setContentViewInPortraitOffsetCenterX(53);
        auto w = Window::create(Screen::main().bounds());
        w->setRootViewController(menu);
        w->makeKeyAndVisible();
        Driver screenDriver(w);
        auto contentView = shownContent->view();
        const Rect full = Screen::main().bounds();
        // Before the menu shows, the content covers the whole screen.
        EXPECT_EQ(contentView->convertRectToView(contentView->bounds(), nullptr), full);

        menu->presentLeftMenuViewController();
        Rect shown = contentView->convertRectToView(contentView->bounds(), nullptr);
        // Values such as 85.2 come out of scaling, so each side is checked within 1e-9 rather than
        // exactly.
        EXPECT_NEAR(shown.x(), c.shown.x(), 1e-9);
        EXPECT_NEAR(shown.y(), c.shown.y(), 1e-9);
        EXPECT_NEAR(shown.width(), c.shown.width(), 1e-9);
        EXPECT_NEAR(shown.height(), c.shown.height(), 1e-9);
        EXPECT_DOUBLE_EQ(contentView->superview()->centerX(), full.width() + 53);
        // The content's own layout keeps its full size; only the container is scaled.
        EXPECT_EQ(contentView->bounds().size, full.size);

        // Just left of the shrunk content a finger finds the menu, just right of its edge the content.
        auto menuView = menu->leftMenuViewController()->view();
        double middle = full.height() / 2;
        // One point left of the shrunk content must hit the menu, so hit testing follows the
        // scaled frame rather than the full-size bounds.
        auto left = w->hitTest({shown.x() - 1, middle});
        ASSERT_TRUE(left);
        EXPECT_TRUE(left->isDescendantOf(menuView.get())) << screenDriver.printScreen();
        auto right = w->hitTest({shown.x() + 1, middle});
        ASSERT_TRUE(right);
        EXPECT_TRUE(right->isDescendantOf(contentView->superview().get()));
        // Below the shrunk content the menu shows too.
        auto below = w->hitTest({full.width() - 10, shown.maxY() + 1});
        ASSERT_TRUE(below);
        EXPECT_TRUE(below->isDescendantOf(menuView.get()));
        // The outline prints the container at its scaled frame.
        Rect printed = contentView->superview()->frame();
        EXPECT_NEAR(printed.x(), c.shown.x(), 1e-9);
        EXPECT_NEAR(printed.width(), c.shown.width(), 1e-9);

        // The content's label, shrunk with it, is still where a finger finds it.
        auto label = screenDriver.findByText("content");
        ASSERT_TRUE(label);
        Rect labelRect = label->convertRectToView(label->bounds(), nullptr);
        // 20 * 0.7 = 14 points from the scaled left edge; 100 * 0.7 = 70 wide.
        EXPECT_NEAR(labelRect.x(), shown.x() + 20 * 0.7, 1e-9);
        EXPECT_NEAR(labelRect.width(), 70, 1e-9);

        menu->hideMenuViewController();
        // Hiding restores the full frame and a scale of 1.
        EXPECT_EQ(contentView->convertRectToView(contentView->bounds(), nullptr), full);
        EXPECT_EQ(contentView->superview()->frame(), full);
        EXPECT_EQ(contentView->superview()->transformScale(), 1);
    }
}

// A drag moves and shrinks the content in step: its size follows how far it has gone.
TEST_F(SideMenuControllerTest, ADragShrinksTheContentAsItMoves) {
    struct Step {
        double centerX;
        double scale;
    };
    std::vector<Step> steps;
    // Replaces the recording delegate, so during this drag nothing is logged and the pan flag is
    // never set by a callback.
    class Watching : public SideMenuDelegate {
    public:
        explicit Watching(std::vector<Step>& steps) : steps_(steps) {}
        void sideMenuDidRecognizePanGesture(SideMenuController& menu, PanGestureRecognizer&) override {
            auto container = menu.contentViewController()->view()->superview();
            steps_.push_back({container->centerX(), container->transformScale()});
        }

    private:
        std::vector<Step>& steps_;
    };
    auto watching = std::make_shared<Watching>(steps);
    sideMenu->setDelegate(watching);
    // A rightward drag of 160 points in 8 steps, each step giving the delegate a chance to sample.
    ASSERT_TRUE(driver.drag({40, 300}, {200, 300}, 8));
    ASSERT_TRUE(sideMenu->isMenuVisible());
    const double closed = width() / 2, open = width() + 53;
    size_t between = 0;
    for (const auto& step : steps) {
        // Progress runs 0 closed to 1 open; on a 375-point screen a centre of 307.75 is progress
        // 0.5 and needs scale 0.85.
        double progress = (step.centerX - closed) / (open - closed);
        EXPECT_NEAR(step.scale, 1 - 0.3 * progress, 1e-9) << "at " << step.centerX;
        if (progress > 0 && progress < 1) ++between;
    }
    EXPECT_GE(between, 3u) << "the drag passes through sizes between full and shrunk";
    // After release the container rests fully shrunk at 0.7.
    EXPECT_DOUBLE_EQ(content->view()->superview()->transformScale(), 0.7);
}

// The delegate hears of a drag before the flag is read, so its answer decides this very drag.
TEST_F(SideMenuControllerTest, ThePanCallbackDecidesBeforeTheFlagIsRead) {
    struct Case {
        bool flagBefore;
        bool delegateAllows;
        bool opens;
    };
    // In every case opens equals delegateAllows, whatever the flag was before.
    const Case cases[] = {{false, true, true}, {true, false, false}, {true, true, true}, {false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "flag " << c.flagBefore << ", delegate " << c.delegateAllows);
        // Each case starts closed with a drained log.
        sideMenu->hideMenuViewController();
        take();
        sideMenu->setPanGestureEnabled(c.flagBefore);
        delegate->allowPan = c.delegateAllows;
        driver.drag({40, 300}, {260, 300});
        EXPECT_EQ(sideMenu->isMenuVisible(), c.opens);
        ASSERT_FALSE(log->empty());
        // The first entry is the pan callback even when the drag fails to open the menu.
        EXPECT_EQ(log->front(), "delegate.pan");
        EXPECT_DOUBLE_EQ(contentCenterX(), c.opens ? width() + 53 : width() / 2);
        EXPECT_EQ(driver.isShowing("menu"), c.opens);
    }
}

TEST_F(SideMenuControllerTest, DraggingLeftOrTappingTheMovedContentCloses) {
    sideMenu->presentLeftMenuViewController();
    // The drag starts at x 300, on the moved content, and heads left.
    ASSERT_TRUE(driver.drag({300, 300}, {100, 300}));
    EXPECT_FALSE(sideMenu->isMenuVisible());

    sideMenu->presentLeftMenuViewController();
    // The moved content stands right of the menu; a tap on it closes the menu.
    ASSERT_TRUE(driver.tapAt({width() - 10, 300})) << driver.lastFailure();
    EXPECT_FALSE(sideMenu->isMenuVisible());
    EXPECT_DOUBLE_EQ(contentCenterX(), width() / 2);
}

TEST_F(SideMenuControllerTest, TheMenuTakesTapsOnlyWhileShown) {
    bool tapped = false;
    auto button = Button::create({20, 200, 100, 40});
    button->setTitle("账单");
    // No target object; the lambda alone handles the tap.
    button->addTarget(nullptr, [&tapped](Control&) { tapped = true; }, ControlEventTouchUpInside);
    menuScreen->view()->addSubview(button);

    // While hidden the menu's button cannot be found by text or tapped.
    EXPECT_FALSE(driver.tapText("账单"));
    EXPECT_FALSE(tapped);
    sideMenu->presentLeftMenuViewController();
    EXPECT_TRUE(driver.tapText("账单")) << driver.lastFailure();
    EXPECT_TRUE(tapped);
}

TEST_F(SideMenuControllerTest, ReplacingTheContentKeepsTheMenuAndSwapsTheScreens) {
    sideMenu->presentLeftMenuViewController();
    take();
    auto next = std::make_shared<LabelledScreen>("next", log);
    sideMenu->setContentViewController(next, true);
    EXPECT_EQ(sideMenu->contentViewController(), next);
    EXPECT_EQ(next->parentViewController(), sideMenu);
    EXPECT_EQ(content->parentViewController(), nullptr);
    // next loads first; then both will callbacks come before both did callbacks.
    EXPECT_EQ(take(), (std::vector<std::string>{"next.load", "content.willDisappear", "next.willAppear",
                                                 "content.didDisappear", "next.didAppear"}));
    // Replacing the content leaves the menu shown.
    EXPECT_TRUE(sideMenu->isMenuVisible());
    EXPECT_TRUE(driver.isShowing("next"));
    EXPECT_FALSE(driver.isShowing("content"));
    // The new content moves with the menu.
    sideMenu->hideMenuViewController();
    // The new content's container returns to the centre on hide, as the old one did.
    EXPECT_DOUBLE_EQ(next->view()->superview()->centerX(), width() / 2);
}

TEST_F(SideMenuControllerTest, AScreenFindsItsContainerThroughItsParents) {
    auto inner = std::make_shared<ViewController>();
    auto nav = NavigationController::initWithRootViewController<NavigationController>(inner);
    // The navigation controller becomes the content and the original content screen leaves the
    // container.
    sideMenu->setContentViewController(nav, false);
    // containing walks up parents, so a screen nested inside the navigation controller still finds
    // the container.
    EXPECT_EQ(SideMenuController::containing(*inner), sideMenu);
    EXPECT_EQ(SideMenuController::containing(*nav), sideMenu);
    EXPECT_EQ(SideMenuController::containing(*menuScreen), sideMenu);

    auto loose = std::make_shared<ViewController>();
    EXPECT_EQ(SideMenuController::containing(*loose), nullptr);
    // A screen that has left the container no longer finds it.
    EXPECT_EQ(SideMenuController::containing(*content), nullptr);
}

}  // namespace
