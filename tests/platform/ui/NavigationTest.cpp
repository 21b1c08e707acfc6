/*
 * Drives navigation and tab bar controllers inside a window and compares the appearance callbacks
 * that recorded screens write against the expected order. The fixture builds a shown navigation
 * stack from screen names and then takes the lines that setup recorded, so a later take() holds
 * only what the test's own action did. The cases check the stack's depth, which views are
 * attached, who owns popped screens, which pushes are refused, off-screen changes, a push made
 * during willAppear, the navigation bar, and tab selection, tapping and replacement.
 */
#include <gtest/gtest.h>

#include "platform/ui/NavigationController.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "platform/testing/TestContext.h"
#include "tests/platform/RecordingController.h"

using namespace platform;
using Lines = std::vector<std::string>;

// Adds stack building and a listing of names to ControllerTestBase; TabBarTest reuses it for the
// window and the log.
class NavigationTest : public ControllerTestBase {
public:
    // The first name becomes the root and the rest are pushed without animation. The stack is then
    // shown as the window's root and its setup lines are discarded. names must not be empty, since
    // front() is read first.
    std::shared_ptr<NavigationController> showNavigation(const std::vector<std::string>& names) {
        auto nav = NavigationController::initWithRootViewController<NavigationController>(screen(names.front()));
        for (size_t i = 1; i < names.size(); ++i) nav->pushViewController(screen(names[i]), false);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        take();
        return nav;
    }
    // Gives className() of each stacked controller, in the order viewControllers() returns them.
    static std::vector<std::string> titles(const NavigationController& nav) {
        std::vector<std::string> out;
        for (auto& c : nav.viewControllers()) out.push_back(c->className());
        return out;
    }
};

// Each case starts from a fresh, shown A–B stack, where A sits below the top and has never loaded
// its view. That is why a pop records A.load before any appearance callback.
TEST_F(NavigationTest, StackChangesRunAppearanceCallbacksInThePlatformOrder) {
    // Screens below the top load their views only when they are shown.
    struct Case {
        // what labels the case in SCOPED_TRACE, act makes the change, expected is the whole log
        // after it, and depthAfter is the stack size afterwards.
        const char* what;
        std::function<void(NavigationController&, NavigationTest&)> act;
        Lines expected;
        size_t depthAfter;
    };
    std::vector<Case> cases = {
        {"push",
         [](NavigationController& nav, NavigationTest& t) { nav.pushViewController(t.screen("C"), true); },
         {"C.load", "B.willDisappear", "C.willAppear", "B.didDisappear", "C.didAppear"},
         3},
        {"pop",
         [](NavigationController& nav, NavigationTest&) { nav.popViewControllerAnimated(true); },
         {"A.load", "B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear"},
         1},
        {"pop to root",
         [](NavigationController& nav, NavigationTest& t) {
             // C is pushed and its lines taken first, so the expected lines come from popToRoot
             // alone, and C rather than B is the screen that disappears.
             nav.pushViewController(t.screen("C"), false);
             t.take();
             nav.popToRootViewControllerAnimated(true);
         },
         {"A.load", "C.willDisappear", "A.willAppear", "C.didDisappear", "A.didAppear"},
         1},
        {"replace the stack",
         [](NavigationController& nav, NavigationTest& t) {
             // A stays as the root and D replaces B on top, so B disappears and D loads and
             // appears.
             nav.setViewControllers({nav.viewControllers().front(), t.screen("D")}, false);
         },
         {"D.load", "B.willDisappear", "D.willAppear", "B.didDisappear", "D.didAppear"},
         2},
        {"keep the top",
         [](NavigationController& nav, NavigationTest& t) {
             // The top stays the controller already shown, so no callbacks are expected even
             // though A beneath it is swapped for E.
             nav.setViewControllers({t.screen("E"), nav.topViewController()}, false);
         },
         {},
         2},
    };
    // Building a new stack per case keeps one case's pushes out of the next.
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto nav = showNavigation({"A", "B"});
        c.act(*nav, *this);
        EXPECT_EQ(take(), c.expected);
        EXPECT_EQ(nav->viewControllers().size(), c.depthAfter);
        // The top screen's view alone fills the navigation controller's view.
        auto top = nav->topViewController();
        EXPECT_EQ(top->view()->superview(), nav->view());
        EXPECT_EQ(top->view()->frame(), nav->view()->bounds());
        // Any other screen whose view is loaded must be detached; screens that never loaded are
        // skipped because they have no view to check.
        for (auto& other : nav->viewControllers()) {
            if (other == top || !other->isViewLoaded()) continue;
            EXPECT_EQ(other->view()->superview(), nullptr);
        }
    }
}

TEST_F(NavigationTest, PoppedScreensAreReleasedAndTheRootStays) {
    auto nav = showNavigation({"A"});
    std::weak_ptr<ViewController> pushed;
    {
        auto b = screen("B");
        pushed = b;
        nav->pushViewController(b, true);
    }
    // The returned pointer is a temporary that keeps B alive only while this line compares it.
    // After the line the stack no longer holds B, so the weak pointer has expired.
    EXPECT_EQ(nav->popViewControllerAnimated(true).get(), pushed.lock().get());
    EXPECT_TRUE(pushed.expired());
    take();
    // With only the root left, a pop returns null, keeps the root and records nothing.
    EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_TRUE(take().empty());
}

TEST_F(NavigationTest, PopToViewControllerReturnsThePoppedScreens) {
    auto nav = showNavigation({"A", "B", "C", "D"});
    auto b = nav->viewControllers()[1];
    // Popping to B from A, B, C, D removes and returns C and D. Only D, the shown top, gets
    // disappear callbacks, and B loads because it was never shown.
    auto popped = nav->popToViewController(b, false);
    ASSERT_EQ(popped.size(), 2u);
    EXPECT_EQ(nav->topViewController(), b);
    EXPECT_EQ(take(), (Lines{"B.load", "D.willDisappear", "B.willAppear", "D.didDisappear", "B.didAppear"}));
    // A controller that is not in the stack pops nothing and leaves both screens in place.
    EXPECT_TRUE(nav->popToViewController(screen("Stranger"), false).empty());
    EXPECT_EQ(nav->viewControllers().size(), 2u);
}

TEST_F(NavigationTest, PushingTheSameScreenTwiceOrANavigationControllerIsRefused) {
    auto nav = showNavigation({"A", "B"});
    // Pushing the top, pushing the root, or pushing another navigation controller each leave the
    // stack and the log unchanged.
    nav->pushViewController(nav->topViewController(), true);
    nav->pushViewController(nav->viewControllers().front(), true);
    nav->pushViewController(std::make_shared<NavigationController>(), true);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_TRUE(take().empty());
}

TEST_F(NavigationTest, OffScreenStackChangesWaitUntilTheControllerAppears) {
    auto nav = NavigationController::initWithRootViewController<NavigationController>(screen("A"));
    nav->pushViewController(screen("B"), true);
    EXPECT_TRUE(take().empty());  // no view was needed yet
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    // Once the controller is shown, only the top screen B loads and appears; A below it gets no
    // callbacks.
    EXPECT_EQ(take(), (Lines{"B.load", "B.willAppear", "B.didAppear"}));
}

TEST_F(NavigationTest, PushFromInsideWillAppearDoesNotRepeatCallbacks) {
    auto tabs = std::make_shared<TabBarController>();
    auto home = screen("Home");
    auto nav = NavigationController::initWithRootViewController<NavigationController>(home);
    tabs->setViewControllers({screen("First"), nav});
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    // The hook is set after setup, so it fires when Home appears on selecting tab 1.
    home->onWillAppear = [&] { nav->pushViewController(screen("Login"), true); };
    take();
    tabs->setSelectedIndex(1);
    // Login is pushed in the middle of the transition. Home gets willAppear and then willDisappear
    // with no didAppear, Login finishes appearing, and First's didDisappear comes last, once,
    // closing the tab switch.
    EXPECT_EQ(take(), (Lines{"Home.load", "First.willDisappear", "Home.willAppear", "Login.load", "Home.willDisappear",
                             "Login.willAppear", "Home.didDisappear", "Login.didAppear", "First.didDisappear"}));
    EXPECT_EQ(nav->topViewController()->appearanceState(), AppearanceState::Appeared);
    EXPECT_EQ(home->appearanceState(), AppearanceState::Disappeared);
}

TEST_F(NavigationTest, NavigationBarShowsTheTitleUntilHidden) {
    auto a = screen("A");
    a->setTitle("首页");
    auto nav = NavigationController::initWithRootViewController<NavigationController>(a);
    window->setRootViewController(nav);
    // The title shows as soon as the controller is the window's root, before makeKeyAndVisible is
    // called.
    EXPECT_EQ(nav->navigationBar()->displayedText(), "首页");
    EXPECT_TRUE(nav->navigationBar()->isVisibleOnScreen());
    nav->setNavigationBarHidden(true);
    EXPECT_TRUE(nav->navigationBarHidden());
    EXPECT_FALSE(nav->navigationBar()->isVisibleOnScreen());
}

class TabBarTest : public NavigationTest {};

TEST_F(TabBarTest, SwitchingTabsRunsCallbacksInOrderAndReselectingDoesNothing) {
    auto tabs = std::make_shared<TabBarController>();
    auto a = screen("A");
    auto b = screen("B");
    tabs->setViewControllers({a, b});
    // Setting the children selects index 0 before anything is on screen.
    EXPECT_EQ(tabs->selectedIndex(), 0);
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    EXPECT_EQ(take(), (Lines{"A.load", "A.willAppear", "A.didAppear"}));

    tabs->setSelectedIndex(1);
    EXPECT_EQ(take(), (Lines{"B.load", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear"}));
    EXPECT_EQ(tabs->selectedViewController(), b);
    EXPECT_EQ(b->view()->superview(), tabs->view());
    EXPECT_EQ(a->view()->superview(), nullptr);
    // The bar stays in front of the selected screen.
    EXPECT_EQ(tabs->view()->subviews().back(), tabs->tabBar());

    // Reselecting the current index, or asking for 5 or -1 outside 0..1, changes nothing and
    // records no callbacks.
    tabs->setSelectedIndex(1);
    tabs->setSelectedIndex(5);
    tabs->setSelectedIndex(-1);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(tabs->selectedIndex(), 1);
}

TEST_F(TabBarTest, TappingTheBarSelectsTheItemUnderTheFinger) {
    auto tabs = std::make_shared<TabBarController>();
    auto a = screen("A");
    auto b = screen("B");
    a->setTitle("首页");
    b->setTitle("发现");
    tabs->setViewControllers({a, b});
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    auto bar = tabs->tabBar();
    EXPECT_EQ(bar->items(), (std::vector<std::string>{"首页", "发现"}));
    // With two items, three quarters of the bar's width lies in the right half, where the second
    // item is.
    bar->handleTap({bar->width() * 0.75, 10});
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_EQ(bar->selectedIndex(), 1);
    // bar and tabs->tabBar() are the same object, so hiding through one shows on the other.
    tabs->tabBar()->setHidden(true);
    EXPECT_FALSE(bar->isVisibleOnScreen());
}

TEST_F(TabBarTest, ReplacingChildrenKeepsTheSelectedScreenWhenItStays) {
    auto tabs = std::make_shared<TabBarController>();
    auto a = screen("A");
    auto b = screen("B");
    auto c = screen("C");
    tabs->setViewControllers({a, b});
    tabs->setSelectedIndex(1);
    // B is still a child, so the selection follows it to its new index 2 instead of staying at
    // index 1, which now holds A.
    tabs->setViewControllers({c, a, b});
    EXPECT_EQ(tabs->selectedViewController(), b);
    EXPECT_EQ(tabs->selectedIndex(), 2);
    // B leaves, so the selection falls back to 0, and A, no longer a child, has no parent.
    tabs->setViewControllers({c});
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_EQ(a->parentViewController(), nullptr);
    // With no children there is no selection: the index is kNoSelection and the selected
    // controller is null.
    tabs->setViewControllers({});
    EXPECT_EQ(tabs->selectedIndex(), TabBarController::kNoSelection);
    EXPECT_EQ(tabs->selectedViewController(), nullptr);
}
