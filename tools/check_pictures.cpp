// Checks the pictures a console script takes: every `shot FILE.png` line of
// the script names a PNG under the folder the script ran in, of the screen's
// pixel size, that is not blank (not one colour nearly everywhere). A comment
// line `#area X,Y,W,H` (points) before a shot names a part of that picture that
// must not be one flat colour either, such as a picture loaded from the network.
// A line `#colour X,Y RRGGBB` (a point, a colour in hex) before a shot names
// the colour the picture must have there, within a few steps a channel, such
// as a control's state that the outline prints but only the picture shows.
//
//   check_pictures <script.pavo> <folder> <width>x<height>[@<scale>]
//
// The scale (pixels a point, 1 when not given) turns areas into pixels. Prints
// one line per picture and exits non-zero when any fails.

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

std::string trim(const std::string& text) {
    auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

struct Area {
    double x = 0, y = 0, width = 0, height = 0;
};

struct Probe {
    double x = 0, y = 0;
    unsigned colour = 0;  // 0xRRGGBB
};

struct Shot {
    std::string file;
    std::vector<Area> areas;
    std::vector<Probe> probes;
};

// Antialiasing and colour rounding move a filled colour by a step or two.
constexpr int kColourTolerance = 8;

// The commonest colour's share of the pixels in [x0, x1) x [y0, y1), in every
// second row and column, with how many colours there are.
struct Colours {
    size_t count = 0;
    long most = 0;
    long total = 0;
};

Colours colours(cairo_surface_t* png, int x0, int y0, int x1, int y1) {
    std::map<uint32_t, long> counts;
    const unsigned char* data = cairo_image_surface_get_data(png);
    int stride = cairo_image_surface_get_stride(png);
    for (int y = y0; y < y1; y += 2)
        for (int x = x0; x < x1; x += 2)
            ++counts[reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride)[x]];
    Colours c;
    c.count = counts.size();
    for (auto& [colour, n] : counts) {
        c.total += n;
        c.most = std::max(c.most, n);
    }
    return c;
}

std::string share(const Colours& c) {
    return std::to_string(c.count) + " colours, the commonest on " +
           std::to_string(c.most * 100 / std::max(1L, c.total)) + "% of it";
}

// Empty when the picture passes, else why not.
std::string hex(unsigned rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "%06X", rgb & 0xFFFFFFu);
    return text;
}

std::string check(const std::string& path, int width, int height, double scale, const Shot& shot) {
    if (!std::filesystem::is_regular_file(std::filesystem::u8path(path))) return "missing";
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    std::string why;
    if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
        why = std::string("not a readable PNG: ") + cairo_status_to_string(cairo_surface_status(png));
    } else {
        int w = cairo_image_surface_get_width(png), h = cairo_image_surface_get_height(png);
        if (w != width || h != height) {
            why = std::to_string(w) + "x" + std::to_string(h) + " pixels, not " + std::to_string(width) + "x" +
                  std::to_string(height);
        } else {
            // A blank picture is one colour nearly everywhere.
            Colours whole = colours(png, 0, 0, w, h);
            if (whole.count < 16 || whole.most > whole.total * 98 / 100) why = "blank: " + share(whole);
            // An area still waiting for its picture is one flat colour.
            for (const auto& area : shot.areas) {
                if (!why.empty()) break;
                int x0 = std::clamp(static_cast<int>(area.x * scale), 0, w);
                int y0 = std::clamp(static_cast<int>(area.y * scale), 0, h);
                int x1 = std::clamp(static_cast<int>((area.x + area.width) * scale), 0, w);
                int y1 = std::clamp(static_cast<int>((area.y + area.height) * scale), 0, h);
                Colours part = colours(png, x0, y0, x1, y1);
                if (part.total == 0 || part.count < 2 || part.most >= part.total * 99 / 100)
                    why = "area " + std::to_string(x0) + "," + std::to_string(y0) + " to " + std::to_string(x1) + "," +
                          std::to_string(y1) + " is flat: " + share(part);
            }
            for (const auto& probe : shot.probes) {
                if (!why.empty()) break;
                int x = static_cast<int>(probe.x * scale), y = static_cast<int>(probe.y * scale);
                if (x < 0 || y < 0 || x >= w || y >= h) {
                    why = "point " + std::to_string(x) + "," + std::to_string(y) + " lies outside the picture";
                    break;
                }
                const unsigned char* data = cairo_image_surface_get_data(png);
                uint32_t pixel = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) *
                                                                              cairo_image_surface_get_stride(png))[x];
                bool near = true;
                for (int shift : {16, 8, 0})
                    near = near && std::abs(static_cast<int>((pixel >> shift) & 0xFF) -
                                            static_cast<int>((probe.colour >> shift) & 0xFF)) <= kColourTolerance;
                if (!near)
                    why = "point " + std::to_string(x) + "," + std::to_string(y) + " is " + hex(pixel) + ", not " +
                          hex(probe.colour);
            }
        }
    }
    cairo_surface_destroy(png);
    return why;
}

}  // namespace

int main(int argc, char** argv) {
    int width = 0, height = 0;
    double scale = 1;
    char rest = 0;
    int fields = argc == 4 ? std::sscanf(argv[3], "%dx%d@%lf%c", &width, &height, &scale, &rest) : 0;
    if ((fields != 2 && fields != 3) || width <= 0 || height <= 0 || !(scale > 0 && scale <= 16)) {
        std::fprintf(stderr, "usage: check_pictures <script.pavo> <folder> <width>x<height>[@<scale>]\n");
        return 2;
    }
    std::ifstream script(argv[1]);
    if (!script) {
        std::fprintf(stderr, "check_pictures: cannot read %s\n", argv[1]);
        return 2;
    }
    std::vector<Shot> shots;
    Shot next;  // what the next shot is checked for
    int lineNumber = 0;
    for (std::string line; std::getline(script, line);) {
        ++lineNumber;
        line = trim(line);
        if (line.rfind("#area ", 0) == 0) {
            Area a;
            char extra = 0;
            if (std::sscanf(line.c_str() + 6, "%lf,%lf,%lf,%lf%c", &a.x, &a.y, &a.width, &a.height, &extra) != 4 ||
                !(a.width > 0 && a.height > 0)) {
                std::fprintf(stderr, "check_pictures: %s:%d: write #area X,Y,W,H\n", argv[1], lineNumber);
                return 2;
            }
            next.areas.push_back(a);
        } else if (line.rfind("#colour ", 0) == 0) {
            Probe p;
            char extra = 0;
            if (std::sscanf(line.c_str() + 8, "%lf,%lf %6x%c", &p.x, &p.y, &p.colour, &extra) != 3) {
                std::fprintf(stderr, "check_pictures: %s:%d: write #colour X,Y RRGGBB\n", argv[1], lineNumber);
                return 2;
            }
            next.probes.push_back(p);
        } else if (line.rfind("shot ", 0) == 0) {
            next.file = trim(line.substr(5));
            shots.push_back(std::move(next));
            next = {};
        }
    }
    if (shots.empty()) {
        std::fprintf(stderr, "check_pictures: %s takes no pictures\n", argv[1]);
        return 1;
    }
    if (!next.areas.empty() || !next.probes.empty()) {
        std::fprintf(stderr, "check_pictures: %s: an #area or #colour line is followed by no shot\n", argv[1]);
        return 2;
    }
    int failed = 0;
    for (auto& shot : shots) {
        std::string path = (std::filesystem::u8path(argv[2]) / std::filesystem::u8path(shot.file)).string();
        std::string why = check(path, width, height, scale, shot);
        std::printf("%s %s%s%s\n", why.empty() ? "ok  " : "FAIL", path.c_str(), why.empty() ? "" : ": ", why.c_str());
        failed += !why.empty();
    }
    cairo_debug_reset_static_data();
    return failed ? 1 : 0;
}
