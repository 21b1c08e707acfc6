#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Where UTF-8 text splits into user-perceived characters: Unicode's extended
// grapheme clusters, by the character break rules of the ICU the app links
// (Unicode's, and ICU's conjunct rule for six Indic scripts), so a base
// character keeps its combining marks, variation selectors, emoji modifiers
// and joined sequences, a flag its two regional indicators, a Hangul syllable
// its jamo, and a consonant the consonants a virama joins to it. The rules
// are applied here, code point by code point with ICU's properties, not by a
// break iterator: the text is read in place, forwards or backwards from any
// boundary, and only as far as asked. A caller that needs the first or last
// few characters of a long text does not pay for the rest, and an answer
// costs the character it gives and what the rules look back at around it,
// whatever the text: a run of regional indicators read backwards is counted
// once, where ICU's iterator would read a long run again for each character.
// Bytes that are not UTF-8 stand for U+FFFD as ICU reads them: a byte that
// starts no sequence, or the longest start of one that stops short, is one.
// The text must outlive the object; one object is for one thread.
class GraphemeBreaks {
public:
    explicit GraphemeBreaks(std::string_view text) : text_(text) {}

    std::string_view text() const { return text_; }
    // The first boundary after `offset`, itself a boundary below the text's
    // size; the last boundary before `offset`, a boundary above 0.
    size_t next(size_t offset);
    size_t previous(size_t offset);

    // How many code points this object has read so far, those it looked at
    // around a boundary included: what its answers have cost.
    size_t codePointsRead() const { return read_; }

    // Code points between any two of which the rules always break, whatever
    // stands around them: ASCII, the common CJK ideographs, symbols and
    // punctuation, full-width forms. Text made of them is split at a glance.
    static bool alwaysSplits(char32_t c);

    // How much of one character's bytes stands for all of it when it is
    // longer than `limit`: the longest prefix of at most `limit` bytes that
    // ends on a whole code point and stays one character whatever follows it,
    // so it is not cut after a prepended sign, a joiner, a Hangul jamo or
    // syllable, a regional indicator or a virama and the marks after it,
    // which may join the next character, nor after bytes that are not UTF-8,
    // which the next bytes may complete. The whole when it is no longer than
    // `limit`; 0 when no prefix is safe.
    static size_t boundedPrefix(std::string_view cluster, size_t limit);

private:
    char32_t readAt(size_t& i);
    char32_t readBefore(size_t end, size_t& start);
    bool emojiJoinerBefore(size_t joiner);
    bool conjunctBefore(size_t end);
    bool oddFlagsBefore(size_t end);

    std::string_view text_;
    size_t read_ = 0;
    // The run of regional indicators last counted: [flagsStart_, flagsEnd_),
    // flagsStart_ where the run starts. Empty when none was.
    size_t flagsStart_ = 0, flagsEnd_ = 0;
};

// Decodes the code point at `i` and moves `i` past it; a byte that does not
// start a whole UTF-8 sequence reads as U+FFFD and moves one byte.
char32_t nextCodePoint(std::string_view s, size_t& i);
// The code point ending at `end` (above 0), and where it starts; U+FFFD when
// the bytes before `end` are no whole UTF-8 sequence (one byte of them).
char32_t previousCodePoint(std::string_view s, size_t end, size_t& start);
// Appends a code point (at most U+10FFFF, no surrogate) to UTF-8 text.
void appendCodePoint(std::string& out, char32_t c);

}  // namespace platform
