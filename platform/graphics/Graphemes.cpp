#include "platform/graphics/Graphemes.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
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

size_t GraphemeBreaks::next(size_t offset) {
    size_t i = offset;
    char32_t c = nextCodePoint(text_, i);
    if (i >= text_.size()) return text_.size();
    size_t after = i;
    if (alwaysSplits(c) && alwaysSplits(nextCodePoint(text_, after))) return i;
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
    if (!readyIcu()) return start;
    int32_t b = ubrk_preceding(iterator_, static_cast<int32_t>(offset));
    return b == UBRK_DONE || static_cast<size_t>(b) >= offset ? start : static_cast<size_t>(b);
}

}  // namespace platform
