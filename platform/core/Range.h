#pragma once

#include <cstddef>

namespace platform {

// A span of text in UTF-16 units, as the platform counts characters.
struct Range {
    size_t location = 0;
    size_t length = 0;
    size_t end() const { return location + length; }
    bool operator==(const Range&) const = default;
};

}  // namespace platform
