#pragma once

#include <cstdint>
#include <cstdlib>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

// Reading colours out of a drawn picture by points, for tests of what a
// screen looks like.
namespace picture {

struct Rgb {
    int r, g, b;
};

inline const Rgb kWhite{255, 255, 255};
inline const Rgb kBlack{0, 0, 0};
// What the platform draws a disclosure chevron and a grouped table's ground
// in, and the screens' orange.
inline const Rgb kChevronGrey{199, 199, 204};
inline const Rgb kGroupedGrey{239, 239, 244};
inline const Rgb kOrange{255, 128, 0};

inline Rgb rgbOf(uint32_t argb) {
    return {static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF), static_cast<int>(argb & 0xFF)};
}

inline Rgb rgbAt(const platform::Image& picture, double x, double y) {
    return rgbOf(picture.pixelAt(static_cast<int>(x * picture.scale()), static_cast<int>(y * picture.scale())));
}

inline bool near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// How many pixels of the area (in points) are within `tolerance` of `colour`.
inline int countNear(const platform::Image& picture, platform::Rect area, Rgb colour, int tolerance = 40) {
    int n = 0;
    double s = picture.scale();
    for (int y = static_cast<int>(area.minY() * s); y < static_cast<int>(area.maxY() * s); ++y)
        for (int x = static_cast<int>(area.minX() * s); x < static_cast<int>(area.maxX() * s); ++x)
            if (near(rgbOf(picture.pixelAt(x, y)), colour, tolerance)) ++n;
    return n;
}

}  // namespace picture
