#pragma once

// Text as a reply may send it, of characters no one has measured or of one
// piece over and over, for tests that check a screen costs what it shows.

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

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

// `piece` `times` over.
inline std::string repeated(std::string_view piece, size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// `piece` over and over until the text holds at least `bytes` bytes.
inline std::string repeatedTo(std::string_view piece, size_t bytes) {
    return repeated(piece, piece.empty() ? 0 : (bytes + piece.size() - 1) / piece.size());
}

}  // namespace platform::testing
