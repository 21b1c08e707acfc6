/*
 * Tests how a window delivers taps and drags through its view tree. It checks which view a finger
 * lands on, given visibility, alpha, interaction, enabled state and covering siblings. It checks
 * how points convert through scrolled bounds and scaled parents. It checks how gesture
 * recognizers, their delegates and ancestors' recognizers take or leave a touch. TapSink accepts
 * taps and records each in its own coordinates, and Answers is a recognizer delegate whose replies
 * are set per case. The fixture's deliverTap and deliverDrag return the view that handled the
 * touch, or null when none did.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/platform/ControlsFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Touch.h"

using namespace platform;

namespace {

// A view that takes taps itself and remembers where they landed.
class TapSink : public View {
public:
    using View::View;
    // Returning true claims the tap. p arrives in the sink's own coordinates, as the conversion
    // tests check.
    bool handleTap(Point p) override {
        taps.push_back(p);
        return true;
    }
    std::vector<Point> taps;
};

class Answers : public GestureRecognizerDelegate {
public:
    // An unset optional is the delegate giving no answer, which the recognizer test treats as yes.
    std::optional<bool> receive, begin, simultaneous;
    std::optional<bool> gestureRecognizerShouldReceiveTouch(GestureRecognizer&, View&) override { return receive; }
    std::optional<bool> gestureRecognizerShouldBegin(GestureRecognizer&) override { return begin; }
    std::optional<bool> gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer&,
                                                                       GestureRecognizer&) override {
        return simultaneous;
    }
};

}  // namespace

class TouchTest : public ControlsTest {};

TEST_F(TouchTest, AFingerFindsOnlyVisibleEnabledUncoveredButtons) {
    struct Case {
        std::string name;
        std::function<void(Window&, Button&)> arrange;
        bool actionRuns;
        bool buttonHandles;
    };
    // Each case adjusts the same layout before one tap. "disabled swallows" expects a disabled
    // button to still take the tap but run no action. "covered by a view" expects a plain view on
    // top to block the button. "under a label" expects a label on top to let it through.
    std::vector<Case> cases = {
        {"plain", [](Window&, Button&) {}, true, true},
        {"hidden", [](Window&, Button& b) { b.setHidden(true); }, false, false},
        {"transparent", [](Window&, Button& b) { b.setAlpha(0); }, false, false},
        {"no interaction", [](Window&, Button& b) { b.setUserInteractionEnabled(false); }, false, false},
        {"disabled swallows", [](Window&, Button& b) { b.setEnabled(false); }, false, true},
        {"hidden parent", [](Window& w, Button&) { w.subviews().front()->setHidden(true); }, false, false},
        {"covered by a view",
         [](Window& w, Button&) {
             w.addSubview(View::create({0, 0, 320, 480}));
         },
         false, false},
        {"under a label",
         [](Window& w, Button&) {
             auto label = Label::create({0, 0, 320, 480});
             label->setText("over");
             w.addSubview(label);
         },
         true, true},
        {"covered sibling hidden",
         [](Window& w, Button&) {
             auto cover = View::create({0, 0, 320, 480});
             cover->setHidden(true);
             w.addSubview(cover);
         },
         true, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window, panel and button per case, so no case's changes reach the next one.
        auto window = makeWindow();
        // The button sits at (10,10) inside a panel at y 100, so the window tap at (50,125) lands
        // at (40,15) inside the button.
        auto panel = View::create({0, 100, 320, 200});
        auto button = Button::create({10, 10, 100, 40});
        panel->addSubview(button);
        window->addSubview(panel);
        std::vector<uint32_t> events;
        button->addTarget(
            this, [&](Control&) { events.push_back(ControlEventTouchUpInside); }, ControlEventTouchUpInside);
        button->addTarget(
            this, [&](Control&) { events.push_back(ControlEventTouchDown); }, ControlEventTouchDown);
        c.arrange(*window, *button);
        auto handled = deliverTap(*window, {50, 125});
        // "covered by a view" returns something other than the button, so only the comparison is
        // checked, not which view it is.
        EXPECT_EQ(handled == button, c.buttonHandles);
        if (c.actionRuns)
            EXPECT_EQ(events, (std::vector<uint32_t>{ControlEventTouchDown, ControlEventTouchUpInside}));
        else
            EXPECT_TRUE(events.empty());
    }
}

TEST_F(TouchTest, PointsAreConvertedThroughScrolledParents) {
    auto window = makeWindow();
    auto content = View::create({0, 64, 320, 400});
    // A bounds origin of y 300 shifts every child up by 300 points.
    content->setBounds({0, 300, 320, 400});  // scrolled down by 300
    auto sink = std::make_shared<TapSink>(Rect{20, 320, 100, 50});
    content->addSubview(sink);
    window->addSubview(content);
    // The sink's top-left is at window (20, 64 + 320 - 300).
    EXPECT_EQ(deliverTap(*window, {25, 90}), sink);
    ASSERT_EQ(sink->taps.size(), 1u);
    // The tap at window (25,90) sits 5 right and 6 down from the sink's top-left at (20,84).
    EXPECT_EQ(sink->taps[0], (Point{5, 6}));
    // At y 80 the tap misses the sink, and the content view does not take taps itself, so the
    // result is null.
    EXPECT_EQ(deliverTap(*window, {25, 80}), nullptr);  // above it: nothing takes the tap
}

// A scaled parent (inside a scrolled one) shrinks what it holds around its
// centre: a finger finds its children where they show, and each hears the tap in
// its own points; gesture locations go the same way.
TEST_F(TouchTest, PointsAreConvertedThroughScaledParents) {
    auto window = makeWindow();
    auto scrolled = View::create({0, 0, 320, 480});
    scrolled->setBounds({0, 100, 320, 480});
    // Halving a 200 x 100 frame around its centre (100,150) gives 100 x 50 starting at (50,125).
    auto scaled = View::create({0, 100, 200, 100});  // centre (100, 150), drawn at (50, 125, 100, 50)
    scaled->setTransformScale(0.5);
    auto sink = std::make_shared<TapSink>(Rect{100, 40, 100, 60});  // drawn at (100, 145, 50, 30) in the scroller
    scaled->addSubview(sink);
    scrolled->addSubview(scaled);
    window->addSubview(scrolled);
    EXPECT_EQ(scaled->frame(), (Rect{50, 125, 100, 50}));
    EXPECT_EQ(scaled->bounds(), (Rect{0, 0, 200, 100}));
    // In the scroller the sink is drawn at 50 + 100 x 0.5 = 100 and 125 + 40 x 0.5 = 145, at half
    // size 50 x 30. The scroller's bounds shift y by 100, giving 45 in the window.
    EXPECT_EQ(sink->convertRectToView(sink->bounds(), nullptr), (Rect{100, 45, 50, 30}));

    EXPECT_EQ(deliverTap(*window, {110, 55}), sink);
    ASSERT_EQ(sink->taps.size(), 1u);
    // Window (110,55) becomes (110,155) in the scroller. In the scaled view that is ((110 - 50) /
    // 0.5, (155 - 125) / 0.5) = (120,60), and minus the sink's origin (100,40) it is (20,20).
    EXPECT_EQ(sink->taps[0], (Point{20, 20}));
    EXPECT_EQ(sink->convertFromView({110, 55}, nullptr), (Point{20, 20}));
    EXPECT_EQ(sink->convertToView({20, 20}, nullptr), (Point{110, 55}));
    // Where the sink would stand unscaled, nothing of it is.
    EXPECT_NE(deliverTap(*window, {190, 90}), sink);

    Point seen{-1, -1};
    auto pan = PanGestureRecognizer::create(nullptr, [&seen, s = sink.get()](GestureRecognizer& g) {
        seen = g.locationInView(s);
    });
    sink->addGestureRecognizer(pan);
    // One step from (110,55) to (120,65) ends at scroller (120,165). That is (140,80) in the
    // scaled view and (40,40) in the sink.
    ASSERT_TRUE(deliverDrag(*window, {110, 55}, {120, 65}, 1));
    EXPECT_EQ(seen, (Point{40, 40}));

    // Back to full size, the frame is the bounds again, around the same centre.
    scaled->setTransformScale(1);
    // The frame returns to the full 200 x 100, still centred on (100,150).
    EXPECT_EQ(scaled->frame(), (Rect{0, 100, 200, 100}));
    // A scale that is no size at all is refused.
    for (double bad : {0.0, -1.0, std::nan("")}) {
        // Each bad value is refused, so the scale stays at the 1 set just above.
        scaled->setTransformScale(bad);
        EXPECT_EQ(scaled->transformScale(), 1);
    }
}

TEST_F(TouchTest, TapRecognizersFireForPlainViewsButNotOverControls) {
    auto window = makeWindow();
    auto root = View::create({0, 0, 320, 480});
    // The label lies over the root's top, field is a plain view, and button is a control; each
    // gets one tap.
    auto label = Label::create({0, 0, 320, 40});
    auto field = View::create({0, 100, 320, 40});
    auto button = Button::create({0, 200, 320, 40});
    for (auto& v : std::vector<std::shared_ptr<View>>{label, field, button}) root->addSubview(v);
    window->addSubview(root);
    int recognized = 0, buttonTaps = 0;
    auto tap = TapGestureRecognizer::create(this, [&](GestureRecognizer& g) {
        ++recognized;
        EXPECT_EQ(g.state(), GestureState::Ended);
        EXPECT_EQ(g.view(), root);
    });
    root->addGestureRecognizer(tap);
    button->addTarget(
        this, [&](Control&) { ++buttonTaps; }, ControlEventTouchUpInside);

    // The label does not take the tap, so it falls to the root, whose recognizer reports the root
    // as the handler.
    EXPECT_EQ(deliverTap(*window, {10, 10}), root);   // through the label
    EXPECT_EQ(deliverTap(*window, {10, 110}), root);  // a plain subview
    // The button takes its own tap, and the root's recognizer does not fire for it.
    EXPECT_EQ(deliverTap(*window, {10, 210}), button);
    EXPECT_EQ(recognized, 2);
    EXPECT_EQ(buttonTaps, 1);
    // The last recognized tap was at window y 110, and field starts at y 100, so y is 10.
    EXPECT_EQ(tap->locationInView(field.get()).y, 10);  // last tap at window y 110

    tap->setNumberOfTapsRequired(2);
    // A single tap no longer satisfies the recognizer, and no view takes it.
    EXPECT_EQ(deliverTap(*window, {10, 110}), nullptr);
    EXPECT_EQ(deliverTap(*window, {10, 110}, 2), root);
    EXPECT_EQ(recognized, 3);
}

TEST_F(TouchTest, RecognizerDelegateDecidesAndUnansweredMeansYes) {
    struct Case {
        std::string name;
        std::optional<bool> receive, begin;
        bool enabled;
        bool fires;
    };
    // receive is asked before begin, so refusing the touch stops the tap whatever begin would
    // answer. A disabled recognizer never reaches its delegate.
    std::vector<Case> cases = {
        {"unanswered", std::nullopt, std::nullopt, true, true}, {"refuses the touch", false, std::nullopt, true, false},
        {"refuses to begin", true, false, true, false},         {"allows both", true, true, true, true},
        {"disabled", std::nullopt, std::nullopt, false, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = makeWindow();
        auto sink = std::make_shared<TapSink>(Rect{0, 0, 320, 480});
        window->addSubview(sink);
        auto answers = std::make_shared<Answers>();
        answers->receive = c.receive;
        answers->begin = c.begin;
        int fired = 0;
        auto tap = TapGestureRecognizer::create(this, [&](GestureRecognizer&) { ++fired; });
        tap->setDelegate(answers);
        tap->setEnabled(c.enabled);
        sink->addGestureRecognizer(tap);
        deliverTap(*window, {5, 5});
        EXPECT_EQ(fired, c.fires ? 1 : 0);
        // A recognizer that does not fire leaves the tap to the view itself.
        EXPECT_EQ(sink->taps.size(), c.fires ? 0u : 1u);
    }
}

TEST_F(TouchTest, AncestorRecognizersShareATapOnlyWhenADelegateAllows) {
    // Runs three times: with no answer, with false, and with true. Only an explicit true lets the
    // outer recognizer fire together with the inner one.
    for (std::optional<bool> simultaneous : {std::optional<bool>{}, std::optional<bool>{false}, std::optional(true)}) {
        auto window = makeWindow();
        auto outer = View::create({0, 0, 320, 480});
        auto inner = View::create({0, 0, 100, 100});
        outer->addSubview(inner);
        window->addSubview(outer);
        int innerFired = 0, outerFired = 0;
        auto innerTap = TapGestureRecognizer::create(this, [&](GestureRecognizer&) { ++innerFired; });
        auto outerTap = TapGestureRecognizer::create(this, [&](GestureRecognizer&) { ++outerFired; });
        auto answers = std::make_shared<Answers>();
        answers->simultaneous = simultaneous;
        // The delegate is set only on the outer recognizer, so its answer decides whether the
        // outer one may share the tap.
        outerTap->setDelegate(answers);
        inner->addGestureRecognizer(innerTap);
        outer->addGestureRecognizer(outerTap);
        // The inner view's recognizer wins the tap, and its view is reported as the handler.
        EXPECT_EQ(deliverTap(*window, {10, 10}), inner);
        EXPECT_EQ(innerFired, 1);
        EXPECT_EQ(outerFired, simultaneous.value_or(false) ? 1 : 0);
    }
}

TEST_F(TouchTest, DragsReachPanAndSwipeRecognizers) {
    auto window = makeWindow();
    auto area = View::create({0, 0, 320, 480});
    window->addSubview(area);
    std::vector<std::pair<GestureState, Point>> pans;
    auto pan = PanGestureRecognizer::create(this, [&](GestureRecognizer& g) {
        pans.push_back({g.state(), static_cast<PanGestureRecognizer&>(g).translationInView()});
    });
    area->addGestureRecognizer(pan);
    // Two steps from (10,10) to (110,50) give a first translation of (50,20) as Began, then
    // Changed, then Ended at the full (100,40).
    EXPECT_EQ(deliverDrag(*window, {10, 10}, {110, 50}, 2), area);
    ASSERT_EQ(pans.size(), 3u);
    EXPECT_EQ(pans[0].first, GestureState::Began);
    EXPECT_EQ(pans[0].second, (Point{50, 20}));
    EXPECT_EQ(pans[1].first, GestureState::Changed);
    EXPECT_EQ(pans[2].first, GestureState::Ended);
    EXPECT_EQ(pans[2].second, (Point{100, 40}));

    // The pan recognizer is removed so the later drags reach only the swipe.
    area->removeGestureRecognizer(pan.get());
    int lefts = 0;
    auto swipe = SwipeGestureRecognizer::create(this, [&](GestureRecognizer&) { ++lefts; });
    swipe->setDirection(SwipeDirectionLeft);
    area->addGestureRecognizer(swipe);
    // This drag moves 100 points left with 10 of vertical drift and counts as a left swipe; the
    // rightward drag and the 10-point drag do not.
    deliverDrag(*window, {200, 100}, {100, 110});  // left
    deliverDrag(*window, {100, 100}, {200, 100});  // right: not this one
    deliverDrag(*window, {200, 100}, {190, 100});  // too short
    EXPECT_EQ(lefts, 1);
}
