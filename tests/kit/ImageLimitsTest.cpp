#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/ImageExtension.h"
#include "kit/ImageRepresentation.h"
#include "platform/graphics/ImageCodec.h"

using platform::Image;
using platform::ImageCodec;
using platform::Size;

namespace {

std::shared_ptr<Image> opaque(int width, int height) {
    return Image::withPixels(width, height,
                             std::vector<uint32_t>(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFF336699u));
}

// The file claims another size in its start-of-frame header, as a crafted file
// does: a few hundred bytes that say 8192 by 8192.
std::string withClaimedSize(std::string jpeg, int width, int height) {
    for (size_t i = 2; i + 9 < jpeg.size();) {
        auto marker = static_cast<unsigned char>(jpeg[i + 1]);
        size_t length = static_cast<unsigned char>(jpeg[i + 2]) << 8 | static_cast<unsigned char>(jpeg[i + 3]);
        if (marker == 0xC0 || marker == 0xC2) {
            jpeg[i + 5] = static_cast<char>(height >> 8);
            jpeg[i + 6] = static_cast<char>(height & 0xFF);
            jpeg[i + 7] = static_cast<char>(width >> 8);
            jpeg[i + 8] = static_cast<char>(width & 0xFF);
            return jpeg;
        }
        i += 2 + length;
    }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

bool allOpaque(const Image& image) {
    for (uint32_t p : image.pixels())
        if ((p >> 24) != 0xFF) return false;
    return !image.pixels().empty();
}

TEST(ImageLimitsTest, ATinyJpegClaimingAHugeSizeDecodesScaledDownWithinTheLimit) {
    std::string crafted = withClaimedSize(JPEGRepresentation(*opaque(16, 16), 0.5), 8192, 8192);
    ASSERT_LT(crafted.size(), 1000u);
    struct Case {
        int64_t limit;
        bool decodes;
        int side;  // the decoded side when it decodes
    };
    for (const Case& c : std::vector<Case>{{4 * 1024 * 1024, true, 2048},  // 1/4 fits
                                           {2048 * 2048 - 1, true, 1024},
                                           {1024 * 1024, true, 1024},
                                           {1024 * 1024 - 1, false, 0},  // even 1/8 is too large
                                           {1, false, 0}}) {
        int width = 0, height = 0;
        std::vector<uint32_t> pixels;
        bool decoded = ImageCodec::decode(crafted, width, height, pixels, c.limit);
        EXPECT_EQ(decoded, c.decodes) << c.limit;
        if (decoded) {
            EXPECT_EQ(width, c.side) << c.limit;
            EXPECT_EQ(height, c.side) << c.limit;
            EXPECT_EQ(pixels.size(), static_cast<size_t>(c.side) * c.side) << c.limit;
        } else {
            EXPECT_TRUE(pixels.empty()) << c.limit;
        }
    }
}

TEST(ImageLimitsTest, AnImageWithinTheLimitKeepsItsFullSizeAndOthersAreRefused) {
    auto source = opaque(40, 30);
    std::string jpeg = JPEGRepresentation(*source, 0.9);
    std::string png = PNGRepresentation(*source);
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(ImageCodec::decode(jpeg, width, height, pixels, 40 * 30));
    EXPECT_EQ(width, 40);
    EXPECT_EQ(height, 30);
    ASSERT_TRUE(ImageCodec::decode(png, width, height, pixels, 40 * 30));
    EXPECT_EQ(width, 40);
    // A PNG cannot be decoded scaled down: over the limit it is refused.
    EXPECT_FALSE(ImageCodec::decode(png, width, height, pixels, 40 * 30 - 1));
    EXPECT_TRUE(pixels.empty());
    // A JPEG just over the limit comes at half size.
    ASSERT_TRUE(ImageCodec::decode(jpeg, width, height, pixels, 40 * 30 - 1));
    EXPECT_EQ(width, 20);
    EXPECT_EQ(height, 15);
}

TEST(ImageLimitsTest, AProgressiveJpegClaimingAHugeSizeIsRefusedOrScaledQuickly) {
    // Progressive files hold every coefficient of the full frame in memory. The
    // fuzz corpus keeps one such file behind the harness's six bytes of options.
    std::ifstream in(std::string(PAVO_SOURCE_DIR) + "/fuzz/corpus/image/regression-huge-claimed-progressive.bin",
                     std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 6u);
    std::string crafted = bytes.substr(6);
    ASSERT_EQ(static_cast<unsigned char>(crafted[1]), 0xD8);
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    auto start = std::chrono::steady_clock::now();
    bool decoded = ImageCodec::decode(crafted, width, height, pixels, 4 * 1024 * 1024);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
    if (decoded) {
        EXPECT_LE(static_cast<int64_t>(width) * height, 4 * 1024 * 1024);
    }
}

// What Cairo cannot draw gives no image, never a transparent one.
TEST(ImageLimitsTest, OperationsBeyondWhatCairoCanDrawGiveNoImage) {
    auto tall = opaque(1, 400);  // the size rule makes a 100 x 40000 canvas for a 100 x 100 box
    EXPECT_EQ(cropImageCenterToSize({100, 100}, tall), nullptr);
    EXPECT_EQ(scaleImage({100, 100}, tall), nullptr);
    EXPECT_EQ(rescaleImageToSize({40000, 1}, opaque(2, 2)), nullptr);
    EXPECT_EQ(rescaleImageToSize({1, 32768}, opaque(2, 2)), nullptr);
    EXPECT_EQ(rescaleImageToSize({32767, 1}, opaque(2, 2)), nullptr);
    EXPECT_EQ(cropImageToRect({0, 0, 32768, 2}, opaque(2, 2)), nullptr);
    // A source wider than Cairo takes cannot be drawn from either.
    EXPECT_EQ(rescaleImageToSize({10, 10}, opaque(40000, 1)), nullptr);

    // Up to the limit the picture is really there.
    auto longest = rescaleImageToSize({32766, 1}, opaque(2, 2));
    ASSERT_TRUE(longest);
    EXPECT_EQ(longest->pixelWidth(), 32766);
    EXPECT_TRUE(allOpaque(*longest));
    auto cropped = cropImageCenterToSize({10, 10}, opaque(1, 40));
    ASSERT_TRUE(cropped);
    EXPECT_TRUE(allOpaque(*cropped));

    // A source nearly as long as Cairo takes, shrunk a long way, is drawn
    // whole: Cairo alone drew nothing from these.
    struct Shrunk {
        int width, height;
        Size to;
    };
    for (const Shrunk& c : {Shrunk{32648, 4, {32, 20}}, Shrunk{32700, 2, {1, 20}}, Shrunk{4, 32648, {20, 32}},
                            Shrunk{32767 - 1, 3, {64, 3}}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        auto drawn = rescaleImageToSize(c.to, opaque(c.width, c.height));
        ASSERT_TRUE(drawn);
        EXPECT_TRUE(allOpaque(*drawn));
    }
}

}  // namespace

namespace {

// Left half red, right half blue: what survives a scale shows where it came from.
std::shared_ptr<Image> halves(int width, int height) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = x < width / 2 ? 0xFFFF0000u : 0xFF0000FFu;
    return Image::withPixels(width, height, std::move(pixels));
}

}  // namespace

// A picture is kept no larger than the box asked for, shape kept, and never
// made larger: a server that sends 2048 x 2048 for a 750 x 1334 screen costs
// a quarter of the memory. (Here at half those sizes, to keep the test quick.)
TEST(ImageLimitsTest, APictureIsDecodedNoLargerThanTheBoxItWasAskedFor) {
    auto square = halves(1024, 1024);
    const std::string png = PNGRepresentation(*square);
    const std::string jpeg = JPEGRepresentation(*square, 0.9);
    ASSERT_FALSE(png.empty());
    ASSERT_FALSE(jpeg.empty());
    struct Case {
        const char* name;
        const std::string& bytes;
        int boxWidth, boxHeight;
        int width, height;
    };
    const std::vector<Case> cases = {
        {"png into a tall screen", png, 375, 667, 375, 375},
        {"jpeg into a tall screen", jpeg, 375, 667, 375, 375},
        {"png into a wide box", png, 500, 150, 150, 150},
        {"jpeg into a small box", jpeg, 50, 50, 50, 50},
        {"png that fits", png, 2048, 2048, 1024, 1024},
        {"jpeg that just fits", jpeg, 1024, 1024, 1024, 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int width = 0, height = 0;
        std::vector<uint32_t> pixels;
        ASSERT_TRUE(ImageCodec::decode(c.bytes, width, height, pixels, 4 * 1024 * 1024, c.boxWidth, c.boxHeight));
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(c.width) * c.height);
        // Averaged, not cut: the left edge stays red and the right edge blue.
        const uint32_t left = pixels[static_cast<size_t>(height / 2) * width];
        const uint32_t right = pixels[static_cast<size_t>(height / 2) * width + width - 1];
        EXPECT_GT((left >> 16) & 0xFF, 200u) << std::hex << left;
        EXPECT_GT(right & 0xFF, 200u) << std::hex << right;
        EXPECT_EQ(left >> 24, 0xFFu);
    }
    // A rectangle keeps its shape.
    const std::string wide = PNGRepresentation(*halves(800, 200));
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(ImageCodec::decode(wide, width, height, pixels, 4 * 1024 * 1024, 375, 667));
    EXPECT_EQ(width, 375);
    EXPECT_EQ(height, 94);
    // The pixel limit still refuses what the box would have shrunk.
    EXPECT_FALSE(ImageCodec::decode(png, width, height, pixels, 1024 * 1024 - 1, 375, 667));
    EXPECT_FALSE(ImageCodec::decode(png, width, height, pixels, 4 * 1024 * 1024, 0, 667));
}
