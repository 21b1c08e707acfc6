#include <gtest/gtest.h>
// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
// clang-format on

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/graphics/ImageCodec.h"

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
std::string jpegFile(int w, int h, int components, bool progressive, const std::vector<jpeg_scan_info>& script = {}) {
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buf, &size);
    info.image_width = w;
    info.image_height = h;
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    if (!script.empty()) {
        info.scan_info = script.data();
        info.num_scans = static_cast<int>(script.size());
    }
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(w) * components);
    while (info.next_scanline < info.image_height) {
        unsigned y = info.next_scanline;
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < components; ++c)
                row[static_cast<size_t>(x) * components + c] =
                    static_cast<unsigned char>((x * 37 + y * 11 + c * 80 + (x * y) % 23 * 5) % 256);
        unsigned char* rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string out(reinterpret_cast<char*>(buf), size);
    free(buf);
    return out;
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
        if (code == 0xC4 && tablesFrom == std::string::npos) tablesFrom = i;
        if (code == 0xDA) {
            size_t end = next;
            while (end + 1 < b.size() && !(at(end) == 0xFF && at(end + 1) != 0 && (at(end + 1) & 0xF8) != 0xD0)) ++end;
            scans.push_back({tablesFrom == std::string::npos ? i : tablesFrom, i, end});
            tablesFrom = std::string::npos;
            next = end;
        } else if (code != 0xC4) {
            tablesFrom = std::string::npos;
        }
        i = next;
    }
    return scans;
}

// The file with its last scan sent again `extra` more times: as it was, or its
// header alone (a scan that ends as soon as it starts).
std::string withLastScanRepeated(const std::string& b, int extra, bool headerOnly) {
    size_t eoi = 0;
    auto scans = scansOf(b, eoi);
    const ScanAt& last = scans.back();
    std::string piece;
    if (headerOnly) {
        size_t length =
            static_cast<unsigned char>(b[last.header + 2]) << 8 | static_cast<unsigned char>(b[last.header + 3]);
        piece = b.substr(last.header, 2 + length);
    } else {
        piece = b.substr(last.from, last.dataEnd - last.from);
    }
    std::string out = b.substr(0, eoi);
    for (int n = 0; n < extra; ++n) out += piece;
    return out + b.substr(eoi);
}

size_t scanCount(const std::string& b) {
    size_t eoi = 0;
    return scansOf(b, eoi).size();
}

}  // namespace

// Scans of a progressive or multi-scan JPEG are paid for out of a budget of
// passes over the image: files as encoders and custom scan scripts write them
// decode to the same pixels as a sequential file of the same picture, while a
// file that sends scans over and over is refused.
TEST(ImageCodecTest, JpegScansWithinTheBudgetDecodeAndEndlessScansAreRefused) {
    struct Case {
        const char* name;
        int components;
        std::vector<jpeg_scan_info> script;
        size_t scans;
    };
    std::vector<Case> ordinary = {
        {"grey, the encoder's progression", 1, {}, 6},
        {"colour, the encoder's progression", 3, {}, 10},
        {"grey, a scan for each coefficient", 1, scanPerCoefficient(1), 64},
        {"colour, a scan for each coefficient", 3, scanPerCoefficient(3), 190},
        {"colour, five bands refined", 3, bandsRefined(), 32},
    };
    for (auto& c : ordinary) {
        SCOPED_TRACE(c.name);
        std::string progressive = jpegFile(256, 192, c.components, true, c.script);
        ASSERT_EQ(scanCount(progressive), c.scans);
        Decoded got = decode(progressive), sequential = decode(jpegFile(256, 192, c.components, false));
        ASSERT_TRUE(sequential.ok);
        ASSERT_TRUE(got.ok);
        EXPECT_EQ(got.width, 256);
        EXPECT_EQ(got.pixels, sequential.pixels);
    }

    // The encoder's last scan refines every AC coefficient of the grey
    // picture: sent again and again, each time a few bytes make a pass over
    // every coefficient of every block. The same with the scan's header alone.
    std::string grey = jpegFile(48, 40, 1, true);
    for (bool headerOnly : {false, true}) {
        SCOPED_TRACE(headerOnly ? "header alone" : "whole scan");
        std::string endless = withLastScanRepeated(grey, 400, headerOnly);
        EXPECT_EQ(scanCount(endless), 406u);
        EXPECT_FALSE(decode(endless).ok);
    }
    // A few more than the encoder's still decode.
    EXPECT_TRUE(decode(withLastScanRepeated(grey, 4, false)).ok);
}
