/*
 * Tests the view-controller lifecycle: lazy view loading, appearance callbacks when a window
 * becomes visible or swaps roots, modal presentation and dismissal, weak links back to containers,
 * memory-warning fan-out and default rotation answers. Screens come from screen(name), and their
 * callbacks append "Name.event" lines to the shared log. take() hands back the lines logged since
 * the previous take, as the calls that discard its result show, so each expectation sees only the
 * effects of the steps just before it. The fixture's window starts out not visible.
 */
#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "platform/testing/TestContext.h"
#include "tests/platform/RecordingController.h"

using namespace platform;
using Lines = std::vector<std::string>;

class ViewControllerTest : public ControllerTestBase {};

// Only one "A.load" line after two view() calls shows that viewDidLoad ran once. Both calls return
// the same view, which defaults to the main screen's bounds.
TEST_F(ViewControllerTest, ViewLoadsOnFirstUseAndViewDidLoadRunsOnce) {
    auto a = screen("A");
    EXPECT_FALSE(a->isViewLoaded());
    EXPECT_TRUE(log->empty());
    auto first = a->view();
    auto second = a->view();
    EXPECT_TRUE(a->isViewLoaded());
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->frame(), Screen::main().bounds());
    EXPECT_EQ(take(), (Lines{"A.load"}));
}

// A loadView override replaces the default view, and viewDidLoad runs after it, so setTag(7) lands
// on the custom 10x20 view.
TEST_F(ViewControllerTest, LoadViewOverrideSuppliesTheView) {
    struct Custom : ViewController {
        void loadView() override { setView(View::create({0, 0, 10, 20})); }
        void viewDidLoad() override { view()->setTag(7); }
    };
    auto c = std::make_shared<Custom>();
    EXPECT_EQ(c->view()->frame(), (Rect{0, 0, 10, 20}));
    EXPECT_EQ(c->view()->tag(), 7);
    // className reports the dynamic subclass name, not "ViewController".
    EXPECT_EQ(c->className(), "Custom");
}

// On a window that is not yet visible, setting a root loads and attaches its view but sends no
// appearance callbacks; they arrive with makeKeyAndVisible, and a second call sends nothing.
TEST_F(ViewControllerTest, RootAppearsWhenTheWindowBecomesVisibleAndSwapsInOrder) {
    auto a = screen("A");
    window->setRootViewController(a);
    EXPECT_EQ(take(), (Lines{"A.load"}));  // not visible yet: nothing appears
    EXPECT_EQ(a->view()->superview(), window);

    window->makeKeyAndVisible();
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_EQ(Application::shared().keyWindow(), window);
    EXPECT_EQ(take(), (Lines{"A.willAppear", "A.didAppear"}));
    window->makeKeyAndVisible();
    EXPECT_TRUE(take().empty());

    auto b = screen("B");
    window->setRootViewController(b);
    // Swapping roots on a visible window loads the new view first, then interleaves the callbacks:
    // both "will" lines come before both "did" lines, with the outgoing screen first in each pair.
    EXPECT_EQ(take(), (Lines{"B.load", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear"}));
    EXPECT_EQ(a->view()->superview(), nullptr);
    EXPECT_EQ(b->view()->superview(), window);
    // The incoming root's view is sized to the window's bounds.
    EXPECT_EQ(b->view()->frame(), window->bounds());
}

// The new root's view is put at index 0, the old root's slot, so an overlay added above the old
// root stays on top of the new one.
TEST_F(ViewControllerTest, NewRootTakesTheOldPlaceUnderAnOverlay) {
    auto a = screen("A");
    window->setRootViewController(a);
    window->makeKeyAndVisible();
    auto overlay = View::create({0, 0, 10, 10});
    window->addSubview(overlay);
    auto b = screen("B");
    window->setRootViewController(b);
    ASSERT_EQ(window->subviews().size(), 2u);
    EXPECT_EQ(window->subviews()[0], b->view());
    EXPECT_EQ(window->subviews()[1], overlay);
}

TEST_F(ViewControllerTest, PresentAndDismissRunCallbacksAndCompletionsInOrder) {
    auto nav = NavigationController::initWithRootViewController<NavigationController>(screen("Root"));
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    take();

    auto modal = screen("Modal");
    // The call goes to the navigation controller's first child, and the completion runs only after
    // Modal.didAppear, so "presented" comes last.
    nav->viewControllers().front()->presentViewController(modal, true, [&] { log->push_back("presented"); });
    EXPECT_EQ(take(), (Lines{"Modal.load", "Root.willDisappear", "Modal.willAppear", "Root.didDisappear",
                             "Modal.didAppear", "presented"}));
    EXPECT_EQ(nav->presentedViewController(), modal);
    EXPECT_EQ(modal->presentingViewController(), nav);  // the outermost container presents
    EXPECT_EQ(modal->view()->superview(), window);
    EXPECT_EQ(nav->view()->superview(), nullptr);  // covered screens leave the window
    // frontViewController follows the presentation, not the root.
    EXPECT_EQ(window->frontViewController(), modal);

    // Dismissal is called on the presented screen itself; the completion again runs last, and both
    // presentation links are cleared.
    modal->dismissViewController(true, [&] { log->push_back("dismissed"); });
    EXPECT_EQ(take(),
              (Lines{"Modal.willDisappear", "Root.willAppear", "Modal.didDisappear", "Root.didAppear", "dismissed"}));
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    EXPECT_EQ(modal->presentingViewController(), nullptr);
    EXPECT_EQ(nav->view()->superview(), window);
    EXPECT_EQ(modal->view()->superview(), nullptr);
}

// A screen whose view is in no visible window refuses to present: the completion never runs and no
// link is set.
TEST_F(ViewControllerTest, PresentationIsRefusedOffScreenOrWhilePresenting) {
    auto offscreen = screen("Off");
    bool ran = false;
    offscreen->presentViewController(screen("X"), false, [&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_EQ(offscreen->presentedViewController(), nullptr);

    auto a = screen("A");
    window->setRootViewController(a);
    window->makeKeyAndVisible();
    auto first = screen("First");
    a->presentViewController(first, false);
    // While "First" is shown, a second presentation from the same screen is refused and the first
    // stays in place.
    a->presentViewController(screen("Second"), false, [&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_EQ(a->presentedViewController(), first);
}

// With A presenting B presenting C, dismissing from A removes both. Only the top screen C and the
// revealed screen A get callbacks; B was covered and gets none, yet its link to C is still
// cleared.
TEST_F(ViewControllerTest, DismissingFromTheBottomRemovesStackedPresentations) {
    auto a = screen("A");
    window->setRootViewController(a);
    window->makeKeyAndVisible();
    auto b = screen("B");
    auto c = screen("C");
    a->presentViewController(b, false);
    b->presentViewController(c, false);
    take();
    a->dismissViewController(false);
    EXPECT_EQ(take(), (Lines{"C.willDisappear", "A.willAppear", "C.didDisappear", "A.didAppear"}));
    EXPECT_EQ(window->subviews().size(), 1u);
    EXPECT_EQ(window->subviews()[0], a->view());
    EXPECT_EQ(b->presentedViewController(), nullptr);
}

// Children hold their containers weakly: once the only shared_ptr to the navigation controller
// leaves scope, it is freed and the child's lookups return null.
TEST_F(ViewControllerTest, BackReferencesAreWeak) {
    auto child = screen("Child");
    std::weak_ptr<NavigationController> weakNav;
    {
        auto nav = NavigationController::initWithRootViewController<NavigationController>(child);
        weakNav = nav;
        EXPECT_EQ(child->navigationController(), nav);
        EXPECT_EQ(child->parentViewController(), nav);
        EXPECT_EQ(child->tabBarController(), nullptr);
    }
    EXPECT_TRUE(weakNav.expired());
    EXPECT_EQ(child->navigationController(), nullptr);

    auto tabs = std::make_shared<TabBarController>();
    auto inner = screen("Inner");
    // The navigation controller is held only through the tab bar's list, yet it stays alive, and
    // the inner screen finds both containers.
    tabs->setViewControllers({NavigationController::initWithRootViewController<NavigationController>(inner)});
    EXPECT_EQ(inner->tabBarController(), tabs);
    EXPECT_NE(inner->navigationController(), nullptr);
}

// The warning reaches every screen of the key window in the order A, B, M: the root under the
// push, the pushed screen, then the presented one.
TEST_F(ViewControllerTest, MemoryWarningReachesEveryScreenOfTheKeyWindow) {
    auto nav = NavigationController::initWithRootViewController<NavigationController>(screen("A"));
    nav->pushViewController(screen("B"), false);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    nav->presentViewController(screen("M"), false);
    take();
    Application::shared().simulateMemoryWarning();
    EXPECT_EQ(take(), (Lines{"A.memoryWarning", "B.memoryWarning", "M.memoryWarning"}));
}

// A plain ViewController allows portrait only in the per-orientation query, yet allows
// autorotation, supports every orientation except upside down, and prefers portrait for
// presentation.
TEST_F(ViewControllerTest, DefaultRotationAnswersAreThePlatformDefaults) {
    ViewController plain;
    EXPECT_TRUE(plain.shouldAutorotateToInterfaceOrientation(InterfaceOrientationPortrait));
    EXPECT_FALSE(plain.shouldAutorotateToInterfaceOrientation(InterfaceOrientationLandscapeLeft));
    EXPECT_TRUE(plain.shouldAutorotate());
    EXPECT_EQ(plain.supportedInterfaceOrientations(), InterfaceOrientationMaskAllButUpsideDown);
    EXPECT_EQ(plain.preferredInterfaceOrientationForPresentation(), InterfaceOrientationPortrait);
}
