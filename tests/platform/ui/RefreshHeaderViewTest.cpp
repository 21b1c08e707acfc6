/*
 * Tests the pull-to-refresh header attached to a 320 by 400 scroll view, driving it with drags or
 * with direct begin and end calls. Each test checks the header's state, the scroll view's top
 * inset and offset, and what the delegate heard. The Listener counts begin and end calls and keeps
 * every state change, so duplicate or stray calls show up as wrong counts. MainQueue::advance(1)
 * lets queued work run before the inset and offset are read after a refresh ends.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/core/MainQueue.h"
#include "platform/ui/RefreshHeaderView.h"
#include "platform/ui/ScrollView.h"
#include "platform/testing/TestContext.h"

using namespace platform;

namespace {

// Records what the header tells, and can end the refresh from inside the begin call.
class Listener : public RefreshViewDelegate {
public:
    // With endAtOnce set, the refresh is ended re-entrantly from inside the begin callback, which
    // ADelegateMayEndTheRefreshInsideItsBeginCall relies on.
    void refreshViewBeginRefreshing(RefreshView& view) override {
        ++begun;
        if (endAtOnce) view.endRefreshing();
    }
    void refreshViewEndRefreshing(RefreshView&) override { ++ended; }
    void refreshViewStateChanged(RefreshView&, RefreshState state) override { states.push_back(state); }
    int begun = 0;
    int ended = 0;
    bool endAtOnce = false;
    std::vector<RefreshState> states;
};

class RefreshHeaderViewTest : public ::testing::Test {
protected:
    platform::testing::TestContext context;
    std::shared_ptr<ScrollView> scroll = ScrollView::create({0, 0, 320, 400});
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
    std::shared_ptr<RefreshHeaderView> header = RefreshHeaderView::attachTo(scroll, listener);
};

}  // namespace

// Only a pull past the trigger distance refreshes, and only once it is let go.
TEST_F(RefreshHeaderViewTest, APullPastTheTriggerBeginsRefreshingOnRelease) {
    struct Case {
        double pull;
        bool refreshes;
    };
    // The four pulls straddle the trigger: kTriggerHeight - 1 stays Normal while kTriggerHeight
    // itself already refreshes, so the threshold is inclusive.
    for (const auto& c : std::vector<Case>{{20, false},
                                           {RefreshHeaderView::kTriggerHeight - 1, false},
                                           {RefreshHeaderView::kTriggerHeight, true},
                                           {200, true}}) {
        SCOPED_TRACE(c.pull);
        scroll->beginDrag();
        scroll->moveDrag({0, c.pull});
        EXPECT_EQ(header->state(), c.refreshes ? RefreshState::Pulling : RefreshState::Normal);
        EXPECT_EQ(listener->begun, 0);
        scroll->endDrag();
        EXPECT_EQ(header->isRefreshing(), c.refreshes);
        EXPECT_EQ(listener->begun, c.refreshes ? 1 : 0);
        EXPECT_EQ(scroll->contentInset().top, c.refreshes ? RefreshHeaderView::kHeight : 0);
        header->endRefreshing();
        MainQueue::advance(1);
        EXPECT_EQ(scroll->contentInset().top, 0);
        EXPECT_EQ(scroll->contentOffset().y, 0);
        // The same listener serves every case, so the begin count is zeroed before the next pull.
        listener->begun = 0;
    }
}

TEST_F(RefreshHeaderViewTest, EndingTwiceOrWithoutARefreshChangesNothing) {
    header->endRefreshing();
    EXPECT_EQ(listener->ended, 0);
    header->beginRefreshing();
    header->beginRefreshing();
    EXPECT_EQ(listener->begun, 1);
    header->endRefreshing();
    header->endRefreshing();
    EXPECT_EQ(listener->ended, 1);
    EXPECT_EQ(scroll->contentInset().top, 0);
    // Two begins and two ends leave exactly one Loading and one Normal, so the repeated calls
    // report no state change either.
    EXPECT_EQ(listener->states, (std::vector<RefreshState>{RefreshState::Loading, RefreshState::Normal}));
}

TEST_F(RefreshHeaderViewTest, ADelegateMayEndTheRefreshInsideItsBeginCall) {
    listener->endAtOnce = true;
    scroll->drag({0, 100});
    EXPECT_EQ(listener->begun, 1);
    EXPECT_EQ(listener->ended, 1);
    EXPECT_FALSE(header->isRefreshing());
    MainQueue::advance(1);
    EXPECT_EQ(scroll->contentInset().top, 0);
}

// A detached header hears nothing more, and a refresh it had open no longer holds the content down.
TEST_F(RefreshHeaderViewTest, ADetachedHeaderIsDeaf) {
    header->beginRefreshing();
    header->detach();
    EXPECT_EQ(header->superview(), nullptr);
    EXPECT_EQ(scroll->contentInset().top, 0);
    // A pull after detaching does not reach the listener, so the begin count stays at the 1 from
    // before.
    scroll->drag({0, 200});
    EXPECT_EQ(listener->begun, 1);
    header->endRefreshing();
    EXPECT_EQ(listener->ended, 0);
}

TEST_F(RefreshHeaderViewTest, AGoneDelegateOrScrollViewIsNoHarm) {
    // The fixture drops its delegate and then its scroll view; the header must still refresh and
    // end without them.
    listener.reset();
    scroll->drag({0, 200});
    EXPECT_TRUE(header->isRefreshing());
    scroll.reset();
    header->endRefreshing();
    EXPECT_FALSE(header->isRefreshing());
}
