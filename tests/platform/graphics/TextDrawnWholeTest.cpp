#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics/Font.h"
#include "platform/graphics/Graphemes.h"
#include "platform/graphics/Screen.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/testing/UnseenText.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "tests/platform/DrawnLinesFixture.h"

using namespace platform;

namespace {

constexpr double kTolerance = 1e-3;  // Pango's unit is 1/1024 point

// Labels, fields and views on a white window, every drawn line recorded.
class TextDrawnWholeTest : public DrawnLinesTest {};

const std::vector<std::string> kTexts = {
    "The quick brown fox jumps over the lazy dog",
    "iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii",
    "mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm",
    "WWWWWWWWWW",
    "0123456789 9876543210",
    "中国工商银行（深圳科技园支行）（户名：演示用户）尾号 6789",
    "长消息ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 mmmm WWWW iiii 结尾。",
    "表情 😀 smile 👍🏽 ok 👨‍👩‍👧 家",
    "旧 密 码",
    "组合 a\u1AB0\u1AB5b x\u20DD\u20E0y 1\uFE0F\u20E3 号\u0300\u036F",
    "旗 \U0001F1E8\U0001F1F3\U0001F1EF\U0001F1F5 手 \U0001F44B\U0001F3FB\U0001F44B\U0001F3FF",
    "한글 \u1100\u1161\u11A8\u1100\u1161 끝",
};

struct Shape {
    const char* name;
    double width;  // 0: as wide as its one line needs
    int numberOfLines;
    LineBreakMode mode;
    TextAlignment alignment;
};

const std::vector<Shape> kShapes = {
    {"one line, fitted", 0, 1, LineBreakMode::TruncateTail, TextAlignment::Left},
    {"one line, truncated", 120, 1, LineBreakMode::TruncateTail, TextAlignment::Left},
    {"one line, head truncated, right", 150, 1, LineBreakMode::TruncateHead, TextAlignment::Right},
    {"characters wrapped", 200, 0, LineBreakMode::CharWrap, TextAlignment::Left},
    {"words wrapped, centred", 150, 0, LineBreakMode::WordWrap, TextAlignment::Center},
    {"two lines, tail truncated", 130, 2, LineBreakMode::TruncateTail, TextAlignment::Left},
};

}  // namespace

// Every line the layout keeps is drawn, whole: its ink and its glyphs'
// advances inside the label, and a label fitted to its text no wider, at
// every scale the screen may have, in regular and bold faces.
TEST_F(TextDrawnWholeTest, EveryLaidOutLineIsDrawnInsideItsLabel) {
    for (const Font& font : {Font::systemFontOfSize(15), Font::boldSystemFontOfSize(17)})
        for (const auto& text : kTexts)
            for (const auto& shape : kShapes) {
                SCOPED_TRACE(font.describe() + ", " + shape.name + ": " + text);
                auto label = Label::create();
                label->setFont(font);
                label->setText(text);
                label->setNumberOfLines(shape.numberOfLines);
                label->setLineBreakMode(shape.mode);
                label->setTextAlignment(shape.alignment);
                Size fit = label->sizeThatFits({shape.width > 0 ? shape.width : 0, 0});
                double width = shape.width > 0 ? shape.width : fit.width;
                label->setFrame({11, 40, width, fit.height});
                window->addSubview(label);
                auto laid = label->displayedLines();
                ASSERT_FALSE(laid.empty());
                EXPECT_NEAR(fit.height, std::ceil(static_cast<double>(laid.size()) * font.lineHeight()), 1e-9)
                    << "the measured height is the drawn lines'";
                for (double scale : {2.0, 3.0}) {
                    SCOPED_TRACE(scale);
                    auto lines = draw(*label, scale);
                    ASSERT_EQ(lines.size(), laid.size());
                    for (size_t i = 0; i < lines.size(); ++i) {
                        SCOPED_TRACE(lines[i].text);
                        EXPECT_EQ(lines[i].text, laid[i]);
                        Rect ink = lines[i].ink, frame = label->frame();
                        EXPECT_GE(ink.minX(), frame.minX() - kTolerance);
                        EXPECT_LE(ink.maxX(), frame.maxX() + kTolerance);
                        EXPECT_GE(ink.minY(), frame.minY() - kTolerance);
                        EXPECT_LE(ink.maxY(), frame.maxY() + kTolerance);
                        Rect advance = lines[i].advance;
                        EXPECT_GE(advance.minX(), frame.minX() - kTolerance);
                        EXPECT_LE(advance.maxX(), frame.maxX() + kTolerance);
                    }
                    // A fitted line is as wide as it is drawn: it reaches the
                    // label's right edge, give or take the rounding up.
                    if (shape.width == 0)
                        EXPECT_GT(std::max(lines[0].advance.maxX(), lines[0].ink.maxX()),
                                  label->frame().maxX() - 1 - kTolerance);
                }
                label->removeFromSuperview();
            }
}

// A character too long to draw whole is drawn as the prefix it was measured
// by: the line drawn is the line laid out, its glyphs' advance its measure,
// inside the label, and a few bytes however long the character.
TEST_F(TextDrawnWholeTest, ALongCharacterIsDrawnAsItWasMeasured) {
    const Font font = Font::boldSystemFontOfSize(15);
    for (const std::string& text :
         {"名" + platform::testing::repeated("e\u0301", 1) + "a" + platform::testing::repeated("\u0301", 100'000) + "字",
          "表情" + platform::testing::repeated("\U0001F600\u200D", 100'000) + "\U0001F600", "a" + platform::testing::repeated("\uFE0F", 100'000)}) {
        auto label = Label::create({11, 40, 120, 20});
        label->setFont(font);
        label->setText(text);
        window->addSubview(label);
        auto laid = label->displayedLines();
        ASSERT_EQ(laid.size(), 1u);
        SCOPED_TRACE(laid[0]);
        EXPECT_LE(laid[0].size(), 3 * Font::kLongestCharacter);
        auto lines = draw(*label, 2);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].text, laid[0]);
        EXPECT_NEAR(lines[0].advance.width(), font.widthOf(laid[0]), kTolerance);
        EXPECT_GE(lines[0].advance.minX(), label->frame().minX() - kTolerance);
        EXPECT_LE(lines[0].advance.maxX(), label->frame().maxX() + kTolerance);
        label->removeFromSuperview();
    }
}

// Lines are as wide as the glyphs drawn: narrow letters fill a line with more
// of them than wide ones, and a line's measure is the sum of its characters'.
TEST_F(TextDrawnWholeTest, WidthsFollowTheGlyphs) {
    Font font = Font::systemFontOfSize(15);
    EXPECT_LT(font.widthOf("iiii"), font.widthOf("0000"));
    EXPECT_LT(font.widthOf("0000"), font.widthOf("mmmm"));
    EXPECT_NEAR(font.widthOf("中文"), 30, 0.5) << "a CJK character is one em";
    double i = font.advance('i'), m = font.advance('m');
    EXPECT_NEAR(font.measure("imim").width, 2 * (i + m), 0.05) << "no kerning between pairs";
    EXPECT_EQ(font.lines(std::string(60, 'i'), 100, LineBreakMode::CharWrap)[0].size(),
              static_cast<size_t>(std::floor(100 / i + 1e-9)));
    EXPECT_EQ(font.lines(std::string(60, 'm'), 100, LineBreakMode::CharWrap)[0].size(),
              static_cast<size_t>(std::floor(100 / m + 1e-9)));
}

// The measure's cache is shared: threads measuring at once, in a size nothing
// has measured yet, agree with one thread measuring alone.
TEST(TextMeasureThreads, MeasuringFromSeveralThreadsAgreesWithOneThread) {
    const std::vector<std::string> texts = {"提现记录 ABC", "银行卡号：****2347", "mmm iii WWW 0123", "表情 😀 家"};
    auto measureAll = [&](double size) {
        std::vector<double> widths;
        for (auto& text : texts) widths.push_back(Font::systemFontOfSize(size).widthOf(text));
        return widths;
    };
    std::vector<std::vector<double>> seen(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t) threads.emplace_back([&, t] { seen[t] = measureAll(23.5); });
    for (auto& thread : threads) thread.join();
    for (auto& widths : seen) EXPECT_EQ(widths, measureAll(23.5));
}

// A line is drawn as wide as it was measured, whatever its neighbours make of
// a character's font: a space after a character that only the emoji font has
// is not drawn with that font's wide space, and a line cut with "…" shows its
// end. Pango's advance of the line as drawn is the layout's measure.
TEST_F(TextDrawnWholeTest, EveryLineIsDrawnAsWideAsItWasMeasured) {
    const std::vector<std::string> texts = {
        "提现记录：中国工商银行 尾号 6789",
        "The quick brown fox, 0123456789.",
        "⭐ ❤",
        "⭐ ❤ ⭐",
        "🅰 🅰",
        "🅰 🅰 🅰 🅰 🅰 🅰 END",
        "Ⓜ Ⓜ Ⓜ Ⓜ Ⓜ END",
        "⤴ ⤴ ⤴ ⤴ ⤴ ⤴ ⤴ ⤴ ⤴ ⤴ ⤴ ⤴ ⤴ ⤴ END",
        "⤵➿ ☎ ✈ ‼ ™ © ☎\uFE0F ✈\uFE0F ‼\uFE0F ❤\uFE0F ⭐\uFE0E",
        "😀 👍🏽 👨‍👩‍👧 🇨🇳 1\uFE0F\u20E3 a😀b 😀😀 😀 \u3000😀\u3000字",
        "表情😀 点赞👍 ok ✌ ✌\uFE0F \u2006⭐\t❤",
        "𝐁𝐨𝐥𝐝 𝓢𝓬𝓻𝓲𝓹𝓽 𝔉𝔯𝔞𝔨 𝕯𝖔𝖚 𝙼𝚘𝚗𝚘 ʕ•ᴥ•ʔ ⎈ ⍟ ⌢ ⌣",
        "名字 مرحبا بالعالم 123 שלום עולם end",
    };
    struct Case {
        double width;  // 0: one line as long as the text
        LineBreakMode mode;
        int numberOfLines;
    };
    const Case cases[] = {
        {0, LineBreakMode::TruncateTail, 1},
        {120, LineBreakMode::TruncateTail, 1},
        {120, LineBreakMode::TruncateMiddle, 1},
        {90, LineBreakMode::WordWrap, 0},
    };
    for (const Font& font : {Font::systemFontOfSize(13), Font::boldSystemFontOfSize(17)})
        for (const auto& text : texts)
            for (const Case& c : cases) {
                SCOPED_TRACE(font.describe() + ": " + text + " in " + std::to_string(c.width));
                auto label = Label::create();
                label->setFont(font);
                label->setText(text);
                label->setNumberOfLines(c.numberOfLines);
                label->setLineBreakMode(c.mode);
                Size fit = label->sizeThatFits({c.width, 0});
                label->setFrame({11, 40, c.width > 0 ? c.width : fit.width, fit.height});
                window->addSubview(label);
                auto laid = label->laidOutLines();
                auto lines = draw(*label, 1);
                ASSERT_EQ(lines.size(), laid.size());
                for (size_t i = 0; i < lines.size(); ++i) {
                    SCOPED_TRACE(lines[i].text);
                    EXPECT_EQ(lines[i].text, laid[i].text());
                    EXPECT_NEAR(lines[i].advance.width(), laid[i].advance(), 0.5);
                    EXPECT_LE(lines[i].advance.maxX(), label->frame().maxX() + 0.5);
                }
                if (c.width > 0 && c.numberOfLines == 1 && fit.width > c.width)
                    EXPECT_NE(laid.back().text().find("…"), std::string::npos) << "a cut line shows where it is cut";
                label->removeFromSuperview();
            }
}


// A field shows one line: the whole text where it fits, as aligned, else its
// start as far as the box shows it, laid out no further than the character
// cut at the edge, plain or secure, whatever the text's length.
TEST_F(TextDrawnWholeTest, AFieldLaysOutOnlyWhatItShows) {
    struct Case {
        const char* name;
        std::string text;
        bool secure;
        TextAlignment alignment;
        bool whole;      // the whole text is drawn
        bool overflows;  // it reaches past the box
    };
    const Case cases[] = {
        {"short, left", "中国工商银行", false, TextAlignment::Left, true, false},
        {"short, centred", "招商银行 6789", false, TextAlignment::Center, true, false},
        {"short, secure", "123456", true, TextAlignment::Left, true, false},
        {"CJK with marks", platform::testing::repeatedTo("银\u0301行\u0308", 2 << 20), false, TextAlignment::Center, false, true},
        {"one long character", "a" + platform::testing::repeatedTo("\u0301", 2 << 20), false, TextAlignment::Left, false, false},
        {"one Latin word", platform::testing::repeatedTo("abcdefghij", 2 << 20), false, TextAlignment::Right, false, true},
        {"secure", platform::testing::repeatedTo("8", 2 << 20), true, TextAlignment::Left, false, true},
        {"narrow, past a line's most characters", "AB" + platform::testing::repeated("\u200B", 3000) + "END", false,
         TextAlignment::Right, false, false},
        {"blanks before Arabic past the edge", "123" + platform::testing::repeated(" ", 60) + "مرحبا", false,
         TextAlignment::Right, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto field = TextField::create({20, 100, 200, 30});
        field->setFont(Font::systemFontOfSize(15));
        field->setTextAlignment(c.alignment);
        field->setSecureTextEntry(c.secure);
        field->setText(c.text);
        window->addSubview(field);
        drawn.clear();
        ASSERT_TRUE(Renderer::draw(*window, 2));
        std::vector<Renderer::DrawnLine> lines;
        for (auto& line : drawn)
            if (line.box.minY() >= 100 - kTolerance && line.box.maxY() <= 130 + kTolerance) lines.push_back(line);
        ASSERT_EQ(lines.size(), 1u);
        const auto& line = lines[0];
        EXPECT_LE(line.text.size(), 64 * 3 * Font::kLongestCharacter);
        if (c.whole) {
            EXPECT_EQ(line.text, c.secure ? platform::testing::repeatedTo("•", 3 * c.text.size()) : c.text);
            double x = c.alignment == TextAlignment::Center ? 20 + (200 - line.advance.width()) / 2 : 20;
            EXPECT_NEAR(line.advance.minX(), x, 0.5);
        } else {
            EXPECT_NEAR(line.advance.minX(), 20, 0.5) << "a longer text shows its start";
            if (c.overflows) {
                EXPECT_GT(line.advance.maxX(), 220) << "up to the edge, the character cut there included";
            }
            EXPECT_LT(line.advance.width(), 200 + 40);
            if (!c.secure) {
                EXPECT_TRUE(c.text.starts_with(line.text.substr(0, 1)));
            }
        }
        field->removeFromSuperview();
    }
}

// A text view, and a label and a button with no limit on lines, lay out the
// lines their box shows and no more of a long text: a text view the lines
// whose tops lie in its box, a label and a button those that fit, from the
// first, inside their view, and a button lower than a line its title's
// first line. Only those lines' characters are measured: a line laid out
// past the box, though clipped away when drawn, measures its characters.
TEST_F(TextDrawnWholeTest, TextViewsLabelsAndButtonsLayOutTheLinesTheirBoxShows) {
    struct Case {
        const char* name;
        std::shared_ptr<View> view;
        Font font;
        std::string_view text;
        Rect box;  // where its lines stand
        size_t lines;
        bool overhangs;  // a line taller than the view, centred on it
    };
    const Rect frame{20, 100, 300, 100}, low{20, 100, 300, 12};
    // Each in a face of its own, of characters no one has measured.
    const Font viewFont = Font::systemFontOfSize(14.25), labelFont = Font::systemFontOfSize(14.5),
               buttonFont = Font::systemFontOfSize(15.25), lowButtonFont = Font::systemFontOfSize(15.75);
    const std::string viewText = platform::testing::unseenText(200 << 10, 21),
                      labelText = platform::testing::unseenText(200 << 10, 22),
                      buttonText = platform::testing::unseenText(200 << 10, 23),
                      lowButtonText = platform::testing::unseenText(200 << 10, 24);
    auto view = TextView::create(frame);
    view->setFont(viewFont);
    view->setText(viewText);
    auto label = Label::create(frame);
    label->setFont(labelFont);
    label->setText(labelText);
    label->setNumberOfLines(0);
    label->setLineBreakMode(LineBreakMode::CharWrap);
    auto button = Button::create(frame);
    button->setTitle(buttonText);
    button->titleLabel()->setFont(buttonFont);
    button->titleLabel()->setNumberOfLines(0);
    auto lowButton = Button::create(low);
    lowButton->setTitle(lowButtonText);
    lowButton->titleLabel()->setFont(lowButtonFont);
    lowButton->titleLabel()->setNumberOfLines(0);
    const Rect inset = frame.inset({8, 5, 8, 5});
    const Case cases[] = {
        {"text view", view, viewFont, viewText, inset,
         static_cast<size_t>(std::ceil(inset.height() / viewFont.lineHeight())), false},
        {"label", label, labelFont, labelText, frame, 5, false},
        {"button", button, buttonFont, buttonText, frame, 5, false},
        {"button lower than a line", lowButton, lowButtonFont, lowButtonText, low, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rect at = c.view->frame();
        window->addSubview(c.view);
        TextMeasurer::Face face(c.font.pointSize(), c.font.isBold());
        const size_t before = face.cacheSize().measured;
        drawn.clear();
        ASSERT_TRUE(Renderer::draw(*window, 2));
        const size_t measured = face.cacheSize().measured - before;
        std::vector<Renderer::DrawnLine> lines;
        for (auto& line : drawn)
            if (line.box.intersects(at)) lines.push_back(line);
        EXPECT_EQ(lines.size(), c.lines);
        // Every character drawn is new to the face and measured (a cut
        // line's "…" perhaps before). The layout measures no more than a few
        // past them where it looks past a line's end or a cut (the character
        // that does not fit), and, for a line cut with "…", the rest of what
        // it read to see whether the text's rest fits there whole: as far as
        // a whole line reaches from that line's start, at most a line of ems
        // (an ideograph is an em wide), less the head it keeps before "…". A
        // line laid out past those shown, drawn or not, would measure the
        // dozen or more characters a line holds.
        const double aLine = c.box.width() / c.font.pointSize();
        constexpr double kPastAnEnd = 3;
        size_t shown = 0;
        double readPast = kPastAnEnd;
        for (auto& line : lines) {
            const size_t cut = line.text.find("…");
            size_t characters = 0, head = 0;
            GraphemeBreaks breaks(line.text);
            for (size_t i = 0; i < line.text.size(); i = breaks.next(i)) {
                ++characters;
                if (i < cut) ++head;
            }
            shown += characters;
            if (cut != std::string::npos) readPast += aLine - static_cast<double>(head);
        }
        EXPECT_GE(measured + 1, shown) << "the lines shown are measured";
        EXPECT_LE(static_cast<double>(measured), static_cast<double>(shown) + readPast)
            << "no line past those shown is laid out";
        EXPECT_LT(static_cast<double>(measured), static_cast<double>(c.lines + 1) * aLine)
            << "the box's lines hold a few dozen characters, the text 29,000";
        if (auto* shownLabel = dynamic_cast<const Label*>(c.view.get())) {
            EXPECT_EQ(shownLabel->laidOutLines().size(), lines.size()) << "laid out as drawn";
        }
        for (auto& line : lines) {
            SCOPED_TRACE(line.text);
            EXPECT_LE(line.advance.width(), c.box.width() + kTolerance);
            EXPECT_LT(line.advance.minY(), c.box.maxY());
            if (c.overhangs) {
                EXPECT_NEAR(line.advance.midY(), at.midY(), 0.5) << "centred on the view";
            } else {
                EXPECT_GE(line.ink.minY(), at.minY() - kTolerance) << "inside the view";
                if (c.view != view) EXPECT_LE(line.ink.maxY(), at.maxY() + kTolerance) << "inside the view";
            }
        }
        ASSERT_FALSE(lines.empty());
        const std::string& first = lines.front().text;
        EXPECT_TRUE(c.text.starts_with(first.substr(0, first.find("…")))) << "from the first line";
        c.view->removeFromSuperview();
    }
}

// A label with no limit on lines whose text is taller than its box shows the
// lines that fit, from the first, the last cut as its mode says; as the
// message list's content label does for a push of many short paragraphs (its
// box as tall as the lines measured with its limit, 59).
TEST_F(TextDrawnWholeTest, ALabelWithNoLineLimitShowsItsFirstLines) {
    std::string text;
    for (int i = 1; i <= 80; ++i) text += "第" + std::to_string(i) + "段消息\n";
    const Font font = Font::fontWithName("Helvetica", 14);
    const double lineHeight = font.lineHeight();
    struct Case {
        const char* name;
        LineBreakMode mode;
        double height;
        size_t lines;
    };
    const Case cases[] = {
        {"the message list's", LineBreakMode::CharWrap, font.measure(text, 355, LineBreakMode::CharWrap, 59).height,
         59},
        {"words, three lines and a half", LineBreakMode::WordWrap, 3.5 * lineHeight, 3},
        {"tail truncated, three lines and a half", LineBreakMode::TruncateTail, 3.5 * lineHeight, 3},
        {"middle truncated, two lines", LineBreakMode::TruncateMiddle, 2 * lineHeight, 2},
        {"shorter than a line", LineBreakMode::CharWrap, 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto label = Label::create({10, 30, 355, c.height});
        label->setFont(font);
        label->setText(text);
        label->setNumberOfLines(0);
        label->setLineBreakMode(c.mode);
        window->addSubview(label);
        auto lines = draw(*label, 2);
        ASSERT_EQ(lines.size(), c.lines);
        EXPECT_EQ(lines.front().text, "第1段消息");
        if (c.mode == LineBreakMode::CharWrap || c.mode == LineBreakMode::WordWrap)
            EXPECT_EQ(lines.back().text, "第" + std::to_string(c.lines) + "段消息") << "cut at its wrap";
        else
            EXPECT_NE(lines.back().text.find("…"), std::string::npos) << "cut with its mode's \"…\"";
        if (c.height >= lineHeight)
            for (auto& line : lines) {
                SCOPED_TRACE(line.text);
                EXPECT_GE(line.ink.minY(), label->frame().minY() - kTolerance);
                EXPECT_LE(line.ink.maxY(), label->frame().maxY() + kTolerance);
            }
        label->removeFromSuperview();
    }
}

// A line drawn a piece at a time (after a space that follows a character
// only the emoji font has) places its pieces in the order the line shows
// them: a right-to-left run from its right, a word of joined letters whole,
// or in the pieces its run was broken into where it had read 4 KB (a letter
// under 1,364 joiners, shown as the letter, is 4,094 bytes: the next letter
// ends the bytes the run may read, and the run breaks after it).
TEST_F(TextDrawnWholeTest, ALineDrawnAPieceAtATimeKeepsRightToLeftRunsInTheirOrder) {
    struct Case {
        std::string text;
        std::vector<std::string> leftToRight;
    };
    const Case cases[] = {
        {"🅰 אבג end", {"🅰", " ", "ג", "ב", "א", " ", "e", "n", "d"}},
        {"🅰 אבג مرحبا بكم end", {"🅰", " ", "بكم", " ", "مرحبا", " ", "ג", "ב", "א", " ", "e", "n", "d"}},
        {"🅰 ش" + platform::testing::repeated("\u200D", 1364) + "ششش", {"🅰", " ", "شش", "شش"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto label = Label::create({11, 40, 300, 30});
        label->setFont(Font::systemFontOfSize(15));
        label->setText(c.text);
        window->addSubview(label);
        auto lines = draw(*label, 2);
        ASSERT_EQ(lines.size(), 1u);
        std::vector<std::string> pieces;
        double pen = lines[0].advance.minX();
        for (auto& piece : lines[0].pieces) {
            pieces.push_back(piece.text);
            EXPECT_NEAR(piece.advance.minX(), pen, kTolerance) << "side by side, left to right";
            pen = piece.advance.maxX();
        }
        EXPECT_EQ(pieces, c.leftToRight);
        label->removeFromSuperview();
    }
}
