#include "platform/graphics/Graphemes.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/ucpmap.h>
#include <unicode/utext.h>

#include <climits>
#include <memory>
#include <vector>

namespace platform {

namespace {

// Character break iterators kept per thread and lent out, one to each object
// that needs ICU, so nested readers on one thread never share one and none is
// opened per text.
class IteratorPool {
public:
    ~IteratorPool() {
        for (UBreakIterator* it : free_) ubrk_close(it);
    }
    UBreakIterator* take() {
        if (!free_.empty()) {
            UBreakIterator* it = free_.back();
            free_.pop_back();
            return it;
        }
        UErrorCode status = U_ZERO_ERROR;
        UBreakIterator* it = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
        if (U_FAILURE(status)) {
            if (it) ubrk_close(it);
            return nullptr;
        }
        return it;
    }
    void give(UBreakIterator* it) {
        if (free_.size() < 4)
            free_.push_back(it);
        else
            ubrk_close(it);
    }

private:
    std::vector<UBreakIterator*> free_;
};

IteratorPool& pool() {
    thread_local IteratorPool p;
    return p;
}

size_t sequenceLength(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// The code point ending at `end`, and where it starts; U+FFFD when the bytes
// before `end` are no whole UTF-8 sequence.
char32_t previousCodePoint(std::string_view s, size_t end, size_t& start) {
    start = end - 1;
    size_t floor = end >= 4 ? end - 4 : 0;
    while (start > floor && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    size_t i = start;
    char32_t c = nextCodePoint(s, i);
    if (i != end) {
        start = end - 1;
        return 0xFFFD;
    }
    return c;
}

// A run of joining code points at least this long is read without ICU.
constexpr size_t kLongRun = 64;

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

// Code points that join the character before them whatever it is (but a
// control): marks, joiners and spacing marks; and an emoji that a joiner
// joins to an emoji before it, across marks. Fed one code point at a time,
// it tells whether each joins; a run of the same mark asks the property once.
// A virama is noted: newer rules join a consonant after it, so a caller
// leaves such a run to ICU.
class JoiningRun {
public:
    explicit JoiningRun(bool afterPictographic) : pictographic_(afterPictographic) {}

    bool joins(char32_t c) {
        if (c != last_) {
            last_ = c;
            kind_ = kindOf(c);
            if (kind_ == U_GCB_EXTEND && u_getCombiningClass(static_cast<UChar32>(c)) == 9) sawVirama_ = true;
        }
        switch (kind_) {
            case U_GCB_EXTEND:
                joinerAfterPictographic_ = false;
                return true;
            case U_GCB_ZWJ:
                joinerAfterPictographic_ = pictographic_;
                pictographic_ = false;
                return true;
            case U_GCB_SPACING_MARK:
                pictographic_ = joinerAfterPictographic_ = false;
                return true;
            default:
                break;
        }
        const bool pictographic = isPictographic(c);
        const bool joined = pictographic && joinerAfterPictographic_;
        pictographic_ = pictographic;
        joinerAfterPictographic_ = false;
        return joined;
    }
    bool sawVirama() const { return sawVirama_; }

private:
    bool pictographic_;
    bool joinerAfterPictographic_ = false;
    bool sawVirama_ = false;
    char32_t last_ = 0x110000;
    UGraphemeClusterBreak kind_ = U_GCB_OTHER;
};

bool isControlKind(UGraphemeClusterBreak k) { return k == U_GCB_CONTROL || k == U_GCB_CR || k == U_GCB_LF; }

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
        const char32_t c = nextCodePoint(cluster, i);
        if (i > limit) break;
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
                if (!afterVirama) safe = i;
        }
    }
    return safe;
}

GraphemeBreaks::GraphemeBreaks(std::string_view text) : text_(text) {}

GraphemeBreaks::~GraphemeBreaks() {
    if (iterator_) pool().give(iterator_);
    if (utext_) {
        utext_close(utext_);
        delete utext_;
    }
}

bool GraphemeBreaks::readyIcu() {
    if (iterator_) return true;
    if (icuFailed_ || text_.size() > static_cast<size_t>(INT32_MAX)) return false;
    UBreakIterator* it = pool().take();
    if (!it) {
        icuFailed_ = true;
        return false;
    }
    auto ut = std::make_unique<UText>();
    *ut = UTEXT_INITIALIZER;
    UErrorCode status = U_ZERO_ERROR;
    utext_openUTF8(ut.get(), text_.data(), static_cast<int64_t>(text_.size()), &status);
    if (U_SUCCESS(status)) ubrk_setUText(it, ut.get(), &status);
    if (U_FAILURE(status)) {
        utext_close(ut.get());
        pool().give(it);
        icuFailed_ = true;
        return false;
    }
    iterator_ = it;
    utext_ = ut.release();
    return true;
}

// A character whose marks, joiners and joined emoji run on for kLongRun bytes
// or more ends where that run ends: no rule joins what follows such a run
// (GB9, GB9a and GB11 are the only ones that reach into it). Read here in one
// cheap pass, where ICU would cost several times as much on a character of
// megabytes. 0 when the run is short, follows a control or holds a virama:
// ICU decides.
size_t GraphemeBreaks::longCharacterEnd(size_t offset, char32_t first, size_t afterFirst) const {
    if (isControlKind(kindOf(first))) return 0;
    JoiningRun run(isPictographic(first));
    size_t pos = afterFirst;
    while (pos < text_.size()) {
        size_t next = pos;
        if (!run.joins(nextCodePoint(text_, next))) break;
        pos = next;
    }
    return pos - offset >= kLongRun && !run.sawVirama() ? pos : 0;
}

// The start of the character that ends at `offset` when it ends in such a
// run: read back over the run, then forwards over it from the code point
// before it, which starts the character when it is an ordinary one (nothing
// prepended, no jamo, no regional indicator) or a control starts the run.
// npos when ICU must decide.
size_t GraphemeBreaks::longCharacterStart(size_t offset) const {
    size_t from = offset;
    while (from > 0) {
        size_t start = 0;
        const char32_t c = previousCodePoint(text_, from, start);
        const UGraphemeClusterBreak k = kindOf(c);
        bool joining = k == U_GCB_EXTEND || k == U_GCB_ZWJ || k == U_GCB_SPACING_MARK;
        if (!joining && start > 0 && isPictographic(c)) {
            size_t unused = 0;
            joining = previousCodePoint(text_, start, unused) == 0x200D;
        }
        if (!joining) break;
        from = start;
    }
    if (offset - from < kLongRun) return std::string_view::npos;
    // What stands before the run: nothing, a control, or the base.
    size_t baseStart = 0;
    const char32_t base = from > 0 ? previousCodePoint(text_, from, baseStart) : 0;
    const UGraphemeClusterBreak baseKind = from > 0 ? kindOf(base) : U_GCB_CONTROL;
    const bool runStarts = isControlKind(baseKind);
    size_t lastStart = runStarts ? from : std::string_view::npos;
    JoiningRun run(!runStarts && isPictographic(base));
    bool virama = false;
    for (size_t pos = from; pos < offset;) {
        size_t next = pos;
        const char32_t c = nextCodePoint(text_, next);
        if (!run.joins(c)) {
            lastStart = pos;  // an emoji no joiner joins starts a character
            virama = virama || run.sawVirama();
            run = JoiningRun(true);
        }
        pos = next;
    }
    if (virama || run.sawVirama()) return std::string_view::npos;
    if (lastStart != std::string_view::npos) return lastStart;
    // Bytes that are not UTF-8 may stand for U+FFFD with a byte before them,
    // by ICU's reading.
    const bool invalidBase = base == 0xFFFD && text_.substr(baseStart, from - baseStart) != "\xEF\xBF\xBD";
    if (baseKind != U_GCB_OTHER || invalidBase) return std::string_view::npos;
    if (baseStart > 0) {
        size_t unused = 0;
        const char32_t before = previousCodePoint(text_, baseStart, unused);
        if (kindOf(before) == U_GCB_PREPEND || u_getCombiningClass(static_cast<UChar32>(before)) == 9)
            return std::string_view::npos;
    }
    return baseStart;
}

size_t GraphemeBreaks::next(size_t offset) {
    size_t i = offset;
    char32_t c = nextCodePoint(text_, i);
    if (i >= text_.size()) return text_.size();
    size_t after = i;
    if (alwaysSplits(c) && alwaysSplits(nextCodePoint(text_, after))) return i;
    if (size_t end = longCharacterEnd(offset, c, i)) return end;
    if (!readyIcu()) return i;  // no rules to follow: one code point each
    int32_t b = ubrk_following(iterator_, static_cast<int32_t>(offset));
    return b == UBRK_DONE || static_cast<size_t>(b) <= offset ? i : static_cast<size_t>(b);
}

size_t GraphemeBreaks::previous(size_t offset) {
    size_t start = 0;
    char32_t c = previousCodePoint(text_, offset, start);
    if (start == 0) return 0;
    size_t before = 0;
    if (alwaysSplits(c) && alwaysSplits(previousCodePoint(text_, start, before))) return start;
    if (size_t begin = longCharacterStart(offset); begin != std::string_view::npos) return begin;
    if (!readyIcu()) return start;
    int32_t b = ubrk_preceding(iterator_, static_cast<int32_t>(offset));
    return b == UBRK_DONE || static_cast<size_t>(b) >= offset ? start : static_cast<size_t>(b);
}

}  // namespace platform
