#include "platform/graphics/Graphemes.h"

#include <unicode/uchar.h>
#include <unicode/ucpmap.h>
#include <unicode/uset.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace platform {

namespace {

size_t sequenceLength(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

bool isTrailByte(char b) { return (static_cast<unsigned char>(b) & 0xC0) == 0x80; }

}  // namespace

char32_t previousCodePoint(std::string_view s, size_t end, size_t& start) {
    start = end - 1;
    size_t floor = end >= 4 ? end - 4 : 0;
    while (start > floor && isTrailByte(s[start])) --start;
    size_t i = start;
    char32_t c = nextCodePoint(s, i);
    if (i != end) {
        start = end - 1;
        return 0xFFFD;
    }
    return c;
}

namespace {

// The code point at `i` as ICU reads UTF-8, moving `i` past it: a byte that
// starts no sequence, or the longest start of one that stops short, is one
// U+FFFD. Where nextCodePoint gives a U+FFFD a byte, the rules follow ICU.
char32_t readUtf8(std::string_view s, size_t& i) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
    const size_t length = s.size();
    UChar32 c = 0;
    U8_NEXT_OR_FFFD(bytes, i, length, c);
    return static_cast<char32_t>(c);
}

UGraphemeClusterBreak kindOf(char32_t c) {
    static const UCPMap* const map = [] {
        UErrorCode status = U_ZERO_ERROR;
        const UCPMap* m = u_getIntPropertyMap(UCHAR_GRAPHEME_CLUSTER_BREAK, &status);
        return U_SUCCESS(status) ? m : nullptr;
    }();
    return static_cast<UGraphemeClusterBreak>(
        map ? ucpmap_get(map, static_cast<UChar32>(c))
            : u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_GRAPHEME_CLUSTER_BREAK));
}

bool isPictographic(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_EXTENDED_PICTOGRAPHIC); }

bool isControlKind(UGraphemeClusterBreak k) { return k == U_GCB_CONTROL || k == U_GCB_CR || k == U_GCB_LF; }

// A set of code points written as ICU's rules write it.
class CodePointSet {
public:
    explicit CodePointSet(const char16_t* pattern) {
        UErrorCode status = U_ZERO_ERROR;
        set_ = uset_openPattern(pattern, -1, &status);
        if (U_FAILURE(status)) {
            if (set_) uset_close(set_);
            set_ = nullptr;
            return;
        }
        uset_freeze(set_);
        const int32_t ranges = uset_getItemCount(set_);
        UChar32 first = 0, last = 0, unused = 0;
        if (ranges > 0 && uset_getItem(set_, 0, &first, &unused, nullptr, 0, &status) == 0 &&
            uset_getItem(set_, ranges - 1, &unused, &last, nullptr, 0, &status) == 0 && U_SUCCESS(status)) {
            low_ = static_cast<char32_t>(first);
            high_ = static_cast<char32_t>(last);
        }
    }
    ~CodePointSet() {
        if (set_) uset_close(set_);
    }
    CodePointSet(const CodePointSet&) = delete;
    CodePointSet& operator=(const CodePointSet&) = delete;

    bool contains(char32_t c) const { return c >= low_ && c <= high_ && uset_contains(set_, static_cast<UChar32>(c)); }

private:
    USet* set_ = nullptr;
    char32_t low_ = 1, high_ = 0;  // the span of the set: nothing when it did not open
};

// The Indic conjunct rule as the ICU the app links (72) states it: a linking
// consonant, then extending marks of a combining class or joiners among which
// a virama, join the linking consonant after them (ka, virama, ssa: one
// character).
const CodePointSet& linkingConsonants() {
    static const CodePointSet set(
        u"[\\p{Gujr}\\p{sc=Telu}\\p{sc=Mlym}\\p{sc=Orya}\\p{sc=Beng}\\p{sc=Deva}"
        u"&\\p{Indic_Syllabic_Category=Consonant}]");
    return set;
}

const CodePointSet& viramas() {
    static const CodePointSet set(
        u"[\\p{Gujr}\\p{sc=Telu}\\p{sc=Mlym}\\p{sc=Orya}\\p{sc=Beng}\\p{sc=Deva}"
        u"&\\p{Indic_Syllabic_Category=Virama}]");
    return set;
}

// What may stand between the consonants the conjunct rule joins (every virama
// is also an extending mark of a combining class).
bool linksConsonants(char32_t c, UGraphemeClusterBreak kind) {
    return kind == U_GCB_ZWJ || (kind == U_GCB_EXTEND && u_getCombiningClass(static_cast<UChar32>(c)) != 0) ||
           viramas().contains(c);
}

enum class Rule { Break, Join, Flags, Emoji, Conjunct };

// What the rules say between two code points by themselves: a break, none,
// or a rule whose answer lies before them (the regional indicators in a row,
// an emoji before the joiner and its marks, a consonant and a virama before
// the marks). `pictographic()` tells whether `b` is an emoji; it is asked
// only after a joiner.
template <class Pictographic>
Rule ruleBetween(char32_t a, UGraphemeClusterBreak ka, char32_t b, UGraphemeClusterBreak kb,
                 Pictographic&& pictographic) {
    // A control stands alone but for CR LF.
    if (isControlKind(ka)) return ka == U_GCB_CR && kb == U_GCB_LF ? Rule::Join : Rule::Break;
    // Marks, joiners and spacing marks join what stands before them, and a
    // prepended sign what follows it.
    if (kb == U_GCB_EXTEND || kb == U_GCB_ZWJ || kb == U_GCB_SPACING_MARK) return Rule::Join;
    if (isControlKind(kb)) return Rule::Break;
    if (ka == U_GCB_PREPEND) return Rule::Join;
    // Hangul jamo and syllables.
    if (ka == U_GCB_L && (kb == U_GCB_L || kb == U_GCB_V || kb == U_GCB_LV || kb == U_GCB_LVT)) return Rule::Join;
    if ((ka == U_GCB_LV || ka == U_GCB_V) && (kb == U_GCB_V || kb == U_GCB_T)) return Rule::Join;
    if ((ka == U_GCB_LVT || ka == U_GCB_T) && kb == U_GCB_T) return Rule::Join;
    if (ka == U_GCB_REGIONAL_INDICATOR && kb == U_GCB_REGIONAL_INDICATOR) return Rule::Flags;
    // Emoji and linking consonants are all of the kind Other (a test holds
    // ICU's properties to it).
    if (kb != U_GCB_OTHER) return Rule::Break;
    if (ka == U_GCB_ZWJ && pictographic()) return Rule::Emoji;
    if (linksConsonants(a, ka) && linkingConsonants().contains(b)) return Rule::Conjunct;
    return Rule::Break;
}

// What reading one character forwards has seen that a rule looks back at.
class ForwardContext {
public:
    bool joins(Rule rule) const {
        switch (rule) {
            case Rule::Join:
                return true;
            case Rule::Break:
                return false;
            case Rule::Flags:
                return flags_ % 2 == 1;
            case Rule::Emoji:
                return emoji_ == Emoji::Joiner;
            case Rule::Conjunct:
                return consonant_ && virama_;
        }
        return false;
    }

    // Asks the properties of the code point to take next, once for a run of
    // one mark.
    void look(char32_t c, UGraphemeClusterBreak kind) {
        if (c == last_) return;
        last_ = c;
        pictographic_ = kind == U_GCB_OTHER && isPictographic(c);
        linking_ = kind == U_GCB_OTHER && linkingConsonants().contains(c);
    }
    bool pictographic() const { return pictographic_; }

    // Takes the code point looked at last into the character.
    void take(UGraphemeClusterBreak kind) {
        flags_ = kind == U_GCB_REGIONAL_INDICATOR ? flags_ + 1 : 0;
        if (pictographic_)
            emoji_ = Emoji::Seen;
        else if (emoji_ == Emoji::Seen && kind == U_GCB_ZWJ)
            emoji_ = Emoji::Joiner;
        else if (emoji_ != Emoji::Seen || kind != U_GCB_EXTEND)
            emoji_ = Emoji::None;
        if (linking_) {
            consonant_ = true;
            virama_ = false;
        } else if (consonant_ && linksConsonants(last_, kind)) {
            virama_ = virama_ || viramas().contains(last_);
        } else {
            consonant_ = virama_ = false;
        }
    }

private:
    enum class Emoji { None, Seen, Joiner };  // an emoji and marks since; and a joiner after them
    size_t flags_ = 0;                        // regional indicators in a row
    Emoji emoji_ = Emoji::None;
    bool consonant_ = false;  // a linking consonant, and only what links consonants since
    bool virama_ = false;     // among which a virama
    // The code point looked at last, and its properties.
    char32_t last_ = 0x110000;
    bool pictographic_ = false, linking_ = false;
};

// A regional indicator's UTF-8: F0 9F 87 A6 to F0 9F 87 BF.
bool isFlagAt(std::string_view s, size_t i) {
    return i + 4 <= s.size() && s[i] == '\xF0' && s[i + 1] == '\x9F' && s[i + 2] == '\x87' &&
           static_cast<unsigned char>(s[i + 3]) >= 0xA6 && static_cast<unsigned char>(s[i + 3]) <= 0xBF;
}

// Where the run of regional indicators that ends at `end` starts, counted
// back to `knownStart` where it reaches `knownEnd` (the end of a run counted
// before), adding to `read` the code points it reads. A run may be megabytes
// long: it is read two indicators (eight bytes) a step where it can.
size_t flagsRunStart(std::string_view text, size_t end, size_t knownEnd, size_t knownStart, size_t& read) {
    // Counting stops at the known run's end, where it reaches it.
    const size_t floor = knownEnd < end && (end - knownEnd) % 4 == 0 ? knownEnd : end % 4;
    const auto byte = [&](size_t i) { return static_cast<uint64_t>(static_cast<unsigned char>(text[i])); };
    size_t start = end;
    while (start >= floor + 8) {
        uint64_t pair = 0;
        for (size_t k = 0; k < 8; ++k) pair |= byte(start - 8 + k) << (8 * k);
        // F0 9F 87 then A6 to BF, twice.
        if ((pair & 0x00FFFFFF00FFFFFFull) != 0x00879FF000879FF0ull ||
            static_cast<uint8_t>((pair >> 24) - 0xA6) >= 0x1A || static_cast<uint8_t>((pair >> 56) - 0xA6) >= 0x1A)
            break;
        start -= 8;
        read += 2;
    }
    while (start >= floor + 4) {
        ++read;
        if (!isFlagAt(text, start - 4)) break;
        start -= 4;
    }
    return start == knownEnd ? knownStart : start;
}

}  // namespace

char32_t nextCodePoint(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b = byte(i++);
    if (b < 0x80) return b;
    int extra = (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : 0;
    if (extra == 0 || i + static_cast<size_t>(extra) > s.size()) return 0xFFFD;
    char32_t c = b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k)
        if ((byte(i + static_cast<size_t>(k)) & 0xC0) != 0x80) return 0xFFFD;
    for (int k = 0; k < extra; ++k) c = (c << 6) | (byte(i++) & 0x3F);
    // Overlong forms, surrogates and values past Unicode are not UTF-8.
    if (sequenceLength(c) != static_cast<size_t>(extra) + 1 || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
        i -= static_cast<size_t>(extra);
        return 0xFFFD;
    }
    return c;
}

void appendCodePoint(std::string& out, char32_t c) {
    const size_t n = sequenceLength(c);
    if (n == 1) {
        out += static_cast<char>(c);
        return;
    }
    static constexpr unsigned char kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
    out += static_cast<char>(kLead[n] | (c >> (6 * (n - 1))));
    for (size_t k = n - 1; k > 0; --k) out += static_cast<char>(0x80 | ((c >> (6 * (k - 1))) & 0x3F));
}

bool GraphemeBreaks::alwaysSplits(char32_t c) {
    // None of these is a control joined to another (CR before LF), a prepended
    // mark, an extending or spacing mark, a joiner, a Hangul jamo or syllable,
    // or a regional indicator: between two of them every rule breaks.
    return (c >= 0x20 && c < 0x7F) ||                // printable ASCII
           (c >= 0xA0 && c <= 0xFF && c != 0xAD) ||  // Latin-1 letters and signs, not the soft hyphen
           (c >= 0x2010 && c <= 0x2027) ||           // dashes, quotes, the ellipsis
           (c >= 0x2030 && c <= 0x205E) ||           // per mille, primes, more punctuation
           (c >= 0x3000 && c <= 0x3029) ||           // CJK space, punctuation, brackets
           (c >= 0x3400 && c <= 0x4DBF) ||           // CJK ideographs, extension A
           (c >= 0x4E00 && c <= 0x9FFF) ||           // CJK unified ideographs
           (c >= 0xFF01 && c <= 0xFF5E) ||           // full-width forms
           (c >= 0xFFE0 && c <= 0xFFE6);             // full-width signs: ￥
}

size_t GraphemeBreaks::boundedPrefix(std::string_view cluster, size_t limit) {
    if (cluster.size() <= limit) return cluster.size();
    size_t safe = 0;
    bool afterVirama = false;  // a virama and only marks since: the next consonant would join it
    for (size_t i = 0; i < cluster.size();) {
        const size_t from = i;
        const char32_t c = nextCodePoint(cluster, i);
        if (i > limit) break;
        // A byte that is not UTF-8 may start a sequence that the bytes after
        // the prefix complete: the line would show another character.
        const bool whole = c != 0xFFFD || cluster.substr(from, i - from) == "\xEF\xBF\xBD";
        const auto kind = static_cast<UGraphemeClusterBreak>(u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK));
        if (u_getCombiningClass(c) == 9)
            afterVirama = true;
        else if (kind != U_GCB_EXTEND && kind != U_GCB_ZWJ)
            afterVirama = false;
        switch (kind) {
            case U_GCB_PREPEND:
            case U_GCB_ZWJ:
            case U_GCB_L:
            case U_GCB_V:
            case U_GCB_T:
            case U_GCB_LV:
            case U_GCB_LVT:
            case U_GCB_REGIONAL_INDICATOR:
                break;
            default:
                if (!afterVirama && whole) safe = i;
        }
    }
    return safe;
}

char32_t GraphemeBreaks::readAt(size_t& i) {
    ++read_;
    return readUtf8(text_, i);
}

// A byte that is not a trail byte always starts a code point in ICU's reading,
// so the code point that ends at `end` is read from the nearest such byte
// within reach; failing that, or when that byte's reading stops short, the
// last byte is one U+FFFD of its own.
char32_t GraphemeBreaks::readBefore(size_t end, size_t& start) {
    ++read_;
    size_t lead = end - 1;
    const size_t floor = end >= 4 ? end - 4 : 0;
    while (lead > floor && isTrailByte(text_[lead])) --lead;
    if (!isTrailByte(text_[lead])) {
        size_t i = lead;
        const char32_t c = readUtf8(text_, i);
        if (i >= end) {
            start = lead;
            return c;
        }
    }
    start = end - 1;
    return 0xFFFD;
}

// Whether the joiner at `joiner` follows an emoji and extending marks only.
bool GraphemeBreaks::emojiJoinerBefore(size_t joiner) {
    for (size_t pos = joiner; pos > 0;) {
        size_t start = 0;
        const char32_t c = readBefore(pos, start);
        if (kindOf(c) != U_GCB_EXTEND) return isPictographic(c);
        pos = start;
    }
    return false;
}

// Whether what ends at `end` is a linking consonant and marks among which a
// virama.
bool GraphemeBreaks::conjunctBefore(size_t end) {
    bool virama = false;
    for (size_t pos = end; pos > 0;) {
        size_t start = 0;
        const char32_t c = readBefore(pos, start);
        if (!linksConsonants(c, kindOf(c))) return virama && linkingConsonants().contains(c);
        virama = virama || viramas().contains(c);
        pos = start;
    }
    return false;
}

// Whether an odd number of regional indicators in a row ends at `end`. The run
// is counted back to its start once: the run counted last is remembered, and
// a count that reaches its end takes its start.
bool GraphemeBreaks::oddFlagsBefore(size_t end) {
    if (end <= flagsStart_ || end > flagsEnd_) {
        flagsStart_ = flagsRunStart(text_, end, flagsEnd_ > flagsStart_ ? flagsEnd_ : std::string_view::npos,
                                    flagsStart_, read_);
        flagsEnd_ = end;
    }
    return (end - flagsStart_) / 4 % 2 == 1;
}

size_t GraphemeBreaks::next(size_t offset) {
    size_t i = offset;
    const char32_t c = nextCodePoint(text_, i);
    if (i >= text_.size()) return text_.size();
    size_t after = i;
    read_ += 2;
    if (alwaysSplits(c) && alwaysSplits(nextCodePoint(text_, after))) return i;
    size_t pos = offset;
    char32_t a = readAt(pos);
    UGraphemeClusterBreak ka = kindOf(a);
    ForwardContext context;
    context.look(a, ka);
    context.take(ka);
    // A mark, joiner or spacing mark taken twice in a row: more of it join
    // and change nothing the rules look back at.
    bool repeating = false;
    while (pos < text_.size()) {
        size_t end = pos;
        const char32_t b = readAt(end);
        if (b == a && repeating) {
            pos = end;
            continue;
        }
        const UGraphemeClusterBreak kb = b == a ? ka : kindOf(b);
        context.look(b, kb);
        if (!context.joins(ruleBetween(a, ka, b, kb, [&] { return context.pictographic(); }))) return pos;
        context.take(kb);
        repeating = b == a && (kb == U_GCB_EXTEND || kb == U_GCB_ZWJ || kb == U_GCB_SPACING_MARK);
        a = b;
        ka = kb;
        pos = end;
    }
    return text_.size();
}

// Reads back one code point at a time until the rules break before one. What
// a rule looks back at is read as far as it goes (an emoji's marks, a
// conjunct's marks: all of the character or of the one before), but for the
// regional indicators in a row, counted once a run.
size_t GraphemeBreaks::previous(size_t offset) {
    size_t start = 0;
    const char32_t c = previousCodePoint(text_, offset, start);
    if (start == 0) return 0;
    size_t before = 0;
    read_ += 2;
    if (alwaysSplits(c) && alwaysSplits(previousCodePoint(text_, start, before))) return start;
    size_t bStart = 0;
    char32_t b = readBefore(offset, bStart);
    UGraphemeClusterBreak kb = kindOf(b);
    while (bStart > 0) {
        size_t aStart = 0;
        const char32_t a = readBefore(bStart, aStart);
        const UGraphemeClusterBreak ka = a == b ? kb : kindOf(a);
        bool joins = false;
        switch (ruleBetween(a, ka, b, kb, [b] { return isPictographic(b); })) {
            case Rule::Join:
                joins = true;
                break;
            case Rule::Break:
                break;
            case Rule::Flags:
                joins = oddFlagsBefore(bStart);
                break;
            case Rule::Emoji:
                joins = emojiJoinerBefore(aStart);
                break;
            case Rule::Conjunct:
                joins = conjunctBefore(bStart);
                break;
        }
        if (!joins) return bStart;
        b = a;
        kb = ka;
        bStart = aStart;
    }
    return 0;
}

}  // namespace platform
