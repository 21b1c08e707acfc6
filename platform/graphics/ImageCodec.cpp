#include "platform/graphics/ImageCodec.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "platform/graphics/JpegCost.h"

namespace platform {

namespace {

unsigned byteAt(std::string_view b, size_t i) { return static_cast<unsigned char>(b[i]); }
unsigned be16(std::string_view b, size_t i) { return byteAt(b, i) << 8 | byteAt(b, i + 1); }
uint32_t be32(std::string_view b, size_t i) { return uint32_t(be16(b, i)) << 16 | be16(b, i + 2); }

bool sizeAllowed(int64_t w, int64_t h) { return w > 0 && h > 0 && w * h <= ImageCodec::kMaxPixels; }

std::optional<ImageCodec::Header> pngHeader(std::string_view b) {
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    if (b.size() < 24 || b.substr(0, 8) != std::string_view(kSignature, 8) || b.substr(12, 4) != "IHDR")
        return std::nullopt;
    uint32_t w = be32(b, 16), h = be32(b, 20);
    if (w > 0x7fffffff || h > 0x7fffffff || !sizeAllowed(w, h)) return std::nullopt;
    return ImageCodec::Header{ImageCodec::Kind::PNG, static_cast<int>(w), static_cast<int>(h)};
}

std::optional<ImageCodec::Header> jpegHeader(std::string_view b) {
    if (b.size() < 4 || byteAt(b, 0) != 0xFF || byteAt(b, 1) != 0xD8) return std::nullopt;
    size_t i = 2;
    while (i + 1 < b.size()) {
        if (byteAt(b, i) != 0xFF) return std::nullopt;
        while (i < b.size() && byteAt(b, i) == 0xFF) ++i;  // fill bytes
        if (i >= b.size()) break;
        unsigned marker = byteAt(b, i++);
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length
        if (marker == 0xD9 || marker == 0xDA || i + 2 > b.size()) return std::nullopt;
        unsigned len = be16(b, i);
        if (len < 2) return std::nullopt;
        bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof) {
            if (i + 7 > b.size()) return std::nullopt;
            unsigned h = be16(b, i + 3), w = be16(b, i + 5);
            if (!sizeAllowed(w, h)) return std::nullopt;
            return ImageCodec::Header{ImageCodec::Kind::JPEG, static_cast<int>(w), static_cast<int>(h)};
        }
        i += len;
    }
    return std::nullopt;
}

bool isLetter(unsigned c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The chunks of a PNG that Cairo's reader draws with, in their order, up to
// the end chunk: header, palette, transparency and image data; `kept` holds
// them when any other chunk was left out. libpng takes in every text, profile
// and the like, inflated, and keeps them until done (up to 8 MB a chunk and a
// thousand chunks), though Cairo never asks for them nor do they change its
// pixels. An unknown critical chunk stays for libpng to refuse. nullopt for a
// chunk that runs past the end of the bytes or PNG's length limit, a type that
// is not four letters, or no end chunk: libpng's sequential reader, as Cairo
// drives it, checks every chunk's header up to the end chunk and fails on
// those too.
std::optional<std::string_view> pngDrawnChunks(std::string_view b, std::string& kept) {
    size_t at = 8, keptUpTo = 0;  // what lies from keptUpTo to at is to be copied once a chunk is left out
    bool dropped = false;
    while (b.size() - at >= 12) {
        uint32_t length = be32(b, at);
        if (length > 0x7fffffffu || b.size() - at - 12 < length) return std::nullopt;
        std::string_view type = b.substr(at + 4, 4);
        size_t next = at + 12 + length;
        if (!std::all_of(type.begin(), type.end(), [](char c) { return isLetter(static_cast<unsigned char>(c)); }))
            return std::nullopt;
        bool ancillary = (byteAt(type, 0) & 0x20) != 0;
        if (ancillary && type != "tRNS") {
            if (!dropped) kept.reserve(b.size());
            kept.append(b.substr(keptUpTo, at - keptUpTo));
            dropped = true;
            keptUpTo = next;
        } else if (type == "IEND") {
            if (!dropped) return b.substr(0, next);
            kept.append(b.substr(keptUpTo, next - keptUpTo));
            return std::string_view(kept);
        }
        at = next;
    }
    return std::nullopt;
}

// Adam7: where each pass starts and how far apart its pixels lie.
constexpr int kPassX0[7] = {0, 4, 0, 2, 0, 1, 0};
constexpr int kPassDx[7] = {8, 8, 4, 4, 2, 2, 1};
constexpr int kPassY0[7] = {0, 0, 4, 0, 2, 0, 1};
constexpr int kPassDy[7] = {8, 8, 8, 4, 4, 2, 2};

struct PngRead {
    std::vector<uint32_t>* out;  // capacity for every pixel; grows a row at a time as rows come
    uint32_t width, height;
    bool interlaced;
    bool started;       // transforms set
    bool alpha;         // RGBA rows, else RGB with a filler byte
    uint64_t rowsLeft;  // rows (of every pass) not yet come
    bool ended;         // the end chunk read
};

void pngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngQuiet(png_structp, png_const_charp) {}

// The header and the chunks before the image data are in: the transforms
// Cairo 1.16 sets (palette and grey to 8-bit RGB, transparency to alpha, 16
// bits cut to 8, a filler byte after RGB), which make every row 8-bit RGBA or
// RGBX. Interlaced rows come a pass at a time and are placed here.
void pngInfo(png_structp png, png_infop info) {
    auto* r = static_cast<PngRead*>(png_get_progressive_ptr(png));
    if (r->started) return;  // image data again after another chunk: nothing more is inflated
    r->started = true;
    png_uint_32 w = 0, h = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_strip_16(png);
    if (depth < 8) png_set_packing(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    png_get_IHDR(png, info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
    if (w != r->width || h != r->height || depth != 8 ||
        (colour != PNG_COLOR_TYPE_RGB && colour != PNG_COLOR_TYPE_RGB_ALPHA) || png_get_rowbytes(png, info) != w * 4)
        png_error(png, "unexpected rows");
    r->alpha = colour == PNG_COLOR_TYPE_RGB_ALPHA;
    r->interlaced = interlace != PNG_INTERLACE_NONE;
    r->rowsLeft = 0;
    for (int pass = 0; pass < (r->interlaced ? 7 : 1); ++pass) {
        int x0 = r->interlaced ? kPassX0[pass] : 0;
        int y0 = r->interlaced ? kPassY0[pass] : 0, dy = r->interlaced ? kPassDy[pass] : 1;
        if (w > static_cast<uint32_t>(x0) && h > static_cast<uint32_t>(y0)) r->rowsLeft += (h - y0 + dy - 1) / dy;
    }
}

// Cairo's premultiplication: a * c / 255 to the nearest, as Cairo 1.16 works
// it out.
inline uint32_t premultiplied(const unsigned char* p) {
    uint32_t a = p[3];
    if (a == 0) return 0;
    uint32_t r = p[0], g = p[1], b = p[2];
    if (a != 0xff) {
        auto mul = [a](uint32_t c) {
            uint32_t t = a * c + 0x80;
            return (t + (t >> 8)) >> 8;
        };
        r = mul(r);
        g = mul(g);
        b = mul(b);
    }
    return a << 24 | r << 16 | g << 8 | b;
}

void pngRow(png_structp png, png_bytep row, png_uint_32 rowNumber, int pass) {
    auto* r = static_cast<PngRead*>(png_get_progressive_ptr(png));
    if (!row || r->rowsLeft == 0) return;
    uint32_t x0 = 0, dx = 1, y = rowNumber;
    if (r->interlaced) {
        if (pass < 0 || pass > 6) return;
        x0 = kPassX0[pass];
        dx = kPassDx[pass];
        y = kPassY0[pass] + rowNumber * kPassDy[pass];
    }
    if (y >= r->height) return;
    size_t end = (static_cast<size_t>(y) + 1) * r->width;
    if (r->out->size() < end) r->out->resize(end);  // within the capacity set aside
    uint32_t* dst = r->out->data() + static_cast<size_t>(y) * r->width;
    const unsigned char* p = row;
    if (r->alpha) {
        for (uint32_t x = x0; x < r->width; x += dx, p += 4) dst[x] = premultiplied(p);
    } else {
        for (uint32_t x = x0; x < r->width; x += dx, p += 4)
            dst[x] = 0xff000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    --r->rowsLeft;
}

void pngEnd(png_structp png, png_infop) { static_cast<PngRead*>(png_get_progressive_ptr(png))->ended = true; }

// Image data goes to libpng a piece at a time, so that it stops taking in the
// zlib stream soon after the last row; any other chunk goes in whole (libpng
// copies a chunk it has only part of, again with each piece that comes).
constexpr size_t kPngPiece = 4096;
// Once every row has come, the rest of the bytes goes in only if it is no more
// than this: the end of the zlib stream and the end chunk, as encoders write
// them, or a few KB of zeros after the rows.
constexpr size_t kPngSlack = 4096;

// libpng's push reader, where Cairo drives its sequential one: after the last
// row the sequential reader inflates the rest of the image data's zlib stream,
// 1 KB at a time, looking for its end (8 MB of compressed zeros there are 8 GB
// to inflate). The push reader stops inflating as soon as the stream gives
// anything past the last row (a row at most), but deflate blocks that give
// nothing (an empty block with a code of its own is 11 bytes, and zlib builds
// a table for each) it takes in up to the stream's end. So it gets the image
// data a piece at a time and, once every row has come, the rest of the file
// only when that is within the slack: then a zlib stream that stops without
// its end, a wrong CRC or a damaged end chunk fail the picture, as libpng
// reads them. Past the slack they go unread (the chunks' lengths and types
// were walked already) and the rows are drawn, as they are where the stream
// runs on past the image data, which Cairo refused after inflating it all.
// Errors fail as in Cairo; warnings and benign errors pass. Kept free of C++
// objects with destructors between setjmp and longjmp; `out` has room for
// every pixel; `bytes` is the signature and whole chunks up to the end chunk.
bool decodePngRows(std::string_view bytes, uint32_t width, uint32_t height, std::vector<uint32_t>* out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFail, pngQuiet);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    PngRead read{out, width, height, false, false, false, 0, false};
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_progressive_read_fn(png, &read, pngInfo, pngRow, pngEnd);
    auto* data = reinterpret_cast<png_bytep>(const_cast<char*>(bytes.data()));
    size_t at = 0, chunkAt = 8;  // fed up to `at`; the chunk that holds it starts at `chunkAt`
    bool cut = false;            // the rest left unread
    while (at < bytes.size()) {
        size_t to = std::min(bytes.size(), at + kPngPiece);
        if (read.started && read.rowsLeft == 0) {
            cut = bytes.size() - at > kPngSlack;
            if (cut) break;
            to = bytes.size();
        }
        while (chunkAt < to) {
            size_t end = chunkAt + 12 + be32(bytes, chunkAt);
            if (end > to) {
                if (bytes.substr(chunkAt + 4, 4) != "IDAT") to = end;
                break;
            }
            chunkAt = end;
        }
        png_process_data(png, info, data + at, to - at);
        at = to;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return (read.ended || cut) && read.started && read.rowsLeft == 0 &&
           out->size() == static_cast<size_t>(width) * height;
}

// Cairo's reader refuses a side past this (the most an image surface holds).
constexpr int kCairoMaxSide = 32767;

bool decodePng(std::string_view file, int& width, int& height, std::vector<uint32_t>& out) {
    auto header = pngHeader(file);
    if (!header || header->width > kCairoMaxSide || header->height > kCairoMaxSide) return false;
    std::string kept;
    auto bytes = pngDrawnChunks(file, kept);
    if (!bytes) return false;
    std::vector<uint32_t> pixels;
    pixels.reserve(static_cast<size_t>(header->width) * header->height);
    if (!decodePngRows(*bytes, header->width, header->height, &pixels)) return false;
    out = std::move(pixels);
    width = header->width;
    height = header->height;
    return true;
}

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void jpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void jpegQuiet(j_common_ptr) {}

// Kept free of C++ objects with destructors between setjmp and longjmp; the
// output vector lives in the caller. With `probe`, decodes at the scale it
// asks, charged without a limit, and tells what was charged.
bool decodeJpegInto(std::string_view bytes, int64_t maxPixels, int wantWidth, int wantHeight, int& width, int& height,
                    std::vector<uint32_t>* out, std::vector<unsigned char>* row, unsigned probeDenom = 0,
                    ImageCodec::JpegCharge* probe = nullptr) {
    jpeg_decompress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    err.mgr.output_message = jpegQuiet;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    // Among the scales whose output fits the pixel limit, the smallest that
    // still covers the wanted size, else the largest that fits; libjpeg then
    // never makes the full-size pixels.
    info.scale_num = 1;
    unsigned chosen = 0;
    for (unsigned denom : {1u, 2u, 4u, 8u}) {
        info.scale_denom = denom;
        jpeg_calc_output_dimensions(&info);
        if (static_cast<int64_t>(info.output_width) * info.output_height > maxPixels) continue;
        bool covers =
            static_cast<int>(info.output_width) >= wantWidth && static_cast<int>(info.output_height) >= wantHeight;
        if (covers) {
            chosen = denom;
            continue;
        }
        if (chosen == 0) chosen = denom;
        break;
    }
    info.scale_denom = probe ? probeDenom : chosen ? chosen : 8;
    jpeg_calc_output_dimensions(&info);
    // A progressive file keeps every coefficient of the full image; past what an
    // allowed image needs, libjpeg stops with an error instead of taking it.
    info.mem->max_memory_to_use = static_cast<long>(std::min<int64_t>(maxPixels, ImageCodec::kMaxPixels) * 8);
    int w = static_cast<int>(info.output_width), h = static_cast<int>(info.output_height);
    if (!sizeAllowed(w, h) || static_cast<int64_t>(w) * h > maxPixels) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // The decoding is charged as it goes: past five ordinary files it stops.
    const int64_t ordinary = JpegCost::ordinary(&info), budget = JpegCost::budget(&info);
    JpegCost cost(&info, probe ? std::numeric_limits<int64_t>::max() / 2 : budget);
    jpeg_start_decompress(&info);
    if (static_cast<int>(info.output_width) != w || static_cast<int>(info.output_height) != h) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    out->resize(static_cast<size_t>(w) * h);
    row->resize(static_cast<size_t>(w) * info.output_components);
    while (info.output_scanline < info.output_height) {
        size_t y = info.output_scanline;
        unsigned char* rows[1] = {row->data()};
        jpeg_read_scanlines(&info, rows, 1);
        uint32_t* dst = out->data() + y * w;
        const unsigned char* p = row->data();
        for (int x = 0; x < w; ++x) {
            uint32_t r, g, b;
            if (cmyk) {  // Adobe's inverted CMYK
                unsigned k = p[3];
                r = p[0] * k / 255;
                g = p[1] * k / 255;
                b = p[2] * k / 255;
                p += 4;
            } else {
                r = p[0];
                g = p[1];
                b = p[2];
                p += 3;
            }
            dst[x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    }
    jpeg_finish_decompress(&info);
    if (probe) {
        probe->units = cost.spent();
        probe->ordinary = ordinary;
        probe->budget = budget;
        probe->counts.resize(JpegCost::kTerms);
        for (int t = 0; t < JpegCost::kTerms; ++t) probe->counts[t] = cost.count(static_cast<JpegCost::Term>(t));
        probe->width = w;
        probe->height = h;
    }
    jpeg_destroy_decompress(&info);
    width = w;
    height = h;
    return true;
}

// The size of a width x height picture fitted inside a box, keeping its
// shape; unchanged when it already fits.
void fitInside(int width, int height, int maxWidth, int maxHeight, int& outWidth, int& outHeight) {
    outWidth = width;
    outHeight = height;
    if (width <= maxWidth && height <= maxHeight) return;
    double scale = std::min(static_cast<double>(maxWidth) / width, static_cast<double>(maxHeight) / height);
    outWidth = std::clamp(static_cast<int>(width * scale + 0.5), 1, maxWidth);
    outHeight = std::clamp(static_cast<int>(height * scale + 0.5), 1, maxHeight);
}

// Averages each target pixel over the source pixels it covers. Premultiplied
// ARGB averages channel by channel.
std::vector<uint32_t> scaleDown(const std::vector<uint32_t>& source, int width, int height, int toWidth, int toHeight) {
    std::vector<uint32_t> out(static_cast<size_t>(toWidth) * toHeight);
    std::vector<int> x0(toWidth + 1);
    for (int x = 0; x <= toWidth; ++x) x0[x] = static_cast<int>(static_cast<int64_t>(x) * width / toWidth);
    for (int ty = 0; ty < toHeight; ++ty) {
        int y0 = static_cast<int>(static_cast<int64_t>(ty) * height / toHeight);
        int y1 = std::max(y0 + 1, static_cast<int>(static_cast<int64_t>(ty + 1) * height / toHeight));
        for (int tx = 0; tx < toWidth; ++tx) {
            int xa = x0[tx], xb = std::max(xa + 1, x0[tx + 1]);
            uint64_t a = 0, r = 0, g = 0, b = 0;
            for (int y = y0; y < y1; ++y) {
                const uint32_t* row = source.data() + static_cast<size_t>(y) * width;
                for (int x = xa; x < xb; ++x) {
                    uint32_t p = row[x];
                    a += p >> 24;
                    r += (p >> 16) & 0xFF;
                    g += (p >> 8) & 0xFF;
                    b += p & 0xFF;
                }
            }
            uint64_t n = static_cast<uint64_t>(y1 - y0) * static_cast<uint64_t>(xb - xa);
            auto avg = [n](uint64_t sum) { return static_cast<uint32_t>((sum + n / 2) / n); };
            out[static_cast<size_t>(ty) * toWidth + tx] = avg(a) << 24 | avg(r) << 16 | avg(g) << 8 | avg(b);
        }
    }
    return out;
}

}  // namespace

std::vector<uint32_t> ImageCodec::averagedDown(const std::vector<uint32_t>& pixels, int width, int height, int toWidth,
                                               int toHeight) {
    return scaleDown(pixels, width, height, toWidth, toHeight);
}

bool ImageCodec::chargeJpeg(std::string_view bytes, unsigned denom, JpegCharge& charge, std::vector<uint32_t>& pixels) {
    pixels.clear();
    auto header = readHeader(bytes);
    if (!header || header->kind != Kind::JPEG || (denom != 1 && denom != 2 && denom != 4 && denom != 8)) return false;
    std::vector<unsigned char> row;
    int w = 0, h = 0;
    return decodeJpegInto(bytes, kMaxPixels, 1, 1, w, h, &pixels, &row, denom, &charge);
}

std::optional<ImageCodec::Header> ImageCodec::readHeader(std::string_view bytes) {
    if (auto h = pngHeader(bytes)) return h;
    return jpegHeader(bytes);
}

bool ImageCodec::decode(std::string_view bytes, int& width, int& height, std::vector<uint32_t>& pixels) {
    return decode(bytes, width, height, pixels, kMaxPixels);
}

bool ImageCodec::decode(std::string_view bytes, int& width, int& height, std::vector<uint32_t>& pixels,
                        int64_t maxPixels) {
    return decode(bytes, width, height, pixels, maxPixels, std::numeric_limits<int>::max(),
                  std::numeric_limits<int>::max());
}

bool ImageCodec::decode(std::string_view bytes, int& width, int& height, std::vector<uint32_t>& pixels,
                        int64_t maxPixels, int maxWidth, int maxHeight) {
    pixels.clear();
    auto header = readHeader(bytes);
    if (!header || maxPixels < 1 || maxWidth < 1 || maxHeight < 1) return false;
    if (header->kind == Kind::PNG && static_cast<int64_t>(header->width) * header->height > maxPixels) return false;
    int wantWidth = 0, wantHeight = 0;
    fitInside(header->width, header->height, maxWidth, maxHeight, wantWidth, wantHeight);
    std::vector<unsigned char> row;
    int w = 0, h = 0;
    bool ok = header->kind == Kind::PNG ? decodePng(bytes, w, h, pixels)
                                        : decodeJpegInto(bytes, maxPixels, wantWidth, wantHeight, w, h, &pixels, &row);
    if (!ok) {
        pixels.clear();
        return false;
    }
    int fitWidth = 0, fitHeight = 0;
    fitInside(w, h, maxWidth, maxHeight, fitWidth, fitHeight);
    if (fitWidth != w || fitHeight != h) {
        pixels = scaleDown(pixels, w, h, fitWidth, fitHeight);
        w = fitWidth;
        h = fitHeight;
    }
    width = w;
    height = h;
    return true;
}

}  // namespace platform
