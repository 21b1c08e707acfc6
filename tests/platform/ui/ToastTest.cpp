#include <gtest/gtest.h>

#include <memory>

#include "platform/core/MainQueue.h"
#include "platform/ui/Toast.h"
#include "platform/ui/View.h"
#include "platform/testing/TestContext.h"

using namespace platform;

TEST(ToastTest, AMessageShowsForItsDurationAndIsRecorded) {
    platform::testing::TestContext context;
    auto root = View::create({0, 0, 320, 480});
    Toast::show(root, "喜欢成功，获得1P币", {160, 390});
    ASSERT_TRUE(Toast::current());
    EXPECT_EQ(Toast::current()->text, "喜欢成功，获得1P币");
    auto label = std::dynamic_pointer_cast<ToastView>(root->subviews().back());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->center(), (Point{160, 390}));
    EXPECT_EQ(label->text(), "喜欢成功，获得1P币");
    MainQueue::advance(Toast::kDefaultDuration - 0.01);
    EXPECT_TRUE(Toast::current());
    MainQueue::advance(0.01);
    EXPECT_FALSE(Toast::current());
    EXPECT_EQ(label->superview(), nullptr);
    ASSERT_EQ(Toast::history().size(), 1u);
    EXPECT_EQ(Toast::history()[0].duration, 2.0);
}

// A long text wraps within the view instead of running off its sides.
TEST(ToastTest, LongTextsStayInsideTheView) {
    platform::testing::TestContext context;
    auto root = View::create({0, 0, 320, 480});
    Toast::show(root, std::string(200, 'x'), {160, 240}, 1.0);
    auto label = root->subviews().back();
    EXPECT_LE(label->width(), 320);
    EXPECT_GE(label->left(), 0);
    Toast::show(nullptr, "nowhere", {0, 0});
    EXPECT_EQ(Toast::history().size(), 1u);
}
