/*
 * Checks the colour helpers: colour space model names, four-value arithmetic, hex and text forms
 * with their parsers, hue conversion and the harmonies built on it, named-colour lookup and
 * nearest-name search, and component access. Most tests run a table of cases through one helper,
 * and SCOPED_TRACE or a streamed value names the failing case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kit/ColorExtension.h"
#include "kit/ColorNames.h"

namespace {

using platform::Color;

// Each component is compared within a tolerance, because results from division, rounding through
// 255 or three-decimal text are not exact.
void expectColorNear(const Color& actual, const Color& expected, double tolerance = 1e-6) {
    EXPECT_NEAR(actual.red, expected.red, tolerance);
    EXPECT_NEAR(actual.green, expected.green, tolerance);
    EXPECT_NEAR(actual.blue, expected.blue, tolerance);
    EXPECT_NEAR(actual.alpha, expected.alpha, tolerance);
}

TEST(ColorCategoryTest, ColorSpaceNames) {
    const std::vector<std::pair<int64_t, std::string>> cases = {
        {-1, "kCGColorSpaceModelUnknown"}, {0, "kCGColorSpaceModelMonochrome"}, {1, "kCGColorSpaceModelRGB"},
        {2, "kCGColorSpaceModelCMYK"},     {3, "kCGColorSpaceModelLab"},        {4, "kCGColorSpaceModelDeviceN"},
        {5, "kCGColorSpaceModelIndexed"},  {6, "kCGColorSpaceModelPattern"},    {7, "Not a valid color space"},
        {-2, "Not a valid color space"},
    };
    // Models -1 through 6 have names, and values outside that range on either side give the
    // fallback text.
    for (const auto& [model, name] : cases) EXPECT_EQ(colorSpaceString(model), name) << model;
    EXPECT_EQ(colorSpaceString(Color::redColor()), "kCGColorSpaceModelRGB");
    EXPECT_TRUE(canProvideRGBComponents(Color::white(0.5)));
}

TEST(ColorCategoryTest, FourValueArithmetic) {
    const Color base{0.4, 0.6, 0.8, 0.5};
    struct Case {
        const char* name;
        Color result;
        Color expected;
    };
    // Multiply and add clamp to 0..1, so 0.6 * 2 = 1.2 gives 1, 0.6 - 0.7 gives 0, and alpha 0.5 *
    // 3 gives 1. Lighten and darken only take the larger or smaller value, so alpha 2 and blue -1
    // pass through unchanged. The one-value and colour forms keep the base alpha and ignore the
    // other colour's alpha.
    const std::vector<Case> cases = {
        {"multiply clamps", colorByMultiplyingByRed(base, 2, 2, 0.5, 3), {0.8, 1, 0.4, 1}},
        {"add clamps both ways", colorByAddingRed(base, 0.7, -0.7, 0.1, 0), {1, 0, 0.9, 0.5}},
        {"lighten takes the larger", colorByLighteningToRed(base, 0.5, 0.5, 0.5, 2), {0.5, 0.6, 0.8, 2}},
        {"darken takes the smaller", colorByDarkeningToRed(base, 0.5, 0.5, -1, 0.2), {0.4, 0.5, -1, 0.2}},
        {"multiply by one value keeps alpha", colorByMultiplyingBy(base, 0.5), {0.2, 0.3, 0.4, 0.5}},
        {"add one value keeps alpha", colorByAdding(base, 0.3), {0.7, 0.9, 1, 0.5}},
        {"lighten to one value keeps alpha", colorByLighteningTo(base, 0.7), {0.7, 0.7, 0.8, 0.5}},
        {"darken to one value keeps alpha", colorByDarkeningTo(base, 0.5), {0.4, 0.5, 0.5, 0.5}},
        {"multiply by colour", colorByMultiplyingByColor(base, {0.5, 0.5, 0.5, 0.1}), {0.2, 0.3, 0.4, 0.5}},
        {"add colour", colorByAddingColor(base, {0.1, 0.1, 0.1, 0.9}), {0.5, 0.7, 0.9, 0.5}},
        {"lighten dark to light colour",
         colorByLighteningToColor({0.1, 0.1, 0.1, 0.3}, {0.9, 0.8, 0.7, 1}),
         {0.9, 0.8, 0.7, 0.3}},
        {"darken to colour", colorByDarkeningToColor(base, {0.1, 0.9, 0.2, 0}), {0.1, 0.6, 0.2, 0.5}},
        {"luminance mapping", colorByLuminanceMapping(Color::whiteColor()), Color::white(1.0, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectColorNear(c.result, c.expected, 1e-6);
    }
}

TEST(ColorCategoryTest, HexAndRgbHex) {
    struct Case {
        Color color;
        uint32_t hex;
        std::string text;
    };
    // Components are clamped, scaled by 255 and rounded: 0.1 gives 25.5, which becomes 26 (1A),
    // 0.3 gives 76.5, which becomes 77 (4D), and 0.5 gives 128 (80).
    const std::vector<Case> cases = {
        {Color::redColor(), 0xFF0000, "FF0000"},
        {{0, 0, 0, 1}, 0x000000, "000000"},
        {{1.5, -0.2, 0.5, 1}, 0xFF0080, "FF0080"},  // clamped; 127.5 rounds up
        {{0.1, 0.2, 0.3, 1}, 0x1A334D, "1A334D"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rgbHex(c.color), c.hex) << c.text;
        EXPECT_EQ(hexStringFromColor(c.color), c.text);
    }
    const auto orange = colorWithHexString("ff8000");
    ASSERT_TRUE(orange);
    EXPECT_EQ(orange->red, 1.0);
    // The parsed green goes through single precision, so it equals 128/255 as a float widened to
    // double.
    EXPECT_EQ(orange->green, static_cast<double>(128.0f / 255.0f));
    EXPECT_EQ(orange->blue, 0.0);
    EXPECT_EQ(orange->alpha, 1.0);
    // Leading spaces and a 0X prefix are accepted, and text after the six digits is ignored. A
    // leading #, an empty string or text with no hex digits gives nullopt.
    EXPECT_EQ(colorWithHexString("  0XFF8000"), orange);
    EXPECT_EQ(colorWithHexString("ff8000zz"), orange);
    for (const char* bad : {"#ff8000", "", "zz", "  "}) EXPECT_EQ(colorWithHexString(bad), std::nullopt) << bad;
}

TEST(ColorCategoryTest, StringFormRoundTripsAndRejectsOtherShapes) {
    const Color color{0.123456, 0.5, 1, 0.25};
    const std::string text = stringFromColor(color);
    // Each component is written with three decimals, so the value read back is only within half a
    // thousandth of the original.
    EXPECT_EQ(text, "{0.123, 0.500, 1.000, 0.250}");
    const auto back = colorWithString(text);
    ASSERT_TRUE(back);
    expectColorNear(*back, color, 0.0005);

    struct Case {
        const char* text;
        std::optional<Color> expected;
    };
    // Two numbers are a grey level and alpha, and four are red, green, blue and alpha. Any other
    // count, an empty field, a missing brace or text after the closing brace is refused, while
    // spaces are allowed.
    const std::vector<Case> cases = {
        {"{0.5, 0.25}", Color::white(0.5, 0.25)},
        {"  { 1 , 0 ,0, 1 }  ", Color{1, 0, 0, 1}},
        {"{1}", std::nullopt},
        {"{1, 2, 3}", std::nullopt},
        {"{1, 2, 3, 4, 5}", std::nullopt},
        {"{1, 2, 3, 4} x", std::nullopt},
        {"{1, , 3, 4}", std::nullopt},
        {"1, 2}", std::nullopt},
        {"{1, 2", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(colorWithString(c.text), c.expected) << c.text;
}

TEST(ColorCategoryTest, HueConversions) {
    struct Case {
        const char* name;
        double hue, saturation, brightness;
        Color expected;
    };
    // A hue of 360 wraps to 0, but hues above 360 or below 0 give black. Zero saturation gives the
    // brightness as grey.
    const std::vector<Case> cases = {
        {"red", 0, 1, 1, {1, 0, 0, 1}},
        {"360 counts as 0", 360, 1, 1, {1, 0, 0, 1}},
        {"green", 120, 1, 1, {0, 1, 0, 1}},
        {"blue", 240, 1, 1, {0, 0, 1, 1}},
        {"orange", 30, 1, 1, {1, 0.5, 0, 1}},
        {"no saturation is grey", 200, 0, 0.4, {0.4, 0.4, 0.4, 1}},
        {"above 360 is black", 400, 1, 1, {0, 0, 0, 1}},
        {"below 0 is black", -10, 1, 1, {0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectColorNear(colorWithHue(c.hue, c.saturation, c.brightness, 1), c.expected);
    }
    double h = -1, s = -1, b = -1;
    // Converts RGB to hue, saturation and brightness through out pointers. For (1, 0, 0.5), hue is
    // 60 * (0 - 0.5) / 1 = -30, and adding 360 turns it into 330. All-zero input gives hue and
    // saturation 0.
    red(1, 0.5, 0, &h, &s, &b);
    EXPECT_DOUBLE_EQ(h, 30);
    EXPECT_DOUBLE_EQ(s, 1);
    EXPECT_DOUBLE_EQ(b, 1);
    red(1, 0, 0.5, &h, &s, &b);  // negative before the turn
    EXPECT_DOUBLE_EQ(h, 330);
    red(0, 0, 0, &h, &s, &b);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(s, 0);
    // Blue is largest, so brightness is 0.8, saturation is (0.8 - 0.2) / 0.8 = 0.75, and hue is
    // 240 + 60 * (0.2 - 0.4) / 0.6 = 220.
    EXPECT_DOUBLE_EQ(hue(Color{0.2, 0.4, 0.8, 1}), 220);
    EXPECT_DOUBLE_EQ(saturation(Color{0.2, 0.4, 0.8, 1}), 0.75);
    EXPECT_DOUBLE_EQ(brightness(Color{0.2, 0.4, 0.8, 1}), 0.8);
}

TEST(ColorCategoryTest, Harmonies) {
    const Color base = colorWithHue(10, 0.8, 0.9, 0.7);
    // Two steps give four colours that alternate around hue 10: 40, 340, 70, 310. A negative step
    // gives the same list in the same order, saturation and alpha are kept, and zero steps give
    // none.
    const auto forward = analogousColorsWithStepAngle(base, 30, 2);
    const auto backward = analogousColorsWithStepAngle(base, -30, 2);
    ASSERT_EQ(forward.size(), 4u);
    ASSERT_EQ(backward.size(), 4u);
    const std::vector<double> hues = {40, 340, 70, 310};
    for (size_t i = 0; i < hues.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(forward[i], backward[i]);
        EXPECT_NEAR(hue(forward[i]), hues[i], 1e-3);
        EXPECT_NEAR(saturation(forward[i]), 0.8, 1e-6);
        EXPECT_NEAR(forward[i].alpha, 0.7, 1e-12);
    }
    EXPECT_TRUE(analogousColorsWithStepAngle(base, 30, 0).empty());

    // Triadic adds 120 and 240 degrees, so red gives green and then blue. Complementary adds 180,
    // so cyan's 360 reads as red and keeps its alpha.
    const auto triad = triadicColors(Color::redColor());
    ASSERT_EQ(triad.size(), 2u);
    expectColorNear(triad[0], Color::greenColor());
    expectColorNear(triad[1], Color::blueColor());

    expectColorNear(complementaryColor(Color::redColor()), {0, 1, 1, 1});
    expectColorNear(complementaryColor({0, 1, 1, 0.5}), {1, 0, 0, 0.5});  // 180 + 180 = 360, read as 0
    EXPECT_EQ(contrastingColor(Color::whiteColor()), Color::blackColor());
    EXPECT_EQ(contrastingColor(Color::blueColor()), Color::whiteColor());
}

TEST(ColorCategoryTest, NamedColorTextAndCache) {
    const std::string_view text = namedColorText();
    EXPECT_EQ(text.size(), 2485u);
    EXPECT_TRUE(text.starts_with(",aliceblue#f0f8ff,antiquewhite#faebd7,"));
    EXPECT_TRUE(text.ends_with(",yellowgreen#9acd32"));

    // The table holds 147 entries, and lookup is exact: capitalised Red, a prefix or an empty name
    // finds nothing, while gray and grey both exist.
    EXPECT_EQ(namedColors().size(), 147u);
    struct Case {
        const char* name;
        std::optional<uint32_t> hex;
    };
    const std::vector<Case> cases = {
        {"aliceblue", 0xF0F8FF},   {"gray", 0x808080},    {"grey", 0x808080}, {"tomato", 0xFF6347},
        {"yellowgreen", 0x9ACD32}, {"Red", std::nullopt}, {"", std::nullopt}, {"blu", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto color = colorWithName(c.name);
        ASSERT_EQ(color.has_value(), c.hex.has_value());
        if (color) {
            EXPECT_EQ(rgbHex(*color), *c.hex);
        }
    }
}

TEST(ColorCategoryTest, ClosestColorName) {
    struct Case {
        Color color;
        const char* name;
    };
    // When several names share a value, the first in the table text wins, so aqua beats cyan. A
    // colour a few steps away from tomato still maps to tomato.
    const std::vector<Case> cases = {
        {colorWithRGBHex(0x00FFFF), "aqua"},     // shared with cyan: the first in the text wins
        {colorWithRGBHex(0xFF00FF), "fuchsia"},  // shared with magenta
        {colorWithRGBHex(0x808080), "gray"},     // shared with grey
        {colorWithRGBHex(0xFF6347), "tomato"},  {colorWithRGBHex(0xFF6448), "tomato"},  // near
        {Color::clearColor(), "black"},         {Color::whiteColor(), "white"},
    };
    for (const auto& c : cases) EXPECT_EQ(closestColorName(c.color), c.name) << hexStringFromColor(c.color);
}

TEST(ColorCategoryTest, ComponentsAndLuminance) {
    const Color color{0.25, 0.5, 0.75, 0.4};
    double r = 0, g = 0, b = 0, a = 0;
    // Any out pointer may be null. Luminance weighs red, green and blue by 0.2126, 0.7152 and
    // 0.0722.
    ASSERT_TRUE(red(color, &r, &g, &b, &a));
    EXPECT_EQ((std::vector<double>{r, g, b, a}), (std::vector<double>{0.25, 0.5, 0.75, 0.4}));
    EXPECT_TRUE(red(color, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(arrayFromRGBAComponents(color), (std::vector<float>{0.25f, 0.5f, 0.75f, 0.4f}));
    EXPECT_EQ(white(Color::white(0.3)), 0.3);
    EXPECT_NEAR(luminance(color), 0.25 * 0.2126 + 0.5 * 0.7152 + 0.75 * 0.0722, 1e-6);
    const Color random = randomColor();
    EXPECT_GE(random.red, 0);
    EXPECT_LE(random.blue, 1);
    EXPECT_EQ(random.alpha, 1);
}

}  // namespace
