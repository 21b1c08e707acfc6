/*
 * Formats a Color as upper-case hex text for display, with alpha digits only when it is below full
 * opacity.
 */
#include "platform/graphics/Color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace platform {

std::string Color::describe() const {
    // Clamps to 0...1, then rounds halves away from zero: 0.5 gives lround(127.5) = 128, printed
    // 80, and 1.2 gives FF.
    auto byte = [](double c) { return static_cast<int>(std::lround(std::clamp(c, 0.0, 1.0) * 255)); };
    char buf[16];
    if (alpha >= 1.0)
        std::snprintf(buf, sizeof buf, "#%02X%02X%02X", byte(red), byte(green), byte(blue));
    else
        std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", byte(red), byte(green), byte(blue), byte(alpha));
    return buf;
}

}  // namespace platform
