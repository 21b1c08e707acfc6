/*
 * Checks that a new TestContext starts without anything the previous one left: a key window, a
 * shown alert, a first responder with its keyboard, timers, delayed and cross-queue work, a log
 * sink and injected keychain failures.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/AlertView.h"
#include "platform/ui/Keyboard.h"
#include "platform/core/Keychain.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Window.h"
#include "platform/testing/TestContext.h"

using namespace platform;

// Tests share one process: whatever one test leaves behind must not reach the next.
TEST(TestContextTest, NothingATestLeavesBehindReachesTheNextOne) {
    auto ran = std::make_shared<bool>(false);
    std::vector<std::string> captured;
    std::shared_ptr<Window> window;  // outlives the first context, as a fixture member declared first would
    std::shared_ptr<TextField> field;
    {
        platform::testing::TestContext first;
        window = Window::create(Screen::main().bounds());
        window->makeKeyAndVisible();
        field = TextField::create(Rect{10, 10, 100, 30});
        window->addSubview(field);
        ASSERT_TRUE(field->becomeFirstResponder());
        AlertView::initWithTitle("提示", "left open", {}, "确定")->show();
        // Each of the three would set ran: a 1-second repeating timer, a 5-second delay, and
        // background work that posts back to the main queue.
        Timer::scheduled(1, true, [ran] { *ran = true; });
        MainQueue::after(5, [ran] { *ran = true; });
        BackgroundQueue::async([ran] { MainQueue::async([ran] { *ran = true; }); });
        Log::setSink([&captured](const std::string& line) { captured.push_back(line); });
        // Makes keychain calls fail with this code; the final check expects some other result.
        Keychain::failAllCallsForTests(-34018);
    }
    platform::testing::TestContext second;
    EXPECT_EQ(Window::keyWindow(), nullptr);
    EXPECT_EQ(AlertView::visibleAlert(), nullptr);
    EXPECT_EQ(TextInput::firstResponder(), nullptr);
    EXPECT_FALSE(Keyboard::isVisible());
    EXPECT_EQ(MainQueue::pendingTimers(), 0u);
    // Ten seconds outlasts both the 1-second timer and the 5-second delay, so ran stays false only
    // if both were dropped.
    MainQueue::advance(10);
    EXPECT_FALSE(*ran);
    Log::write("after the first test");
    EXPECT_TRUE(captured.empty());
    KeychainData data;
    EXPECT_NE(Keychain::copyMatching(KeychainQuery{}, &data), -34018);
}
