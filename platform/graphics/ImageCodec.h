#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace platform {

// Reads PNG (through libpng, to the pixels Cairo's reader makes) and JPEG
// (through libjpeg) into Cairo's ARGB32 layout. Nothing here throws or aborts
// on damaged input. A PNG costs what its pixels need: libpng gets only the
// chunks Cairo draws with, inflates the image data no further than its last
// row and takes in no more than a few KB of it past that row. A JPEG that
// sends a coefficient again or out of turn is refused, as is one whose
// decoding, charged as libjpeg works (arithmetic-coded scans by the decisions
// they make), would cost more than five times an ordinary progressive file of
// its size.
class ImageCodec {
public:
    enum class Kind { PNG, JPEG };
    struct Header {
        Kind kind;
        int width;
        int height;
    };

    // Images larger than this many pixels are refused (a tiny file can claim a huge size).
    static constexpr int64_t kMaxPixels = 64ll * 1024 * 1024;

    // The kind and pixel size from the file header alone; nullopt for other
    // data, a damaged header, a zero or refused size.
    static std::optional<Header> readHeader(std::string_view bytes);
    // Decodes the whole image; false on any fault, leaving `pixels` empty.
    static bool decode(std::string_view bytes, int& width, int& height, std::vector<uint32_t>& pixels);
    // The same within `maxPixels` decoded pixels, checked from the header first:
    // a larger JPEG is decoded at the largest of libjpeg's scales (1/2, 1/4,
    // 1/8) that fits, anything else larger is refused.
    static bool decode(std::string_view bytes, int& width, int& height, std::vector<uint32_t>& pixels,
                       int64_t maxPixels);
    // The same, and no larger than `maxWidth` by `maxHeight` pixels: a larger
    // image comes scaled down to fit inside that box, keeping its shape (a
    // JPEG decoded first at the smallest of libjpeg's scales that still covers
    // the box). A picture is never made larger.
    static bool decode(std::string_view bytes, int& width, int& height, std::vector<uint32_t>& pixels,
                       int64_t maxPixels, int maxWidth, int maxHeight);

    // What the cost model charges for decoding a JPEG at libjpeg's 1/`denom`
    // scale (1, 2, 4 or 8), decoded as decode() does but without a budget:
    // for the calibration tool (tools/jpeg_cost_calibration.cpp). False, and
    // nothing charged, when the file does not decode.
    struct JpegCharge {
        int64_t units = 0;            // charged
        int64_t ordinary = 0;         // JpegCost::ordinary of the picture at the scale
        int64_t budget = 0;           // what decode() grants it
        std::vector<int64_t> counts;  // of each of JpegCost's terms
        int width = 0, height = 0;
    };
    static bool chargeJpeg(std::string_view bytes, unsigned denom, JpegCharge& charge, std::vector<uint32_t>& pixels);

    // Premultiplied ARGB pixels of width x height made toWidth x toHeight
    // (each no larger), each pixel the average of those it covers.
    static std::vector<uint32_t> averagedDown(const std::vector<uint32_t>& pixels, int width, int height, int toWidth,
                                              int toHeight);
};

}  // namespace platform
