#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/MainQueue.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/testing/TestContext.h"
#include "platform/testing/UnseenText.h"
#include "platform/ui/Toast.h"
#include "platform/ui/View.h"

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
    // As it always was: one line as wide as the text, 10 points of padding around.
    Size text = Font::systemFontOfSize(15).measure("喜欢成功，获得1P币", 280);
    EXPECT_EQ(label->frame().size, (Size{text.width + 20, text.height + 20}));
    EXPECT_EQ(label->displayedLines(), std::vector<std::string>{"喜欢成功，获得1P币"});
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

namespace {

std::string joinedToastLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines) out += (out.empty() ? "" : "\n") + line;
    return out;
}

}  // namespace

// A like's reply may carry megabytes of "Message": the label shows the lines
// that fit in the view, the last cut with "…", and holds only those, as does
// its record; only what shows is measured.
TEST(ToastTest, AHugeMessageIsCutToTheViewAndOnlyWhatShowsIsKept) {
    struct Case {
        const char* name;
        Size view;
        Point center;
        int lines;  // (height - 2 x 60 - 2 x 10) / 18
    };
    const std::vector<Case> cases = {
        {"320x480, near the bottom", {320, 480}, {160, 390}, 18},
        {"375x667, near the bottom", {375, 667}, {187.5, 577}, 29},
        {"375x667, in the middle", {375, 667}, {187.5, 333.5}, 29},
        {"a view too short for the margins", {320, 100}, {160, 50}, 1},
    };
    const std::string text = platform::testing::unseenText(2 << 20, 3, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::testing::TestContext context;
        auto root = View::create({0, 0, c.view.width, c.view.height});
        TextMeasurer::Face face(15, false);
        size_t before = face.cacheSize().measured;
        Toast::show(root, text, c.center);
        EXPECT_LT(face.cacheSize().measured - before, 2000u) << "29 lines hold about 550 characters";

        auto label = std::dynamic_pointer_cast<ToastView>(root->subviews().back());
        ASSERT_TRUE(label);
        Rect f = label->frame();
        if (c.lines > 1) {
            EXPECT_TRUE(f.minX() >= 0 && f.maxX() <= c.view.width && f.minY() >= 0 && f.maxY() <= c.view.height)
                << f.x() << "," << f.y() << "," << f.width() << "," << f.height();
            EXPECT_LE(f.height(), c.view.height - 120);
        }
        auto lines = label->displayedLines();
        ASSERT_EQ(lines.size(), static_cast<size_t>(c.lines));
        EXPECT_TRUE(lines.back().ends_with("…")) << lines.back();
        EXPECT_DOUBLE_EQ(f.height(), c.lines * 18.0 + 20);
        // What the label holds is what it shows, and that is what is recorded.
        EXPECT_EQ(label->text(), joinedToastLines(lines));
        EXPECT_LT(label->text().size(), 8 * 1024u);
        ASSERT_TRUE(Toast::current());
        EXPECT_EQ(Toast::current()->text, label->text());
        EXPECT_EQ(Toast::current()->center, label->center());
    }
}

// The history keeps the last 100 messages, and of long ones no more than 64 KB
// of text in all, the newest always.
TEST(ToastTest, TheHistoryStaysBoundedInRecordsAndBytes) {
    platform::testing::TestContext context;
    auto root = View::create({0, 0, 375, 667});
    auto bytes = [] {
        size_t n = 0;
        for (const auto& r : Toast::history()) n += r.text.size();
        return n;
    };
    std::string body;
    while (body.size() < (64u << 10)) body += "服务器返回的消息很长很长";
    // A hundred, each cut to about 1.5 KB: the bytes bind before the count does.
    for (int i = 0; i < 100; ++i) {
        Toast::show(root, std::to_string(i) + body, {187.5, 577}, 0.1);
        MainQueue::advance(0.1);
    }
    auto history = Toast::history();
    ASSERT_FALSE(history.empty());
    EXPECT_LE(bytes(), 64u << 10);
    EXPECT_GT(bytes(), 60u << 10);
    EXPECT_LT(history.size(), 100u);
    EXPECT_TRUE(history.back().text.starts_with("99服务器"));
    EXPECT_TRUE(history.back().text.ends_with("…"));

    for (int i = 0; i < 150; ++i) Toast::show(root, "喜欢成功，获得" + std::to_string(i) + "P币", {187.5, 577}, 0.1);
    history = Toast::history();
    ASSERT_EQ(history.size(), 100u);
    EXPECT_EQ(history.front().text, "喜欢成功，获得50P币");
    EXPECT_EQ(history.back().text, "喜欢成功，获得149P币");
}

// A message that fits its lines but does not show all of its bytes (a
// character of megabytes, or a few bytes past the longest, shown as its
// prefix, two words with megabytes of blanks between them, a long chain of
// joined emoji) is held as what shows, in the label and in the record; one
// whose lines show all of it, but a few blanks of any width at each break and
// its paragraphs' ends, is held as it is.
TEST(ToastTest, ALabelAndItsRecordHoldNoMoreThanItShows) {
    struct Case {
        const char* name;
        std::string text;
        bool keptAsItIs;
    };
    const Case cases[] = {
        {"one character of 2 MB", "a" + platform::testing::repeatedTo("\u0301", 2 << 20), false},
        {"blanks between two words", "ab" + std::string(2 << 20, ' ') + "cd", false},
        {"a chain of joined emoji", platform::testing::repeatedTo("\U0001F600\u200D", 1400 << 10) + "\U0001F600", false},
        {"words wrapped at a blank", "服务器返回的消息 " + platform::testing::repeatedTo("很长", 120), true},
        {"a few blanks at a break", "消息很长很长很长很长很长很长很长很长很长很长很长很长很长  结尾", true},
        // 22 ideographs fill the first line of 335 points.
        {"three ideographic spaces at a break", platform::testing::repeated("消息", 11) + "\u3000\u3000\u3000" + "结尾",
         true},
        {"paragraphs", "第一段\r\n\n第三段 \n  第四段", true},
        {"a character a few bytes past the longest", "a" + platform::testing::repeated("\u0301", 32) + "b", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::testing::TestContext context;
        auto root = View::create({0, 0, 375, 667});
        Toast::show(root, c.text, {187.5, 577});
        auto label = std::dynamic_pointer_cast<ToastView>(root->subviews().back());
        ASSERT_TRUE(label);
        ASSERT_TRUE(Toast::current());
        EXPECT_EQ(Toast::current()->text, label->text());
        if (c.keptAsItIs) {
            EXPECT_EQ(label->text(), c.text);
        } else {
            EXPECT_EQ(label->text(), joinedToastLines(label->displayedLines()));
            EXPECT_LT(label->text().size(), 1024u);
        }
    }
}
