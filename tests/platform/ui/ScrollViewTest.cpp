/*
 * Tests a scroll view's drags, bouncing, paging, animated offsets and observers against a
 * main-queue clock that only moves when a test advances it. A recorder delegate logs each callback
 * as a string and folds back-to-back didScroll calls into one, so expectations list phases rather
 * than frame counts. Each test builds a 320 by 480 view through makeView, drives it with drag or
 * with beginDrag, moveDrag and endDrag, then advances MainQueue by the view's duration constants
 * so that settling runs. Offsets are compared exactly, so each expected rest point follows from
 * the content size and the fixed frame.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/MainQueue.h"
#include "platform/ui/ScrollView.h"
#include "platform/testing/TestContext.h"

using namespace platform;

namespace {

// Writes every callback down; runs of didScroll collapse into one entry.
class ScrollRecorder : public ScrollViewDelegate {
public:
    // Callback names in order of arrival; tests clear it before the phase they check.
    std::vector<std::string> events;
    // The offset at every didScroll call, including the calls that add no new entry to events.
    std::vector<Point> scrolledTo;

    void add(const std::string& e) {
        // Only a didScroll directly after another didScroll is dropped, so one split by a
        // different callback is logged again.
        if (e == "didScroll" && !events.empty() && events.back() == e) return;
        events.push_back(e);
    }
    void scrollViewDidScroll(ScrollView& s) override {
        add("didScroll");
        scrolledTo.push_back(s.contentOffset());
    }
    void scrollViewWillBeginDragging(ScrollView&) override { add("willBeginDragging"); }
    void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
        add(decelerate ? "didEndDragging(1)" : "didEndDragging(0)");
    }
    void scrollViewWillBeginDecelerating(ScrollView&) override { add("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(ScrollView&) override { add("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override { add("didEndScrollingAnimation"); }
};

class ScrollViewTest : public ::testing::Test {
protected:
    platform::testing::TestContext context;
    // The fixture holds the only owning pointer to the recorder; makeView hands it to each view as
    // its delegate.
    std::shared_ptr<ScrollRecorder> recorder = std::make_shared<ScrollRecorder>();

    // The frame is always 320 by 480, so the largest offset is content minus frame: 2000 - 480 =
    // 1520 vertically, 960 - 320 = 640 across.
    std::shared_ptr<ScrollView> makeView(Size content, bool paging = false, bool bounces = true) {
        auto view = ScrollView::create({0, 0, 320, 480});
        view->setContentSize(content);
        view->setPagingEnabled(paging);
        view->setBounces(bounces);
        view->setDelegate(recorder);
        return view;
    }
};

using Events = std::vector<std::string>;

TEST_F(ScrollViewTest, DragRunsTheCallbacksInOrderAndSettlesOnTheClock) {
    struct Case {
        const char* name;
        Size content;
        bool paging;
        bool bounces;
        Point start;
        Point translation;
        Point velocity;
        Events whileDragging;  // up to the moment the finger lifts
        Events afterSettling;  // what the clock then brings
        Point rest;
    };
    // dragScroll is a drag that ends in range with no velocity and no deceleration; dragBounce
    // ends past an edge, with velocity or off a page, so deceleration starts.
    const Events dragScroll = {"willBeginDragging", "didScroll", "didEndDragging(0)"};
    const Events dragBounce = {"willBeginDragging", "didScroll", "didEndDragging(1)", "willBeginDecelerating"};
    const Events settle = {"didScroll", "didEndDecelerating"};
    // A negative translation raises the offset: {0,-200} from 0 rests at 200. From 1500, -100
    // reaches 1600, past 1520, and returns there. Pages are 320 wide: -100 is under half and snaps
    // back, -200 snaps to 320, -320 already lies on a page, and -100 from 640 returns to 640.
    const std::vector<Case> cases = {
        {"scroll within the content", {320, 2000}, false, true, {0, 0}, {0, -200}, {}, dragScroll, {}, {0, 200}},
        {"pull past the top bounces back", {320, 2000}, false, true, {0, 0}, {0, 80}, {}, dragBounce, settle, {0, 0}},
        {"push past the bottom bounces back",
         {320, 2000},
         false,
         true,
         {0, 1500},
         {0, -100},
         {},
         dragBounce,
         settle,
         {0, 1520}},
        {"without bounce the edge holds",
         {320, 2000},
         false,
         false,
         {0, 0},
         {0, 80},
         {},
         {"willBeginDragging", "didEndDragging(0)"},
         {},
         {0, 0}},
        {"a flick coasts on", {320, 2000}, false, true, {0, 0}, {0, -100}, {0, -1000}, dragBounce, settle, {0, 400}},
        {"paging snaps back under half a page",
         {960, 480},
         true,
         true,
         {0, 0},
         {-100, 0},
         {},
         dragBounce,
         settle,
         {0, 0}},
        {"paging snaps on past half a page",
         {960, 480},
         true,
         true,
         {0, 0},
         {-200, 0},
         {},
         dragBounce,
         settle,
         {320, 0}},
        {"paging flick turns one page only",
         {960, 480},
         true,
         true,
         {0, 0},
         {-40, 0},
         {-5000, 0},
         dragBounce,
         settle,
         {320, 0}},
        {"paging on a page edge does not decelerate",
         {960, 480},
         true,
         true,
         {0, 0},
         {-320, 0},
         {},
         dragScroll,
         {},
         {320, 0}},
        {"paging stops at the last page",
         {960, 480},
         true,
         true,
         {640, 0},
         {-100, 0},
         {},
         dragBounce,
         settle,
         {640, 0}},
    };
    // Events are cleared after setContentOffset so that positioning the view at the start does not
    // count toward the drag.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = makeView(c.content, c.paging, c.bounces);
        view->setContentOffset(c.start);
        recorder->events.clear();
        view->drag(c.translation, c.velocity);
        EXPECT_EQ(recorder->events, c.whileDragging);
        EXPECT_FALSE(view->isDragging());
        // The view is decelerating exactly when the case expects a settle phase.
        EXPECT_EQ(view->isDecelerating(), !c.afterSettling.empty());
        recorder->events.clear();
        // One kDecelerationDuration must be enough to finish every case, the flick included.
        MainQueue::advance(ScrollView::kDecelerationDuration);
        EXPECT_EQ(recorder->events, c.afterSettling);
        EXPECT_EQ(view->contentOffset(), c.rest);
        EXPECT_FALSE(view->isDecelerating());
    }
}

// The drag is split so the offset can be read before release: a 120-point pull gives exactly -120.
TEST_F(ScrollViewTest, ABouncingPullGoesNegativeMidDragAndSettlesOnlyWhenTheClockMoves) {
    auto view = makeView({320, 2000});
    view->beginDrag();
    view->moveDrag({0, 120});
    EXPECT_TRUE(view->isDragging());
    EXPECT_EQ(view->contentOffset(), (Point{0, -120}));
    view->endDrag();
    EXPECT_TRUE(view->isDecelerating());
    // pump runs queued work without moving the clock, so the unchanged -120 shows settling waits
    // on time.
    MainQueue::pump();
    EXPECT_EQ(view->contentOffset(), (Point{0, -120}));  // nothing settles before its time
    MainQueue::advance(ScrollView::kDecelerationDuration);
    EXPECT_EQ(view->contentOffset(), (Point{0, 0}));
}

TEST_F(ScrollViewTest, AnInsetSetWhenTheFingerLiftsIsWhereThePullComesToRest) {
    // What a pull-to-refresh header does: hold itself open by the top inset.
    auto view = makeView({320, 2000});
    std::vector<ScrollEvent> seen;
    view->addScrollObserver([&](ScrollView& s, ScrollEvent e) {
        seen.push_back(e);
        // The 90-point pull leaves y at -90 when the finger lifts, past -65, so the top inset of
        // 60 makes -60 the resting point instead of 0.
        if (e == ScrollEvent::DidEndDragging && s.contentOffset().y <= -65) s.setContentInset({60, 0, 0, 0});
    });
    view->drag({0, 90});
    MainQueue::advance(ScrollView::kDecelerationDuration);
    EXPECT_EQ(view->contentOffset(), (Point{0, -60}));
    EXPECT_EQ(seen.front(), ScrollEvent::WillBeginDragging);
    EXPECT_EQ(seen.back(), ScrollEvent::DidEndDecelerating);
}

TEST_F(ScrollViewTest, ARemovedObserverHearsNothingMore) {
    auto view = makeView({320, 2000});
    int heard = 0;
    // The returned token is what removeScrollObserver takes to detach this observer.
    uint64_t token = view->addScrollObserver([&](ScrollView&, ScrollEvent) { ++heard; });
    // This one offset change is the only event the observer hears before removal.
    view->setContentOffset({0, 10});
    view->removeScrollObserver(token);
    view->setContentOffset({0, 20});
    EXPECT_EQ(heard, 1);
}

// An animated set moves the offset at once; only didEndScrollingAnimation waits for
// kScrollAnimationDuration.
TEST_F(ScrollViewTest, AnimatedOffsetMovesAtOnceAndReportsTheEndOnTheClock) {
    auto view = makeView({320, 2000});
    view->setContentOffset({0, 300}, true);
    EXPECT_EQ(view->contentOffset(), (Point{0, 300}));
    EXPECT_EQ(recorder->events, (Events{"didScroll"}));
    MainQueue::advance(ScrollView::kScrollAnimationDuration);
    EXPECT_EQ(recorder->events, (Events{"didScroll", "didEndScrollingAnimation"}));

    recorder->events.clear();
    // Setting the offset the view already has reports nothing, not even the end of an animation.
    view->setContentOffset({0, 300}, true);  // already there
    MainQueue::advance(1);
    EXPECT_TRUE(recorder->events.empty());
}

TEST_F(ScrollViewTest, ADisabledViewIgnoresDragsAndAGoneDelegateIsNotCalled) {
    auto view = makeView({320, 2000});
    view->setScrollEnabled(false);
    // With scrolling disabled the drag neither moves the view nor calls the delegate.
    view->drag({0, -200});
    EXPECT_TRUE(recorder->events.empty());
    EXPECT_EQ(view->contentOffset(), (Point{0, 0}));

    view->setScrollEnabled(true);
    recorder.reset();  // the delegate is not owned by the view
    // The drag and one clock tick run with the recorder destroyed; the view must not call it.
    view->drag({0, 100});
    MainQueue::advance(1);
    EXPECT_EQ(view->contentOffset(), (Point{0, 0}));
}

// 300 points of content fit the 480-point frame, so the largest offset is 0 and a plain drag
// cannot move it.
TEST_F(ScrollViewTest, ContentThatFitsDoesNotScrollUnlessAskedToBounce) {
    auto view = makeView({320, 300});
    view->drag({0, -100});
    EXPECT_EQ(view->contentOffset(), (Point{0, 0}));
    // alwaysBounceVertical lets the pull reach -50 even though nothing overflows.
    view->setAlwaysBounceVertical(true);
    view->beginDrag();
    view->moveDrag({0, 50});
    EXPECT_EQ(view->contentOffset(), (Point{0, -50}));
    view->endDrag();
    // finishDeceleration settles at once, without advancing the clock.
    view->finishDeceleration();
    EXPECT_EQ(view->contentOffset(), (Point{0, 0}));
}

}  // namespace
