#pragma once

// Text of short words between explicit bidi controls, unbalanced, isolates
// and embeddings mixed and nested up to a few hundred deep: what made the
// fribidi under Pango read freed memory (see platform/graphics/BidiControls.h).

#include <cstdint>
#include <random>
#include <string>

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

}  // namespace platform::testing
