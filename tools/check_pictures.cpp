// Checks the pictures a console script takes: every `shot FILE.png` line of
// the script names a PNG under the folder the script ran in, of the screen's
// pixel size, that is not blank (not one colour nearly everywhere).
//
//   check_pictures <script.pavo> <folder> <width>x<height>
//
// Prints one line per picture and exits non-zero when any fails.

#include <cairo.h>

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

// Empty when the picture passes, else why not.
std::string check(const std::string& path, int width, int height) {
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
            std::map<uint32_t, long> counts;
            const unsigned char* data = cairo_image_surface_get_data(png);
            int stride = cairo_image_surface_get_stride(png);
            for (int y = 0; y < h; y += 2)
                for (int x = 0; x < w; x += 2)
                    ++counts[reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride)[x]];
            long total = 0, most = 0;
            for (auto& [colour, n] : counts) {
                total += n;
                most = std::max(most, n);
            }
            if (counts.size() < 16 || most > total * 98 / 100)
                why = "blank: " + std::to_string(counts.size()) + " colours, the commonest on " +
                      std::to_string(most * 100 / std::max(1L, total)) + "% of it";
        }
    }
    cairo_surface_destroy(png);
    return why;
}

}  // namespace

int main(int argc, char** argv) {
    int width = 0, height = 0;
    if (argc != 4 || std::sscanf(argv[3], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
        std::fprintf(stderr, "usage: check_pictures <script.pavo> <folder> <width>x<height>\n");
        return 2;
    }
    std::ifstream script(argv[1]);
    if (!script) {
        std::fprintf(stderr, "check_pictures: cannot read %s\n", argv[1]);
        return 2;
    }
    std::vector<std::string> files;
    for (std::string line; std::getline(script, line);) {
        line = trim(line);
        if (line.rfind("shot ", 0) == 0) files.push_back(trim(line.substr(5)));
    }
    if (files.empty()) {
        std::fprintf(stderr, "check_pictures: %s takes no pictures\n", argv[1]);
        return 1;
    }
    int failed = 0;
    for (auto& file : files) {
        std::string path = (std::filesystem::u8path(argv[2]) / std::filesystem::u8path(file)).string();
        std::string why = check(path, width, height);
        std::printf("%s %s%s%s\n", why.empty() ? "ok  " : "FAIL", path.c_str(), why.empty() ? "" : ": ", why.c_str());
        failed += !why.empty();
    }
    cairo_debug_reset_static_data();
    return failed ? 1 : 0;
}
