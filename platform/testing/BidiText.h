#pragma once

// Text of short words between explicit bidi controls, unbalanced, isolates
// and embeddings mixed and nested up to a few hundred deep: what made the
// fribidi under Pango read freed memory (see platform/graphics/BidiControls.h);
// and text of other mixes of controls, balanced or not, with paragraph
// separators, to hand the same fribidi through the rule.

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Graphemes.h"

namespace platform::testing {

// LRE RLE LRO RLO, LRI RLI FSI; PDF PDI.
inline constexpr char32_t kBidiOpeners[] = {0x202A, 0x202B, 0x202D, 0x202E, 0x2066, 0x2067, 0x2068};
inline constexpr char32_t kBidiClosers[] = {0x202C, 0x2069};

// One to four letters of one script (Latin, Hebrew, Arabic) or digits, and
// now and then a space.
inline void appendBidiWord(std::mt19937& random, std::string& text, size_t& characters) {
    static constexpr char32_t kFirst[] = {U'a', 0x5D0, 0x628, U'0'};
    static constexpr uint32_t kCount[] = {26, 27, 20, 10};
    const auto script = random() % 4;
    for (auto n = 1 + random() % 4; n > 0; --n, ++characters)
        appendCodePoint(text, kFirst[script] + random() % kCount[script]);
    if (random() % 3 == 0) text += ' ', ++characters;
}

// `characters` code points: words, runs of openers and runs of closers (an
// opener among them one time in four), each run as long as a depth drawn
// for the text up to `deepest`, a word after a control one time in two.
inline std::string bidiControlText(std::mt19937& random, size_t characters, size_t deepest) {
    std::string text;
    size_t count = 0;
    const size_t depth = 1 + random() % deepest;
    auto control = [&](char32_t c) {
        appendCodePoint(text, c);
        ++count;
        if (random() % 2) appendBidiWord(random, text, count);
    };
    while (count < characters) {
        const auto step = random() % 10;
        if (step < 4) {
            appendBidiWord(random, text, count);
        } else if (step < 7) {
            for (auto n = 1 + random() % depth; n > 0 && count < characters; --n)
                control(kBidiOpeners[random() % 7]);
        } else {
            for (auto n = 1 + random() % depth; n > 0 && count < characters; --n)
                control(random() % 4 ? kBidiClosers[random() % 2] : kBidiOpeners[random() % 7]);
        }
    }
    // Cut to `characters` code points.
    size_t i = 0;
    for (size_t k = 0; k < characters && i < text.size(); ++k) nextCodePoint(text, i);
    text.resize(i);
    return text;
}

// A mix of controls, words and paragraph separators.
struct BidiMix {
    enum class Closing {
        Unbalanced,  // openers and closers at random
        Balanced,    // each opener closed by its own closer, well nested
        LeftOpen,    // as Balanced, but what is open at the end stays open
        Stray,       // as Balanced, with a control at random now and then
    };
    const char* name;
    std::u32string_view openers;  // drawn from
    Closing closing;
    size_t deepest;           // most openers in a row (Unbalanced), or open at once
    unsigned separatorOneIn;  // a word is a paragraph separator one time in this many (0: never)
};

inline const std::vector<BidiMix>& bidiMixes() {
    using C = BidiMix::Closing;
    static constexpr std::u32string_view kAll = U"\u202A\u202B\u202D\u202E\u2066\u2067\u2068";
    static constexpr std::u32string_view kIsolates = U"\u2066\u2067\u2068";
    static constexpr std::u32string_view kEmbeddings = U"\u202A\u202B\u202D\u202E";
    static constexpr std::u32string_view kOverridesAndIsolates = U"\u202D\u202E\u2066\u2067\u2068";
    static const std::vector<BidiMix> mixes = {
        {"unbalanced, mixed", kAll, C::Unbalanced, 300, 0},
        {"unbalanced, mixed, shallow", kAll, C::Unbalanced, 8, 0},
        {"unbalanced, isolates", kIsolates, C::Unbalanced, 300, 0},
        {"unbalanced, embeddings and overrides", kEmbeddings, C::Unbalanced, 300, 0},
        {"unbalanced, paragraph separators", kAll, C::Unbalanced, 40, 6},
        {"balanced, mixed, deep", kAll, C::Balanced, 300, 0},
        {"balanced, mixed, about the bound", kAll, C::Balanced, 20, 0},
        {"balanced, isolates", kIsolates, C::Balanced, 20, 0},
        {"balanced, isolates, deep", kIsolates, C::Balanced, 200, 0},
        {"balanced, overrides and isolates", kOverridesAndIsolates, C::Balanced, 20, 0},
        {"balanced, paragraph separators", kAll, C::Balanced, 20, 8},
        {"balanced isolates, paragraph separators", kIsolates, C::Balanced, 8, 4},
        {"left open, mixed", kAll, C::LeftOpen, 20, 0},
        {"left open, deep", kAll, C::LeftOpen, 300, 0},
        {"left open, isolates", kIsolates, C::LeftOpen, 10, 0},
        {"left open, paragraph separators", kAll, C::LeftOpen, 20, 8},
        {"stray controls", kAll, C::Stray, 20, 0},
        {"stray controls, deep", kAll, C::Stray, 300, 0},
        {"stray controls, paragraph separators", kAll, C::Stray, 20, 10},
    };
    return mixes;
}

// One to four characters of one kind: Latin, Hebrew or Arabic letters,
// European or Arabic digits, signs and brackets, spaces and tabs, or marks.
inline void appendMixedWord(std::mt19937& random, std::string& text, size_t& characters) {
    static constexpr std::u32string_view kNeutrals = U"()[]{}<>«»-+.,:%$#/!? \t\u0301\u05B8\u200D";
    static constexpr char32_t kFirst[] = {U'a', 0x5D0, 0x628, U'0', 0x660};
    static constexpr uint32_t kCount[] = {26, 27, 20, 10, 10};
    const auto kind = random() % 7;
    for (auto n = 1 + random() % 4; n > 0; --n, ++characters)
        appendCodePoint(text, kind < 5 ? kFirst[kind] + random() % kCount[kind] : kNeutrals[random() % kNeutrals.size()]);
    if (random() % 3 == 0) text += ' ', ++characters;
}

// About `characters` code points of the mix (a balanced one closes what is
// open after them).
inline std::string bidiMixText(std::mt19937& random, size_t characters, const BidiMix& mix) {
    static constexpr char32_t kSeparators[] = {U'\n', U'\r', 0x2029, 0x1C, 0x85};
    constexpr char32_t kPDF = 0x202C, kPDI = 0x2069;
    auto closerOf = [](char32_t opener) { return opener >= 0x2066 ? kPDI : kPDF; };
    std::string text;
    size_t count = 0;
    auto put = [&](char32_t c) {
        appendCodePoint(text, c);
        ++count;
    };
    auto word = [&] {
        if (mix.separatorOneIn && random() % mix.separatorOneIn == 0)
            put(kSeparators[random() % std::size(kSeparators)]);
        else
            appendMixedWord(random, text, count);
    };
    if (mix.closing == BidiMix::Closing::Unbalanced) {
        static constexpr char32_t kClosers[] = {kPDF, kPDI};
        const size_t depth = 1 + random() % mix.deepest;
        while (count < characters) {
            const auto step = random() % 10;
            for (auto n = step < 4 ? 0 : 1 + random() % depth; n > 0 && count < characters; --n) {
                const bool opener = step < 7 || random() % 4 == 0;
                put(opener ? mix.openers[random() % mix.openers.size()] : kClosers[random() % 2]);
                if (random() % 2) word();
            }
            if (step < 4) word();
        }
        return text;
    }
    std::vector<char32_t> open;
    const size_t depth = 1 + random() % mix.deepest;
    while (count < characters) {
        const auto step = random() % 10;
        if (step < 4) {
            word();
        } else if (step < 7) {
            if (open.size() < depth) {
                open.push_back(mix.openers[random() % mix.openers.size()]);
                put(open.back());
            }
        } else if (!open.empty()) {
            put(closerOf(open.back()));
            open.pop_back();
        }
        if (mix.closing == BidiMix::Closing::Stray && random() % 8 == 0)
            put(random() % 3 ? closerOf(mix.openers[random() % mix.openers.size()])
                             : mix.openers[random() % mix.openers.size()]);
    }
    if (mix.closing != BidiMix::Closing::LeftOpen)
        for (; !open.empty(); open.pop_back()) put(closerOf(open.back()));
    return text;
}

}  // namespace platform::testing
