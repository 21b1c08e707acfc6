/*
 * Checks the shared screen base classes. Plain screens and navigation stacks accept upright
 * portrait only. A navigation stack takes every orientation answer from its top screen and answers
 * nothing when it is empty, and the window's rotation follows those answers. The tab bar base
 * class leaves its four hooks to subclasses, and a base cell keeps its selection and reuse
 * identifier.
 */
#include <gtest/gtest.h>

#include "kit/PBBaseCell.h"
#include "kit/PBBaseNavigationVC.h"
#include "kit/PBBaseTabBarVC.h"
#include "kit/PBBaseVC.h"
#include "platform/ui/Application.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Window.h"
#include "platform/testing/TestContext.h"

using namespace platform;

namespace {

// A screen that would turn every way, to show that the top screen decides for its stack.
class TurningVC : public PBBaseVC {
public:
    // All four orientation answers are overridden, so a stack with this screen on top rotates,
    // allows every orientation and prefers landscape left.
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation) override { return true; }
    bool shouldAutorotate() override { return true; }
    uint64_t supportedInterfaceOrientations() override { return InterfaceOrientationMaskAll; }
    InterfaceOrientation preferredInterfaceOrientationForPresentation() override {
        return InterfaceOrientationLandscapeLeft;
    }
};

// Counts the hooks, to show that the base class calls none of them itself.
class CountingTabBarVC : public PBBaseTabBarVC {
public:
    // Each hook adds one, so a count of zero after the view loads means the base class called none
    // of them.
    int hooks = 0;
    void initViewControllers() override { ++hooks; }
    void initTabBarView() override { ++hooks; }
    void hideTabBarView() override { ++hooks; }
    void refreshTabBarView() override { ++hooks; }
};

}  // namespace

class BaseClassesTest : public ::testing::Test {
protected:
    platform::testing::TestContext context;
};

TEST_F(BaseClassesTest, ScreensAnswerUprightPortraitOnly) {
    struct Case {
        InterfaceOrientation orientation;
        bool accepted;
    };
    // Upside-down portrait is refused like both landscapes.
    const std::vector<Case> cases = {
        {InterfaceOrientationPortrait, true},
        {InterfaceOrientationPortraitUpsideDown, false},
        {InterfaceOrientationLandscapeLeft, false},
        {InterfaceOrientationLandscapeRight, false},
    };
    auto screen = std::make_shared<PBBaseVC>();
    auto nav = std::make_shared<PBBaseNavigationVC>();
    // The stack gets one base screen first, because an empty stack answers nothing (see the next
    // test).
    nav->setViewControllers({std::make_shared<PBBaseVC>()}, false);
    // Both objects are asked through the base pointer, so the overrides must give the answers.
    for (ViewController* asked :
         {static_cast<ViewController*>(screen.get()), static_cast<ViewController*>(nav.get())}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(asked->className() + " " + std::to_string(c.orientation));
            EXPECT_EQ(asked->shouldAutorotateToInterfaceOrientation(c.orientation), c.accepted);
        }
        EXPECT_FALSE(asked->shouldAutorotate());
        EXPECT_EQ(asked->supportedInterfaceOrientations(), InterfaceOrientationMaskPortrait);
        EXPECT_EQ(asked->preferredInterfaceOrientationForPresentation(), InterfaceOrientationPortrait);
    }
}

TEST_F(BaseClassesTest, TheTopScreenDecidesForTheWholeStack) {
    auto nav = NavigationController::initWithRootViewController<PBBaseNavigationVC>(std::make_shared<PBBaseVC>());
    // With TurningVC on top of a portrait root, every answer follows the top screen. Popping it
    // brings back the root's portrait-only mask.
    nav->pushViewController(std::make_shared<TurningVC>(), false);
    EXPECT_TRUE(nav->shouldAutorotate());
    EXPECT_TRUE(nav->shouldAutorotateToInterfaceOrientation(InterfaceOrientationLandscapeLeft));
    EXPECT_EQ(nav->supportedInterfaceOrientations(), InterfaceOrientationMaskAll);
    EXPECT_EQ(nav->preferredInterfaceOrientationForPresentation(), InterfaceOrientationLandscapeLeft);
    nav->popViewControllerAnimated(false);
    EXPECT_EQ(nav->supportedInterfaceOrientations(), InterfaceOrientationMaskPortrait);

    // A stack with no screens refuses rotation, supports no orientation (mask 0) and prefers
    // Unknown.
    auto empty = std::make_shared<PBBaseNavigationVC>();
    EXPECT_FALSE(empty->shouldAutorotate());
    EXPECT_FALSE(empty->shouldAutorotateToInterfaceOrientation(InterfaceOrientationPortrait));
    EXPECT_EQ(empty->supportedInterfaceOrientations(), 0u);
    EXPECT_EQ(empty->preferredInterfaceOrientationForPresentation(), InterfaceOrientationUnknown);
}

TEST_F(BaseClassesTest, APortraitStackIsNeverRotated) {
    auto window = Window::create(Screen::main().bounds());
    auto nav = NavigationController::initWithRootViewController<PBBaseNavigationVC>(std::make_shared<PBBaseVC>());
    // The stack must be the root of the key window for the device turn to reach it.
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    auto& app = Application::shared();
    // Every non-portrait turn is refused and the status bar stays portrait. Once TurningVC is on
    // top, the same turn to landscape left succeeds.
    for (auto o : {InterfaceOrientationLandscapeLeft, InterfaceOrientationLandscapeRight,
                   InterfaceOrientationPortraitUpsideDown})
        EXPECT_FALSE(app.rotateDevice(o));
    EXPECT_EQ(app.statusBarOrientation(), InterfaceOrientationPortrait);
    nav->pushViewController(std::make_shared<TurningVC>(), false);
    EXPECT_TRUE(app.rotateDevice(InterfaceOrientationLandscapeLeft));
}

TEST_F(BaseClassesTest, ATabBarControllerWithoutSubclassShowsNoChildren) {
    auto window = Window::create(Screen::main().bounds());
    auto tabs = std::make_shared<CountingTabBarVC>();
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    // Showing the window loads the view, yet no hook ran. Without a subclass there are no children
    // and no selection, and the bar is the only subview.
    EXPECT_TRUE(tabs->isViewLoaded());
    EXPECT_EQ(tabs->hooks, 0);
    EXPECT_TRUE(tabs->viewControllers().empty());
    EXPECT_EQ(tabs->selectedViewController(), nullptr);
    ASSERT_EQ(tabs->view()->subviews().size(), 1u);  // only the empty bar
    EXPECT_EQ(tabs->view()->subviews()[0], tabs->tabBar());

    auto plain = std::make_shared<PBBaseTabBarVC>();
    // Called directly, the base hooks do nothing: no children appear, and hiding leaves the bar
    // visible.
    plain->initViewControllers();
    plain->initTabBarView();
    plain->hideTabBarView();
    plain->refreshTabBarView();
    EXPECT_TRUE(plain->viewControllers().empty());
    EXPECT_FALSE(plain->tabBar()->isHidden());
}

TEST_F(BaseClassesTest, CellSelectionReachesThePlatformCell) {
    auto cell = std::make_shared<PBBaseCell>(TableViewCellStyle::Default, "cell");
    // Selection set with and without animation reads back, and the identifier given at
    // construction is kept.
    cell->awakeFromNib();
    cell->setSelected(true, false);
    EXPECT_TRUE(cell->isSelected());
    cell->setSelected(false, true);
    EXPECT_FALSE(cell->isSelected());
    EXPECT_EQ(cell->reuseIdentifier(), "cell");
}
