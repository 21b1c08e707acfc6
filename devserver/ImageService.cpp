/*
 * Serves generated placeholder pictures under kImagePrefix. imageShapeOf reads a size and a format
 * from the path's suffix, draw paints a cairo surface, and encodePng or encodeJpeg turns it into
 * bytes. The colour depends only on the name without its suffix, so every size of one picture
 * shares a colour.
 */
#include "devserver/ImageService.h"

#include <cairo.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <vector>

namespace devserver {

namespace {

constexpr int kDefaultWidth = 640, kDefaultHeight = 480;
constexpr int kIndexWidth = 300, kIndexHeight = 400;
constexpr int kListWidth = 240, kListHeight = 180;

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string lowerShapeName(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Example: "200" gives 200, "0" gives 1, and a seven-digit run gives kMaxImageSide without being
// parsed.
int side(const std::string& digits) {
    // Long digit runs would overflow stoi; anything that long is capped anyway.
    if (digits.size() > 6) return kMaxImageSide;
    return std::clamp(std::stoi(digits), 1, kMaxImageSide);
}

// 32-bit FNV-1a of the name: each byte is xored in, then the hash is multiplied.
uint32_t fnv1a(const std::string& text) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
    return hash;
}

// A calm colour from the name, a lighter frame and a diagonal, so pictures of
// different paths are told apart at a glance.
cairo_surface_t* draw(const ImageShape& shape) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, shape.width, shape.height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    uint32_t hash = fnv1a(shape.name);
    // Each channel takes 8 bits of the hash and lands between 0.3 and 0.8, so a picture is never
    // black or white.
    double r = 0.3 + 0.5 * ((hash >> 16) & 0xff) / 255.0;
    double g = 0.3 + 0.5 * ((hash >> 8) & 0xff) / 255.0;
    double b = 0.3 + 0.5 * (hash & 0xff) / 255.0;
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_paint(cr);
    // The line is a fortieth of the shorter side and at least 1 pixel: 12 for the 640 by 480
    // default.
    double line = std::max(1.0, std::min(shape.width, shape.height) / 40.0);
    cairo_set_line_width(cr, line);
    cairo_set_source_rgb(cr, std::min(1.0, r + 0.2), std::min(1.0, g + 0.2), std::min(1.0, b + 0.2));
    // The frame is inset by half a line so the whole stroke stays inside the picture.
    cairo_rectangle(cr, line / 2, line / 2, shape.width - line, shape.height - line);
    cairo_move_to(cr, 0, shape.height);
    cairo_line_to(cr, shape.width, 0);
    cairo_stroke(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

// cairo's write callback, which appends each chunk to the std::string passed as closure.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

std::string encodePng(cairo_surface_t* surface) {
    std::string out;
    // Answers empty when cairo reports a write failure.
    if (cairo_surface_write_to_png_stream(surface, appendBytes, &out) != CAIRO_STATUS_SUCCESS) return {};
    return out;
}

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Replaces libjpeg's default error exit with a jump back to encodeJpeg's setjmp.
void jpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

std::string encodeJpeg(cairo_surface_t* surface) {
    int width = cairo_image_surface_get_width(surface);
    int height = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* pixels = cairo_image_surface_get_data(surface);

    // Everything libjpeg may abandon by longjmp is plain memory owned here.
    jpeg_compress_struct info{};
    JpegError error{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // One RGB row, reused for every scanline.
    std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegFail;
    // This point is reached again by longjmp from jpegFail. It destroys the compressor, frees any
    // output buffer and answers empty.
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&info);
    // libjpeg allocates the output buffer and sets size. The buffer is released with std::free.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // Quality 85, with baseline-compatible tables.
    jpeg_set_quality(&info, 85, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // RGB24 keeps each pixel as a native-endian 32-bit 0x00RRGGBB.
        const auto* source =
            reinterpret_cast<const uint32_t*>(pixels + static_cast<size_t>(info.next_scanline) * stride);
        for (int x = 0; x < width; ++x) {
            // Unpacks red, green and blue from the 32-bit pixel and drops the unused top byte.
            row[x * 3] = static_cast<unsigned char>(source[x] >> 16);
            row[x * 3 + 1] = static_cast<unsigned char>(source[x] >> 8);
            row[x * 3 + 2] = static_cast<unsigned char>(source[x]);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

}  // namespace

// An "@<h>h_<w>w_2e" suffix at the end sets height, then width. "@!index-scal-img" and
// "@!list-scal-img" pick fixed sizes. Any other "@!" style is cut off and the 640 by 480 default
// kept. Example: "a.jpg@120h_80w_2e" gives the name "a.jpg", 80 wide, 120 high, JPEG.
ImageShape imageShapeOf(const std::string& path) {
    static const std::regex sized(R"(@(\d+)h_(\d+)w_2e$)");
    ImageShape shape{path, kDefaultWidth, kDefaultHeight, false};
    std::smatch match;
    if (std::regex_search(path, match, sized)) {
        shape.name = path.substr(0, static_cast<size_t>(match.position(0)));
        shape.height = side(match[1]);
        shape.width = side(match[2]);
    } else if (endsWith(path, "@!index-scal-img")) {
        shape.name = path.substr(0, path.size() - std::string("@!index-scal-img").size());
        shape.width = kIndexWidth;
        shape.height = kIndexHeight;
    } else if (endsWith(path, "@!list-scal-img")) {
        shape.name = path.substr(0, path.size() - std::string("@!list-scal-img").size());
        shape.width = kListWidth;
        shape.height = kListHeight;
    } else if (auto at = path.rfind("@!"); at != std::string::npos) {
        shape.name = path.substr(0, at);  // a style the service does not know: the plain size
    }
    std::string name = lowerShapeName(shape.name);
    // JPEG is chosen by the name's extension in any letter case; every other name gives PNG.
    shape.jpeg = endsWith(name, ".jpg") || endsWith(name, ".jpeg");
    return shape;
}

std::string renderImage(const ImageShape& shape) {
    // Sizes outside 1 to kMaxImageSide answer empty, which the service turns into a 500.
    if (shape.width < 1 || shape.height < 1 || shape.width > kMaxImageSide || shape.height > kMaxImageSide) return {};
    cairo_surface_t* surface = draw(shape);
    if (!surface) return {};
    std::string out = shape.jpeg ? encodeJpeg(surface) : encodePng(surface);
    cairo_surface_destroy(surface);
    return out;
}

void addImageService(ApiRouter& router) {
    router.addRaw(kImagePrefix, [](const RawRequest& request, ServerState&) {
        RawReply reply;
        // Only GET draws a picture. Other methods answer 405 with an empty body.
        if (request.method != "GET") {
            reply.status = 405;
            reply.contentType = "text/plain";
            return reply;
        }
        // The path after kImagePrefix names the picture.
        ImageShape shape = imageShapeOf(request.path.substr(std::string(kImagePrefix).size()));
        reply.body = renderImage(shape);
        if (reply.body.empty()) {
            reply.status = 500;
            reply.contentType = "text/plain";
            return reply;
        }
        reply.contentType = shape.jpeg ? "image/jpeg" : "image/png";
        return reply;
    });
}

}  // namespace devserver
