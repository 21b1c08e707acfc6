/*
 * Tests the kit/ViewUtilities.h helpers on a small view tree built fresh for each test. They cover
 * downward searches by tag, class or predicate, upward searches through superviews, ancestry
 * tests, controller and first-responder lookup, frame and bounds setters, and a crossfade whose
 * completion runs on the test main queue. Text input state is reset before and after each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kit/ViewUtilities.h"
#include "platform/ui/Label.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/testing/TestContext.h"

namespace {

using platform::Label;
using platform::Rect;
using platform::TextField;
using platform::View;

// root(1) -> [a(2) -> [label(3), field(3)], b(4) -> [label(2)]]
class ViewCategoryTest : public ::testing::Test {
protected:
    // Tag 2 is on a plain view and on a label, and tag 3 is on a label and a text field. So the
    // class-filtered searches must skip views that match the tag but not the class.
    void SetUp() override {
        platform::TextInput::resetForTests();
        root->setTag(1);
        a->setTag(2);
        aLabel->setTag(3);
        field->setTag(3);
        b->setTag(4);
        bLabel->setTag(2);
        root->addSubview(a);
        a->addSubview(aLabel);
        a->addSubview(field);
        root->addSubview(b);
        b->addSubview(bLabel);
    }
    void TearDown() override { platform::TextInput::resetForTests(); }

    // Declared before the views, so it is built before them: members initialize in declaration
    // order.
    platform::testing::TestContext context;
    std::shared_ptr<View> root = View::create({0, 0, 320, 480});
    std::shared_ptr<View> a = View::create({0, 0, 100, 100});
    std::shared_ptr<Label> aLabel = Label::create({0, 0, 50, 20});
    std::shared_ptr<TextField> field = TextField::create({0, 30, 50, 20});
    std::shared_ptr<View> b = View::create({0, 100, 100, 100});
    std::shared_ptr<Label> bLabel = Label::create({0, 0, 50, 20});
};

// The order root, a, aLabel, field, b, bLabel is pre-order: the receiver first, then each
// subview's whole subtree in insertion order. The single-result forms return the first match in
// that order (a before bLabel for tag 2), and the receiver itself can match.
TEST_F(ViewCategoryTest, DownwardSearchesAreDepthFirstReceiverFirst) {
    const auto all = viewsMatchingPredicate(root, [](const View&) { return true; });
    EXPECT_EQ(all, (ViewList{root, a, aLabel, field, b, bLabel}));
    EXPECT_EQ(viewsWithTag(root, 2), (ViewList{a, bLabel}));
    // a has tag 2 but is not a Label, so only bLabel remains.
    EXPECT_EQ(viewsWithTag<Label>(root, 2), (ViewList{bLabel}));
    EXPECT_EQ(viewsOfClass<Label>(root), (ViewList{aLabel, bLabel}));
    EXPECT_EQ(viewOfClass<Label>(root), aLabel);
    EXPECT_EQ(viewOfClass<Label>(b), bLabel);
    EXPECT_EQ(viewWithTag<TextField>(root, 3), field);
    EXPECT_EQ(viewWithTag<Label>(root, 4), nullptr);
    EXPECT_EQ(viewMatchingPredicate(root, [](const View& v) { return v.tag() == 2; }), a);
    EXPECT_EQ(viewOfClass<View>(aLabel), aLabel);
}

// Each upward search tests the receiver before its superviews, so bLabel matches tag 2 itself
// before reaching b. From field, tag 2 is found on a, which is not a Label, and no higher view has
// tag 2.
TEST_F(ViewCategoryTest, UpwardSearchesStartAtTheReceiver) {
    EXPECT_EQ(firstSuperviewOfClass<Label>(bLabel), bLabel);
    EXPECT_EQ(firstSuperviewWithTag(bLabel, 4), b);
    EXPECT_EQ(firstSuperviewWithTag(bLabel, 2), bLabel);
    EXPECT_EQ(firstSuperviewWithTag<Label>(field, 2), nullptr);
    EXPECT_EQ(firstSuperviewWithTag<View>(field, 1), root);
    EXPECT_TRUE(viewOrAnySuperviewIsKindOfClass<TextField>(field));
    EXPECT_FALSE(viewOrAnySuperviewIsKindOfClass<TextField>(aLabel));
    EXPECT_TRUE(viewOrAnySuperviewMatchesPredicate(bLabel, [](const View& v) { return v.tag() == 1; }));
}

// isSuperviewOfView(x, y) holds when y is x or one of x's ancestors, and isSubviewOfView(y, x)
// gives the same answer with the arguments swapped. Views on separate branches give false.
TEST_F(ViewCategoryTest, SuperviewAndSubviewTests) {
    struct Case {
        const char* name;
        const View* receiver;
        const View* other;
        bool superviewOf;
    };
    const std::vector<Case> cases = {
        {"itself", a.get(), a.get(), true},
        {"own subview", a.get(), aLabel.get(), false},
        {"own superview", aLabel.get(), a.get(), true},
        {"root above", field.get(), root.get(), true},
        {"other branch", aLabel.get(), b.get(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isSuperviewOfView(*c.receiver, *c.other), c.superviewOf);
        EXPECT_EQ(isSubviewOfView(*c.other, *c.receiver), c.superviewOf);
    }
}

// The responder chain passes from a view to the controller that manages it, so
// the nearest managing controller up the tree answers, the child before its parent.
TEST_F(ViewCategoryTest, FirstViewControllerIsTheNearestManagingOne) {
    auto window = platform::Window::create({0, 0, 320, 480});
    auto screen = std::make_shared<platform::ViewController>();
    auto child = std::make_shared<platform::ViewController>();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    screen->addChildViewController(child);
    screen->view()->addSubview(root);
    screen->view()->addSubview(child->view());
    auto inChild = View::create({0, 0, 10, 10});
    child->view()->addSubview(inChild);

    // screen is found from root's subtree through screen's view, and child from inside its own
    // view. The window itself, a view in no window and null all give nullptr.
    EXPECT_EQ(firstViewController(bLabel), screen);
    EXPECT_EQ(firstViewController(screen->view()), screen);
    EXPECT_EQ(firstViewController(inChild), child);
    EXPECT_EQ(firstViewController(child->view()), child);
    EXPECT_EQ(firstViewController(window), nullptr);
    EXPECT_EQ(firstViewController(View::create({})), nullptr);  // in no window
    EXPECT_EQ(firstViewController(nullptr), nullptr);
}

// firstResponder searches only the receiver's subtree. b does not contain field, so it answers
// nullptr even while field is focused.
TEST_F(ViewCategoryTest, FirstResponderIsFoundBelowTheReceiver) {
    EXPECT_EQ(firstResponder(root), nullptr);
    // ASSERT stops here if the field will not take focus, since the later checks depend on it.
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_EQ(firstResponder(root), field);
    EXPECT_EQ(firstResponder(b), nullptr);
}

// Setters that take two values fix one edge and derive the size from the other. setLeft(v, 10, 60)
// gives x 10 and width 50, and setWidth(v, 30, 90) keeps the right edge at 90, so x becomes 60.
// setX and setY place the centre, so a centre y of 0 with height 40 puts the top at -20.
TEST_F(ViewCategoryTest, EdgeAndCentreSetters) {
    struct Case {
        const char* name;
        std::function<void(View&)> change;
        Rect expected;
    };
    const std::vector<Case> cases = {
        {"left and right", [](View& v) { setLeft(v, 10, 60); }, {10, 20, 50, 40}},
        {"top and bottom", [](View& v) { setTop(v, 5, 15); }, {0, 5, 100, 10}},
        {"width and right", [](View& v) { setWidth(v, 30, 90); }, {60, 20, 30, 40}},
        {"height and bottom", [](View& v) { setHeight(v, 10, 100); }, {0, 90, 100, 10}},
        {"x moves the centre", [](View& v) { setX(v, 50); }, {0, 20, 100, 40}},
        {"y moves the centre", [](View& v) { setY(v, 0); }, {0, -20, 100, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto v = View::create({0, 20, 100, 40});
        c.change(*v);
        EXPECT_EQ(v->frame(), c.expected);
    }
    auto v = View::create({10, 20, 100, 40});
    // x and y read the centre: 10 + 100 / 2 = 60 and 20 + 40 / 2 = 40.
    EXPECT_EQ(x(*v), 60);
    EXPECT_EQ(y(*v), 40);
}

// The width and height setters change only the size and keep the bounds origin (5, 7).
// contentBounds and contentCenter use a zero origin, so 60 x 30 gives the centre (30, 15).
TEST_F(ViewCategoryTest, BoundsAccessorsKeepTheBoundsOrigin) {
    auto v = View::create({0, 0, 100, 40});
    v->setBounds({5, 7, 100, 40});
    setBoundsWidth(*v, 60);
    EXPECT_EQ(v->bounds(), (Rect{5, 7, 60, 40}));
    setBoundsHeight(*v, 30);
    EXPECT_EQ(boundsSize(*v), (platform::Size{60, 30}));
    EXPECT_EQ(boundsWidth(*v), 60);
    EXPECT_EQ(boundsHeight(*v), 30);
    EXPECT_EQ(contentBounds(*v), (Rect{0, 0, 60, 30}));
    EXPECT_EQ(contentCenter(*v), (platform::Point{30, 15}));
}

// MainQueue::advance moves a test clock, so the completion has not run at 0.2 and runs once when
// the total reaches 0.3.
TEST_F(ViewCategoryTest, CrossfadeCompletesAfterItsDuration) {
    int done = 0;
    crossfadeWithDuration(*a, 0.3, [&] { ++done; });
    platform::MainQueue::advance(0.2);
    EXPECT_EQ(done, 0);
    platform::MainQueue::advance(0.1);
    EXPECT_EQ(done, 1);
    // The zero count also shows that the first crossfade's timer is gone once its completion has
    // run.
    crossfadeWithDuration(*a, 0.3);  // without a completion nothing is scheduled
    EXPECT_EQ(platform::MainQueue::pendingTimers(), 0u);
}

}  // namespace
