#include "platform/graphics/BidiControls.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace platform::bidi {

namespace {

constexpr char32_t kLRE = 0x202A, kRLE = 0x202B, kPDF = 0x202C, kLRO = 0x202D, kRLO = 0x202E;
constexpr char32_t kLRI = 0x2066, kRLI = 0x2067, kFSI = 0x2068, kPDI = 0x2069;
constexpr char32_t kWordJoiner = 0x2060;

// Whether one of the controls above (the joiner aside) starts at `i`: each
// is E2 80 xx or E2 81 xx in UTF-8.
bool controlAt(std::string_view text, size_t i) {
    if (i + 2 >= text.size()) return false;
    const auto second = static_cast<unsigned char>(text[i + 1]), third = static_cast<unsigned char>(text[i + 2]);
    return (second == 0x80 && third >= 0xAA && third <= 0xAE) || (second == 0x81 && third >= 0xA6 && third <= 0xA9);
}

size_t firstControl(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const void* lead = std::memchr(text.data() + i, 0xE2, text.size() - i);
        if (!lead) break;
        i = static_cast<size_t>(static_cast<const char*>(lead) - text.data());
        if (controlAt(text, i)) return i;
    }
    return std::string_view::npos;
}

// Writes `c`, one of the three-byte code points above, over the bytes at `at`.
void put(std::string& text, size_t at, char32_t c) {
    text[at] = static_cast<char>(0xE0 | (c >> 12));
    text[at + 1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text[at + 2] = static_cast<char>(0x80 | (c & 0x3F));
}

// One paragraph's open controls at a time, as Unicode's algorithm keeps them
// (rules X1-X8), but with kMostNested for its depth.
class Nesting {
public:
    explicit Nesting(std::string& text) : text_(text) {}

    void embedding(size_t at) {
        if (overflowIsolates_ == 0 && overflowEmbeddings_ == 0 && depth_ < kMostNested) {
            open_[depth_++] = {at, false};
            return;
        }
        if (overflowIsolates_ == 0) ++overflowEmbeddings_;
        put(text_, at, kWordJoiner);
    }

    void isolate(size_t at) {
        if (overflowIsolates_ == 0 && overflowEmbeddings_ == 0 && depth_ < kMostNested) {
            open_[depth_++] = {at, true};
            ++isolates_;
            return;
        }
        ++overflowIsolates_;
        put(text_, at, kWordJoiner);
    }

    void popDirectionalIsolate(size_t at) {
        if (overflowIsolates_ > 0) {
            --overflowIsolates_;
            put(text_, at, kWordJoiner);
            return;
        }
        if (isolates_ == 0) {
            put(text_, at, kWordJoiner);
            return;
        }
        // The embeddings that overflowed inside the isolate end with it (X6a).
        overflowEmbeddings_ = 0;
        while (!open_[depth_ - 1].isolate) put(text_, open_[--depth_].at, kWordJoiner);
        --depth_;
        --isolates_;
    }

    void popDirectionalFormat(size_t at) {
        if (overflowIsolates_ > 0) {
            put(text_, at, kWordJoiner);
        } else if (overflowEmbeddings_ > 0) {
            --overflowEmbeddings_;
            put(text_, at, kWordJoiner);
        } else if (depth_ > 0 && !open_[depth_ - 1].isolate) {
            --depth_;
        } else {
            put(text_, at, kWordJoiner);
        }
    }

    // Any other character: a paragraph separator ends the paragraph.
    void character(UChar32 c) {
        if (depth_ == 0 && overflowIsolates_ == 0 && overflowEmbeddings_ == 0) return;
        if (u_charDirection(c) == U_BLOCK_SEPARATOR) endParagraph();
    }

    // Forgets everything open. An isolate still open is dropped: fribidi must
    // find none open at a separator. The embeddings' openers stay, open.
    void endParagraph() {
        for (size_t k = 0; isolates_ > 0; ++k) {
            if (!open_[k].isolate) continue;
            put(text_, open_[k].at, kWordJoiner);
            --isolates_;
        }
        depth_ = overflowIsolates_ = overflowEmbeddings_ = 0;
    }

private:
    struct Open {
        size_t at = 0;         // where its opener is
        bool isolate = false;  // an isolate's opener
    };

    std::string& text_;
    std::array<Open, kMostNested> open_{};
    size_t depth_ = 0;
    size_t isolates_ = 0;  // of the open ones
    size_t overflowIsolates_ = 0, overflowEmbeddings_ = 0;
};

}  // namespace

bool hasControls(std::string_view text) { return firstControl(text) != std::string_view::npos; }

std::string safeControls(std::string_view text) {
    std::string out(text);
    const size_t first = firstControl(text);
    if (first == std::string_view::npos) return out;
    Nesting nesting(out);
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int64_t>(text.size());
    for (auto i = static_cast<int64_t>(first); i < length;) {
        const auto at = static_cast<size_t>(i);
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        switch (c) {
            case kLRE:
            case kRLE:
            case kLRO:
            case kRLO:
                nesting.embedding(at);
                break;
            case kLRI:
            case kRLI:
            case kFSI:
                nesting.isolate(at);
                break;
            case kPDI:
                nesting.popDirectionalIsolate(at);
                break;
            case kPDF:
                nesting.popDirectionalFormat(at);
                break;
            default:
                if (c >= 0) nesting.character(c);
        }
    }
    nesting.endParagraph();
    return out;
}

}  // namespace platform::bidi
