#include <cairo.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <zlib.h>
// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
extern "C" {
#include <jpegint.h>  // the zigzag order
}
// clang-format on

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PAVO_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PAVO_TEST_ASAN 1
#endif
#ifdef PAVO_TEST_ASAN
#include <pthread.h>
#include <sanitizer/allocator_interface.h>
#endif

#include "platform/graphics/ImageCodec.h"
#include "tests/platform/JpegFiles.h"

using platform::ImageCodec;

namespace {

struct Decoded {
    bool ok = false;
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

Decoded decode(const std::string& bytes) {
    Decoded d;
    d.ok = ImageCodec::decode(bytes, d.width, d.height, d.pixels);
    return d;
}

// ---- JPEG files from libjpeg's compressor, with a scan script of our own ----

// A picture with detail in every block, so that every band of coefficients
// carries something.
std::string jpegFile(int w, int h, int components, bool progressive, const std::vector<jpeg_scan_info>& script = {},
                     bool arithmetic = false) {
    return platform::testing::jpegFile(
        w, h, components, 90,
        [](int x, int y, int c) { return static_cast<unsigned char>((x * 37 + y * 11 + c * 80 + (x * y) % 23 * 5) % 256); },
        progressive, script, arithmetic);
}

// A smooth picture, as photographs mostly are, at quality 85.
std::string smoothJpegFile(int w, int h, int components, bool progressive, const std::vector<jpeg_scan_info>& script = {},
                           bool arithmetic = false) {
    return platform::testing::jpegFile(
        w, h, components, 85,
        [](int x, int y, int c) {
            return static_cast<unsigned char>(128 + 60 * std::sin(x / 9.0 + c) * std::cos(y / 13.0) +
                                              20 * std::sin((x + 2 * y) / 5.0 + c));
        },
        progressive, script, arithmetic);
}

// One scan for each coefficient: the DC of every component together, then
// each AC coefficient of each component alone.
std::vector<jpeg_scan_info> scanPerCoefficient(int components) {
    std::vector<jpeg_scan_info> s;
    jpeg_scan_info dc{components, {0, 1, 2, 0}, 0, 0, 0, 0};
    s.push_back(dc);
    for (int c = 0; c < components; ++c)
        for (int k = 1; k < 64; ++k) s.push_back({1, {c}, k, k, 0, 0});
    return s;
}

// A few dozen scans as a custom script makes them: five bands a component,
// each first sent at half precision and then refined.
std::vector<jpeg_scan_info> bandsRefined() {
    std::vector<jpeg_scan_info> s;
    s.push_back({3, {0, 1, 2}, 0, 0, 0, 1});
    const int bands[][2] = {{1, 5}, {6, 14}, {15, 27}, {28, 44}, {45, 63}};
    for (int c = 0; c < 3; ++c)
        for (auto& b : bands) s.push_back({1, {c}, b[0], b[1], 0, 1});
    s.push_back({3, {0, 1, 2}, 0, 0, 1, 0});
    for (int c = 0; c < 3; ++c)
        for (auto& b : bands) s.push_back({1, {c}, b[0], b[1], 1, 0});
    return s;
}

// Where each scan of a JPEG starts (its SOS marker, or the tables just before
// it) and where its entropy-coded data ends, up to the EOI marker.
struct ScanAt {
    size_t from, header, dataEnd;
};

std::vector<ScanAt> scansOf(const std::string& b, size_t& eoi) {
    auto at = [&](size_t i) { return static_cast<unsigned char>(b[i]); };
    std::vector<ScanAt> scans;
    size_t i = 2, tablesFrom = std::string::npos;
    eoi = b.size();
    while (i + 1 < b.size() && at(i) == 0xFF) {
        unsigned code = at(i + 1);
        if (code == 0xD9) {
            eoi = i;
            break;
        }
        if (i + 3 >= b.size()) break;
        size_t next = i + 2 + (at(i + 2) << 8 | at(i + 3));
        bool tables = code == 0xC4 || code == 0xCC;  // Huffman or arithmetic coding tables
        if (tables && tablesFrom == std::string::npos) tablesFrom = i;
        if (code == 0xDA) {
            size_t end = next;
            while (end + 1 < b.size() && !(at(end) == 0xFF && at(end + 1) != 0 && (at(end + 1) & 0xF8) != 0xD0)) ++end;
            scans.push_back({tablesFrom == std::string::npos ? i : tablesFrom, i, end});
            tablesFrom = std::string::npos;
            next = end;
        } else if (!tables) {
            tablesFrom = std::string::npos;
        }
        i = next;
    }
    return scans;
}

size_t scanCount(const std::string& b) {
    size_t eoi = 0;
    return scansOf(b, eoi).size();
}

// The file with its scans in the order given by their indexes, any of them
// sent twice or left out.
std::string withScans(const std::string& b, const std::vector<int>& order) {
    size_t eoi = 0;
    auto scans = scansOf(b, eoi);
    std::string out = b.substr(0, scans.front().from);
    for (int i : order) out += b.substr(scans[i].from, scans[i].dataEnd - scans[i].from);
    return out + b.substr(eoi);
}

// The DC of every component together, then each AC coefficient of each
// component alone from coefficient `from` on, first at bit `al`, then refined
// a bit at a time (every coefficient at one bit before any at the next);
// the first `count` scans of that.
std::vector<jpeg_scan_info> eachCoefficientRefined(int components, int al, size_t count, int from = 1) {
    std::vector<jpeg_scan_info> s = {{components, {0, 1, 2, 3}, 0, 0, 0, 0}};
    for (int bit = al; bit >= 0; --bit)
        for (int c = 0; c < components; ++c)
            for (int k = from; k < DCTSIZE2; ++k) s.push_back({1, {c}, k, k, bit == al ? 0 : bit + 1, bit});
    s.resize(std::min(s.size(), count));
    return s;
}

// A grey picture's AC coefficients in `bands` bands, each first sent at half
// precision, then refined.
std::vector<jpeg_scan_info> bandsSentAndRefined(int bands) {
    std::vector<jpeg_scan_info> s = {{1, {0}, 0, 0, 0, 0}};
    for (int refine = 0; refine < 2; ++refine)
        for (int b = 0; b < bands; ++b) s.push_back({1, {0}, 1 + 63 * b / bands, 63 * (b + 1) / bands, refine, 1 - refine});
    return s;
}

// A grey file of chosen coefficients, `script` first and then `filler`
// scans of coefficients 48 to 63 that carry nothing: each alone, first at bit
// 10, then refined (the first `filler` of eachCoefficientRefined's).
std::string withEmptyScansAfter(int w, int h, const std::function<void(int, int, int, JCOEF*)>& coefficients,
                                std::vector<jpeg_scan_info> script, size_t filler, bool arithmetic) {
    auto empty = eachCoefficientRefined(1, 10, filler + 1, 48);
    script.insert(script.end(), empty.begin() + 1, empty.end());
    return platform::testing::jpegCoefficientFile(w, h, 1, coefficients, script, arithmetic);
}

// The file with the band of every scan that sends AC coefficients (a
// sequential scan's too) ending at coefficient `end`.
std::string withBandsEndingAt(std::string b, int end) {
    size_t eoi = 0;
    for (const ScanAt& scan : scansOf(b, eoi)) {
        size_t length = static_cast<unsigned char>(b[scan.header + 2]) << 8 | static_cast<unsigned char>(b[scan.header + 3]);
        size_t se = scan.header + length;  // Ss, Se, then Ah and Al end the header
        if (b[se] != 0) b[se] = static_cast<char>(end);
    }
    return b;
}

// The largest n from 1 to `limit` that decodes, 0 for none, where the n that
// decode are those up to an edge: looked for outward from `guess` in doubling
// steps, then bisected, so that an edge far from the guess costs a few decodes.
size_t largestThatDecodes(const std::function<bool(size_t)>& decodes, size_t guess, size_t limit) {
    size_t lo = 0, hi = limit + 1;  // lo decodes (or is 0), hi is refused (or past the limit)
    if (decodes(guess)) {
        lo = guess;
        for (size_t step = 1; lo < limit; step *= 2) {
            const size_t n = std::min(guess + step, limit);
            if (!decodes(n)) {
                hi = n;
                break;
            }
            lo = n;
        }
    } else {
        hi = guess;
        for (size_t step = 1; step < guess; step *= 2) {
            const size_t n = guess - step;
            if (decodes(n)) {
                lo = n;
                break;
            }
            hi = n;
        }
    }
    while (hi - lo > 1) {
        const size_t mid = lo + (hi - lo) / 2;
        (decodes(mid) ? lo : hi) = mid;
    }
    return lo;
}

uint32_t nextRandom(uint32_t& state) { return state = state * 1103515245u + 12345u, state >> 8; }

// ---- PNG files written chunk by chunk ----

std::string be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

std::string chunk(const std::string& type, const std::string& data) {
    std::string body = type + data;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    return be32(static_cast<uint32_t>(data.size())) + body + be32(static_cast<uint32_t>(crc));
}

std::string deflated(const std::string& raw) {
    uLongf size = compressBound(raw.size());
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size(), 9);
    out.resize(size);
    return out;
}

struct PngLayout {
    int width, height;
    int colourType;  // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    int depth;
    bool interlaced;
};

int channels(int colourType) { return colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1; }

// Sample c of the pixel (x, y) of the test pictures, at the file's depth.
unsigned sampleAt(const PngLayout& l, int x, int y, int c) {
    return (static_cast<unsigned>(x) * 7919 + static_cast<unsigned>(y) * 104729 + c * 31u +
            static_cast<unsigned>(x) * y * 13) %
           (1u << l.depth);
}

// Rows of samples for the pixels (x0 + i * dx, y0 + j * dy), each row after its
// filter byte (none), samples packed at the file's depth.
std::string packedRows(const PngLayout& l, int x0, int y0, int dx, int dy) {
    std::string out;
    int n = channels(l.colourType);
    for (int y = y0; y < l.height; y += dy) {
        if (x0 >= l.width) break;
        out += '\0';
        unsigned acc = 0;
        int bits = 0;
        for (int x = x0; x < l.width; x += dx) {
            for (int c = 0; c < n; ++c) {
                unsigned v = sampleAt(l, x, y, c);
                if (l.depth == 16) {
                    out += static_cast<char>(v >> 8);
                    out += static_cast<char>(v);
                } else if (l.depth == 8) {
                    out += static_cast<char>(v);
                } else {
                    acc = acc << l.depth | v;
                    bits += l.depth;
                    if (bits == 8) {
                        out += static_cast<char>(acc);
                        acc = 0;
                        bits = 0;
                    }
                }
            }
        }
        if (bits > 0) out += static_cast<char>(acc << (8 - bits));
    }
    return out;
}

std::string imageData(const PngLayout& l) {
    if (!l.interlaced) return packedRows(l, 0, 0, 1, 1);
    static const int kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                      {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    std::string out;
    for (auto& p : kPasses) out += packedRows(l, p[0], p[1], p[2], p[3]);
    return out;
}

std::string pngSignature() { return std::string("\x89PNG\r\n\x1a\n", 8); }

std::string ihdr(const PngLayout& l) {
    std::string d = be32(l.width) + be32(l.height);
    d += static_cast<char>(l.depth);
    d += static_cast<char>(l.colourType);
    d += std::string(2, '\0');
    d += static_cast<char>(l.interlaced ? 1 : 0);
    return chunk("IHDR", d);
}

// A PNG of the layout, with `before` between the header (and palette) and the
// image data, `after` between the image data and the end.
std::string pngFile(const PngLayout& l, const std::string& before = "", const std::string& after = "",
                    const std::string& palette = "") {
    return pngSignature() + ihdr(l) + palette + before + chunk("IDAT", deflated(imageData(l))) + after +
           chunk("IEND", "");
}

// A transparency chunk that makes the colour of the pixel (x, y) of a grey or
// RGB picture transparent.
std::string transparentColourOf(const PngLayout& l, int x, int y) {
    std::string key;
    for (int c = 0; c < channels(l.colourType); ++c) {
        unsigned v = sampleAt(l, x, y, c);
        key += {static_cast<char>(v >> 8), static_cast<char>(v)};
    }
    return chunk("tRNS", key);
}

std::string textChunk(const std::string& key, const std::string& text) { return chunk("tEXt", key + '\0' + text); }
std::string zTextChunk(const std::string& key, const std::string& text) {
    return chunk("zTXt", key + '\0' + '\0' + deflated(text));
}
std::string iTextChunk(const std::string& key, const std::string& text) {
    return chunk("iTXt", key + '\0' + '\1' + '\0' + "zh" + '\0' + '\0' + deflated(text));
}

// Bits of a deflate stream, packed from the lowest bit of each byte up.
struct DeflateBits {
    std::string bytes;
    unsigned partial = 0;
    int bits = 0;  // in `partial`

    void put(unsigned value, int count) {  // a number, lowest bit first
        for (int i = 0; i < count; ++i) {
            partial |= (value >> i & 1u) << bits;
            if (++bits == 8) {
                bytes += static_cast<char>(partial);
                partial = 0;
                bits = 0;
            }
        }
    }
    void code(unsigned code, int length) {  // a Huffman code, first bit first
        for (int i = length - 1; i >= 0; --i) put(code >> i & 1u, 1);
    }
    void align() {
        if (bits > 0) put(0, 8 - bits);
    }
};

// A deflate block that holds nothing but its end code: with the fixed code,
// or with a code of its own (11 or 12 bytes), whose only literal or length is
// the end code, of one bit, and which has no distance code.
void emptyBlock(DeflateBits& out, bool dynamic, bool last) {
    out.put(last ? 1 : 0, 1);
    if (!dynamic) {
        out.put(1, 2);
        out.code(0, 7);  // the end code
        return;
    }
    out.put(2, 2);
    out.put(0, 5);   // 257 literal and length codes
    out.put(0, 5);   // one distance code
    out.put(14, 4);  // 18 code length codes, those of 16 17 18 0 8 7 9 6 10 5 11 4 12 3 13 2 14 1
    for (int length : {0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}) out.put(length, 3);
    // Code lengths coded as 18: 0, 0: 10, 1: 11.
    out.code(0, 1);
    out.put(138 - 11, 7);  // 138 literals of no code
    out.code(0, 1);
    out.put(118 - 11, 7);  // and the other 118
    out.code(3, 2);        // the end code, of one bit
    out.code(2, 2);        // no distance code
    out.code(0, 1);        // the end code
}

// What a PNG's zlib stream carries after the last row.
enum class AfterRows { Zeros, EmptyFixedBlocks, EmptyDynamicBlocks };

struct PaddedPng {
    std::string file;
    size_t rowsEnd;  // bytes of the zlib stream up to the last row
};

// The zlib stream of a PNG of the layout that carries `size` bytes after the
// last row: zero bytes, which deflate makes a few bytes a KB of, or empty
// blocks, a byte or 11 each. `rowsEnd` is where the rows end in it.
std::string zlibStreamAfterRows(const PngLayout& l, AfterRows after, size_t size, size_t& rowsEnd) {
    std::string rows = imageData(l), zeros = after == AfterRows::Zeros ? std::string(size, '\0') : "";
    std::string z(compressBound(rows.size() + zeros.size()) + 64, '\0');
    z_stream s{};
    deflateInit(&s, 9);
    s.next_out = reinterpret_cast<Bytef*>(z.data());
    s.avail_out = static_cast<uInt>(z.size());
    s.next_in = reinterpret_cast<Bytef*>(rows.data());
    s.avail_in = static_cast<uInt>(rows.size());
    deflate(&s, Z_SYNC_FLUSH);  // every row out, up to a byte's end
    rowsEnd = s.total_out;
    if (after == AfterRows::Zeros) {
        s.next_in = reinterpret_cast<Bytef*>(zeros.data());
        s.avail_in = static_cast<uInt>(zeros.size());
        deflate(&s, Z_FINISH);
        z.resize(s.total_out);
    } else {
        z.resize(rowsEnd);
        DeflateBits blocks;
        while (blocks.bytes.size() < size) emptyBlock(blocks, after == AfterRows::EmptyDynamicBlocks, false);
        emptyBlock(blocks, false, true);
        blocks.align();
        uLong adler = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(rows.data()), rows.size());
        z += blocks.bytes + be32(static_cast<uint32_t>(adler));
    }
    deflateEnd(&s);
    return z;
}

// The same PNG, in image data chunks of `chunkSize`.
PaddedPng pngWithStreamAfterRows(const PngLayout& l, AfterRows after, size_t size, size_t chunkSize) {
    size_t rowsEnd = 0;
    std::string z = zlibStreamAfterRows(l, after, size, rowsEnd), data;
    for (size_t at = 0; at < z.size(); at += chunkSize) data += chunk("IDAT", z.substr(at, chunkSize));
    return {pngSignature() + ihdr(l) + data + chunk("IEND", ""), rowsEnd};
}

// Cairo's own reading of the bytes, in the decoder's layout (premultiplied
// ARGB, opaque where Cairo keeps no alpha).
Decoded cairoReading(const std::string& bytes) {
    struct Source {
        const std::string* bytes;
        size_t at;
    } src{&bytes, 0};
    auto read = [](void* closure, unsigned char* data, unsigned int length) {
        auto* s = static_cast<Source*>(closure);
        if (s->bytes->size() - s->at < length) return CAIRO_STATUS_READ_ERROR;
        std::copy_n(s->bytes->data() + s->at, length, data);
        s->at += length;
        return CAIRO_STATUS_SUCCESS;
    };
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(read, &src);
    Decoded d;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        d.ok = true;
        d.width = cairo_image_surface_get_width(s);
        d.height = cairo_image_surface_get_height(s);
        bool alpha = cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32;
        const unsigned char* data = cairo_image_surface_get_data(s);
        int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < d.height; ++y)
            for (int x = 0; x < d.width; ++x) {
                uint32_t p = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride)[x];
                d.pixels.push_back(alpha ? p : (p | 0xFF000000u));
            }
    }
    cairo_surface_destroy(s);
    return d;
}

// What zlib's inflate takes in and writes on this thread while `work` runs.
// The test program defines inflate itself (below): the dynamic linker binds
// libpng's calls, the decoder's and Cairo's, to it before zlib's, which it then
// calls.
struct Inflated {
    uint64_t in = 0, out = 0;
};
thread_local bool tCountingInflate = false;
thread_local Inflated tInflated;

template <typename Work>
Inflated bytesInflated(Work work) {
    tInflated = {};
    tCountingInflate = true;
    work();
    tCountingInflate = false;
    return tInflated;
}

#ifdef PAVO_TEST_ASAN
// The most bytes the calling thread held at once, over what it held at the
// start, while `work` runs (through the sanitizer's allocator hooks).
std::atomic<bool> gTracking{false};
pthread_t gTracked;
std::atomic<int64_t> gLive{0}, gPeak{0}, gAllocated{0};

bool tracked() { return gTracking.load(std::memory_order_relaxed) && pthread_equal(pthread_self(), gTracked); }
void onMalloc(const volatile void*, size_t size) {
    if (!tracked()) return;
    gAllocated.fetch_add(static_cast<int64_t>(size));
    int64_t live = gLive.fetch_add(static_cast<int64_t>(size)) + static_cast<int64_t>(size);
    if (live > gPeak.load()) gPeak.store(live);
}
void onFree(const volatile void* p) {
    if (tracked() && p) gLive.fetch_sub(static_cast<int64_t>(__sanitizer_get_allocated_size(const_cast<void*>(p))));
}

template <typename Work>
int64_t peakBytes(Work work) {
    static bool installed = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
    if (!installed) return -1;
    gLive = 0;
    gPeak = 0;
    gTracked = pthread_self();
    gTracking = true;
    work();
    gTracking = false;
    return gPeak.load();
}

// All the bytes the calling thread allocated while `work` runs.
template <typename Work>
int64_t allocatedBytes(Work work) {
    gAllocated = 0;
    return peakBytes(work) < 0 ? -1 : gAllocated.load();
}
#endif

}  // namespace

extern "C" int inflate(z_streamp stream, int flush) {
    using Inflate = int (*)(z_streamp, int);
    static const auto zlibs = reinterpret_cast<Inflate>(dlsym(RTLD_NEXT, "inflate"));
    uLong in = stream->total_in, out = stream->total_out;
    int result = zlibs(stream, flush);
    if (tCountingInflate) {
        tInflated.in += stream->total_in - in;
        tInflated.out += stream->total_out - out;
    }
    return result;
}

// Scans of a progressive or multi-scan JPEG are paid for out of a budget of
// what an ordinary file of the picture's size costs: files as encoders and
// custom scan scripts write them, Huffman- or arithmetic-coded, stay within it
// and decode to the same pixels as a sequential Huffman-coded file of the same
// picture.
TEST(ImageCodecTest, JpegHonestScanScriptsDecodeToTheSequentialFilesPixels) {
    struct Case {
        const char* name;
        int components;
        std::vector<jpeg_scan_info> script;
        size_t scans;
        bool smooth = false;      // the smooth picture, else the busy one
        bool arithmetic = false;  // at 128 x 96, else 256 x 192
    };
    std::vector<Case> ordinary = {
        {"grey, the encoder's progression", 1, {}, 6},
        {"colour, the encoder's progression", 3, {}, 10},
        {"grey, a scan for each coefficient", 1, scanPerCoefficient(1), 64},
        {"colour, a scan for each coefficient", 3, scanPerCoefficient(3), 190},
        {"colour, five bands refined", 3, bandsRefined(), 32},
        {"grey, 40 bands each sent at half precision, then refined", 1, bandsSentAndRefined(40), 81, true},
        {"grey, each AC coefficient sent at half precision, then refined", 1, bandsSentAndRefined(63), 127, true},
        {"grey, arithmetic-coded, the encoder's progression", 1, {}, 6, true, true},
        {"colour, arithmetic-coded, the encoder's progression", 3, {}, 10, true, true},
        {"colour, arithmetic-coded, five bands refined", 3, bandsRefined(), 32, true, true},
        {"colour, arithmetic-coded, sequential", 3, {{3, {0, 1, 2}, 0, 63, 0, 0}}, 1, true, true},
    };
    std::map<std::string, Decoded> sequentials;  // by picture, size and components
    for (auto& c : ordinary) {
        SCOPED_TRACE(c.name);
        auto file = c.smooth ? smoothJpegFile : [](int w, int h, int components, bool progressive,
                                                   const std::vector<jpeg_scan_info>& script, bool arithmetic) {
            return jpegFile(w, h, components, progressive, script, arithmetic);
        };
        const int width = c.arithmetic ? 128 : 256, height = c.arithmetic ? 96 : 192;
        std::string progressive = file(width, height, c.components, true, c.script, c.arithmetic);
        ASSERT_EQ(scanCount(progressive), c.scans);
        Decoded got = decode(progressive);
        std::string key = std::to_string(c.smooth) + std::to_string(width) + std::to_string(c.components);
        if (!sequentials.count(key)) sequentials[key] = decode(file(width, height, c.components, false, {}, false));
        const Decoded& sequential = sequentials[key];
        ASSERT_TRUE(sequential.ok);
        ASSERT_TRUE(got.ok);
        EXPECT_EQ(got.width, width);
        EXPECT_EQ(got.pixels, sequential.pixels);
    }
}

// No valid file sends a coefficient's first scan twice, refines a bit twice or
// out of turn, sends AC before DC or scans a component of a sequential file
// twice; libjpeg decodes such files with a warning at most, and at bit 0 an
// arithmetic-coded first scan sent again draws none. Each is refused, however
// cheap the picture.
TEST(ImageCodecTest, JpegThatSendsACoefficientAgainOrOutOfTurnIsRefused) {
    // The encoder's grey progression: DC, AC 1-5 and 6-63 at their first
    // bits, AC 1-63 refined, DC refined, AC 1-63 refined.
    std::string huffman = jpegFile(48, 40, 1, true), arithmetic = smoothJpegFile(48, 40, 1, true, {}, true);
    // Each coefficient sent alone at full precision.
    std::string arithmeticBitZero = smoothJpegFile(48, 40, 1, false, scanPerCoefficient(1), true);
    // A colour file of one scan a component.
    std::string sequential = jpegFile(48, 40, 3, false, {{1, {0}, 0, 63, 0, 0}, {1, {1}, 0, 63, 0, 0}, {1, {2}, 0, 63, 0, 0}});
    struct Case {
        const char* name;
        const std::string* file;
        std::vector<int> scans;
        bool decodes;
    };
    std::vector<Case> cases = {
        {"Huffman, as written", &huffman, {0, 1, 2, 3, 4, 5}, true},
        {"Huffman, a first AC scan sent again", &huffman, {0, 1, 1, 2, 3, 4, 5}, false},
        {"Huffman, the first DC scan sent again", &huffman, {0, 0, 1, 2, 3, 4, 5}, false},
        {"Huffman, a refinement sent again", &huffman, {0, 1, 2, 3, 4, 5, 5}, false},
        {"Huffman, a refinement before a first scan of its band", &huffman, {0, 1, 3, 2, 4, 5}, false},
        {"Huffman, a bit refined before the one above it", &huffman, {0, 1, 2, 5, 3, 4}, false},
        {"Huffman, AC before DC", &huffman, {1, 0, 2, 3, 4, 5}, false},
        {"arithmetic, as written", &arithmetic, {0, 1, 2, 3, 4, 5}, true},
        {"arithmetic, a first AC scan sent again", &arithmetic, {0, 1, 2, 2, 3, 4, 5}, false},
        {"arithmetic, a refinement sent again", &arithmetic, {0, 1, 2, 3, 3, 4, 5}, false},
        {"arithmetic, AC before DC", &arithmetic, {2, 0, 1, 3, 4, 5}, false},
        {"arithmetic at bit 0, as written", &arithmeticBitZero, {0, 1, 2, 3, 4}, true},
        {"arithmetic at bit 0, a coefficient sent again", &arithmeticBitZero, {0, 1, 2, 3, 4, 4}, false},
        {"sequential, as written", &sequential, {0, 1, 2}, true},
        {"sequential, a component scanned twice", &sequential, {0, 1, 2, 1}, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = withScans(*c.file, c.scans);
        ASSERT_EQ(scanCount(file), c.scans.size());
        Decoded got = decode(file);
        EXPECT_EQ(got.ok, c.decodes);
        EXPECT_EQ(got.pixels.empty(), !c.decodes);
    }
}

// A sequential scan's header may say its band ends past coefficient 63, as
// nothing in a sequential file uses it: libjpeg only warns, and decodes the
// whole block; so does the decoder, its charge looking at no position past the
// block's 64. A progressive scan with such a band is refused.
TEST(ImageCodecTest, JpegBandPastTheBlockIsTheWholeBlockWhenSequentialAndRefusedWhenProgressive) {
    const std::vector<jpeg_scan_info> scanPerComponent = {
        {1, {0}, 0, 63, 0, 0}, {1, {1}, 0, 63, 0, 0}, {1, {2}, 0, 63, 0, 0}};
    struct Case {
        const char* name;
        std::string file;
        bool decodes;
    };
    std::vector<Case> cases = {
        // As small as the fuzzer found it: four blocks.
        {"arithmetic, grey, 16 x 16", smoothJpegFile(16, 16, 1, false, {}, true), true},
        {"arithmetic, grey", smoothJpegFile(48, 40, 1, false, {}, true), true},
        {"arithmetic, colour", smoothJpegFile(48, 40, 3, false, {}, true), true},
        {"arithmetic, colour, a scan a component", smoothJpegFile(48, 40, 3, false, scanPerComponent, true), true},
        {"Huffman, grey", jpegFile(48, 40, 1, false), true},
        {"Huffman, colour", jpegFile(48, 40, 3, false), true},
        {"Huffman, colour, a scan a component", jpegFile(48, 40, 3, false, scanPerComponent), true},
        {"Huffman, progressive", jpegFile(48, 40, 1, true), false},
        {"arithmetic, progressive", smoothJpegFile(48, 40, 3, true, {}, true), false},
    };
    for (auto& c : cases) {
        Decoded asWritten = decode(c.file);
        ASSERT_TRUE(asWritten.ok) << c.name;
        for (int end : {64, 127, 213, 255}) {
            SCOPED_TRACE(std::string(c.name) + ", band ending at " + std::to_string(end));
            std::string patched = withBandsEndingAt(c.file, end);
            ASSERT_NE(patched, c.file);
            Decoded got = decode(patched);
            EXPECT_EQ(got.ok, c.decodes);
            if (!c.decodes) {
                EXPECT_TRUE(got.pixels.empty());
                continue;
            }
            EXPECT_EQ(got.width, asWritten.width);
            EXPECT_EQ(got.height, asWritten.height);
            EXPECT_EQ(got.pixels, asWritten.pixels);
        }
    }
}

// The budget's edges: in each family of files one part of the cost grows with
// n, the largest n that decodes is given, and the file with n + 1 is refused.
// A change of the cost model's prices moves these edges; when one has moved,
// the failure says where it now lies.
TEST(ImageCodecTest, JpegBudgetEdgesLieWhereTheCostModelPutsThem) {
    using platform::testing::jpegCoefficientFile;
    using platform::testing::jpegLayoutCoefficientFile;
    const auto empty = [](int, int, int, JCOEF*) {};
    // The first `count` AC coefficients (zigzag order) of every block, each
    // from `value(random state)`.
    const auto firstCoefficients = [](int count, std::function<int(uint32_t&)> value) {
        return [count, value](int c, int x, int y, JCOEF* block) {
            uint32_t state = static_cast<uint32_t>(c * 7919 + x * 104729 + y * 1299709);
            for (int k = 1; k <= std::min(count, DCTSIZE2 - 1); ++k) block[jpeg_natural_order[k]] = static_cast<JCOEF>(value(state));
        };
    };
    const auto plusOrMinusOne = [](uint32_t& r) { return nextRandom(r) & 1 ? 1 : -1; };
    const auto large = [](uint32_t& r) { return (nextRandom(r) & 1 ? 1 : -1) * static_cast<int>(512 + nextRandom(r) % 512); };
    const auto fifteenBits = [](uint32_t&) { return 32767; };
    const auto randomFifteenBits = [](uint32_t& r) {
        return (nextRandom(r) & 1 ? 1 : -1) * static_cast<int>(16384 + nextRandom(r) % 16384);
    };
    const std::vector<jpeg_scan_info> dcThenAll = {{1, {0}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 0}};
    const std::vector<jpeg_scan_info> dcThenAllAtBit10 = {{1, {0}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 10}};
    std::vector<jpeg_scan_info> wideRefinements = {{1, {0}, 0, 0, 0, 0}, {1, {0}, 1, 47, 0, 10}};
    for (int bit = 10; bit > 0; --bit) wideRefinements.push_back({1, {0}, 1, 47, bit, bit - 1});
    // Coefficient 1 of every block set; then each of coefficients 63 down to 2
    // sent empty and refined once, every refinement looking back to 1.
    const auto lookingBack = [](size_t count) {
        std::vector<jpeg_scan_info> s = {{1, {0}, 0, 0, 0, 0}, {1, {0}, 1, 1, 0, 0}};
        for (int k = 63; k > 1; --k) {
            s.push_back({1, {0}, k, k, 0, 10});
            s.push_back({1, {0}, k, k, 10, 9});
        }
        s.resize(std::min(s.size(), count));
        return s;
    };
    // AC 1-63 of the first n blocks written as coefficient 63 alone, sent at
    // bit 10 and refined down to 0, a restart marker at every block; read as
    // bands ending at 62, each of those blocks walks past the band's end and
    // the decoder gives up on it until the next restart.
    const auto pastTheBand = [](size_t count) {
        std::vector<jpeg_scan_info> s = {{1, {0}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 10}};
        for (int bit = 10; bit > 0; --bit) s.push_back({1, {0}, 1, 63, bit, bit - 1});
        const auto firstBlocks = [count](int, int x, int y, JCOEF* block) {
            if (static_cast<size_t>(y * 16 + x) < count) block[63] = 1024;
        };
        return withBandsEndingAt(jpegCoefficientFile(128, 128, 1, firstBlocks, s, true, 1), 62);
    };
    struct Edge {
        const char* name;
        std::function<std::string(size_t)> file;
        int box;  // decoded into a box this side, 0 for none
        size_t last;
    };
    constexpr size_t kLimit = 2000;  // past every family's last distinct file; as `last`, all of them decode
    std::vector<Edge> edges = {
        {"setups: empty scans of a one-block picture",
         [&](size_t n) { return jpegCoefficientFile(8, 8, 1, empty, eachCoefficientRefined(1, 10, n), false); }, 0, 565},
        {"block visits: empty scans",
         [&](size_t n) { return jpegCoefficientFile(128, 128, 1, empty, eachCoefficientRefined(1, 10, n), false); }, 0, 208},
        {"block visits, decoded at 1/8 into a 16 x 16 box",
         [&](size_t n) { return jpegCoefficientFile(128, 128, 1, empty, eachCoefficientRefined(1, 10, n), false); }, 16, 177},
        {"MCU rows: empty scans of a picture a block wide",
         [&](size_t n) { return jpegCoefficientFile(8, 2048, 1, empty, eachCoefficientRefined(1, 10, n), false); }, 0, 176},
        {"restart markers: empty scans, one at every block",
         [&](size_t n) { return jpegCoefficientFile(128, 128, 1, empty, eachCoefficientRefined(1, 10, n), false, 1); }, 0, 80},
        {"Huffman refinement walks: AC 1-47 refined ten times",
         [&](size_t n) { return withEmptyScansAfter(128, 128, empty, wideRefinements, n, false); }, 0, 152},
        {"Huffman data: AC 1-47 of +1 or -1",
         [&](size_t n) { return withEmptyScansAfter(128, 128, firstCoefficients(47, plusOrMinusOne), {dcThenAll[0], {1, {0}, 1, 47, 0, 0}}, n, false); }, 0, kLimit},
        {"Huffman data at its bound: AC 1-47 of 512 to 1023",
         [&](size_t n) { return withEmptyScansAfter(128, 128, firstCoefficients(47, large), {dcThenAll[0], {1, {0}, 1, 47, 0, 0}}, n, false); }, 0, 175},
        {"arithmetic decisions: n AC of 32767",
         [&](size_t n) { return jpegCoefficientFile(128, 128, 1, firstCoefficients(static_cast<int>(n), fifteenBits), dcThenAll, true); }, 0, 16},
        {"arithmetic decisions at bit 10: n AC of 32767",
         [&](size_t n) { return jpegCoefficientFile(128, 128, 1, firstCoefficients(static_cast<int>(n), fifteenBits), dcThenAllAtBit10, true); }, 0, 33},
        {"arithmetic bytes: n AC of 15 random bits",
         [&](size_t n) { return jpegCoefficientFile(128, 128, 1, firstCoefficients(static_cast<int>(n), randomFifteenBits), dcThenAll, true); }, 0, 9},
        {"arithmetic values: the first n blocks' AC, each 15 random bits",
         [&](size_t n) {
             const auto full = firstCoefficients(DCTSIZE2 - 1, randomFifteenBits);
             const auto firstBlocks = [&](int c, int x, int y, JCOEF* block) {
                 if (static_cast<size_t>(y * 16 + x) < n) full(c, x, y, block);
             };
             return jpegCoefficientFile(128, 128, 1, firstBlocks, dcThenAll, true);
         }, 0, 39},
        {"arithmetic look-backs: refinements of high coefficients",
         [&](size_t n) { return jpegCoefficientFile(128, 128, 1, firstCoefficients(1, [](uint32_t&) { return 5; }), lookingBack(n), true); }, 0, 53},
        {"arithmetic DC, a restart at every block: DC of 16383 and empty scans",
         [&](size_t n) { return jpegCoefficientFile(128, 128, 1, [](int, int, int, JCOEF* block) { block[0] = 16383; }, eachCoefficientRefined(1, 10, n), true, 1); }, 0, 60},
        {"arithmetic scans that give up on n blocks", pastTheBand, 0, 134},
        {"arithmetic blocks: empty scans of a colour picture",
         [&](size_t n) { return jpegCoefficientFile(128, 128, 3, empty, eachCoefficientRefined(3, 10, n), true); }, 0, 197},
        {"arithmetic blocks: empty scans of a four-component picture, its colour halved each way",
         [&](size_t n) { return jpegLayoutCoefficientFile(128, 128, {JCS_YCCK, {2, 1, 1, 2}, {2, 1, 1, 2}}, empty, eachCoefficientRefined(4, 10, n), true); }, 0, 289},
    };
    for (auto& e : edges) {
        SCOPED_TRACE(e.name);
        auto decodes = [&](size_t n) {
            int w = 0, h = 0;
            std::vector<uint32_t> pixels;
            std::string file = e.file(n);
            return e.box ? ImageCodec::decode(file, w, h, pixels, ImageCodec::kMaxPixels, e.box, e.box)
                         : ImageCodec::decode(file, w, h, pixels);
        };
        const size_t found = largestThatDecodes(decodes, e.last, kLimit);
        if (found == e.last) continue;
        if (found == 0)
            ADD_FAILURE() << "n = 1 is refused already; the table says " << e.last;
        else if (found == kLimit)
            ADD_FAILURE() << "every n up to " << kLimit << " decodes; the table says " << e.last;
        else
            ADD_FAILURE() << "the largest n that decodes is " << found << "; the table says " << e.last;
    }
}

// Ordinary PNGs, with the chunks image tools add, come out as Cairo reads the
// very same bytes.
TEST(ImageCodecTest, PngPixelsAreCairosWhateverChunksTheFileCarries) {
    std::string palette = chunk("PLTE", std::string("\0\0\0\xff\0\0\0\xff\0\0\0\xff", 12));
    std::string fullPalette;
    for (int i = 0; i < 256; ++i)
        fullPalette += {static_cast<char>(i), static_cast<char>(255 - i), static_cast<char>(i * 7)};
    std::string paletteAlpha = chunk("tRNS", std::string("\x00\x80\xff", 3));
    std::string tools = chunk("gAMA", be32(45455)) + chunk("sRGB", std::string(1, '\0')) +
                        chunk("pHYs", be32(2835) + be32(2835) + std::string(1, '\1')) +
                        textChunk("Software", "ImageMagick") + zTextChunk("Comment", "made for the app") +
                        iTextChunk("Title", "标题");
    std::string late = chunk("tIME", std::string("\x07\xea\x0c\x10\x01\x02\x03", 7)) + textChunk("Author", "art");
    // Pictures with a transparent colour, one of their pixels'.
    PngLayout grey16{6, 4, 0, 16, false}, rgb{8, 8, 2, 8, false};
    struct Case {
        const char* name;
        PngLayout layout;
        std::string before, after, palette;
    };
    std::vector<Case> cases = {
        {"RGB", {9, 7, 2, 8, false}, "", "", ""},
        {"RGB with text, gamma and time", {9, 7, 2, 8, false}, tools, late, ""},
        {"RGBA, 16-bit, interlaced", {11, 9, 6, 16, true}, tools, "", ""},
        {"grey 1-bit", {13, 5, 0, 1, false}, textChunk("Software", "GIMP"), "", ""},
        {"grey and alpha, interlaced", {9, 9, 4, 8, true}, "", late, ""},
        {"grey 16-bit with a transparent level", grey16, transparentColourOf(grey16, 4, 2), "", ""},
        {"RGB with a transparent colour", rgb, transparentColourOf(rgb, 3, 5) + tools, "", ""},
        {"palette 2-bit with alpha", {10, 6, 3, 2, false}, paletteAlpha + tools, late, palette},
        {"palette 8-bit, interlaced, alpha",
         {12, 10, 3, 8, true},
         tools + paletteAlpha,
         "",
         chunk("PLTE", fullPalette)},
        {"RGBA", {9, 7, 6, 8, false}, "", "", ""},
        {"RGB 16-bit", {7, 5, 2, 16, false}, "", "", ""},
        {"grey 2-bit", {11, 3, 0, 2, false}, "", "", ""},
        {"grey 8-bit", {5, 5, 0, 8, false}, "", "", ""},
        {"grey and alpha 16-bit, interlaced", {10, 9, 4, 16, true}, "", "", ""},
        {"palette 4-bit", {7, 6, 3, 4, false}, "", "", chunk("PLTE", fullPalette)},
        // Narrower and shorter than an interlace block: some passes are empty.
        {"grey 4-bit, interlaced, 3 by 2", {3, 2, 0, 4, true}, "", "", ""},
        {"RGBA, interlaced, one pixel", {1, 1, 6, 8, true}, "", "", ""},
        {"RGB, interlaced, 5 by 1", {5, 1, 2, 8, true}, "", "", ""},
        // Both out of place, which libpng lets pass.
        {"transparency and empty image data after the rows",
         {6, 5, 2, 8, false},
         "",
         chunk("tRNS", std::string(6, '\0')) + chunk("IDAT", ""),
         ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = pngFile(c.layout, c.before, c.after, c.palette);
        Decoded cairo = cairoReading(file);
        ASSERT_TRUE(cairo.ok);
        Decoded got = decode(file);
        ASSERT_TRUE(got.ok);
        EXPECT_EQ(got.width, c.layout.width);
        EXPECT_EQ(got.height, c.layout.height);
        EXPECT_EQ(got.pixels, cairo.pixels);
    }
}

// Chunks that run past the end of the file, a chunk type that is not four
// letters, a file with no end chunk, image data that stops short of the last
// row, a zlib stream that stops without its end, or a wrong CRC are refused,
// as Cairo refuses them; bytes after the end chunk are no part of the picture.
TEST(ImageCodecTest, DamagedPngChunksAreRefused) {
    PngLayout layout{5, 4, 2, 8, false};
    std::string text = textChunk("Comment", "a line");
    std::string whole = pngFile(layout, text);
    std::string beforeData = pngSignature() + ihdr(layout);
    std::string longText = be32(0x100) + text.substr(4);  // claims more than the file holds
    std::string hugeText = be32(0x80000000u) + text.substr(4);
    std::string rows = imageData(layout);
    std::string lastRowMissing =
        beforeData + chunk("IDAT", deflated(rows.substr(0, rows.size() - 16))) + chunk("IEND", "");
    // One row, interlaced: the last pass holds the odd pixels, 1 + 4 bytes.
    PngLayout line{8, 1, 0, 8, true};
    std::string lineRows = imageData(line);
    std::string lastPassMissing = pngSignature() + ihdr(line) +
                                  chunk("IDAT", deflated(lineRows.substr(0, lineRows.size() - 5))) + chunk("IEND", "");
    // A zlib header, then a block of the reserved type.
    std::string notDeflate = beforeData + chunk("IDAT", std::string("\x78\x9c\xff", 3)) + chunk("IEND", "");
    size_t rowsEnd = 0;
    std::string stream = zlibStreamAfterRows(layout, AfterRows::EmptyFixedBlocks, 0, rowsEnd);
    std::string streamCutAfterRows = beforeData + chunk("IDAT", stream.substr(0, rowsEnd)) + chunk("IEND", "");
    // The image data chunk's CRC, then the end chunk's.
    std::string dataCrcWrong = whole, endCrcWrong = whole;
    dataCrcWrong[whole.size() - 13] ^= 1;
    endCrcWrong[whole.size() - 1] ^= 1;
    struct Case {
        const char* name;
        std::string bytes;
        bool decodes;
    };
    std::vector<Case> cases = {
        {"whole", whole, true},
        {"trailing bytes after the end", whole + "garbage", true},
        {"no end chunk", whole.substr(0, whole.size() - 12), false},
        {"end chunk cut short", whole.substr(0, whole.size() - 3), false},
        {"text longer than the file", beforeData + longText, false},
        {"text past PNG's length limit", beforeData + hugeText + whole.substr(beforeData.size() + text.size()), false},
        {"text cut short", whole.substr(0, beforeData.size() + 10), false},
        {"a type not of letters after the image data", pngFile(layout, "", chunk("a1cd", "x")), false},
        {"image data ending before the last row", lastRowMissing, false},
        {"interlaced image data ending before the last pass", lastPassMissing, false},
        {"image data that is not deflate", notDeflate, false},
        {"a zlib stream that stops after the last row", streamCutAfterRows, false},
        {"image data with a wrong CRC", dataCrcWrong, false},
        {"an end chunk with a wrong CRC", endCrcWrong, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded got = decode(c.bytes);
        EXPECT_EQ(got.ok, c.decodes);
        EXPECT_EQ(cairoReading(c.bytes).ok, c.decodes);
        if (got.ok)
            EXPECT_EQ(got.pixels, cairoReading(whole).pixels);
        else
            EXPECT_TRUE(got.pixels.empty());
    }

    // The end chunk's CRC wrong, a KB of empty blocks past the last row,
    // wherever in the file the rows end.
    for (int height = 1; height <= 100; ++height) {
        SCOPED_TRACE("height " + std::to_string(height));
        PngLayout tall{100, height, 0, 8, false};
        size_t rowsEnd = 0;
        std::string z = zlibStreamAfterRows(tall, AfterRows::EmptyFixedBlocks, 1024, rowsEnd);
        std::string intact = pngSignature() + ihdr(tall) + chunk("IDAT", z) + chunk("IEND", "");
        std::string endCrcWrong = intact;
        endCrcWrong.back() ^= 1;
        Decoded got = decode(intact);
        ASSERT_TRUE(got.ok);
        EXPECT_EQ(got.pixels, cairoReading(intact).pixels);
        EXPECT_FALSE(cairoReading(endCrcWrong).ok);
        EXPECT_FALSE(decode(endCrcWrong).ok);
    }
}

// A one-pixel PNG whose compressed text inflates to megabytes, before and
// after its image data, costs what a plain one-pixel PNG does.
TEST(ImageCodecTest, PngTextCostsNoMemory) {
#ifndef PAVO_TEST_ASAN
    GTEST_SKIP() << "needs the sanitizer's allocator hooks";
#else
    PngLayout dot{1, 1, 2, 8, false};
    std::string megabytes(2 << 20, 'x');
    std::string before, after;
    for (int i = 0; i < 3; ++i) {
        before += zTextChunk("Comment", megabytes) + iTextChunk("Description", megabytes);
        after += zTextChunk("Comment", megabytes) + iTextChunk("Description", megabytes);
    }
    std::string file = pngFile(dot, before, after);
    ASSERT_LT(file.size(), 200u << 10);
    Decoded got;
    int64_t peak = peakBytes([&] { got = decode(file); });
    ASSERT_GE(peak, 0) << "hooks not installed";
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(got.pixels.size(), 1u);
    std::string plain = pngFile(dot);
    int64_t plainPeak = peakBytes([&] { decode(plain); });
    EXPECT_LT(peak, plainPeak + (512 << 10)) << "peak " << peak << " bytes, plain file " << plainPeak;
#endif
}

// libpng takes in a chunk other than image data once it has the whole of it,
// and until then copies all it has of the chunk each time more comes. A 2 MB
// transparency chunk (libpng lets it pass, as Cairo does) or unknown critical
// chunk (refused) costs no copy of it.
TEST(ImageCodecTest, LargePngChunksAreNotCopiedOverAndOver) {
#ifndef PAVO_TEST_ASAN
    GTEST_SKIP() << "needs the sanitizer's allocator hooks";
#else
    PngLayout layout{64, 48, 2, 8, false};
    std::string megabytes(2 << 20, '\1');
    struct Case {
        const char* name;
        std::string file;
        bool decodes;
    };
    std::vector<Case> cases = {
        {"transparency", pngFile(layout, chunk("tRNS", megabytes)), true},
        {"unknown critical chunk", pngFile(layout, chunk("QUIT", megabytes)), false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded got;
        int64_t allocated = allocatedBytes([&] { got = decode(c.file); });
        ASSERT_GE(allocated, 0) << "hooks not installed";
        Decoded cairo = cairoReading(c.file);
        EXPECT_EQ(cairo.ok, c.decodes);
        ASSERT_EQ(got.ok, c.decodes);
        EXPECT_EQ(got.pixels, cairo.pixels);
        EXPECT_LT(allocated, 512 << 10) << "allocated " << allocated << " bytes for a file of " << c.file.size();
    }
#endif
}

// A PNG's zlib stream may run on past its last row: a few KB of zeros, as some
// encoders write, megabytes of them that inflate to gigabytes (libpng's
// sequential reader inflates them all, looking for the stream's end), or
// megabytes of empty deflate blocks, which inflate to nothing but cost zlib a
// table each. The decoder inflates at most one row past the last, takes in a
// few KB of the stream past it, and draws the rows as Cairo reads them.
TEST(ImageCodecTest, PngImageDataIsInflatedNoFurtherThanItsRows) {
    const size_t oneChunk = std::string::npos;
    struct Case {
        const char* name;
        PngLayout layout;
        AfterRows after;
        size_t size;
        size_t chunkSize;
    };
    std::vector<Case> cases = {
        {"one RGBA pixel, 2 MB of zeros", {1, 1, 6, 8, false}, AfterRows::Zeros, 2 << 20, 1024},
        {"RGB, 2 MB of zeros", {64, 48, 2, 8, false}, AfterRows::Zeros, 2 << 20, 1024},
        {"RGB, a few KB of zeros", {64, 48, 2, 8, false}, AfterRows::Zeros, 3000, 1024},
        {"grey and alpha, interlaced, 2 MB of zeros", {13, 11, 4, 8, true}, AfterRows::Zeros, 2 << 20, 1024},
        {"RGB, 1 MB of empty blocks with codes of their own, in one chunk",
         {64, 48, 2, 8, false},
         AfterRows::EmptyDynamicBlocks,
         1 << 20,
         oneChunk},
        {"RGBA, interlaced, 1 MB of empty blocks with codes of their own",
         {40, 30, 6, 8, true},
         AfterRows::EmptyDynamicBlocks,
         1 << 20,
         1024},
        {"grey 4-bit, 1 MB of empty fixed blocks, in one chunk",
         {50, 20, 0, 4, false},
         AfterRows::EmptyFixedBlocks,
         1 << 20,
         oneChunk},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        PaddedPng png = pngWithStreamAfterRows(c.layout, c.after, c.size, c.chunkSize);
        Decoded got;
        Inflated inflated = bytesInflated([&] { got = decode(png.file); });
        ASSERT_TRUE(got.ok);
        EXPECT_EQ(got.pixels, cairoReading(png.file).pixels);
        EXPECT_EQ(got.pixels, decode(pngFile(c.layout)).pixels);
        size_t rows = imageData(c.layout).size();
        size_t row = 1 + (static_cast<size_t>(c.layout.width) * channels(c.layout.colourType) * c.layout.depth + 7) / 8;
        EXPECT_GE(inflated.out, rows) << "inflate was not counted";
        EXPECT_LE(inflated.out, rows + row) << "inflated " << inflated.out << " bytes for " << rows << " of rows";
        EXPECT_GE(inflated.in, png.rowsEnd);
        EXPECT_LE(inflated.in, png.rowsEnd + (16 << 10))
            << "took in " << inflated.in << " bytes of the stream, whose rows end at " << png.rowsEnd;
    }
}

// Cairo's reader refuses a PNG with a side past 32,767 pixels, and so does the
// decoder; a side of 32,767 comes out as Cairo reads it.
TEST(ImageCodecTest, PngSidesPastCairosLimitAreRefused) {
    struct Case {
        PngLayout layout;
        bool decodes;
    };
    std::vector<Case> cases = {
        {{32767, 2, 0, 1, false}, true},
        {{2, 32767, 0, 1, false}, true},
        {{32768, 1, 0, 1, false}, false},
        {{1, 32768, 0, 1, false}, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.layout.width) + " by " + std::to_string(c.layout.height));
        std::string file = pngFile(c.layout);
        Decoded got = decode(file), cairo = cairoReading(file);
        EXPECT_EQ(cairo.ok, c.decodes);
        ASSERT_EQ(got.ok, c.decodes);
        if (c.decodes) EXPECT_EQ(got.pixels, cairo.pixels);
    }
}
