/*
 * Keeps UTF-8 text together with its length in UTF-16 units, so that edits addressed in units can
 * touch only the bytes they change. assign checks the bytes strictly and sets valid_. replace maps
 * a unit range to byte offsets by walking from the nearer end, and splices the bytes directly.
 * When the text is not valid or the range splits a surrogate pair, it converts the whole text
 * through UTF-16 instead. characterBefore finds the span a backspace removes by stepping back to a
 * safe boundary, then regrouping forward to the cursor. The byte-walking helpers assume valid
 * UTF-8, so every caller checks valid_ first.
 */
#include "platform/ui/EditableText.h"

#include <optional>

#include "platform/core/Foundation.h"

namespace platform {

namespace {

// Continuation bytes have the form 10xxxxxx.
bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Bytes of the sequence a lead byte starts, in text known to be valid UTF-8.
size_t sequenceBytes(unsigned char lead) { return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

// A code point of four bytes takes a surrogate pair.
size_t unitsOfSequence(size_t bytes) { return bytes == 4 ? 2 : 1; }

// Precondition: a complete sequence starts at `at`. The lead byte's mask depends on the length,
// e.g. C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
char32_t decodeAt(const std::string& text, size_t at) {
    auto b = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
    switch (sequenceBytes(b(0))) {
        case 1:
            return b(0);
        case 2:
            return (b(0) & 0x1Fu) << 6 | (b(1) & 0x3Fu);
        case 3:
            return (b(0) & 0x0Fu) << 12 | (b(1) & 0x3Fu) << 6 | (b(2) & 0x3Fu);
        default:
            return (b(0) & 0x07u) << 18 | (b(1) & 0x3Fu) << 12 | (b(2) & 0x3Fu) << 6 | (b(3) & 0x3Fu);
    }
}

// Precondition: at > 0. It steps back one byte, then over continuation bytes, stopping at 0; in 61
// C3 A9, at = 3 goes to 2 (continuation), then 1.
size_t previousStart(const std::string& text, size_t at) {
    do --at;
    while (at > 0 && isContinuation(static_cast<unsigned char>(text[at])));
    return at;
}

// Strict UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF), as
// ICU reads it; the length in UTF-16 units when valid.
std::optional<size_t> validUnits(std::string_view text) {
    size_t units = 0;
    for (size_t i = 0; i < text.size();) {
        auto b = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
        unsigned char lead = b(0);
        size_t n;
        // lo and hi narrow only the second byte: E0 and F0 reject overlong forms, ED rejects
        // surrogates, F4 rejects values past U+10FFFF. Leads C0, C1 and F5 upward fall to the else
        // branch.
        unsigned char lo = 0x80, hi = 0xBF;
        if (lead < 0x80) {
            n = 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            n = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            n = 3;
            if (lead == 0xE0) lo = 0xA0;
            if (lead == 0xED) hi = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            n = 4;
            if (lead == 0xF0) lo = 0x90;
            if (lead == 0xF4) hi = 0x8F;
        } else {
            return std::nullopt;
        }
        // A sequence cut short by the end of the text is invalid.
        if (text.size() - i < n) return std::nullopt;
        for (size_t k = 1; k < n; ++k) {
            unsigned char c = b(k);
            if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF)) return std::nullopt;
        }
        units += unitsOfSequence(n);
        i += n;
    }
    return units;
}

}  // namespace

bool EditableText::joinsPrevious(char32_t c) {
    return (c >= 0x300 && c <= 0x36F) || (c >= 0xFE00 && c <= 0xFE0F) || c == 0x200D || c == 0x20E3 ||
           (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F);
}

bool EditableText::isRegionalIndicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

void EditableText::assign(std::string text) {
    text_ = std::move(text);
    auto units = validUnits(text_);
    valid_ = units.has_value();
    // For invalid text the count comes from utf16Length, and valid_ = false routes every later
    // edit and lookup through UTF-16.
    units_ = units ? *units : utf16Length(text_);
}

void EditableText::clear() {
    text_.clear();
    units_ = 0;
    valid_ = true;
}

// Precondition valid_. A unit in the first half walks forward from byte 0, otherwise backward from
// the end; with units_ = 10, unit 3 walks forward and unit 8 backward.
bool EditableText::byteOffset(size_t unit, size_t& byte) const {
    if (unit > units_) return false;
    if (unit <= units_ - unit) {
        size_t b = 0, u = 0;
        while (u < unit) {
            size_t n = sequenceBytes(static_cast<unsigned char>(text_[b]));
            u += unitsOfSequence(n);
            b += n;
        }
        byte = b;
        // A 4-byte sequence counts 2 units, so the walk can overshoot. For "😀" and unit 1, u jumps
        // from 0 to 2, so it returns false with byte = 4.
        return u == unit;
    }
    size_t b = text_.size(), u = units_;
    while (u > unit) {
        size_t start = previousStart(text_, b);
        u -= unitsOfSequence(b - start);
        b = start;
    }
    byte = b;
    return u == unit;
}

bool EditableText::replace(Range range, std::string_view replacement) {
    // Written as a subtraction so that location + length cannot overflow.
    if (range.location > units_ || range.length > units_ - range.location) return false;
    size_t from = 0, to = 0;
    if (!valid_ || !byteOffset(range.location, from) || !byteOffset(range.end(), to))
        return replaceThroughUtf16(range, replacement);
    if (auto units = validUnits(replacement)) {
        text_.replace(from, to - from, replacement);
        // Cannot underflow, since the range was checked to lie inside units_.
        units_ = units_ - range.length + *units;
        return true;
    }
    // An invalid replacement is first turned into UTF-16, and its length in units is that UTF-16
    // size.
    std::u16string wide = toUtf16(replacement);
    text_.replace(from, to - from, fromUtf16(wide));
    units_ = units_ - range.length + wide.size();
    return true;
}

bool EditableText::replaceThroughUtf16(Range range, std::string_view replacement) {
    std::u16string wide = toUtf16(text_);
    // Checked again, against the converted length that the range indexes here.
    if (range.location > wide.size() || range.length > wide.size() - range.location) return false;
    wide.replace(range.location, range.length, toUtf16(replacement));
    // A surrogate left alone becomes one replacement character: the count stays.
    text_ = fromUtf16(wide);
    units_ = wide.size();
    // text_ now comes from fromUtf16, so the byte-walking paths apply again.
    valid_ = true;
    return true;
}

Range EditableText::characterBefore(size_t cursor) const {
    // The fallback: one unit back, or the empty range {0, 0} at cursor 0.
    const Range oneUnit{cursor > 0 ? cursor - 1 : 0, cursor > 0 ? 1u : 0u};
    // Works on a valid copy; the cursor is read in that copy's units.
    if (!valid_) return EditableText(fromUtf16(toUtf16(text_))).characterBefore(cursor);
    size_t end = 0;
    // Also covers a cursor past the end, or between the halves of a surrogate pair.
    if (cursor == 0 || !byteOffset(cursor, end)) return oneUnit;

    // Back to a point where a character surely starts: a code point that joins
    // nothing before it and follows no joiner. Flags pair up from the start of
    // their run, so a run of them is walked whole.
    size_t start = previousStart(text_, end);
    // Stops at byte 0 at the latest.
    while (start > 0) {
        char32_t c = decodeAt(text_, start);
        size_t before = previousStart(text_, start);
        if (!joinsPrevious(c) && !isRegionalIndicator(c) && decodeAt(text_, before) != 0x200D) break;
        start = before;
    }

    // Forward from there, grouping as TextInput::characters does, until the cursor.
    size_t charStart = start;
    // openFlag means the current character so far is a lone regional indicator. A second one
    // completes the flag and clears openFlag, so indicators A B C D group as AB, CD.
    bool joinNext = false, openFlag = false, first = true;
    size_t at = start;
    for (;;) {
        // The end of the text counts as a character start, so a cursor at the end can close the
        // last character.
        bool startsHere = at >= text_.size();
        char32_t c = 0;
        if (!startsHere) {
            c = decodeAt(text_, at);
            bool pairsFlag = openFlag && isRegionalIndicator(c);
            startsHere = first || !(joinNext || joinsPrevious(c) || pairsFlag);
        }
        if (at >= end) {
            // A cursor whose next code point continues the character lies inside it, so only one
            // unit is removed.
            if (at != end || !startsHere) return oneUnit;
            break;
        }
        if (startsHere) {
            charStart = at;
            joinNext = false;
            openFlag = isRegionalIndicator(c);
        } else {
            joinNext = c == 0x200D;
            openFlag = false;
        }
        first = false;
        at += sequenceBytes(static_cast<unsigned char>(text_[at]));
    }
    // For "e" plus U+0301 with cursor 2, start is 0, the mark joins the "e", and the units add up
    // to 1 + 1 = 2. The result is {0, 2}.
    size_t units = 0;
    for (size_t b = charStart; b < end; b += sequenceBytes(static_cast<unsigned char>(text_[b])))
        units += unitsOfSequence(sequenceBytes(static_cast<unsigned char>(text_[b])));
    return {cursor - units, units};
}

}  // namespace platform
