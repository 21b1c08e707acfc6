#pragma once

// ICU's own reading of where text splits into characters, for tests and
// fuzzing to hold GraphemeBreaks to: the whole text read in one pass with a
// fresh character break iterator, nothing skipped.

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace platform::testing {

// Every boundary after 0, the text's end included; nothing when ICU fails.
inline std::optional<std::vector<size_t>> icuGraphemeBoundaries(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    UText ut = UTEXT_INITIALIZER;
    utext_openUTF8(&ut, text.data(), static_cast<int64_t>(text.size()), &status);
    UBreakIterator* it = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
    if (U_SUCCESS(status)) ubrk_setUText(it, &ut, &status);
    std::optional<std::vector<size_t>> out;
    if (U_SUCCESS(status)) {
        out.emplace();
        for (int32_t b = ubrk_next(it); b != UBRK_DONE; b = ubrk_next(it)) out->push_back(static_cast<size_t>(b));
    }
    if (it) ubrk_close(it);
    utext_close(&ut);
    return out;
}

}  // namespace platform::testing
