#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/core/Range.h"

namespace platform {

// The text of a field or text view under the keyboard: UTF-8, edited in
// UTF-16 units as the platform counts them. A keystroke costs what the edit
// itself touches, not the length of the whole text: the length in units is
// kept, and a unit offset is found from the nearer end of the text.
class EditableText {
public:
    EditableText() = default;
    explicit EditableText(std::string text) { assign(std::move(text)); }

    const std::string& str() const { return text_; }
    bool empty() const { return text_.empty(); }
    // The length in UTF-16 units.
    size_t units() const { return units_; }

    void assign(std::string text);
    void clear();

    // Replaces `range` (units); false, changing nothing, when it lies outside the text.
    bool replace(Range range, std::string_view replacement);
    // The range a backspace removes with the cursor at `cursor` (units): the
    // user-perceived character ending there, else the one unit before it.
    Range characterBefore(size_t cursor) const;

    // How code points group into user-perceived characters: one that joins
    // the character before it (marks, joiners, variation selectors, skin
    // tones, tags), and the regional indicators that pair into flags.
    static bool joinsPrevious(char32_t c);
    static bool isRegionalIndicator(char32_t c);

private:
    // The byte offset of a unit offset; false when it falls inside a character
    // of four bytes (between the two halves of a surrogate pair).
    bool byteOffset(size_t unit, size_t& byte) const;
    // Edits through UTF-16 as a whole, for text that is not valid UTF-8 and for
    // ranges that split a surrogate pair.
    bool replaceThroughUtf16(Range range, std::string_view replacement);

    std::string text_;
    size_t units_ = 0;
    // Text set from outside may hold bytes that are not UTF-8; the first edit
    // turns them into replacement characters, as UTF-16 would.
    bool valid_ = true;
};

}  // namespace platform
