#pragma once

#include <string>

#include "platform/graphics/Geometry.h"

namespace platform {

// The device screen the app runs on, chosen at start from the "screen_profile"
// setting: "320x480@2", "320x568@2", "375x667@2" or "414x736@3".
struct ScreenProfile {
    double width = 375;   // points
    double height = 667;  // points
    double scale = 2;     // pixels per point

    Rect bounds() const { return {0, 0, width, height}; }
    double pixelWidth() const { return width * scale; }
    double pixelHeight() const { return height * scale; }
    std::string name() const;

    // Parses "WxH@S"; an unreadable text gives the 375x667@2 profile.
    static ScreenProfile parse(const std::string& text);
};

class Screen {
public:
    static ScreenProfile main();
    // Tests and the demo: use this profile until reset.
    static void setProfile(const ScreenProfile& profile);
    static void reset();
};

}  // namespace platform
