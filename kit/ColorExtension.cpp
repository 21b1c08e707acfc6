/*
 * Color helpers over a Color with red, green, blue and alpha fields: component reads, HSB
 * conversion, clamped arithmetic blends, hue-based color sets, text formatting and parsing, and
 * named colors. Every component reader goes through the pointer form of red, which succeeds only
 * for monochrome or RGB models; colorSpaceModel reports RGB for every color, so those reads always
 * succeed here. Conversions between RGB and HSB go through the free hue(h, s, v, ...) and red(r,
 * g, b, ...) overloads. Named colors are parsed from namedColorText once, under a call_once, into
 * a process-wide map that namedColors and colorWithName share, while closestColorName scans that
 * text directly.
 */
#include "kit/ColorExtension.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "kit/ColorNames.h"

using platform::Color;

namespace {

// std::clamp passes NaN through because both comparisons are false, so NaN is mapped to 0 first;
// for example 1.3 gives 1, -0.2 gives 0 and NaN gives 0.
double clamp01(double v) { return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0); }

// Returns 0 to 15, or -1 for any other character, which callers test with >= 0.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A fixed set of the six ASCII blanks, independent of locale.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// A cursor over text that skips blanks before each token, as the platform scanner does.
struct Scanner {
    // The text is viewed, not owned, so it must outlive the scanner.
    std::string_view text;
    // Offset of the next unread character; a failed scan may still have moved it past blanks.
    size_t at = 0;

    void skipBlanks() {
        while (at < text.size() && isBlank(text[at])) ++at;
    }
    bool scanChar(char c) {
        skipBlanks();
        if (at < text.size() && text[at] == c) {
            ++at;
            return true;
        }
        return false;
    }
    // Accepts an optional sign, then digits with an optional fraction, then an exponent only when
    // a digit follows it. For example "-.5" gives -0.5, "1.5e" reads 1.5 and leaves "e" unread,
    // and "." fails without consuming it.
    bool scanDouble(double* out) {
        skipBlanks();
        size_t p = at;
        if (p < text.size() && (text[p] == '+' || text[p] == '-')) ++p;
        size_t digits = 0;
        while (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p]))) ++p, ++digits;
        if (p < text.size() && text[p] == '.') {
            ++p;
            while (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p]))) ++p, ++digits;
        }
        // With no digits in either part, a lone sign or point is rejected.
        if (digits == 0) return false;
        if (p < text.size() && (text[p] == 'e' || text[p] == 'E')) {
            size_t e = p + 1;
            if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
            // Without a digit after e and an optional sign, p stays at the e, so the exponent is
            // left unread.
            if (e < text.size() && std::isdigit(static_cast<unsigned char>(text[e]))) {
                while (e < text.size() && std::isdigit(static_cast<unsigned char>(text[e]))) ++e;
                p = e;
            }
        }
        *out = std::strtod(std::string(text.substr(at, p - at)).c_str(), nullptr);
        at = p;
        return true;
    }
    // Hexadecimal digits after an optional 0x; saturates like the platform's 32-bit read.
    bool scanHex(uint32_t* out, size_t* consumed = nullptr) {
        skipBlanks();
        const size_t start = at;
        size_t p = at;
        // The prefix is skipped only when a hex digit follows, so "0x" alone reads the digit 0 and
        // leaves "x" unread.
        if (p + 2 < text.size() && text[p] == '0' && (text[p + 1] == 'x' || text[p + 1] == 'X') &&
            hexDigit(text[p + 2]) >= 0)
            p += 2;
        uint64_t value = 0;
        size_t digits = 0;
        while (p < text.size() && hexDigit(text[p]) >= 0) {
            // value never exceeds UINT32_MAX before the multiply, so the 64-bit product cannot
            // overflow; "1FFFFFFFF" yields 0xFFFFFFFF.
            value = std::min<uint64_t>(value * 16 + static_cast<uint64_t>(hexDigit(text[p])), UINT32_MAX);
            ++p;
            ++digits;
        }
        if (digits == 0) return false;
        *out = static_cast<uint32_t>(value);
        at = p;
        // Counts from after the leading blanks, including any 0x prefix.
        if (consumed) *consumed = p - start;
        return true;
    }
    // True when only blanks remain.
    bool atEnd() {
        skipBlanks();
        return at >= text.size();
    }
};

Color fromHsb(double h, double s, double v, double a) {
    double r = 0, g = 0, b = 0;
    hue(h, s, v, &r, &g, &b);
    return Color{r, g, b, a};
}

// Function-local statics are created on first use, so the flag and the store exist before any
// caller touches them.
std::once_flag& namedColorsOnce() {
    static std::once_flag once;
    return once;
}
std::map<std::string, Color, std::less<>>& namedColorStore() {
    static std::map<std::string, Color, std::less<>> store;
    return store;
}

}  // namespace

static void buildNamedColors();

// Every color is reported as RGB, whatever its values.
int64_t colorSpaceModel(const Color&) { return kColorSpaceModelRGB; }

std::string colorSpaceString(const Color& color) { return colorSpaceString(colorSpaceModel(color)); }

// Model values outside the listed constants fall to the default text.
std::string colorSpaceString(int64_t model) {
    switch (model) {
        case kColorSpaceModelUnknown:
            return "kCGColorSpaceModelUnknown";
        case kColorSpaceModelMonochrome:
            return "kCGColorSpaceModelMonochrome";
        case kColorSpaceModelRGB:
            return "kCGColorSpaceModelRGB";
        case kColorSpaceModelCMYK:
            return "kCGColorSpaceModelCMYK";
        case kColorSpaceModelLab:
            return "kCGColorSpaceModelLab";
        case kColorSpaceModelDeviceN:
            return "kCGColorSpaceModelDeviceN";
        case kColorSpaceModelIndexed:
            return "kCGColorSpaceModelIndexed";
        case kColorSpaceModelPattern:
            return "kCGColorSpaceModelPattern";
        default:
            return "Not a valid color space";
    }
}

bool canProvideRGBComponents(const Color& color) {
    const int64_t model = colorSpaceModel(color);
    return model == kColorSpaceModelMonochrome || model == kColorSpaceModelRGB;
}

// Copies the components into whichever outputs are non-null; on failure it returns false and
// leaves the outputs untouched.
bool red(const Color& color, double* r, double* g, double* b, double* a) {
    if (!canProvideRGBComponents(color)) return false;
    if (r) *r = color.red;
    if (g) *g = color.green;
    if (b) *b = color.blue;
    if (a) *a = color.alpha;
    return true;
}

// Reads RGBA, then converts with the red(r, g, b, ...) overload, so brightness is the largest
// channel.
bool hue(const Color& color, double* h, double* s, double* b, double* a) {
    double r = 0, g = 0, bl = 0, al = 0;
    if (!red(color, &r, &g, &bl, &al)) return false;
    red(r, g, bl, h, s, b);
    if (a) *a = al;
    return true;
}

std::vector<float> arrayFromRGBAComponents(const Color& color) {
    double r = 0, g = 0, b = 0, a = 0;
    if (!red(color, &r, &g, &b, &a)) return {};
    return {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), static_cast<float>(a)};
}

double red(const Color& color) { return color.red; }
double green(const Color& color) { return color.green; }
double blue(const Color& color) { return color.blue; }
double white(const Color& color) { return color.red; }
double alpha(const Color& color) { return color.alpha; }

double hue(const Color& color) {
    double h = 0;
    return hue(color, &h, nullptr, nullptr, nullptr) ? h : 0;
}
double saturation(const Color& color) {
    double s = 0;
    return hue(color, nullptr, &s, nullptr, nullptr) ? s : 0;
}
double brightness(const Color& color) {
    double b = 0;
    return hue(color, nullptr, nullptr, &b, nullptr) ? b : 0;
}

// Weights channels with the Rec. 709 luma coefficients; pure green gives about 0.7152. The float
// literals are widened to double.
double luminance(const Color& color) {
    double r = 0, g = 0, b = 0;
    if (!red(color, &r, &g, &b, nullptr)) return 0;
    return r * 0.2126f + g * 0.7152f + b * 0.0722f;
}

uint32_t rgbHex(const Color& color) {
    double r = 0, g = 0, b = 0;
    if (!red(color, &r, &g, &b, nullptr)) return 0;
    // Clamps to 0...1, scales to 0...255 and rounds, so 0.5 becomes 127.5 and then 128.
    auto channel = [](double v) { return static_cast<uint32_t>(std::lround(static_cast<float>(clamp01(v) * 255))); };
    // Packs as 0xRRGGBB; alpha is dropped.
    return channel(r) << 16 | channel(g) << 8 | channel(b);
}

// Passes the luminance and an alpha of 1 to Color::white.
Color colorByLuminanceMapping(const Color& color) { return Color::white(luminance(color), 1); }

Color colorByMultiplyingByRed(const Color& c, double r, double g, double b, double a) {
    return {clamp01(c.red * r), clamp01(c.green * g), clamp01(c.blue * b), clamp01(c.alpha * a)};
}
Color colorByAddingRed(const Color& c, double r, double g, double b, double a) {
    return {clamp01(c.red + r), clamp01(c.green + g), clamp01(c.blue + b), clamp01(c.alpha + a)};
}
Color colorByLighteningToRed(const Color& c, double r, double g, double b, double a) {
    // Lightening and darkening take per-channel max or min and are not clamped.
    return {std::max(c.red, r), std::max(c.green, g), std::max(c.blue, b), std::max(c.alpha, a)};
}
Color colorByDarkeningToRed(const Color& c, double r, double g, double b, double a) {
    return {std::min(c.red, r), std::min(c.green, g), std::min(c.blue, b), std::min(c.alpha, a)};
}

// The fixed alpha argument is neutral for each operation, so an alpha already within 0...1 is
// kept.
Color colorByMultiplyingBy(const Color& c, double f) { return colorByMultiplyingByRed(c, f, f, f, 1); }
Color colorByAdding(const Color& c, double f) { return colorByAddingRed(c, f, f, f, 0); }
Color colorByLighteningTo(const Color& c, double f) { return colorByLighteningToRed(c, f, f, f, 0); }
Color colorByDarkeningTo(const Color& c, double f) { return colorByDarkeningToRed(c, f, f, f, 1); }

Color colorByMultiplyingByColor(const Color& c, const Color& o) {
    return colorByMultiplyingByRed(c, o.red, o.green, o.blue, 1);
}
Color colorByAddingColor(const Color& c, const Color& o) { return colorByAddingRed(c, o.red, o.green, o.blue, 0); }
Color colorByLighteningToColor(const Color& c, const Color& o) {
    return colorByLighteningToRed(c, o.red, o.green, o.blue, 0);
}
Color colorByDarkeningToColor(const Color& c, const Color& o) {
    return colorByDarkeningToRed(c, o.red, o.green, o.blue, 1);
}

// Black for light colors and white otherwise; a luminance of exactly 0.5 gives white.
Color contrastingColor(const Color& color) {
    return luminance(color) > 0.5 ? Color::blackColor() : Color::whiteColor();
}

// The incoming hue lies in 0...360, so one subtraction suffices: 200 becomes 20, and 180 becomes
// 360, which the HSB conversion treats as 0.
Color complementaryColor(const Color& color) {
    double h = 0, s = 0, b = 0, a = 0;
    hue(color, &h, &s, &b, &a);
    h += 180;
    if (h > 360) h -= 360;
    return fromHsb(h, s, b, a);
}

// Each k adds the pair h plus k steps and h minus k steps, both wrapped into 0...360 in float; the
// sign of stepAngle is ignored and a pairCount of zero or less gives no colors. With h 30 and step
// 40, k 1 gives 70 and 350.
std::vector<Color> analogousColorsWithStepAngle(const Color& color, double stepAngle, int64_t pairCount) {
    double h = 0, s = 0, b = 0, a = 0;
    if (!hue(color, &h, &s, &b, &a)) return {};
    std::vector<Color> colors;
    const double step = std::fabs(stepAngle);
    for (int64_t k = 1; k <= pairCount; ++k) {
        const float turn = std::fmod(static_cast<float>(step * static_cast<double>(k)), 360.0f);
        const float h1 = std::fmod(static_cast<float>(h + turn), 360.0f);
        const float h2 = std::fmod(static_cast<float>(h + 360 - turn), 360.0f);
        colors.push_back(fromHsb(h1, s, b, a));
        colors.push_back(fromHsb(h2, s, b, a));
    }
    return colors;
}

// One pair at 120 degrees, so the hues are h plus 120 and h plus 240.
std::vector<Color> triadicColors(const Color& color) { return analogousColorsWithStepAngle(color, 120, 1); }

std::string stringFromColor(const Color& color) {
    char buf[128];
    // Three decimals per component, for example "{1.000, 0.500, 0.000, 1.000}", a form
    // colorWithString reads back.
    std::snprintf(buf, sizeof buf, "{%0.3f, %0.3f, %0.3f, %0.3f}", color.red, color.green, color.blue, color.alpha);
    return buf;
}

std::string hexStringFromColor(const Color& color) {
    char buf[16];
    // The precision pads to at least six uppercase digits, so 0x00FF80 prints as "00FF80".
    std::snprintf(buf, sizeof buf, "%.6X", rgbHex(color));
    return buf;
}

// Each '#' followed by three hex byte pairs is scored against the color, and malformed entries are
// skipped. The name is the text between the preceding comma, or the start, and that '#'. Ties keep
// the earlier entry, and no valid entry gives an empty string.
std::string closestColorName(const Color& color) {
    const uint32_t hex = rgbHex(color);
    const int R = static_cast<int>(hex >> 16 & 0xFF), G = static_cast<int>(hex >> 8 & 0xFF),
              B = static_cast<int>(hex & 0xFF);
    const std::string_view text = namedColorText();
    float best = FLT_MAX;
    size_t bestHash = std::string_view::npos;
    for (size_t hash = text.find('#'); hash != std::string_view::npos; hash = text.find('#', hash + 1)) {
        int parts[3];
        int read = 0;
        for (; read < 3; ++read) {
            const size_t p = hash + 1 + static_cast<size_t>(read) * 2;
            // Stops when fewer than two characters remain for this pair.
            if (p + 1 >= text.size()) break;
            const int hi = hexDigit(text[p]), lo = hexDigit(text[p + 1]);
            if (hi < 0 || lo < 0) break;
            parts[read] = hi * 16 + lo;
        }
        if (read < 3) continue;
        // Sums the log of each channel difference plus one, so a perfect match scores 0 and a
        // single channel off by 255 scores about 5.55.
        const float distance = std::log(static_cast<float>(std::abs(R - parts[0]) + 1)) +
                               std::log(static_cast<float>(std::abs(G - parts[1]) + 1)) +
                               std::log(static_cast<float>(std::abs(B - parts[2]) + 1));
        if (distance < best) {
            best = distance;
            bestHash = hash;
        }
    }
    if (bestHash == std::string_view::npos) return {};
    const size_t comma = text.rfind(',', bestHash);
    const size_t start = comma == std::string_view::npos ? 0 : comma + 1;
    return std::string(text.substr(start, bestHash - start));
}

// Takes '{', one to four numbers separated by commas, '}', then only blanks. Two numbers mean gray
// level and alpha, four mean RGBA, and one or three give none. For example "{0.5, 1}" yields
// Color::white(0.5, 1).
std::optional<Color> colorWithString(std::string_view text) {
    Scanner s{text};
    double values[4];
    int count = 0;
    if (!s.scanChar('{') || !s.scanDouble(&values[count++])) return std::nullopt;
    while (count < 4 && s.scanChar(',')) {
        if (!s.scanDouble(&values[count++])) return std::nullopt;
    }
    if (!s.scanChar('}') || !s.atEnd()) return std::nullopt;
    if (count == 2) return Color::white(values[0], values[1]);
    if (count == 4) return Color{values[0], values[1], values[2], values[3]};
    return std::nullopt;
}

Color randomColor() {
    // POSIX random returns 0 to 2^31 - 1, so each channel falls in 0...1 inclusive; alpha is fixed
    // at 1.
    auto component = [] { return static_cast<double>(::random()) / 2147483647.0; };
    const double r = component(), g = component(), b = component();
    return {r, g, b, 1};
}

// Only the low 24 bits are used, so 0xFF8000 gives red 1, green about 0.502, blue 0 and alpha 1.
Color colorWithRGBHex(uint32_t hex) {
    return {static_cast<float>(hex >> 16 & 0xFF) / 255.0f, static_cast<float>(hex >> 8 & 0xFF) / 255.0f,
            static_cast<float>(hex & 0xFF) / 255.0f, 1};
}

// Text after the hex digits is ignored, and a leading '#' is not a hex digit, so "#FF0000" gives
// none.
std::optional<Color> colorWithHexString(std::string_view text) {
    Scanner s{text};
    uint32_t value = 0;
    if (!s.scanHex(&value)) return std::nullopt;
    return colorWithRGBHex(value);
}

// The transparent comparator lets the string_view be looked up without building a string; matching
// is exact and case-sensitive.
std::optional<Color> colorWithName(std::string_view name) {
    const auto& colors = namedColors();
    if (auto it = colors.find(name); it != colors.end()) return it->second;
    return std::nullopt;
}

const std::map<std::string, Color, std::less<>>& namedColors() {
    populateColorNameCache();
    return namedColorStore();
}

// Runs the build at most once, even with concurrent callers, and later callers wait until it has
// finished.
void populateColorNameCache() { std::call_once(namedColorsOnce(), buildNamedColors); }

// Reads entries of the form ",name#hex": each name runs from just after a comma to the next '#'. A
// name before the first comma is never read, duplicate names keep the first entry, and parsing
// stops at the first entry with no '#' or no hex digits.
static void buildNamedColors() {
    std::map<std::string, Color, std::less<>> colors;
    const std::string_view text = namedColorText();
    for (size_t comma = text.find(','); comma != std::string_view::npos;) {
        const size_t hash = text.find('#', comma + 1);
        if (hash == std::string_view::npos) break;
        Scanner s{text, hash + 1};
        uint32_t value = 0;
        size_t consumed = 0;
        if (!s.scanHex(&value, &consumed)) break;
        colors.emplace(std::string(text.substr(comma + 1, hash - comma - 1)), colorWithRGBHex(value));
        // Searches for the next comma only after the hex digits, so the digits of this entry are
        // not mistaken for the start of a name.
        comma = text.find(',', hash + 1 + consumed);
    }
    namedColorStore() = std::move(colors);
}

Color colorWithHue(double h, double s, double b, double a) { return fromHsb(h, s, b, a); }

// With zero saturation every channel equals v. Otherwise the hue selects one of six 60-degree
// sectors; for example h 90, s 1 and v 1 give sector 1 with f 0.5, producing red 0.5, green 1 and
// blue 0.
void hue(double h, double s, double v, double* red, double* green, double* blue) {
    double r = 0, g = 0, b = 0;
    if (s == 0) {
        r = g = b = v;
    } else {
        // A hue of exactly 360 maps to sector 0, the same as a hue of 0.
        const double hp = h == 360 ? 0 : h / 60;
        const float sector = std::floor(static_cast<float>(hp));
        // A hue outside 0...360 (or not a number) falls outside the six sectors: black.
        if (sector >= 0 && sector <= 5) {
            const int i = static_cast<int>(sector);
            const double f = hp - i;
            const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
            switch (i) {
                case 0:
                    r = v, g = t, b = p;
                    break;
                case 1:
                    r = q, g = v, b = p;
                    break;
                case 2:
                    r = p, g = v, b = t;
                    break;
                case 3:
                    r = p, g = q, b = v;
                    break;
                case 4:
                    r = t, g = p, b = v;
                    break;
                default:
                    r = v, g = p, b = q;
                    break;
            }
        }
    }
    if (red) *red = r;
    if (green) *green = g;
    if (blue) *blue = b;
}

// Brightness is the largest channel and saturation is (max - min) / max; the hue comes from which
// channel is largest. For example (1, 0.5, 0) gives s 1 and h (1 - 0.5) * 60 = 30, while black
// gives 0 for all three.
void red(double r, double g, double b, double* hue, double* saturation, double* brightness) {
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    double h = 0, s = 0;
    if (max != 0) {
        const double delta = max - min;
        s = delta / max;
        if (s != 0) {
            const double rc = (max - r) / delta, gc = (max - g) / delta, bc = (max - b) / delta;
            if (r == max)
                h = bc - gc;
            else if (g == max)
                h = 2 + rc - bc;
            else
                h = 4 + gc - rc;
            h *= 60;
            // A red-dominant color with less green than blue comes out negative: (1, 0, 0.5) gives
            // -30, which wraps to 330.
            if (h < 0) h += 360;
        }
    }
    if (hue) *hue = h;
    if (saturation) *saturation = s;
    if (brightness) *brightness = max;
}
