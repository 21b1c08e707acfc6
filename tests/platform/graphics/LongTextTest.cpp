#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/graphics/Font.h"
#include "platform/testing/UnseenText.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Graphemes.h"
#include "platform/graphics/TextMeasurer.h"

using namespace platform;

namespace {

// Text as a reply may send it, of characters no one has measured: each a CJK
// ideograph and two combining marks, drawn at random.
std::string newClusters(std::mt19937& random, size_t count) {
    std::uniform_int_distribution<uint32_t> ideograph(0x4E00, 0x9FFF), mark(0x300, 0x36F);
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        appendCodePoint(text, ideograph(random));
        appendCodePoint(text, mark(random));
        appendCodePoint(text, mark(random));
    }
    return text;
}

// Single code points no one has measured: CJK ideographs of extension B.
std::string newCodePoints(std::mt19937& random, size_t count) {
    std::uniform_int_distribution<uint32_t> ideograph(0x20000, 0x2A6DF);
    std::string text;
    for (size_t i = 0; i < count; ++i) appendCodePoint(text, ideograph(random));
    return text;
}

// The first and the last `count` clusters of a text.
std::string headAndTail(std::string_view text, size_t count) {
    GraphemeBreaks breaks(text);
    size_t head = 0, tail = text.size();
    for (size_t i = 0; i < count; ++i) head = breaks.next(head), tail = breaks.previous(tail);
    return std::string(text.substr(0, head)) + std::string(text.substr(tail));
}

// Each test measures in a face of its own, the measurer's caches being shared
// by the whole process.
TextMeasurer::CacheSize cacheOf(const Font& font) {
    TextMeasurer::Face face(font.pointSize(), font.isBold());
    return face.cacheSize();
}

}  // namespace

// A label limited to lines reads and measures what those lines show: the head
// of a long text when it truncates the tail, the tail when it truncates the
// head, both ends when the middle, the head when it wraps or clips. What it
// shows is what the ends of the text alone would show.
TEST(LongTextTest, ALabelLimitedToLinesMeasuresWhatItShows) {
    std::mt19937 random(1);
    const std::string text = newClusters(random, 60000);  // about 420 KB
    const std::string ends = headAndTail(text, 400);
    struct Case {
        const char* name;
        LineBreakMode mode;
        int maxLines;
        size_t lines;
    };
    const std::vector<Case> cases = {
        {"tail truncated", LineBreakMode::TruncateTail, 1, 1},
        {"head truncated", LineBreakMode::TruncateHead, 1, 1},
        {"middle truncated", LineBreakMode::TruncateMiddle, 1, 1},
        {"clipped", LineBreakMode::Clip, 1, 1},
        {"two lines, tail truncated", LineBreakMode::TruncateTail, 2, 2},
        {"three lines, head truncated", LineBreakMode::TruncateHead, 3, 3},
        {"three lines wrapped by words", LineBreakMode::WordWrap, 3, 3},
        {"two lines wrapped by characters", LineBreakMode::CharWrap, 2, 2},
    };
    const Font font = Font::boldSystemFontOfSize(15.5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        size_t before = cacheOf(font).measured;
        auto lines = font.lines(text, 80, c.mode, c.maxLines);
        EXPECT_LT(cacheOf(font).measured - before, 60u) << "a line of 80 points holds about five of them";
        ASSERT_EQ(lines.size(), c.lines);
        EXPECT_EQ(lines, font.lines(ends, 80, c.mode, c.maxLines));
        EXPECT_EQ(font.measure(text, 80, c.mode, c.maxLines), font.measure(ends, 80, c.mode, c.maxLines));
    }
}

// Whatever text arrives, a face keeps a bounded number of measured code
// points and clusters, and what the app measures again and again stays
// measured: a flood of new text between two measures of the same screen's
// texts makes the second measure nothing anew.
TEST(LongTextTest, TheMeasurersCachesStayBoundedAndKeepWhatIsCommon) {
    std::mt19937 random(2);
    const Font font = Font::systemFontOfSize(14.5);
    const std::vector<std::string> screen = {"提现记录", "账户余额：￥1,234.50", "银行卡号：**** 6788", "P币提成:12",
                                             "Withdrawal records 0123456789"};
    auto measureScreen = [&] {
        for (const auto& text : screen) font.measure(text, 200, LineBreakMode::WordWrap, 0);
    };
    measureScreen();
    for (int round = 0; round < 12; ++round) {
        // Every cluster and code point of these is laid out: no line limit.
        font.lines(newClusters(random, 800), 375, LineBreakMode::WordWrap, 0);
        font.lines(newCodePoints(random, 1500), 375, LineBreakMode::WordWrap, 0);
        measureScreen();
        auto size = cacheOf(font);
        ASSERT_LE(size.codePoints, 2 * TextMeasurer::kCodePointsKept);
        ASSERT_LE(size.clusters, 2 * TextMeasurer::kClustersKept);
        ASSERT_LE(size.clusterBytes, 2 * TextMeasurer::kClusterBytesKept);
    }
    auto flooded = cacheOf(font);
    EXPECT_GT(flooded.measured, 12u * 2000) << "the flood was measured";
    measureScreen();
    EXPECT_EQ(cacheOf(font).measured, flooded.measured) << "the screen's texts stayed measured";

    // A character too long to keep whole is measured by its prefix, once, and
    // kept like any other.
    std::string longCluster = "a";
    for (int i = 0; i < 40; ++i) longCluster += "\u0301";
    ASSERT_GT(longCluster.size(), Font::kLongestCharacter);
    auto before = cacheOf(font);
    double first = font.widthOf(longCluster), second = font.widthOf(longCluster);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, font.widthOf(longCluster.substr(0, 63)));
    EXPECT_EQ(cacheOf(font).measured, before.measured + 1);
}

namespace {


}  // namespace

// Text from a reply costs what a line shows, whatever shape it takes: one
// character of megabytes (a letter under a million marks or variation
// selectors, a chain of joined emoji), megabytes of blanks or zero-width
// characters in a row. A character stands as its bounded prefix, a line
// holds a bounded number of characters, and what is wider than the line
// still ends in "…", though the chain of emoji and the run of ideographs are
// wider than Pango's widths can say (past 2^31 of its units).
TEST(LongTextTest, HostileCharactersAndRunsCostWhatALineShows) {
    const std::string marks = "a" + platform::testing::repeated("\u0301", 1'000'000);
    const std::string marksPrefix = marks.substr(0, 63);  // "a" and 31 marks
    const std::string selectors = "a" + platform::testing::repeated("\uFE00", 700'000);
    const std::string emoji = "\U0001F600", joiner = "\u200D";
    const std::string chain = platform::testing::repeated(emoji + joiner, 300'000) + emoji;
    const std::string spaces = "ab" + std::string(2'000'000, ' ') + "cd";
    const std::string zeroWidth = "ab" + platform::testing::repeated("\u200B", 700'000) + "cd";
    const std::string ideographs = platform::testing::repeated("中", 150'000);
    const std::string ellipsis = "\u2026";
    struct Case {
        const char* name;
        std::string text;
        // The one line of an 80-point label that truncates its tail, when
        // known exactly; else what it starts with.
        std::string line;
        bool exact;
        bool fewLines;  // laid out whole in a few lines
    };
    const std::vector<Case> cases = {
        {"a letter under a million marks", marks + "xyz", marksPrefix + "xyz", true, true},
        {"a letter under variation selectors", selectors + "xyz", selectors.substr(0, 64) + "xyz", true, true},
        {"a chain of joined emoji", chain, ellipsis, true, true},
        {"megabytes of blanks", spaces, "ab ", false, true},
        {"zero-width spaces", zeroWidth, "ab" + platform::testing::repeated("\u200B", Font::kMostCharactersInLine - 2) + ellipsis, true,
         false},
        {"a run of ideographs", ideographs, "中中", false, false},
    };
    const Font font = Font::boldSystemFontOfSize(15);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = cacheOf(font).measured;
        const auto lines = font.lines(c.text, 80, LineBreakMode::TruncateTail, 1);
        ASSERT_EQ(lines.size(), 1u);
        if (c.exact)
            EXPECT_EQ(lines[0], c.line);
        else
            EXPECT_TRUE(lines[0].starts_with(c.line) && lines[0].ends_with(ellipsis)) << lines[0].substr(0, 40);
        const Size size = font.measure(c.text, 80, LineBreakMode::TruncateTail, 1);
        EXPECT_GT(size.width, 0);
        EXPECT_LE(size.width, 80);
        EXPECT_EQ(size.width, font.widthOf(lines[0]));
        EXPECT_LT(cacheOf(font).measured - before, 60u);

        // Two lines, and no limit at all: no line holds more than the most
        // characters of the longest shown size.
        for (int maxLines : {2, 0}) {
            if (maxLines == 0 && !c.fewLines) continue;
            for (const auto& line : font.lines(c.text, 80, LineBreakMode::TruncateTail, maxLines))
                EXPECT_LE(line.size(), Font::kMostCharactersInLine * Font::kLongestCharacter + ellipsis.size());
        }
    }
    // Blanks where a line breaks are dropped, however many.
    EXPECT_EQ(font.lines(spaces, 80, LineBreakMode::WordWrap, 1), std::vector<std::string>{"ab"});
    EXPECT_EQ(font.lines(spaces, 80, LineBreakMode::TruncateTail, 2), (std::vector<std::string>{"ab", "cd"}));
    EXPECT_EQ(font.lines(spaces, 80, LineBreakMode::WordWrap, 0), (std::vector<std::string>{"ab", "cd"}));
    // A narrow label of zero-width characters wraps them in lines of the most.
    const std::string narrow = platform::testing::repeated("\u200B", 2500);
    const auto wrapped = font.lines(narrow, 80, LineBreakMode::WordWrap, 0);
    ASSERT_EQ(wrapped.size(), 3u);
    EXPECT_EQ(wrapped[0].size(), 3 * Font::kMostCharactersInLine);
    EXPECT_EQ(wrapped[2].size(), 3 * (2500 - 2 * Font::kMostCharactersInLine));
}
