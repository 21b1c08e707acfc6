// Image decoding and the image operations on any bytes: decoding keeps within
// its pixel limit, and every crop, centre crop and scale answers either no
// image or one of the size asked for that really carries the picture.
// Input: operation, box width and height (two bytes each), pixel-limit choice,
// then the image file.

#include <cmath>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "kit/ImageExtension.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageCodec.h"

using platform::Image;
using platform::ImageCodec;
using platform::Size;

namespace {

constexpr int64_t kPixelLimits[] = {4 * 1024 * 1024, 65536, 1024, 1};
constexpr int kCairoMaxSide = 32767;

bool opaque(const std::vector<uint32_t>& pixels) {
    for (uint32_t p : pixels)
        if ((p >> 24) != 0xFF) return false;
    return true;
}

// A result must be none or exactly `size` at scale 1; drawn from an opaque
// picture over its whole canvas, its middle must be opaque too (a canvas that
// Cairo refused comes out transparent).
void checkResult(const std::shared_ptr<Image>& result, Size size, bool sourceOpaque, bool covers) {
    if (!result) return;
    FUZZ_CHECK(result->pixelWidth() == static_cast<int>(std::ceil(size.width)));
    FUZZ_CHECK(result->pixelHeight() == static_cast<int>(std::ceil(size.height)));
    FUZZ_CHECK(result->pixelWidth() <= kCairoMaxSide && result->pixelHeight() <= kCairoMaxSide);
    if (sourceOpaque && covers)
        FUZZ_CHECK((result->pixelAt(result->pixelWidth() / 2, result->pixelHeight() / 2) >> 24) == 0xFF);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    unsigned op = data[0] % 4;
    double boxWidth = data[1] << 8 | data[2], boxHeight = data[3] << 8 | data[4];
    int64_t limit = kPixelLimits[data[5] % 4];
    std::string_view file(reinterpret_cast<const char*>(data) + 6, size - 6);

    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    if (!ImageCodec::decode(file, width, height, pixels, limit)) {
        FUZZ_CHECK(pixels.empty());
        return 0;
    }
    FUZZ_CHECK(width > 0 && height > 0);
    FUZZ_CHECK(static_cast<int64_t>(width) * height <= limit);
    FUZZ_CHECK(pixels.size() == static_cast<size_t>(width) * static_cast<size_t>(height));
    auto header = ImageCodec::readHeader(file);
    FUZZ_CHECK(header);
    if (header->kind == ImageCodec::Kind::PNG) {
        FUZZ_CHECK(width == header->width && height == header->height);
    } else {
        bool scaled = false;  // libjpeg's 1/1, 1/2, 1/4 or 1/8
        for (int denom : {1, 2, 4, 8})
            scaled = scaled || (width == (header->width + denom - 1) / denom &&
                                height == (header->height + denom - 1) / denom);
        FUZZ_CHECK(scaled);
    }

    bool sourceOpaque = opaque(pixels);
    auto image = Image::withPixels(width, height, std::move(pixels));
    FUZZ_CHECK(image);
    // Keep each canvas to a size the fuzzer can afford many times a second.
    if (boxWidth * boxHeight > 16.0 * 1024 * 1024) return 0;
    Size box{boxWidth, boxHeight};
    switch (op) {
        case 0:
            checkResult(rescaleImageToSize(box, image), box, sourceOpaque, true);
            break;
        case 1: {
            Size fitted = calculateSizeForCroppingBox(box, image);
            if (fitted.width * fitted.height > 16.0 * 1024 * 1024) break;
            checkResult(scaleImage(box, image), fitted, sourceOpaque, fitted.width >= 4 && fitted.height >= 4);
            break;
        }
        case 2: {
            Size fitted = calculateSizeForCroppingBox(box, image);
            if (fitted.width * fitted.height > 16.0 * 1024 * 1024) break;
            checkResult(cropImageCenterToSize(box, image), box, sourceOpaque, fitted.width >= 4 && fitted.height >= 4);
            break;
        }
        case 3:
            // The box read as a rect from the top-left corner of the same size
            // as the image: it covers the picture only where they overlap.
            checkResult(cropImageToRect({0, 0, boxWidth, boxHeight}, image), box, sourceOpaque,
                        boxWidth <= width && boxHeight <= height);
            break;
    }
    return 0;
}
