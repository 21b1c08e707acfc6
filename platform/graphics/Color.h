/*
 * An sRGB colour held as four doubles, built from 0...255 channels, a gray level or a named
 * constant, and compared member by member.
 */
#pragma once

#include <string>

namespace platform {

// An sRGB colour with components in 0...1.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    // Defaults to 0, so a default-constructed Color is transparent black and equals clearColor().
    double alpha = 0;

    // Only the colour channels are divided by 255, since alpha is already 0...1: rgb(255, 128, 0)
    // gives about {1, 0.502, 0, 1}. Nothing is clamped here.
    static Color rgb(double r255, double g255, double b255, double a = 1.0) {
        return {r255 / 255.0, g255 / 255.0, b255 / 255.0, a};
    }
    static Color white(double w, double a = 1.0) { return {w, w, w, a}; }

    static Color clearColor() { return {0, 0, 0, 0}; }
    static Color blackColor() { return {0, 0, 0, 1}; }
    static Color whiteColor() { return {1, 1, 1, 1}; }
    static Color grayColor() { return {0.5, 0.5, 0.5, 1}; }
    static Color lightGrayColor() { return {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }
    static Color darkGrayColor() { return {1.0 / 3, 1.0 / 3, 1.0 / 3, 1}; }
    static Color redColor() { return {1, 0, 0, 1}; }
    static Color greenColor() { return {0, 1, 0, 1}; }
    static Color blueColor() { return {0, 0, 1, 1}; }
    static Color orangeColor() { return {1, 0.5, 0, 1}; }

    Color withAlpha(double a) const { return {red, green, blue, a}; }
    bool operator==(const Color&) const = default;

    // "#RRGGBB" or "#RRGGBBAA" when not opaque; for the screen print.
    std::string describe() const;
};

}  // namespace platform
