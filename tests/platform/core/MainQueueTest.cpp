/*
 * Checks the main queue. Posted blocks run only when the queue is pumped, in the order they were
 * posted. Timers and delayed calls fire in clock order as advance moves the clock. Work posted
 * from another thread runs on the adopted main thread, and reset drops pending work. The first
 * fixture adopts the test thread and sets a manual clock; the second runs on the clock a
 * TestContext starts.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/core/MainQueue.h"
#include "platform/ui/View.h"
#include "platform/testing/TestContext.h"

using namespace platform;

class MainQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainQueue::reset();
        MainQueue::adoptCurrentThread();
        // The manual clock starts at a large fixed value, and every delay below is counted from
        // it.
        Clock::useManual(1'000'000);
    }
    void TearDown() override { MainQueue::reset(); }
};

TEST_F(MainQueueTest, PostedWorkRunsInOrderAndNeverInsideThePost) {
    std::vector<int> order;
    MainQueue::async([&] {
        order.push_back(1);
        // A block posted from inside a running block goes to the back of the queue, so 3 lands
        // after 2.
        MainQueue::async([&] { order.push_back(3); });
        order.push_back(2);
    });
    // async never runs its block inline.
    EXPECT_TRUE(order.empty());
    MainQueue::pump();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(MainQueueTest, TimersAndDelayedCallsFireInClockOrder) {
    std::vector<std::string> fired;
    auto repeating = Timer::scheduled(1.0, true, [&] { fired.push_back("tick"); });
    MainQueue::after(2.5, [&] { fired.push_back("late"); });
    MainQueue::after(0.5, [&] { fired.push_back("early"); });
    MainQueue::advance(0.4);
    EXPECT_TRUE(fired.empty());
    // The clock is now at 3.0 in all: early fires at 0.5, then tick at 1.0 and 2.0, late at 2.5,
    // and tick again at 3.0.
    MainQueue::advance(2.6);
    EXPECT_EQ(fired, (std::vector<std::string>{"early", "tick", "tick", "late", "tick"}));
    // Once invalidated, the repeating timer adds nothing over five more units.
    repeating->invalidate();
    MainQueue::advance(5);
    EXPECT_EQ(fired.size(), 5u);
}

TEST_F(MainQueueTest, WorkFromAnotherThreadRunsOnTheMainThread) {
    bool onMain = false, done = false;
    std::thread worker([&] {
        MainQueue::async([&] {
            onMain = MainQueue::isMainThread();
            done = true;
        });
    });
    // pumpUntil returns true once the predicate holds, so the worker's post must reach and wake
    // the main thread's pump.
    EXPECT_TRUE(MainQueue::pumpUntil([&] { return done; }));
    worker.join();
    EXPECT_TRUE(onMain);
}

TEST_F(MainQueueTest, WorkExpectedFromAnotherThreadRunsInOrderWhetherItComesWhileWatchedOrLater) {
    // The first post comes while the main thread watches for it, the second
    // long after the watch has given way to sleeping.
    std::vector<int> order;
    MainQueue::expectWorkWithin(0.2);
    std::thread worker([&] {
        MainQueue::async([&] { order.push_back(1); });
        // The 400 ms sleep outlasts the 0.2 watch, so the second post has to wake a main thread
        // that is already sleeping.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        MainQueue::async([&] { order.push_back(2); });
    });
    EXPECT_TRUE(MainQueue::pumpUntil([&] { return order.size() == 2; }));
    worker.join();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

// On the clock a test context starts (a real date, where a double's steps are
// coarse), driven the way screen tests drive it.
class MainQueueClockTest : public ::testing::Test {
protected:
    platform::testing::TestContext context;
};

TEST_F(MainQueueClockTest, SmallStepsReachADelayDueAtTheirSum) {
    struct Case {
        double delay;
        double step;
        int steps;
    };
    // A sum of steps such as 0.1 is inexact in doubles, and coarser still at a large clock value.
    // The delay must still fire once the steps add up to it as written.
    for (const Case& c : std::vector<Case>{{0.3, 0.1, 3}, {2.1, 0.3, 7}, {1.0, 0.01, 100}, {5.0, 0.1, 50}}) {
        SCOPED_TRACE(::testing::Message() << c.steps << " steps of " << c.step);
        bool fired = false;
        MainQueue::after(c.delay, [&] { fired = true; });
        for (int i = 0; i < c.steps; ++i) MainQueue::advance(c.step);
        EXPECT_TRUE(fired);
        // A reset between cases clears anything left over, so each case starts with an empty
        // queue.
        MainQueue::reset();
    }
}

TEST_F(MainQueueClockTest, AnimationCompletionsRunInClockOrderAfterTheirDuration) {
    auto view = View::create(Rect{0, 0, 10, 10});
    std::vector<std::string> done;
    View::animate(
        0.5, [&] { view->setAlpha(0.2); }, [&](bool finished) { done.push_back(finished ? "fade" : "?"); });
    View::animate(
        0.25,
        [&] {
            view->setFrame({5, 5, 10, 10});
        },
        [&](bool) { done.push_back("move"); }, 0.5);
    View::animate(
        0.1, [] {}, [&](bool) { done.push_back("quick"); });
    EXPECT_DOUBLE_EQ(view->alpha(), 0.2);  // end values apply at once
    EXPECT_EQ(view->frame().x(), 5);
    MainQueue::pump();
    // Pumping alone completes nothing: the completions wait for the clock.
    EXPECT_TRUE(done.empty());
    MainQueue::advance(0.5);
    EXPECT_EQ(done, (std::vector<std::string>{"quick", "fade"}));
    MainQueue::advance(0.25);
    EXPECT_EQ(done, (std::vector<std::string>{"quick", "fade", "move"}));
}

TEST_F(MainQueueClockTest, ARepeatingTimerOfZeroDoesNotHoldTheQueue) {
    int ticks = 0;
    auto timer = Timer::scheduled(0, true, [&] { ++ticks; });
    MainQueue::pump();  // returns: the timer waits for the clock
    EXPECT_EQ(ticks, 0);
    MainQueue::advance(0.001);
    // The test expects ten ticks over 0.001 of clock and a pump that returns. A zero interval
    // still fires a bounded number of times per advance.
    EXPECT_EQ(ticks, 10);
    timer->invalidate();
}

TEST_F(MainQueueClockTest, ResetAlsoDropsWhatDroppedWorkPostsAsItGoes) {
    bool ran = false;
    struct PostsWhenDropped {
        explicit PostsWhenDropped(bool* flag) : ran(flag) {}
        bool* ran;
        ~PostsWhenDropped() {
            bool* flag = ran;
            MainQueue::async([flag] { *flag = true; });
        }
    };
    auto guard = std::make_shared<PostsWhenDropped>(&ran);
    MainQueue::after(1, [guard] {});
    // The delayed block now holds the last reference. Reset destroys it, whose destructor posts
    // new work, and reset must drop that work too, so the advance finds nothing to run.
    guard.reset();
    MainQueue::reset();
    MainQueue::advance(2);
    EXPECT_FALSE(ran);
}
