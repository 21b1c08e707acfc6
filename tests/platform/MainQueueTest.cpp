/*
 * Checks that the main queue runs posted work later and in post order, fires timers and delayed
 * calls in clock order, and runs work posted from another thread on the main thread. Each test
 * starts from a reset queue owned by the test thread, with a manual clock.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/MainQueue.h"

using namespace platform;

class MainQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainQueue::reset();
        MainQueue::adoptCurrentThread();
        // A manual clock means time moves only through advance, which the timer test depends on.
        Clock::useManual(1'000'000);
    }
    void TearDown() override { MainQueue::reset(); }
};

TEST_F(MainQueueTest, PostedWorkRunsInOrderAndNeverInsideThePost) {
    std::vector<int> order;
    MainQueue::async([&] {
        order.push_back(1);
        // Posted while work is running, so it runs after the 2 yet within the same pump.
        MainQueue::async([&] { order.push_back(3); });
        order.push_back(2);
    });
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
    MainQueue::advance(2.6);
    // Over 3.0 seconds: early at 0.5, ticks at 1.0 and 2.0, late at 2.5, a tick at 3.0.
    EXPECT_EQ(fired, (std::vector<std::string>{"early", "tick", "tick", "late", "tick"}));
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
    // Pumping here runs the work the worker posts; the test fails if done never becomes true.
    EXPECT_TRUE(MainQueue::pumpUntil([&] { return done; }));
    worker.join();
    EXPECT_TRUE(onMain);
}
