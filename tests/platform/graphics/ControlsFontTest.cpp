/*
 * Tests how Font breaks text into lines and measures it, how bold and named fonts describe
 * themselves, how a Label sizes its text, and how lines are measured when truncation's "…" joins a
 * mark. The first test runs a table of cases. Each case's expected lines are compared with
 * Font::lines, and its expected size with Font::measure, given the same width, break mode and line
 * limit. The other tests check single facts on fonts and labels.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/ControlsFixture.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"

using namespace platform;

class ControlsFontTest : public ControlsTest {};

TEST_F(ControlsFontTest, MeasuresWideAndNarrowCharactersAndWraps) {
    Font f = Font::systemFontOfSize(10);  // CJK 10, "a" 5.31, "b" 5.86, "…" 10, line 12
    struct Case {
        std::string name;
        std::string text;
        double maxWidth;
        LineBreakMode mode;
        int maxLines;
        std::vector<std::string> lines;
        Size size;
    };
    // Height is the number of lines times the 12-point line: the three lines of "请输入手机号码" give 36.
    // Width is the widest line: "请输入" is 3 × 10 = 30, which fits a maxWidth of 30 exactly. A
    // maxLines of 0 sets no limit here, so the seven characters still make three lines.
    std::vector<Case> cases = {
        {"empty", "", 100, LineBreakMode::WordWrap, 0, {}, {0, 0}},
        {"ascii", "abcd", 100, LineBreakMode::WordWrap, 0, {"abcd"}, {21.6553, 12}},
        {"chinese", "首页", 100, LineBreakMode::WordWrap, 0, {"首页"}, {20, 12}},
        {"emoji with a joiner is one wide character",
         "👨‍👩‍👧",
         100,
         LineBreakMode::WordWrap,
         0,
         {"👨‍👩‍👧"},
         {12.4775, 12}},
        {"words wrap whole", "ab cd ef", 30, LineBreakMode::WordWrap, 0, {"ab cd", "ef"}, {24.2529, 24}},
        {"chinese wraps anywhere",
         "请输入手机号码",
         30,
         LineBreakMode::WordWrap,
         0,
         {"请输入", "手机号", "码"},
         {30, 36}},
        {"a long word breaks", "abcdefgh", 22, LineBreakMode::WordWrap, 0, {"abcd", "efgh"}, {21.6553, 24}},
        {"char wrap splits words", "ab cdef", 22, LineBreakMode::CharWrap, 0, {"ab c", "def"}, {18.3936, 24}},
        {"line breaks always break", "a\n\nb", 100, LineBreakMode::WordWrap, 0, {"a", "", "b"}, {5.8594, 36}},
        {"line limit truncates the tail",
         "请输入手机号码",
         30,
         LineBreakMode::TruncateTail,
         2,
         {"请输入", "手机…"},
         {30, 24}},
        {"one line truncates the head", "abcdefgh", 22, LineBreakMode::TruncateHead, 1, {"…gh"}, {21.0693, 12}},
        {"a truncated last line shows the text's own characters, no blank between wrapped ones",
         "请输入手机号码",
         30,
         LineBreakMode::TruncateHead,
         2,
         {"请输入", "…号码"},
         {30, 24}},
        {"one line clips after the first character past the edge",
         "abcdefgh",
         22,
         LineBreakMode::Clip,
         1,
         {"abcde"},
         {27.0068, 12}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The lines are compared string for string, so a "…" or a dropped blank shows up as a
        // difference.
        EXPECT_EQ(f.lines(c.text, c.maxWidth, c.mode, c.maxLines), c.lines);
        Size s = f.measure(c.text, c.maxWidth, c.mode, c.maxLines);
        // The expected widths are given to four decimals, hence 1e-3. Heights are whole multiples
        // of the line height, so they are held to 1e-9.
        EXPECT_NEAR(s.width, c.size.width, 1e-3);
        EXPECT_NEAR(s.height, c.size.height, 1e-9);
    }
}

TEST_F(ControlsFontTest, BoldKeepsTheAdvancesAndNamedFontsKeepTheirName) {
    // Bold keeps the CJK advance of one point size per character: three characters at 20 give 60.
    EXPECT_NEAR(Font::boldSystemFontOfSize(20).widthOf("已绑定"), 60, 1e-9);
    EXPECT_EQ(Font::fontWithName("Helvetica", 14).describe(), "Helvetica 14");
    EXPECT_EQ(Font::boldSystemFontOfSize(15).describe(), "System-Bold 15");
}

TEST_F(ControlsFontTest, LabelsFitTheirTextAndIgnoreTouches) {
    auto label = Label::create({0, 0, 260, 72});
    EXPECT_FALSE(label->isUserInteractionEnabled());
    label->setFont(Font::boldSystemFontOfSize(17));
    label->setText("注意：请填写正确的微信账号，雇主如果发现微信账号没有转发，将取消本次关系");
    label->setLineBreakMode(LineBreakMode::CharWrap);
    label->setNumberOfLines(3);
    // 17 points a character: 15 to a 260-point line, 3 lines at most.
    Size s = label->sizeThatFits({260, 1000});
    // The height is rounded up: 3 lines × 20.4 = 61.2, which becomes 62.
    EXPECT_EQ(s.height, std::ceil(3 * 17 * 1.2));
    EXPECT_EQ(label->displayedLines().size(), 3u);
    label->setNumberOfLines(1);
    // One line of 20.4 rounds up to 21.
    EXPECT_EQ(label->sizeThatFits({260, 1000}).height, std::ceil(17 * 1.2));
    EXPECT_GT(label->sizeThatFits({260, 1000}).width, 260);  // one line does not wrap
    label->setText("");
    // Empty text displays nothing at all, not an empty string.
    EXPECT_EQ(label->displayedText(), std::nullopt);
}

// Truncation can set "…" against a mark that then joins it into one
// character: the line is measured as it is drawn, so a label's measured size
// is its drawn line's.
TEST_F(ControlsFontTest, ATruncatedLineIsMeasuredAsDrawnWhenItsEllipsisJoinsAMark) {
    Font f = Font::systemFontOfSize(10);
    struct Case {
        const char* name;
        // The second case's string is built with an explicit length of 9 so that it keeps the
        // embedded NUL: "abcdef" (6 bytes), the NUL (1), then U+0329 (2).
        std::string text;
        double maxWidth;
        LineBreakMode mode;
    };
    const std::vector<Case> cases = {
        {"a mark opening the kept tail", "\u0329\nx", 100, LineBreakMode::TruncateHead},
        {"a mark after a control, middle cut", std::string("abcdef\0\u0329", 9), 25, LineBreakMode::TruncateMiddle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto lines = f.lines(c.text, c.maxWidth, c.mode, 1);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("…"), std::string::npos);
        // The measured width must equal the width of the drawn line, ellipsis and mark joined,
        // rather than the sum of the parts.
        EXPECT_NEAR(f.measure(c.text, c.maxWidth, c.mode, 1).width, f.widthOf(lines[0]), 1e-9);
        EXPECT_LE(f.widthOf(lines[0]), c.maxWidth + 1e-9);
    }
}
