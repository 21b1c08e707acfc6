// Makes the app's placeholder images: for each line "name width height [scales]"
// of the list, a plain picture of the given size in points (a tint taken from
// the name, a frame, a cross and the name written small), as PNG or JPEG by the
// name's extension. The name is written with Pango in a CJK font, so Chinese
// names read as Chinese.
//
//   make_placeholders <images.txt> <output folder>
//
// A name carrying "@2x"/"@3x" is made at that scale only; any other name at
// each listed scale (default 1,2,3) as name.ext, name@2x.ext, name@3x.ext.
// A file that an entry names explicitly is never overwritten by another
// entry's scaled copy.

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
// clang-format on

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics/FontConfig.h"

namespace fs = std::filesystem;

namespace {

struct Entry {
    std::string name;
    double width = 0;
    double height = 0;
    std::vector<int> scales;
};

struct Output {
    std::string file;
    std::string label;
    int pixelWidth;
    int pixelHeight;
    int scale;
};

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The scale a name carries in "@<n>x" just before its extension, else 0.
int ownScale(const std::string& name) {
    auto dot = name.rfind('.');
    std::string stem = name.substr(0, dot);
    if (stem.size() > 3 && stem[stem.size() - 3] == '@' && stem.back() == 'x' && std::isdigit(stem[stem.size() - 2]))
        return stem[stem.size() - 2] - '0';
    return 0;
}

std::vector<Entry> readList(const std::string& path, bool& ok) {
    std::ifstream in(path);
    ok = static_cast<bool>(in);
    std::vector<Entry> out;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Entry e;
        std::string scales;
        if (!(fields >> e.name >> e.width >> e.height) || e.width <= 0 || e.height <= 0) {
            std::fprintf(stderr, "%s:%d: expected: name width height [scales]\n", path.c_str(), number);
            ok = false;
            continue;
        }
        fields >> scales;
        if (scales.empty()) scales = "1,2,3";
        std::stringstream list(scales);
        for (std::string s; std::getline(list, s, ',');)
            if (!s.empty()) e.scales.push_back(std::stoi(s));
        out.push_back(e);
    }
    return out;
}

// The same families and fonts the app's display uses, whatever else the
// machine has: the pictures are the same on every machine.
constexpr const char* kFontFamilies = "WenQuanYi Micro Hei,DejaVu Sans,Noto Color Emoji";

PangoFontMap* fontMap() {
    static PangoFontMap* map = [] {
        PangoFontMap* m = pango_cairo_font_map_new();
        if (FcConfig* config = platform::fontconfig::config(); config && PANGO_IS_FC_FONT_MAP(m))
            pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(m), config);
        return m;
    }();
    return map;
}

uint32_t hashOf(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

cairo_surface_t* draw(const Output& o) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, o.pixelWidth, o.pixelHeight);
    cairo_t* cr = cairo_create(surface);
    uint32_t h = hashOf(o.label);
    // A light tint, different for each name, stable from build to build.
    double r = 0.55 + 0.4 * ((h & 0xFF) / 255.0), g = 0.55 + 0.4 * (((h >> 8) & 0xFF) / 255.0),
           b = 0.55 + 0.4 * (((h >> 16) & 0xFF) / 255.0);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_paint(cr);
    double w = o.pixelWidth, hh = o.pixelHeight, line = std::max(1, o.scale);
    cairo_set_source_rgb(cr, r * 0.6, g * 0.6, b * 0.6);
    cairo_set_line_width(cr, line);
    cairo_rectangle(cr, line / 2, line / 2, w - line, hh - line);
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, w, hh);
    cairo_move_to(cr, w, 0);
    cairo_line_to(cr, 0, hh);
    cairo_stroke(cr);
    // The name, small, when there is room for it; through Pango in a CJK
    // font, so Chinese names read as Chinese.
    double size = std::min(10.0 * o.scale, hh * 0.4);
    if (size >= 6) {
        PangoContext* context = pango_font_map_create_context(fontMap());
        pango_cairo_update_context(cr, context);
        PangoLayout* layout = pango_layout_new(context);
        g_object_unref(context);
        PangoFontDescription* font = pango_font_description_from_string(kFontFamilies);
        pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_text(layout, o.label.c_str(), -1);
        PangoRectangle ink, logical;
        pango_layout_get_pixel_extents(layout, &ink, &logical);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        cairo_move_to(cr, std::max(line, (w - logical.width) / 2), (hh - logical.height) / 2);
        pango_cairo_show_layout(cr, layout);
        pango_font_description_free(font);
        g_object_unref(layout);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

bool writeJpeg(cairo_surface_t* surface, const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, f);
    info.image_width = static_cast<JDIMENSION>(w);
    info.image_height = static_cast<JDIMENSION>(h);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 85, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
    while (info.next_scanline < info.image_height) {
        auto* px = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(info.next_scanline) * stride);
        for (int x = 0; x < w; ++x) {
            row[x * 3] = (px[x] >> 16) & 0xFF;
            row[x * 3 + 1] = (px[x] >> 8) & 0xFF;
            row[x * 3 + 2] = px[x] & 0xFF;
        }
        unsigned char* rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_placeholders <images.txt> <output folder>\n");
        return 2;
    }
    bool ok = true;
    auto entries = readList(argv[1], ok);
    if (!ok) return 1;
    fs::path outDir(argv[2]);
    std::error_code ec;
    fs::create_directories(outDir, ec);

    std::set<std::string> explicitNames;
    for (auto& e : entries)
        if (ownScale(e.name) > 0 || e.scales == std::vector<int>{1}) explicitNames.insert(e.name);

    std::vector<Output> outputs;
    for (auto& e : entries) {
        auto dot = e.name.rfind('.');
        std::string stem = e.name.substr(0, dot), ext = dot == std::string::npos ? ".png" : e.name.substr(dot);
        if (int s = ownScale(e.name)) {
            outputs.push_back({e.name, e.name, static_cast<int>(std::lround(e.width * s)),
                               static_cast<int>(std::lround(e.height * s)), s});
            continue;
        }
        for (int s : e.scales) {
            std::string file = s == 1 ? stem + ext : stem + "@" + std::to_string(s) + "x" + ext;
            if (file != e.name && explicitNames.count(file)) continue;
            outputs.push_back({file, e.name, static_cast<int>(std::lround(e.width * s)),
                               static_cast<int>(std::lround(e.height * s)), s});
        }
    }
    for (auto& o : outputs) {
        cairo_surface_t* surface = draw(o);
        std::string path = (outDir / fs::u8path(o.file)).string();
        bool written = endsWith(o.file, ".jpg") || endsWith(o.file, ".jpeg")
                           ? writeJpeg(surface, path)
                           : cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(surface);
        if (!written) {
            std::fprintf(stderr, "make_placeholders: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
