#pragma once

#include <compare>
#include <cstdint>

namespace platform {

// A row of a sectioned list. Orders by section, then row.
struct IndexPath {
    int64_t section = 0;
    int64_t row = 0;

    static IndexPath indexPathForRow(int64_t row, int64_t inSection) { return {inSection, row}; }
    auto operator<=>(const IndexPath&) const = default;
};

}  // namespace platform
