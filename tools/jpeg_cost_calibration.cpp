// How well the units of the JPEG cost model (platform/graphics/JpegCost.h)
// follow the time libjpeg really takes. Writes a corpus of JPEGs in memory
// with libjpeg's own compressor: every colour space and sampling, Huffman and
// arithmetic coding, sequential files and progressive ones of many scripts,
// restarts, flat, photo-like and noisy pictures, and the hostile files the
// budget is there for, written coefficient by coefficient. Each is decoded at
// libjpeg's four scales as the image decoder decodes it, charged without a
// limit, and timed: the fastest of its decodes over several runs, each run a
// pass over the whole corpus, so that the machine's other work, as it comes
// and goes, weighs on no file more than another. So is, once for each picture
// size, colour space and sampling, an ordinary file of it (libjpeg's own
// progression at quality 85 of a photograph, Huffman-coded).
//
//   jpeg_cost_calibration [--runs N] [--only SUBSTRING] [--quick] [--cpu] [--csv]
//
// One row for each file and scale: its time, the units charged, units per
// nanosecond, both against the ordinary file, and whether the decoder takes
// it (at most JpegCost::kBudgetTimes ordinary files' units). Then the spread
// of units per nanosecond (the largest over the smallest), overall, by scale
// and by group (coding, script, colour space), the rows at either end, and
// the files that break either promise of the budget: a file that takes at
// most 3 ordinary files' time decodes, and one that decodes takes at most 5;
// both need the spread within 5/3.
//
// --runs N: runs over the corpus, the fastest decode kept (5); --only:
// the files whose name holds SUBSTRING; --quick: a few small files, one run
// (a smoke run for the test build, whose times mean nothing); --cpu: the
// thread's processor time instead of a steady clock's; --csv: rows as CSV,
// with the count of each of the model's terms (to fit its prices to), the
// summary after them as # lines. Meant for the optimised build
// (scripts/jpeg-calibration.sh). Exits 0 whatever it finds, 1 when a file
// fails to decode at all.

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
extern "C" {
#include <jpegint.h>  // the zigzag order
}
// clang-format on

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/JpegCost.h"
#include "tests/platform/JpegFiles.h"

namespace {

using platform::JpegCost;
using platform::testing::JpegLayout;
using Script = std::vector<jpeg_scan_info>;
using Coefficients = std::function<void(int, int, int, JCOEF*)>;

constexpr unsigned kScales[] = {1, 2, 4, 8};

// ---- Colour spaces and sampling ----

struct Colour {
    const char* name;
    JpegLayout layout;
};

const Colour kGrey{"grey", {JCS_GRAYSCALE}};
const Colour kYcc420{"ycc420", {JCS_YCbCr, {2, 1, 1, 1}, {2, 1, 1, 1}}};
const Colour kYcc422{"ycc422", {JCS_YCbCr, {2, 1, 1, 1}, {1, 1, 1, 1}}};
const Colour kYcc444{"ycc444", {JCS_YCbCr}};
const Colour kYcc440{"ycc440", {JCS_YCbCr, {1, 1, 1, 1}, {2, 1, 1, 1}}};
const Colour kYcc411{"ycc411", {JCS_YCbCr, {4, 1, 1, 1}, {1, 1, 1, 1}}};
const Colour kRgb{"rgb", {JCS_RGB}};
const Colour kCmyk{"cmyk", {JCS_CMYK}};
const Colour kYcck{"ycck", {JCS_YCCK, {2, 1, 1, 2}, {2, 1, 1, 2}}};
const Colour* const kColours[] = {&kGrey, &kYcc420, &kYcc422, &kYcc444, &kYcc440, &kYcc411, &kRgb, &kCmyk, &kYcck};

// MCUs across a w-wide picture of the colour, in a scan of every component
// (a restart every MCU row).
unsigned mcusAcross(int w, const Colour& colour) {
    int maxH = 1;
    for (int c = 0; c < colour.layout.components(); ++c) maxH = std::max(maxH, colour.layout.h[c]);
    return static_cast<unsigned>((w + 8 * maxH - 1) / (8 * maxH));
}

// ---- Pictures ----

enum class Content { Flat, Photo, Noise };

const char* nameOf(Content content) {
    return content == Content::Flat ? "flat" : content == Content::Photo ? "photo" : "noise";
}

uint32_t mixed(uint32_t a) {
    a ^= a >> 16;
    a *= 0x7feb352du;
    a ^= a >> 15;
    a *= 0x846ca68bu;
    return a ^ (a >> 16);
}

uint32_t nextRandom(uint32_t& state) { return state = state * 1103515245u + 12345u, state >> 8; }

// A number in [0, 1).
double uniform(uint32_t& state) { return mixed(nextRandom(state)) / 4294967296.0; }

// A photograph as far as the decoder can tell: sky and ground split along a
// gentle hill line, both shaded; two dozen shapes on each square of the
// shorter side (the scene, whatever the picture's size, so a small picture's
// blocks carry more of it), hard-edged, soft-edged, shaded or striped; and a
// fine grain over it all. RGB, from a generator seeded by the size.
std::vector<float> photo(int w, int h) {
    std::vector<float> rgb(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            const float horizon = h * (0.55f + 0.08f * std::sin(x * 9.4f / w));
            const float t = static_cast<float>(y) / h, s = static_cast<float>(x) / w;
            if (y < horizon) {
                p[0] = 110 + 60 * t;
                p[1] = 150 + 50 * t;
                p[2] = 235 - 25 * t;
            } else {
                p[0] = 95 + 50 * t + 20 * s;
                p[1] = 115 + 25 * t;
                p[2] = 60 + 20 * s;
            }
        }
    uint32_t state = static_cast<uint32_t>(w * 7919 + h);
    const int side = std::min(w, h);
    const int shapes = 24 * std::max(w, h) / side;
    for (int i = 0; i < shapes; ++i) {
        const double cx = uniform(state) * w, cy = uniform(state) * h;
        const double rx = side * (0.03 + 0.22 * uniform(state)), ry = rx * (0.5 + 1.5 * uniform(state));
        const float colour[3] = {static_cast<float>(255 * uniform(state)), static_cast<float>(255 * uniform(state)),
                                 static_cast<float>(255 * uniform(state))};
        const int kind = i % 4;
        const int x0 = std::max(0, static_cast<int>(cx - rx)), x1 = std::min(w - 1, static_cast<int>(cx + rx));
        const int y0 = std::max(0, static_cast<int>(cy - ry)), y1 = std::min(h - 1, static_cast<int>(cy + ry));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const double dx = (x - cx) / rx, dy = (y - cy) / ry, d = dx * dx + dy * dy;
                double alpha = 0, shade = 1;
                switch (kind) {
                    case 0:  // hard-edged
                        alpha = d < 1;
                        break;
                    case 1:  // soft-edged
                        alpha = std::clamp((1 - d) * 2.5, 0.0, 1.0);
                        break;
                    case 2:  // a box, shaded across
                        alpha = 1;
                        shade = 0.8 + 0.2 * dx;
                        break;
                    default:  // striped
                        alpha = d < 1;
                        shade = 0.75 + 0.25 * std::sin(x * 0.9 + y * 0.4);
                        break;
                }
                if (alpha == 0) continue;
                float* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
                for (int c = 0; c < 3; ++c) p[c] = static_cast<float>(p[c] * (1 - alpha) + colour[c] * shade * alpha);
            }
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                uint32_t grain = mixed((static_cast<uint32_t>(y) * 65599u + static_cast<uint32_t>(x)) * 3u + c) & 15;
                rgb[(static_cast<size_t>(y) * w + x) * 3 + c] += (static_cast<float>(grain) - 7.5f) * 0.8f;
            }
    return rgb;
}

unsigned char sampleOf(double v) { return static_cast<unsigned char>(std::clamp(std::lround(v), 0L, 255L)); }

// The samples of a w x h picture, `components` (1, 3 or 4) a pixel: grey, RGB
// or inverted CMYK, as libjpeg's compressor takes them, the black of CMYK
// with a third of the brightness's contrast. Kept for the run.
const std::vector<unsigned char>& picture(int w, int h, int components, Content content) {
    static std::map<std::tuple<int, int, int, Content>, std::vector<unsigned char>> made;
    auto key = std::make_tuple(w, h, components, content);
    auto found = made.find(key);
    if (found != made.end()) return found->second;
    std::vector<unsigned char> out(static_cast<size_t>(w) * h * components);
    if (content == Content::Noise) {
        for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<unsigned char>(mixed(static_cast<uint32_t>(i)));
    } else {
        std::vector<float> rgb = content == Content::Photo ? photo(w, h) : std::vector<float>();
        for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) {
            const double r = rgb.empty() ? 200 : rgb[i * 3], g = rgb.empty() ? 120 : rgb[i * 3 + 1],
                         b = rgb.empty() ? 60 : rgb[i * 3 + 2];
            const double luma = 0.299 * r + 0.587 * g + 0.114 * b;
            unsigned char* p = &out[i * components];
            if (components == 1) {
                p[0] = sampleOf(luma);
            } else {
                p[0] = sampleOf(components == 3 ? r : 255 - r);
                p[1] = sampleOf(components == 3 ? g : 255 - g);
                p[2] = sampleOf(components == 3 ? b : 255 - b);
                if (components == 4) p[3] = sampleOf(255 - (255 - luma) / 3);
            }
        }
    }
    return made.emplace(key, std::move(out)).first->second;
}

// ---- Scan scripts ----

jpeg_scan_info allOf(int components, int ss, int se, int ah, int al) {
    return {components, {0, 1, 2, 3}, ss, se, ah, al};
}
jpeg_scan_info oneOf(int component, int ss, int se, int ah, int al) { return {1, {component}, ss, se, ah, al}; }

// Every component's AC in `bands` bands, each first sent at half precision and
// then refined; the DC of every component together, the same way.
Script bandsRefined(int components, int bands) {
    Script s = {allOf(components, 0, 0, 0, 1)};
    for (int refine = 0; refine < 2; ++refine) {
        if (refine) s.push_back(allOf(components, 0, 0, 1, 0));
        for (int c = 0; c < components; ++c)
            for (int b = 0; b < bands; ++b)
                s.push_back(oneOf(c, 1 + 63 * b / bands, 63 * (b + 1) / bands, refine, 1 - refine));
    }
    return s;
}

// The DC and every band of `width` AC coefficients, first with `al` bits held
// back, then refined a bit at a time (every band at one bit before any at the
// next).
Script approximated(int components, int width, int al) {
    Script s;
    for (int bit = al; bit >= 0; --bit) {
        const int ah = bit == al ? 0 : bit + 1;
        s.push_back(allOf(components, 0, 0, ah, bit));
        for (int c = 0; c < components; ++c)
            for (int k = 1; k < DCTSIZE2; k += width)
                s.push_back(oneOf(c, k, std::min(DCTSIZE2 - 1, k + width - 1), ah, bit));
    }
    return s;
}

// A sequential file of one scan a component.
Script componentScans(int components) {
    Script s;
    for (int c = 0; c < components; ++c) s.push_back(oneOf(c, 0, DCTSIZE2 - 1, 0, 0));
    return s;
}

// Each component progressive on its own, one after another, in the bands and
// bits of libjpeg's simple script.
Script componentProgressions(int components) {
    Script s;
    for (int c = 0; c < components; ++c)
        for (const jpeg_scan_info& scan : {oneOf(c, 0, 0, 0, 1), oneOf(c, 1, 5, 0, 2), oneOf(c, 6, 63, 0, 2),
                                           oneOf(c, 1, 63, 2, 1), oneOf(c, 0, 0, 1, 0), oneOf(c, 1, 63, 1, 0)})
            s.push_back(scan);
    return s;
}

// The DC of every component together, then each AC coefficient of each
// component alone from coefficient `from` on, first at bit `al`, then refined
// a bit at a time (every coefficient at one bit before any at the next); the
// first `count` scans of that.
Script eachCoefficientRefined(int components, int al, size_t count, int from = 1) {
    Script s = {allOf(components, 0, 0, 0, 0)};
    for (int bit = al; bit >= 0; --bit)
        for (int c = 0; c < components; ++c)
            for (int k = from; k < DCTSIZE2; ++k) s.push_back(oneOf(c, k, k, bit == al ? 0 : bit + 1, bit));
    s.resize(std::min(s.size(), count));
    return s;
}

// ---- Files ----

// The scripts of the corpus made from pictures.
enum class Kind {
    Sequential,
    Progressive,  // libjpeg's simple script
    Bands40,
    Bands63,
    ApproxEach,   // each coefficient alone, bits held back
    ApproxBands,  // bands of eight, bits held back
    ComponentScans,
    ComponentProgressions,
};

std::string nameOf(Kind kind, int al) {
    switch (kind) {
        case Kind::Sequential:
            return "sequential";
        case Kind::Progressive:
            return "progressive";
        case Kind::Bands40:
            return "bands40";
        case Kind::Bands63:
            return "bands63";
        case Kind::ApproxEach:
            return "approx-each" + std::to_string(al);
        case Kind::ApproxBands:
            return "approx-bands" + std::to_string(al);
        case Kind::ComponentScans:
            return "component-scans";
        case Kind::ComponentProgressions:
            return "component-progressive";
    }
    return "";
}

Script scriptOf(Kind kind, int components, int al) {
    switch (kind) {
        case Kind::Sequential:
        case Kind::Progressive:
            return {};
        case Kind::Bands40:
            return bandsRefined(components, 40);
        case Kind::Bands63:
            return bandsRefined(components, 63);
        case Kind::ApproxEach:
            return approximated(components, 1, al);
        case Kind::ApproxBands:
            return approximated(components, 8, al);
        case Kind::ComponentScans:
            return componentScans(components);
        case Kind::ComponentProgressions:
            return componentProgressions(components);
    }
    return {};
}

struct FileSpec {
    std::string name, group;
    int width, height;
    const Colour* colour;
    std::function<std::string()> make;
};

const char* codingOf(bool arithmetic) { return arithmetic ? "arith" : "huff"; }

// A file of a picture. `restart`: MCUs between restart markers, 0 for none,
// -1 for a marker every MCU row.
FileSpec pictureFile(const Colour& colour, bool arithmetic, Kind kind, int al, Content content, int quality, int w,
                     int h, int restart = 0) {
    const unsigned interval = restart < 0 ? mcusAcross(w, colour) : static_cast<unsigned>(restart);
    std::string script = nameOf(kind, al), restarts;
    if (restart) restarts = restart < 0 ? "+rstrow" : "+rst" + std::to_string(restart);
    FileSpec f;
    f.name = std::string(codingOf(arithmetic)) + "-" + script + restarts + "-" + colour.name + "-" + nameOf(content) +
             "-q" + std::to_string(quality);
    f.group = std::string(codingOf(arithmetic)) + " " + script + (restart ? "+rst" : "") + " " + colour.name;
    // The group holds every depth of held-back bits.
    if (kind == Kind::ApproxEach || kind == Kind::ApproxBands)
        f.group = std::string(codingOf(arithmetic)) + " " +
                  (kind == Kind::ApproxEach ? "approx-each" : "approx-bands") + restarts + " " + colour.name;
    f.width = w;
    f.height = h;
    f.colour = &colour;
    f.make = [&colour, arithmetic, kind, al, content, quality, w, h, interval] {
        const int components = colour.layout.components();
        const std::vector<unsigned char>& samples = picture(w, h, components, content);
        return platform::testing::jpegLayoutFile(
            w, h, colour.layout, quality,
            [&](int x, int y, int c) { return samples[(static_cast<size_t>(y) * w + x) * components + c]; },
            kind == Kind::Progressive, scriptOf(kind, components, al), arithmetic, interval);
    };
    return f;
}

// The ordinary file of a picture of the size, colour space and sampling.
std::string ordinaryFile(const Colour& colour, int w, int h) {
    const int components = colour.layout.components();
    const std::vector<unsigned char>& samples = picture(w, h, components, Content::Photo);
    return platform::testing::jpegLayoutFile(
        w, h, colour.layout, 85,
        [&](int x, int y, int c) { return samples[(static_cast<size_t>(y) * w + x) * components + c]; }, true, {},
        false);
}

// The file with the band of every AC scan ending at coefficient `end`, though
// its data runs on past it.
std::string withAcBandsEndingAt(std::string b, int end) {
    auto at = [&](size_t i) { return static_cast<unsigned char>(b[i]); };
    size_t i = 2;
    while (i + 3 < b.size() && at(i) == 0xFF && at(i + 1) != 0xD9) {
        size_t next = i + 2 + (at(i + 2) << 8 | at(i + 3));
        if (at(i + 1) == 0xDA) {
            if (at(next - 3) != 0) b[next - 2] = static_cast<char>(end);  // Ss, Se, then Ah and Al end the header
            // The entropy-coded data, up to a marker other than a restart.
            while (next + 1 < b.size() && !(at(next) == 0xFF && at(next + 1) != 0 && (at(next + 1) & 0xF8) != 0xD0))
                ++next;
        }
        i = next;
    }
    return b;
}

// The first `count` AC coefficients (zigzag order) of every block, each from
// `value(random state)`.
Coefficients firstCoefficients(int count, std::function<int(uint32_t&)> value) {
    return [count, value](int c, int x, int y, JCOEF* block) {
        uint32_t state =
            static_cast<uint32_t>(c) * 7919u + static_cast<uint32_t>(x) * 104729u + static_cast<uint32_t>(y) * 1299709u;
        for (int k = 1; k <= std::min(count, DCTSIZE2 - 1); ++k)
            block[jpeg_natural_order[k]] = static_cast<JCOEF>(value(state));
    };
}

// The hostile shapes, each a family of files where one part of the cost
// grows with n (those of the budget's edges in ImageCodecTest, at the sizes of
// the corpus), each for the n given.
struct Family {
    const char* name;
    const Colour* colour;
    bool arithmetic;
    int width, height;
    std::vector<int> ns;
    std::function<std::string(int)> make;
};

std::vector<Family> hostileFamilies(bool quick) {
    using platform::testing::jpegLayoutCoefficientFile;
    const int w = quick ? 64 : 1024, h = quick ? 64 : 768, wideHigh = quick ? 1024 : 60000;
    const int blocks = (w / 8) * (h / 8);
    using Make = std::function<std::string(int)>;
    // A grey file of the corpus's size whose coefficients and script follow
    // from n.
    const auto grey = [w, h](std::function<Coefficients(int)> coefficients, std::function<Script(int)> script,
                             bool arithmetic, unsigned restart) -> Make {
        return [=](int n) {
            return jpegLayoutCoefficientFile(w, h, kGrey.layout, coefficients(n), script(n), arithmetic, restart);
        };
    };
    const auto same = [](auto value) { return [value](int) { return value; }; };
    const Coefficients empty = [](int, int, int, JCOEF*) {};
    // Nothing in any block; the DC, then the first n - 1 of the scans of
    // each AC coefficient alone, first at bit 10, then refined.
    const auto emptyScans = [empty](const Colour& colour, int fw, int fh, bool arithmetic, unsigned restart) -> Make {
        return [=, &colour](int n) {
            return jpegLayoutCoefficientFile(fw, fh, colour.layout, empty,
                                             eachCoefficientRefined(colour.layout.components(), 10, n), arithmetic,
                                             restart);
        };
    };
    const auto refined = [](int n) { return eachCoefficientRefined(1, 10, n); };
    // `script` first, then n scans of coefficients 48 to 63 that carry
    // nothing: each alone, first at bit 10, then refined.
    const auto thenEmptyScans = [](Script script) {
        return [script](int n) {
            Script s = script, after = eachCoefficientRefined(1, 10, static_cast<size_t>(n) + 1, 48);
            s.insert(s.end(), after.begin() + 1, after.end());
            return s;
        };
    };
    const auto firstAc = [](std::function<int(uint32_t&)> value) {
        return [value](int n) { return firstCoefficients(n, value); };
    };
    const auto plusOrMinusOne = [](uint32_t& r) { return nextRandom(r) & 1 ? 1 : -1; };
    const auto large = [](uint32_t& r) {
        return (nextRandom(r) & 1 ? 1 : -1) * static_cast<int>(512 + nextRandom(r) % 512);
    };
    const auto fifteenBits = [](uint32_t&) { return 32767; };
    const auto randomFifteenBits = [](uint32_t& r) {
        return (nextRandom(r) & 1 ? 1 : -1) * static_cast<int>(16384 + nextRandom(r) % 16384);
    };
    const Script dcThenAll = {oneOf(0, 0, 0, 0, 0), oneOf(0, 1, 63, 0, 0)};
    const Script dcThenAllAtBit10 = {oneOf(0, 0, 0, 0, 0), oneOf(0, 1, 63, 0, 10)};
    const Script dcThen47 = {oneOf(0, 0, 0, 0, 0), oneOf(0, 1, 47, 0, 0)};
    Script wideRefinements = {oneOf(0, 0, 0, 0, 0), oneOf(0, 1, 47, 0, 10)};
    for (int bit = 10; bit > 0; --bit) wideRefinements.push_back(oneOf(0, 1, 47, bit, bit - 1));
    // Coefficient 1 of every block set; then each of coefficients 63 down to
    // 2 sent empty and refined once, every refinement looking back to 1.
    const auto lookingBack = [](int count) {
        Script s = {oneOf(0, 0, 0, 0, 0), oneOf(0, 1, 1, 0, 0)};
        for (int k = 63; k > 1; --k) {
            s.push_back(oneOf(0, k, k, 0, 10));
            s.push_back(oneOf(0, k, k, 10, 9));
        }
        s.resize(std::min(s.size(), static_cast<size_t>(count)));
        return s;
    };
    const Coefficients dc16383 = [](int, int, int, JCOEF* block) { block[0] = 16383; };
    // AC 1-63 of the first n blocks written as coefficient 63 alone, sent at
    // bit 10 and refined down to 0: an arithmetic-coded first scan walks
    // every position of such a block, and each refinement every position of
    // every block.
    const auto only63 = [w, h](int n, unsigned restart) {
        Script s = {oneOf(0, 0, 0, 0, 0), oneOf(0, 1, 63, 0, 10)};
        for (int bit = 10; bit > 0; --bit) s.push_back(oneOf(0, 1, 63, bit, bit - 1));
        const auto firstBlocks = [n, w](int, int x, int y, JCOEF* block) {
            if (y * (w / 8) + x < n) block[63] = 1024;
        };
        return jpegLayoutCoefficientFile(w, h, kGrey.layout, firstBlocks, s, true, restart);
    };
    // The n of each family run from about half to about twice the n of the
    // budget's edge, as the model stood when this was written.
    // clang-format off
    return {
        {"empty-scans", &kGrey, false, w, h, {60, 130, 260}, emptyScans(kGrey, w, h, false, 0)},
        {"empty-scans", &kGrey, true, w, h, {60, 130, 260}, emptyScans(kGrey, w, h, true, 0)},
        {"empty-scans", &kYcc420, false, w, h, {90, 180, 360}, emptyScans(kYcc420, w, h, false, 0)},
        {"empty-scans", &kYcc444, true, w, h, {70, 140, 280}, emptyScans(kYcc444, w, h, true, 0)},
        {"empty-scans", &kCmyk, true, w, h, {90, 180, 360}, emptyScans(kCmyk, w, h, true, 0)},
        {"empty-scans+rst1", &kGrey, false, w, h, {15, 30, 60}, emptyScans(kGrey, w, h, false, 1)},
        {"empty-scans+rst1", &kGrey, true, w, h, {15, 30, 60}, emptyScans(kGrey, w, h, true, 1)},
        {"empty-scans-one-block-wide", &kGrey, false, 8, wideHigh, {35, 70, 140}, emptyScans(kGrey, 8, wideHigh, false, 0)},
        {"empty-scans-one-block", &kGrey, false, 8, 8, {25, 50, 100}, emptyScans(kGrey, 8, 8, false, 0)},
        {"empty-scans-64x64", &kGrey, false, 64, 64, {70, 140, 280}, emptyScans(kGrey, 64, 64, false, 0)},
        {"refinement-walks-ac1-47", &kGrey, false, w, h, {50, 110, 220}, grey(same(empty), thenEmptyScans(wideRefinements), false, 0)},
        {"ac1-47-of-1", &kGrey, false, w, h, {50, 110, 220}, grey(same(firstCoefficients(47, plusOrMinusOne)), thenEmptyScans(dcThen47), false, 0)},
        {"ac1-47-of-512-1023", &kGrey, false, w, h, {50, 100, 200}, grey(same(firstCoefficients(47, large)), thenEmptyScans(dcThen47), false, 0)},
        {"ac-of-32767", &kGrey, true, w, h, {6, 12, 24}, grey(firstAc(fifteenBits), same(dcThenAll), true, 0)},
        {"ac-of-32767-at-bit10", &kGrey, true, w, h, {12, 25, 50}, grey(firstAc(fifteenBits), same(dcThenAllAtBit10), true, 0)},
        {"ac-of-15-random-bits", &kGrey, true, w, h, {4, 8, 16}, grey(firstAc(randomFifteenBits), same(dcThenAll), true, 0)},
        {"refinements-looking-back", &kGrey, true, w, h, {18, 37, 74}, grey(same(firstCoefficients(1, [](uint32_t&) { return 5; })), lookingBack, true, 0)},
        {"dc-16383+rst1", &kGrey, true, w, h, {14, 27, 54}, grey(same(dc16383), refined, true, 1)},
        {"ac63-alone", &kGrey, true, w, h, {blocks / 4, blocks / 2, blocks}, [only63](int n) { return only63(n, 0); }},
        // The same with a restart marker at every block, read as bands ending
        // at 62: each of those blocks walks past the band's end and libjpeg
        // gives up on it until the next restart.
        {"past-the-band+rst1", &kGrey, true, w, h, {blocks / 12, blocks / 6, blocks / 3}, [only63](int n) { return withAcBandsEndingAt(only63(n, 1), 62); }},
    };
    // clang-format on
}

std::vector<FileSpec> corpus(bool quick) {
    std::vector<FileSpec> files;
    const auto add = [&](FileSpec f) {
        f.name += "-" + std::to_string(f.width) + "x" + std::to_string(f.height);
        files.push_back(std::move(f));
    };
    const Kind kinds[] = {Kind::Sequential, Kind::Progressive, Kind::Bands40,        Kind::Bands63,
                          Kind::ApproxEach, Kind::ApproxBands, Kind::ComponentScans, Kind::ComponentProgressions};
    if (quick) {
        add(pictureFile(kGrey, false, Kind::Sequential, 0, Content::Photo, 85, 160, 120));
        add(pictureFile(kYcc420, true, Kind::Progressive, 0, Content::Photo, 75, 160, 120));
        add(pictureFile(kCmyk, false, Kind::Bands40, 0, Content::Noise, 60, 160, 120));
        add(pictureFile(kYcck, true, Kind::ComponentProgressions, 0, Content::Photo, 95, 160, 120));
        add(pictureFile(kRgb, true, Kind::ApproxBands, 3, Content::Flat, 85, 160, 120, 1));
        add(pictureFile(kYcc422, false, Kind::ComponentScans, 0, Content::Photo, 85, 160, 120, -1));
    } else {
        // Every colour space and sampling, coding and script, at a size of a
        // phone's photo shrunk, the quality going round 50 to 100.
        const int qualities[] = {85, 70, 95, 50, 100, 80, 60, 90};
        int round = 0;
        for (const Colour* colour : kColours)
            for (bool arithmetic : {false, true})
                for (Kind kind : kinds) {
                    if (colour->layout.components() == 1 &&
                        (kind == Kind::ComponentScans || kind == Kind::ComponentProgressions))
                        continue;
                    const int al = kind == Kind::ApproxEach    ? 1 + round % 2
                                   : kind == Kind::ApproxBands ? 4 + 3 * (round % 3)
                                                               : 0;
                    add(pictureFile(*colour, arithmetic, kind, al, Content::Photo, qualities[round++ % 8], 800, 600));
                }
        // Flat, noisy and photo-like pictures at either end of the quality.
        const std::pair<Content, int> pictures[] = {{Content::Flat, 85},
                                                    {Content::Photo, 50},
                                                    {Content::Photo, 100},
                                                    {Content::Noise, 50},
                                                    {Content::Noise, 95}};
        for (const Colour* colour : {&kGrey, &kYcc420, &kCmyk})
            for (bool arithmetic : {false, true})
                for (Kind kind : {Kind::Sequential, Kind::Progressive, Kind::Bands63})
                    for (auto [content, quality] : pictures)
                        add(pictureFile(*colour, arithmetic, kind, 0, content, quality, 600, 600));
        // Very wide and very tall.
        for (const Colour* colour : {&kGrey, &kYcc420, &kYcc411, &kYcc440, &kYcck})
            for (bool arithmetic : {false, true})
                for (Kind kind : {Kind::Sequential, Kind::Progressive, Kind::Bands40})
                    for (auto [w, h] : {std::pair{4000, 64}, std::pair{64, 4000}})
                        add(pictureFile(*colour, arithmetic, kind, 0, Content::Photo, 85, w, h));
        // Restart markers every MCU and every MCU row.
        for (const Colour* colour : {&kGrey, &kYcc420, &kRgb, &kCmyk, &kYcck})
            for (bool arithmetic : {false, true})
                for (Kind kind : {Kind::Sequential, Kind::Progressive})
                    for (int restart : {1, -1})
                        add(pictureFile(*colour, arithmetic, kind, 0, Content::Photo, 85, 800, 600, restart));
        // Small pictures, where a file's fixed costs weigh most.
        for (const Colour* colour : kColours)
            for (bool arithmetic : {false, true})
                for (Kind kind : {Kind::Sequential, Kind::Progressive, Kind::ComponentScans})
                    if (kind != Kind::ComponentScans || colour->layout.components() > 1)
                        add(pictureFile(*colour, arithmetic, kind, 0, Content::Photo, 80, 48, 48));
        // Scripts of many scans of a smaller photograph, at qualities where
        // they come to about three ordinary files' time.
        for (const Colour* colour : {&kGrey, &kYcc420, &kYcc444, &kRgb})
            for (bool arithmetic : {false, true})
                for (Kind kind : {Kind::Bands40, Kind::Bands63, Kind::ApproxEach})
                    for (int quality : {60, 75})
                        add(pictureFile(*colour, arithmetic, kind, kind == Kind::ApproxEach ? 1 : 0, Content::Photo,
                                        quality, 320, 240));
        // Larger, square, and small of odd sides.
        for (const Colour* colour : {&kGrey, &kYcc420})
            for (bool arithmetic : {false, true})
                for (Kind kind : {Kind::Sequential, Kind::Progressive})
                    for (auto [w, h] : {std::pair{1600, 1200}, std::pair{1024, 1024}, std::pair{333, 251}})
                        add(pictureFile(*colour, arithmetic, kind, 0, Content::Photo, 85, w, h));
    }
    for (const Family& family : hostileFamilies(quick))
        for (int n : quick ? std::vector<int>{family.ns.front()} : family.ns) {
            FileSpec f;
            f.name = std::string(codingOf(family.arithmetic)) + "-" + family.name + "-" + family.colour->name + "-n" +
                     std::to_string(n);
            f.group = std::string(codingOf(family.arithmetic)) + " " + family.name + " " + family.colour->name;
            f.width = family.width;
            f.height = family.height;
            f.colour = family.colour;
            f.make = [make = family.make, n] { return make(n); };
            add(std::move(f));
        }
    return files;
}

// ---- Decoding, charged and timed ----

using Decoded = platform::ImageCodec::JpegCharge;

// Decodes the file at 1/denom through the image decoder (RGB out, or CMYK for
// a CMYK or YCCK file; every row read and made 32-bit pixels), charged without
// a limit. False when libjpeg or the charge stops it.
bool decode(const std::string& file, unsigned denom, Decoded* d, std::vector<uint32_t>* pixels) {
    return platform::ImageCodec::chargeJpeg(file, denom, *d, *pixels);
}

int64_t nowNs(bool cpu) {
    if (!cpu)
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// One file of the run, its ordinary file's first, and what each scale gave.
struct Entry {
    std::string name, group;
    std::string file;
    size_t ordinary;  // the index of its ordinary file's entry (its own, for an ordinary file)
    struct Scale {
        bool ok = false;
        Decoded decoded;
        double ns = std::numeric_limits<double>::max();  // the fastest decode seen
    } at[4];
};

// One decode of the file at 1/denom, timed, the fastest kept in `best`.
void sample(const std::string& file, unsigned denom, bool cpu, double* best) {
    std::vector<uint32_t> pixels;
    Decoded again;
    const int64_t start = nowNs(cpu);
    decode(file, denom, &again, &pixels);
    *best = std::min(*best, static_cast<double>(nowNs(cpu) - start));
}

// ---- Rows and the summary ----

struct Row {
    std::string name, group;
    int width, height;
    unsigned denom;
    double ns;
    int64_t units, ordinaryUnits, budget;  // charged; JpegCost::ordinary and ::budget
    double ordinaryNs;                     // the ordinary file's time at the scale
    std::vector<int64_t> counts;           // of each of the model's terms

    double unitsPerNs() const { return static_cast<double>(units) / ns; }
    double timeTimes() const { return ns / ordinaryNs; }
    double unitsTimes() const { return static_cast<double>(units) / static_cast<double>(ordinaryUnits); }
    bool accepted() const { return units <= budget; }
};

struct Report {
    bool csv;
    std::vector<Row> rows;
    std::vector<std::string> failures;

    void header() const {
        if (csv) {
            std::printf(
                "name,group,width,height,scale,ms,units,units_per_ns,time_vs_ordinary,units_vs_ordinary,accepted");
            for (int t = 0; t < JpegCost::kTerms; ++t)
                std::printf(",%s", JpegCost::name(static_cast<JpegCost::Term>(t)));
            std::printf("\n");
        } else
            std::printf("%-62s %11s %5s %9s %12s %7s %7s %7s %s\n", "file", "size", "scale", "ms", "units", "u/ns",
                        "t/ord", "u/ord", "accepted");
    }

    void add(Row row) {
        const std::string size = std::to_string(row.width) + "x" + std::to_string(row.height);
        const std::string scale = "1/" + std::to_string(row.denom);
        if (csv) {
            std::printf("%s,%s,%d,%d,%s,%.4f,%lld,%.4f,%.3f,%.3f,%s", row.name.c_str(), row.group.c_str(), row.width,
                        row.height, scale.c_str(), row.ns / 1e6, static_cast<long long>(row.units), row.unitsPerNs(),
                        row.timeTimes(), row.unitsTimes(), row.accepted() ? "yes" : "no");
            for (int64_t n : row.counts) std::printf(",%lld", static_cast<long long>(n));  // to fit the prices to
            std::printf("\n");
        } else
            std::printf("%-62s %11s %5s %9.3f %12lld %7.3f %7.2f %7.2f %s\n", row.name.c_str(), size.c_str(),
                        scale.c_str(), row.ns / 1e6, static_cast<long long>(row.units), row.unitsPerNs(),
                        row.timeTimes(), row.unitsTimes(), row.accepted() ? "yes" : "no");
        std::fflush(stdout);
        rows.push_back(std::move(row));
    }

    void failed(const std::string& name, unsigned denom) {
        const std::string what = name + " at 1/" + std::to_string(denom);
        std::printf("%s%s FAILED TO DECODE\n", csv ? "# " : "", what.c_str());
        failures.push_back(what);
    }

    // The summary's lines, after `#` in CSV.
    void line(const std::string& text) const { std::printf("%s%s\n", csv ? "# " : "", text.c_str()); }

    std::string describe(const Row& r) const {
        char buf[256];
        std::snprintf(buf, sizeof buf, "%-62s 1/%u  %8.3f u/ns  %6.2f x time  %6.2f x units  %s", r.name.c_str(),
                      r.denom, r.unitsPerNs(), r.timeTimes(), r.unitsTimes(), r.accepted() ? "accepted" : "refused");
        return buf;
    }

    void summary() const {
        if (rows.empty()) {
            line("no rows");
            return;
        }
        char buf[512];
        line("");
        auto [low, high] = std::minmax_element(
            rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.unitsPerNs() < b.unitsPerNs(); });
        std::vector<double> perNs;
        for (const Row& r : rows) perNs.push_back(r.unitsPerNs());
        std::sort(perNs.begin(), perNs.end());
        std::snprintf(buf, sizeof buf,
                      "Spread of units per ns over %zu rows: %.3f (largest %.3f, smallest %.3f, median %.3f); both "
                      "promises need at most %.3f",
                      rows.size(), high->unitsPerNs() / low->unitsPerNs(), high->unitsPerNs(), low->unitsPerNs(),
                      perNs[perNs.size() / 2], 5.0 / 3);
        line(buf);

        line("");
        line("By scale:");
        for (unsigned denom : kScales) {
            double lo = std::numeric_limits<double>::max(), hi = 0;
            for (const Row& r : rows)
                if (r.denom == denom) {
                    lo = std::min(lo, r.unitsPerNs());
                    hi = std::max(hi, r.unitsPerNs());
                }
            if (hi == 0) continue;
            std::snprintf(buf, sizeof buf, "  1/%u  spread %6.3f  (%.3f to %.3f u/ns)", denom, hi / lo, lo, hi);
            line(buf);
        }

        struct Group {
            int rows = 0;
            double lo = std::numeric_limits<double>::max(), hi = 0;
        };
        std::map<std::string, Group> groups;
        for (const Row& r : rows) {
            Group& g = groups[r.group];
            ++g.rows;
            g.lo = std::min(g.lo, r.unitsPerNs());
            g.hi = std::max(g.hi, r.unitsPerNs());
        }
        std::vector<std::pair<std::string, Group>> byLow(groups.begin(), groups.end());
        std::sort(byLow.begin(), byLow.end(), [](auto& a, auto& b) { return a.second.lo < b.second.lo; });
        line("");
        line("By group (coding, script, colour space), lowest units per ns first:");
        for (const auto& [name, g] : byLow) {
            std::snprintf(buf, sizeof buf, "  %-58s %4d rows  %7.3f to %7.3f u/ns  spread %6.3f", name.c_str(), g.rows,
                          g.lo, g.hi, g.hi / g.lo);
            line(buf);
        }

        std::vector<const Row*> sorted;
        for (const Row& r : rows) sorted.push_back(&r);
        std::sort(sorted.begin(), sorted.end(),
                  [](const Row* a, const Row* b) { return a->unitsPerNs() > b->unitsPerNs(); });
        const size_t shown = std::min<size_t>(12, sorted.size());
        line("");
        line("Highest units per ns (charged most for their time):");
        for (size_t i = 0; i < shown; ++i) line("  " + describe(*sorted[i]));
        line("Lowest units per ns (charged least for their time):");
        for (size_t i = sorted.size() - shown; i < sorted.size(); ++i) line("  " + describe(*sorted[i]));

        line("");
        int broken = 0;
        line("Refused, though within 3 times an ordinary file's time:");
        for (const Row& r : rows)
            if (!r.accepted() && r.timeTimes() <= 3) {
                line("  " + describe(r));
                ++broken;
            }
        line("Accepted, though past 5 times an ordinary file's time:");
        for (const Row& r : rows)
            if (r.accepted() && r.timeTimes() > 5) {
                line("  " + describe(r));
                ++broken;
            }
        std::snprintf(buf, sizeof buf, "%d rows break a promise", broken);
        line(buf);
        if (!failures.empty()) {
            line("");
            line("Failed to decode:");
            for (const std::string& f : failures) line("  " + f);
        }
    }
};

// ---- Small seeds for the image fuzzer ----

// Small files of every coding and script over grey, YCbCr 4:2:0 and 4:2:2,
// RGB, CMYK and YCCK, each after fuzz/image.cpp's six bytes (rescale into a
// 64 x 64 box, the largest pixel limit), written into `folder`.
int writeSeeds(const std::string& folder) {
    struct Seed {
        const char* name;
        std::function<std::string()> make;
    };
    // At quality 50, so that all but those of many scans decode within the
    // budget.
    const auto small = [](const Colour& colour, bool arithmetic, Kind kind, int al, int w, int h, int restart = 0) {
        return pictureFile(colour, arithmetic, kind, al, Content::Photo, 50, w, h, restart).make;
    };
    // Arithmetic-coded, its bands ending before its data does.
    const auto pastTheBand = [] {
        Script s = {oneOf(0, 0, 0, 0, 0), oneOf(0, 1, 63, 0, 4)};
        for (int bit = 4; bit > 0; --bit) s.push_back(oneOf(0, 1, 63, bit, bit - 1));
        return withAcBandsEndingAt(
            platform::testing::jpegLayoutCoefficientFile(
                32, 32, kGrey.layout, [](int, int x, int y, JCOEF* block) { block[63] = (x + y) % 2 ? 48 : 0; }, s,
                true, 1),
            62);
    };
    // Empty scans of every coefficient refined, a restart at every block.
    const auto emptyScans = [] {
        return platform::testing::jpegLayoutCoefficientFile(
            24, 24, kGrey.layout, [](int, int, int, JCOEF* block) { block[0] = 40; }, eachCoefficientRefined(1, 2, 80),
            false, 1);
    };
    const Seed seeds[] = {
        {"jpeg-huffman-sequential-grey", small(kGrey, false, Kind::Sequential, 0, 48, 48)},
        {"jpeg-huffman-sequential-ycck", small(kYcck, false, Kind::Sequential, 0, 40, 33)},
        {"jpeg-huffman-progressive-ycc422", small(kYcc422, false, Kind::Progressive, 0, 48, 40)},
        {"jpeg-huffman-progressive-rgb", small(kRgb, false, Kind::Progressive, 0, 33, 24)},
        {"jpeg-huffman-progressive-cmyk", small(kCmyk, false, Kind::Progressive, 0, 24, 24)},
        {"jpeg-huffman-approx-bands-grey", small(kGrey, false, Kind::ApproxBands, 4, 48, 48)},
        {"jpeg-huffman-approx-bands-ycck", small(kYcck, false, Kind::ApproxBands, 2, 17, 16)},
        {"jpeg-huffman-many-bands-grey", small(kGrey, false, Kind::Bands40, 0, 24, 24)},
        {"jpeg-huffman-component-scans-ycc420", small(kYcc420, false, Kind::ComponentScans, 0, 48, 48)},
        {"jpeg-huffman-component-progressive-cmyk", small(kCmyk, false, Kind::ComponentProgressions, 0, 24, 17)},
        {"jpeg-huffman-restarts-sequential-ycc420", small(kYcc420, false, Kind::Sequential, 0, 40, 40, 1)},
        {"jpeg-huffman-restarts-progressive-grey", small(kGrey, false, Kind::Progressive, 0, 48, 31, -1)},
        {"jpeg-huffman-empty-scans-restarts-grey", emptyScans},
        {"jpeg-arith-sequential-grey", small(kGrey, true, Kind::Sequential, 0, 48, 48)},
        {"jpeg-arith-sequential-cmyk", small(kCmyk, true, Kind::Sequential, 0, 32, 32)},
        {"jpeg-arith-progressive-ycc420", small(kYcc420, true, Kind::Progressive, 0, 48, 48)},
        {"jpeg-arith-progressive-ycck", small(kYcck, true, Kind::Progressive, 0, 40, 40)},
        {"jpeg-arith-progressive-rgb", small(kRgb, true, Kind::Progressive, 0, 31, 45)},
        {"jpeg-arith-approx-each-grey", small(kGrey, true, Kind::ApproxEach, 2, 32, 32)},
        {"jpeg-arith-approx-bands-ycc422", small(kYcc422, true, Kind::ApproxBands, 6, 48, 32)},
        {"jpeg-arith-many-bands-grey", small(kGrey, true, Kind::Bands63, 0, 40, 40)},
        {"jpeg-arith-component-scans-rgb", small(kRgb, true, Kind::ComponentScans, 0, 40, 24)},
        {"jpeg-arith-component-progressive-ycc422", small(kYcc422, true, Kind::ComponentProgressions, 0, 48, 24)},
        {"jpeg-arith-restarts-progressive-ycc420", small(kYcc420, true, Kind::Progressive, 0, 48, 48, 2)},
        {"jpeg-arith-restarts-sequential-cmyk", small(kCmyk, true, Kind::Sequential, 0, 24, 24, -1)},
        {"jpeg-arith-past-the-band-restarts-grey", pastTheBand},
    };
    const std::string prefix("\x00\x00\x40\x00\x40\x00", 6);
    for (const Seed& seed : seeds) {
        const std::string file = seed.make();
        const std::filesystem::path path = std::filesystem::path(folder) / (std::string(seed.name) + ".bin");
        std::ofstream(path, std::ios::binary) << prefix << file;
        std::printf("%-50s %6zu bytes\n", path.filename().c_str(), prefix.size() + file.size());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // libjpeg takes a progressive file's coefficients from malloc, and glibc
    // maps large blocks afresh (page faults and all) or reuses them as its
    // thresholds move with what came before: with them fixed, every file's
    // memory comes already mapped, as in the app that decodes picture after
    // picture, and no file's time hangs on the order of the corpus.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    int runs = 5;
    std::string only;
    bool quick = false, cpu = false, csv = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else if (arg == "--quick") {
            quick = true;
        } else if (arg == "--cpu") {
            cpu = true;
        } else if (arg == "--csv") {
            csv = true;
        } else if (arg == "--write-seeds" && i + 1 < argc) {  // the image fuzzer's JPEG seeds
            return writeSeeds(argv[++i]);
        } else {
            std::fprintf(stderr,
                         "usage: jpeg_cost_calibration [--runs N] [--only SUBSTRING] [--quick] [--cpu] [--csv]\n");
            return 2;
        }
    }
    if (quick) runs = 1;
    const auto started = std::chrono::steady_clock::now();
    // Every file first, with the ordinary file of each size, colour space and
    // sampling before the first that needs it.
    std::vector<Entry> entries;
    std::map<std::string, size_t> ordinaries;
    for (const FileSpec& f : corpus(quick)) {
        if (!only.empty() && f.name.find(only) == std::string::npos) continue;
        const std::string ordinaryName =
            std::string("ordinary-") + f.colour->name + "-" + std::to_string(f.width) + "x" + std::to_string(f.height);
        auto found = ordinaries.find(ordinaryName);
        if (found == ordinaries.end()) {
            found = ordinaries.emplace(ordinaryName, entries.size()).first;
            entries.push_back({ordinaryName,
                               std::string("ordinary ") + f.colour->name,
                               ordinaryFile(*f.colour, f.width, f.height),
                               entries.size(),
                               {}});
        }
        entries.push_back({f.name, f.group, f.make(), found->second, {}});
    }
    std::fprintf(stderr, "%zu files written in %.0f s\n", entries.size(),
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    // Each file at each scale decoded once for its units (and to warm up),
    // then timed once a pass: the passes spread each file's runs over the
    // whole session, as the machine's other work comes and goes. No decode
    // follows one of the same data: the processor's branch predictor learns
    // a small file decoded over and over (a 48 x 48 arithmetic-coded one took
    // 240 us at best of ten decodes back to back, 130 us of 3000), and the
    // app decodes a file once. So a pass takes every file at one scale, then
    // every file at the next.
    std::vector<uint32_t> pixels;
    for (Entry& e : entries)
        for (size_t s = 0; s < 4; ++s) e.at[s].ok = decode(e.file, kScales[s], &e.at[s].decoded, &pixels);
    for (int run = 0; run < runs; ++run) {
        std::fprintf(stderr, "run %d of %d\n", run + 1, runs);
        for (size_t s = 0; s < 4; ++s)
            for (Entry& e : entries)
                if (e.at[s].ok) sample(e.file, kScales[s], cpu, &e.at[s].ns);
    }
    Report report{csv, {}, {}};
    report.header();
    for (const Entry& e : entries)
        for (size_t s = 0; s < 4; ++s) {
            const Entry::Scale& at = e.at[s];
            const Entry::Scale& ordinary = entries[e.ordinary].at[s];
            if (!at.ok) {
                report.failed(e.name, kScales[s]);
                continue;
            }
            if (!ordinary.ok) continue;
            report.add({e.name, e.group, at.decoded.width, at.decoded.height, kScales[s], at.ns, at.decoded.units,
                        at.decoded.ordinary, at.decoded.budget, ordinary.ns, at.decoded.counts});
        }
    report.summary();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char buf[128];
    std::snprintf(buf, sizeof buf, "%zu rows in %.0f s, best of %d run%s (%s)", report.rows.size(), seconds, runs,
                  runs == 1 ? "" : "s", cpu ? "thread processor time" : "steady clock");
    report.line(buf);
    return report.failures.empty() ? 0 : 1;
}
