#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/graphics/Graphemes.h"
#include "platform/testing/IcuGraphemes.h"
#include "platform/testing/UnseenText.h"

using namespace platform;

namespace {

// The clusters of a text read forwards, and read backwards (put back in order).
std::vector<std::string> forwards(std::string_view text) {
    GraphemeBreaks breaks(text);
    std::vector<std::string> out;
    for (size_t pos = 0; pos < text.size();) {
        size_t next = breaks.next(pos);
        out.emplace_back(text.substr(pos, next - pos));
        pos = next;
    }
    return out;
}

std::vector<std::string> backwards(std::string_view text) {
    GraphemeBreaks breaks(text);
    std::vector<std::string> out;
    for (size_t pos = text.size(); pos > 0;) {
        size_t previous = breaks.previous(pos);
        out.insert(out.begin(), std::string(text.substr(previous, pos - previous)));
        pos = previous;
    }
    return out;
}

// Forwards and backwards, the text splits where ICU reading it whole does.
void expectSplitsAsIcu(std::string_view text) {
    SCOPED_TRACE(::testing::PrintToString(std::string(text)));
    std::vector<size_t> ends;
    size_t at = 0;
    for (const auto& cluster : forwards(text)) ends.push_back(at += cluster.size());
    ASSERT_EQ(std::optional(ends), platform::testing::icuGraphemeBoundaries(text));
    ASSERT_EQ(backwards(text), forwards(text));
}

}  // namespace

// A character keeps what a font draws with it: marks of every combining
// block, a flag's two indicators, an emoji's modifier and joined members, a
// syllable's jamo, variation selectors; and text that is not UTF-8 splits
// without reading past its end.
TEST(GraphemesTest, SplitsTextIntoWhatIsDrawnAsOneCharacter) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> clusters;
    };
    const std::vector<Case> cases = {
        {"ASCII", "ab 1", {"a", "b", " ", "1"}},
        {"CJK and full-width", "中文，ＡＢ", {"中", "文", "，", "Ａ", "Ｂ"}},
        {"combining diacritical marks", "e\u0301\u0302x", {"e\u0301\u0302", "x"}},
        {"an ideograph with two marks", "号\u0300\u036F号", {"号\u0300\u036F", "号"}},
        {"extended combining marks", "a\u1AB0\u1AB5b\u1ABD", {"a\u1AB0\u1AB5", "b\u1ABD"}},
        {"combining marks for symbols", "A\u20DD\u20E0B\u20F0", {"A\u20DD\u20E0", "B\u20F0"}},
        {"keycap", "1\uFE0F\u20E3#", {"1\uFE0F\u20E3", "#"}},
        {"flags", "\U0001F1E8\U0001F1F3\U0001F1EF\U0001F1F5", {"\U0001F1E8\U0001F1F3", "\U0001F1EF\U0001F1F5"}},
        {"emoji modifiers",
         "\U0001F44B\U0001F3FB\U0001F44B\U0001F3FF",
         {"\U0001F44B\U0001F3FB", "\U0001F44B\U0001F3FF"}},
        {"a joined family",
         "\U0001F468\u200D\U0001F469\u200D\U0001F467!",
         {"\U0001F468\u200D\U0001F469\u200D\U0001F467", "!"}},
        {"Hangul jamo", "\u1100\u1161\u11A8\u1100\u1161한", {"\u1100\u1161\u11A8", "\u1100\u1161", "한"}},
        {"a syllable and a trailing jamo", "\uAC00\u11A8", {"\uAC00\u11A8"}},
        {"variation selector", "\u263A\uFE0F.", {"\u263A\uFE0F", "."}},
        {"a zero-width space stands alone", "a\u200Bb", {"a", "\u200B", "b"}},
        {"a conjunct of consonants", "\u0915\u094D\u0937\u093F", {"\u0915\u094D\u0937\u093F"}},
        {"consonants under marks but no virama", "\u0915\u0301\u0915", {"\u0915\u0301", "\u0915"}},
        {"a cut sequence", "a\xE4\xB8", {"a", "\xE4\xB8"}},
        {"a cut sequence under a mark", "\xE4\xB8\u0301\xF0\x9F\x87", {"\xE4\xB8\u0301", "\xF0\x9F\x87"}},
        {"stray bytes", "\x80\xFFz", {"\x80", "\xFF", "z"}},
        {"an overlong form", "\xC0\xAF\x61", {"\xC0", "\xAF", "a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(forwards(c.text), c.clusters);
        EXPECT_EQ(backwards(c.text), c.clusters);
    }
}

// Text is split where ICU's iterator splits it: every code point split at a
// glance is one between which and any other of them the rules break, every
// emoji and consonant is of the kind the rules take them to be, and mixed
// text of every kind (conjuncts and consonants that only look like them,
// flags, emoji, jamo, bytes that are not UTF-8 in every way) reads the same in
// both directions as ICU reading it whole.
TEST(GraphemesTest, AgreesWithIcuEverywhere) {
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        const auto u = static_cast<UChar32>(c);
        if (!GraphemeBreaks::alwaysSplits(c) && !u_hasBinaryProperty(u, UCHAR_EXTENDED_PICTOGRAPHIC) &&
            u_getIntPropertyValue(u, UCHAR_INDIC_SYLLABIC_CATEGORY) != U_INSC_CONSONANT)
            continue;
        ASSERT_EQ(u_getIntPropertyValue(u, UCHAR_GRAPHEME_CLUSTER_BREAK), U_GCB_OTHER)
            << std::hex << static_cast<uint32_t>(c);
    }

    const std::vector<std::string> pieces = {
        "a",          " ",          "Z",          "中",           "，",           "Ｂ",       "\u0301",
        "\u036F",     "\u1AB0",     "\u20DD",     "\u200D",       "\u200B",       "\uFE0F",   "\U0001F1E8",
        "\U0001F1F3", "\U0001F44B", "\U0001F3FD", "\U0001F468",   "\u1100",       "\u1161",   "\u11A8",
        "\uAC00",     "\u0915",     "\u094D",     "\u0600",       "\r",           "\t",       "\xE4\xB8",
        "\xFF",       "\x80",       "\xC0",       "\u00E9",       "\u00AD",       "\u2026",   "\uFFE5",
        "\n",         "\u0937",     "\u093C",     "\u0951",       "\u093F",       "\u200C",   "\u0B95",
        "\u0BCD",     "\u00A9",     "\u0903",     "\xF0\x9F\x87", "\xED\xA0\x80", "\xE0\x80", "\xF4\x90"};
    std::mt19937 random(7);
    std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1), length(1, 24);
    for (int round = 0; round < 4000; ++round) {
        std::string text;
        for (size_t n = length(random); n > 0; --n) text += pieces[pick(random)];
        ASSERT_NO_FATAL_FAILURE(expectSplitsAsIcu(text));
    }
}

// Every Unicode scalar value written as UTF-8 reads back as itself, in as
// many bytes as UTF-8 gives it.
TEST(GraphemesTest, CodePointsWrittenReadBack) {
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        std::string text;
        appendCodePoint(text, c);
        size_t i = 0;
        ASSERT_EQ(nextCodePoint(text, i), c) << std::hex << static_cast<uint32_t>(c);
        ASSERT_EQ(i, text.size());
        ASSERT_EQ(text.size(), c < 0x80 ? 1u : c < 0x800 ? 2u : c < 0x10000 ? 3u : 4u);
    }
}

// A character too long to draw whole stands as a prefix of at most the limit
// that stays one character before whatever may follow it, the next
// character included: never cut after a sign or joiner that would join it,
// nor after bytes that are not UTF-8, which the next bytes could complete.
// Where every cut would join (a run of prepended signs, of Hangul jamo, a
// virama and marks after a byte that is not UTF-8), none is made.
TEST(GraphemesTest, ABoundedPrefixStaysOneCharacterWhateverFollows) {
    auto times = [](std::string_view piece, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += piece;
        return out;
    };
    constexpr size_t kLimit = 64;
    struct Case {
        const char* name;
        std::string cluster;
        size_t prefix;
    };
    const std::vector<Case> cases = {
        {"a letter under marks", "a" + times("\u0301", 100), 63},
        {"joined emoji", times("\U0001F600\u200D", 40) + "\U0001F600", 60},
        {"a flag's tags", "\U0001F3F4" + times("\U000E0067", 30) + "\U000E007F", 64},
        {"a flag under marks", "\U0001F1E8\U0001F1F3" + times("\u0301", 40), 64},
        {"an emoji under modifiers and selectors", "\U0001F44B" + times("\U0001F3FB\uFE0F", 20), 64},
        {"marks after a virama", "\u0915\u094D" + times("\u0951", 30), 3},
        {"leading jamo", times("\u1100", 40) + "\u1161", 0},
        {"a syllable and trailing jamo", "\uAC00" + times("\u11A8", 30), 0},
        {"prepended signs", times("\u0600", 40) + "a", 0},
        {"a byte that is not UTF-8 under a virama and marks", "\xCC\u094D" + times("\u0301", 31), 0},
        {"a cut sequence under marks", "\xE4\xB8" + times("\u0301", 40), 64},
        {"short enough", "e\u0301", 3},
    };
    // What may start the next character, bytes that are not UTF-8 included:
    // a trail byte would complete a sequence the prefix cut short.
    const std::vector<std::string> next = {"a",      "中",     "\U0001F600", "\U0001F1EF", "\u1161", "\u11A8",
                                           "\u0915", "\uAC00", " ",          "\u2026",     "\x80",   "\xA5\x8D"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(platform::testing::icuGraphemeBoundaries(c.cluster), std::vector<size_t>{c.cluster.size()});
        const size_t prefix = GraphemeBreaks::boundedPrefix(c.cluster, kLimit);
        ASSERT_EQ(prefix, c.prefix);
        if (prefix == 0) continue;
        for (const auto& after : next) {
            auto bounds = platform::testing::icuGraphemeBoundaries(c.cluster.substr(0, prefix) + after);
            ASSERT_TRUE(bounds && !bounds->empty());
            EXPECT_EQ(bounds->front(), prefix) << "followed by " << after;
        }
    }
}

// Runs whose splits the rules decide far back: marks, joiners and joined
// emoji for hundreds of bytes, regional indicators in a row (paired from the
// run's start), consonants joined by viramas, bytes that are not UTF-8 under
// marks. They split exactly where ICU splits them, forwards and backwards,
// whatever stands before and after them (a control, a prepended sign, jamo,
// indicators, a virama, a joiner).
TEST(GraphemesTest, LongRunsSplitAsIcuSplitsThem) {
    const std::vector<std::string> runs = {
        "\u0301",     "\u0301\u0308", "\u200D",       "\U0001F600\u200D", "\u200D\U0001F600",
        "\uFE0F",     "\U0001F3FB",   "\u0903",       "\u094D",           "\U000E0067",
        "\U0001F1E8", "\u0915\u094D", "\u0915\u0301", "\xE4\xB8",         "\u200D\U0001F600\u0903"};
    const std::vector<std::string> pieces = {
        "a",  "中", "\U0001F600", "\U0001F1E8", "\u1100", "\u1161",   "\uAC00",   "\u0600", "\u0915", "\r\n",
        "\t", " ",  "\u200B",     "\xFF",       "\u2764", "\xF3\x81", "\xE4\xB8", "\u0937", "\u200C"};
    std::mt19937 random(11);
    std::uniform_int_distribution<size_t> pickRun(0, runs.size() - 1), pickPiece(0, pieces.size() - 1), length(0, 60),
        count(1, 5);
    for (int round = 0; round < 600; ++round) {
        std::string text;
        for (size_t n = count(random); n > 0; --n) {
            text += pieces[pickPiece(random)];
            // One or two kinds of run, each repeated.
            for (size_t kinds = 1 + random() % 2; kinds > 0; --kinds)
                for (size_t k = length(random), r = pickRun(random); k > 0; --k) text += runs[r];
        }
        text += pieces[pickPiece(random)];
        ASSERT_NO_FATAL_FAILURE(expectSplitsAsIcu(text));
    }
}

// One object asked in any order gives ICU's answers: a run of regional
// indicators counted once is taken up again where a later question reaches
// its end, so its start is the one counted first. Six indicators asked before
// 16 and then before 24 must split before 16, as the third pair starts there.
TEST(GraphemesTest, QuestionsInAnyOrderOnOneObjectAgreeWithIcu) {
    const std::string flags6 = platform::testing::repeated("\U0001F1E8", 6);
    {
        GraphemeBreaks breaks(flags6);
        EXPECT_EQ(breaks.previous(16), 8u);
        EXPECT_EQ(breaks.previous(24), 16u);
    }
    const std::vector<std::string> texts = {
        flags6,
        "a" + platform::testing::repeated("\U0001F1E8", 7),
        platform::testing::repeated("\U0001F1E8", 9) + "\u0301" + platform::testing::repeated("\U0001F1E8", 5),
        "\u0915" + platform::testing::repeated("\U0001F1E8", 12) + "b",
    };
    std::mt19937 random(5);
    for (const auto& text : texts) {
        SCOPED_TRACE(::testing::PrintToString(text));
        const auto ends = platform::testing::icuGraphemeBoundaries(text);
        ASSERT_TRUE(ends);
        for (int round = 0; round < 40; ++round) {
            std::vector<size_t> asked = *ends;
            std::shuffle(asked.begin(), asked.end(), random);
            GraphemeBreaks breaks(text);
            for (size_t end : asked) {
                auto at = std::find(ends->begin(), ends->end(), end);
                const size_t before = at == ends->begin() ? 0 : *(at - 1);
                ASSERT_EQ(breaks.previous(end), before) << "before " << end;
                if (end < text.size()) {
                    ASSERT_EQ(breaks.next(end), *(at + 1)) << "after " << end;
                }
            }
        }
    }
}

namespace {


size_t codePointCount(std::string_view text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++n) nextCodePoint(text, i);
    return n;
}

}  // namespace

// Reading costs about what it answers, whatever shape a long text takes: the
// characters read and what the rules look back at around them, a run of
// regional indicators counted once. Read whole backwards, forwards, or from
// both ends in turn until they meet (as a line cut in its middle reads it), a
// text costs a few readings of each code point, where reading a run again at
// every character would cost thousands.
TEST(GraphemesTest, ReadingCostsAboutWhatItAnswers) {
    struct Case {
        const char* name;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"emoji joined across spacing marks", "a" + platform::testing::repeated("\u200D\U0001F600\u0903", 3000)},
        {"emoji after two joiners", platform::testing::repeated("\U0001F600\u200D\u200D", 3000)},
        {"an even run of flags", platform::testing::repeated("\U0001F1E8", 6000)},
        {"an odd run of flags", "a" + platform::testing::repeated("\U0001F1E8", 6001)},
        {"flags under marks", platform::testing::repeated("\U0001F1E8\U0001F1F3\u0301", 3000)},
        {"consonants under marks", platform::testing::repeated("\u0915\u0301", 6000)},
        {"consonants joined by viramas", platform::testing::repeated("\u0915\u094D", 6000) + "\u0915"},
        {"a letter under marks", "a" + platform::testing::repeated("\u0301", 12000)},
        {"emoji after a letter's marks", platform::testing::repeated("b" + platform::testing::repeated("\u0301", 60) + "\u200D\U0001F600", 200)},
        {"cut sequences under marks", platform::testing::repeated("\xE4\xB8\u0301", 6000)},
        {"leading jamo", platform::testing::repeated("\u1100", 12000)},
    };
    constexpr size_t kReadingsEach = 6;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t codePoints = codePointCount(c.text);
        GraphemeBreaks backwards(c.text);
        std::vector<size_t> fromTail;
        for (size_t pos = c.text.size(); pos > 0; pos = backwards.previous(pos)) fromTail.push_back(pos);
        EXPECT_LE(backwards.codePointsRead(), kReadingsEach * codePoints);

        GraphemeBreaks forwards(c.text);
        std::vector<size_t> fromHead;
        for (size_t pos = 0; pos < c.text.size();) fromHead.push_back(pos = forwards.next(pos));
        EXPECT_LE(forwards.codePointsRead(), kReadingsEach * codePoints);
        std::reverse(fromTail.begin(), fromTail.end());
        EXPECT_EQ(fromTail, fromHead);

        GraphemeBreaks bothEnds(c.text);
        size_t head = 0, tail = c.text.size();
        while (head < tail) {
            head = bothEnds.next(head);
            if (head < tail) tail = bothEnds.previous(tail);
        }
        EXPECT_EQ(head, tail);
        EXPECT_LE(bothEnds.codePointsRead(), kReadingsEach * codePoints);
    }
}
