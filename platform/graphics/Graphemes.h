#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct UBreakIterator;
struct UText;

namespace platform {

// Where UTF-8 text splits into user-perceived characters: Unicode's extended
// grapheme clusters, by ICU's character break rules, so a base character keeps
// its combining marks, variation selectors, emoji modifiers and joined
// sequences, a flag its two regional indicators, and a Hangul syllable its
// jamo. Reads the text in place, forwards or backwards from any boundary, and
// only as far as asked: a caller that needs the first or last few characters
// of a long text does not pay for the rest. Bytes that are not UTF-8 stand for
// U+FFFD. The text must outlive the object; one object is for one thread.
class GraphemeBreaks {
public:
    explicit GraphemeBreaks(std::string_view text);
    ~GraphemeBreaks();
    GraphemeBreaks(const GraphemeBreaks&) = delete;
    GraphemeBreaks& operator=(const GraphemeBreaks&) = delete;

    std::string_view text() const { return text_; }
    // The first boundary after `offset`, itself a boundary below the text's
    // size; the last boundary before `offset`, a boundary above 0.
    size_t next(size_t offset);
    size_t previous(size_t offset);

    // Code points between any two of which the rules always break, whatever
    // stands around them: ASCII, the common CJK ideographs, symbols and
    // punctuation, full-width forms. Text made of them is split without ICU.
    static bool alwaysSplits(char32_t c);

    // How much of one character's bytes stands for all of it when it is
    // longer than `limit`: the longest prefix of at most `limit` bytes that
    // ends on a whole code point and stays one character whatever follows it,
    // so it is not cut after a prepended sign, a joiner, a Hangul jamo or
    // syllable, a regional indicator or a virama and the marks after it,
    // which may join the next character. The whole when it is no longer than
    // `limit`; 0 when no prefix is safe.
    static size_t boundedPrefix(std::string_view cluster, size_t limit);

private:
    bool readyIcu();
    size_t longCharacterEnd(size_t offset, char32_t first, size_t afterFirst) const;
    size_t longCharacterStart(size_t offset) const;

    std::string_view text_;
    UBreakIterator* iterator_ = nullptr;
    UText* utext_ = nullptr;
    bool icuFailed_ = false;
};

// Decodes the code point at `i` and moves `i` past it; a byte that does not
// start a whole UTF-8 sequence reads as U+FFFD and moves one byte.
char32_t nextCodePoint(std::string_view s, size_t& i);
// Appends a code point (at most U+10FFFF, no surrogate) to UTF-8 text.
void appendCodePoint(std::string& out, char32_t c);

}  // namespace platform
