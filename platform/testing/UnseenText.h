#pragma once

// Text as a reply may send it, of characters no one has measured, for tests
// that check a screen costs what it shows.

#include <cstdint>
#include <random>
#include <string>

#include "platform/graphics/Graphemes.h"

namespace platform::testing {

// About `bytes` of characters drawn at random, each a CJK ideograph and
// `marks` combining marks: one in tens of millions or more, so nearly every
// one is new to the measurer.
inline std::string unseenText(size_t bytes, unsigned seed, int marks = 2) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<uint32_t> ideograph(0x4E00, 0x9FFF), mark(0x300, 0x36F);
    std::string text;
    text.reserve(bytes + 12);
    while (text.size() < bytes) {
        appendCodePoint(text, ideograph(random));
        for (int k = 0; k < marks; ++k) appendCodePoint(text, mark(random));
    }
    return text;
}

}  // namespace platform::testing
