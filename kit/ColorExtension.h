#pragma once

// Colour arithmetic, harmonies, text and hex forms and the named colours.
// Components run from 0 to 1; hue is in degrees (0 to 360, where 360 counts as 0).
// Platform colours are all RGB colours, so every colour here provides RGB components.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Color.h"

// The platform's colour space models.
enum ColorSpaceModel : int64_t {
    kColorSpaceModelUnknown = -1,
    kColorSpaceModelMonochrome = 0,
    kColorSpaceModelRGB = 1,
    kColorSpaceModelCMYK = 2,
    kColorSpaceModelLab = 3,
    kColorSpaceModelDeviceN = 4,
    kColorSpaceModelIndexed = 5,
    kColorSpaceModelPattern = 6,
};

int64_t colorSpaceModel(const platform::Color& color);
std::string colorSpaceString(const platform::Color& color);
// The name of a model value, "Not a valid color space" for values outside the models.
std::string colorSpaceString(int64_t model);
bool canProvideRGBComponents(const platform::Color& color);

// Components through the non-null out-parameters; false when the colour has none.
bool red(const platform::Color& color, double* red, double* green, double* blue, double* alpha);
bool hue(const platform::Color& color, double* hue, double* saturation, double* brightness, double* alpha);
// Red, green, blue and alpha in single precision.
std::vector<float> arrayFromRGBAComponents(const platform::Color& color);

double red(const platform::Color& color);
double green(const platform::Color& color);
double blue(const platform::Color& color);
double white(const platform::Color& color);
double alpha(const platform::Color& color);
double hue(const platform::Color& color);
double saturation(const platform::Color& color);
double brightness(const platform::Color& color);
double luminance(const platform::Color& color);
// 0xRRGGBB with each component clamped to 0...1 and rounded.
uint32_t rgbHex(const platform::Color& color);

platform::Color colorByLuminanceMapping(const platform::Color& color);
// Multiplying and adding clamp each result to 0...1; lightening and darkening
// take the larger or smaller of each pair.
platform::Color colorByMultiplyingByRed(const platform::Color& color, double red, double green, double blue,
                                        double alpha);
platform::Color colorByAddingRed(const platform::Color& color, double red, double green, double blue, double alpha);
platform::Color colorByLighteningToRed(const platform::Color& color, double red, double green, double blue,
                                       double alpha);
platform::Color colorByDarkeningToRed(const platform::Color& color, double red, double green, double blue,
                                      double alpha);
// One value for red, green and blue; alpha stays.
platform::Color colorByMultiplyingBy(const platform::Color& color, double f);
platform::Color colorByAdding(const platform::Color& color, double f);
platform::Color colorByLighteningTo(const platform::Color& color, double f);
platform::Color colorByDarkeningTo(const platform::Color& color, double f);
// The other colour's red, green and blue; alpha stays.
platform::Color colorByMultiplyingByColor(const platform::Color& color, const platform::Color& other);
platform::Color colorByAddingColor(const platform::Color& color, const platform::Color& other);
platform::Color colorByLighteningToColor(const platform::Color& color, const platform::Color& other);
platform::Color colorByDarkeningToColor(const platform::Color& color, const platform::Color& other);

// Black on light colours, white on dark ones.
platform::Color contrastingColor(const platform::Color& color);
platform::Color complementaryColor(const platform::Color& color);
// For k = 1...pairCount the hues hue + k*step and hue - k*step (step taken as its size).
std::vector<platform::Color> analogousColorsWithStepAngle(const platform::Color& color, double stepAngle,
                                                          int64_t pairCount);
std::vector<platform::Color> triadicColors(const platform::Color& color);

// "{r, g, b, a}" with three decimals; read back by colorWithString().
std::string stringFromColor(const platform::Color& color);
// Six upper-case hexadecimal digits of rgbHex().
std::string hexStringFromColor(const platform::Color& color);
// The named colour nearest by a logarithmic distance; the first in name order wins a tie.
std::string closestColorName(const platform::Color& color);

// "{white, alpha}" or "{red, green, blue, alpha}"; nullopt for anything else.
std::optional<platform::Color> colorWithString(std::string_view text);
platform::Color randomColor();
platform::Color colorWithRGBHex(uint32_t hex);
// A hexadecimal number after optional blanks and "0x"; a "#" is not accepted.
std::optional<platform::Color> colorWithHexString(std::string_view text);
// Exact, case-sensitive lookup among the named colours.
std::optional<platform::Color> colorWithName(std::string_view name);
// Built once, on first use, safely from any thread.
const std::map<std::string, platform::Color, std::less<>>& namedColors();
void populateColorNameCache();

// Hue in degrees; a hue below 0 or above 360 gives black.
platform::Color colorWithHue(double hue, double saturation, double brightness, double alpha);
void hue(double hue, double saturation, double brightness, double* red, double* green, double* blue);
void red(double red, double green, double blue, double* hue, double* saturation, double* brightness);
