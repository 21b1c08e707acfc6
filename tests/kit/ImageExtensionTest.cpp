/*
 * Tests the image helpers that size, crop, scale, save and re-encode images, and that name them
 * from a URL. The source images come from gradient, whose pixels record their own coordinates, so
 * a test can tell which source pixel landed where after a crop or scale. Sizes are in points,
 * meaning pixel size divided by scale, and drawn results come back at scale 1. Saved files go to
 * the test context's data folder, where readFile and the signature checks show which encoder was
 * chosen.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "kit/ImageExtension.h"
#include "kit/ImageRepresentation.h"
#include "kit/ImageViewExtension.h"
#include "platform/testing/TestContext.h"

using platform::Image;
using platform::Rect;
using platform::Size;

namespace {

// An opaque image whose red channel is the column and green channel the row,
// so every pixel tells where it came from.
std::shared_ptr<Image> gradient(int width, int height, double scale = 1) {
    // Pixels are ARGB words in row order: alpha 0xFF, red the column, green the row, blue fixed.
    // Coordinates wrap past 255 because of the 8-bit mask.
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(0xFF000000u | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | 0x40);
    // A scale above 1 shrinks the point size: 200 x 400 pixels at scale 2 is 100 x 200 points.
    return Image::withPixels(width, height, std::move(pixels), scale);
}

int red(uint32_t p) { return (p >> 16) & 0xFF; }
int green(uint32_t p) { return (p >> 8) & 0xFF; }
int alpha(uint32_t p) { return p >> 24; }

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

// Checks for the eight-byte PNG signature at offset zero. isJpeg looks for the JPEG start-of-image
// marker 0xFF 0xD8.
bool isPng(const std::string& bytes) { return bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0; }
bool isJpeg(const std::string& bytes) { return bytes.size() > 2 && bytes[0] == '\xFF' && bytes[1] == '\xD8'; }

class ImageExtensionTest : public ::testing::Test {
protected:
    // Every saved file lands in the context's data folder, whose entries one test counts.
    std::string path(const std::string& name) const { return context_.dataFolder() + "/" + name; }
    platform::testing::TestContext context_;
};

TEST_F(ImageExtensionTest, SizeRuleKeepsAspectAndMatchesTheBoxOnOneSide) {
    struct Case {
        std::shared_ptr<Image> image;
        Size box;
        Size expected;     // calculateSizeForCroppingBox
        Size newExpected;  // calculateNewSizeForCroppingBox: a missing image keeps a band of the box's height
    };
    // Builds an image that has sides but no pixel data, one or both sides being zero.
    auto noArea = [](int width, int height) {
        return std::make_shared<Image>(width, height, 1, Image::Format::Pixels);
    };
    std::vector<Case> cases = {
        {gradient(100, 200), {128, 128}, {128, 256}, {128, 256}},    // portrait: box width
        {gradient(200, 100), {128, 128}, {256, 128}, {256, 128}},    // landscape: box height
        {gradient(50, 50), {30, 40}, {40, 40}, {40, 40}},            // square counts as landscape
        {gradient(200, 400, 2), {128, 64}, {128, 256}, {128, 256}},  // point size, not pixels
        {gradient(750, 1500), {375, 667}, {375, 750}, {375, 750}},
        {gradient(1, 1), {0, 0}, {0, 0}, {0, 0}},
        {nullptr, {128, 128}, {0, 0}, {0, 128}},
        {nullptr, {375, 667}, {0, 0}, {0, 667}},
        {noArea(0, 0), {128, 128}, {0, 0}, {0, 128}},  // no division by zero
        {noArea(0, 10), {128, 128}, {0, 0}, {0, 128}},
        {noArea(10, 0), {128, 64}, {0, 0}, {0, 64}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << (c.image ? c.image->size().width : -1) << "x" << (c.image ? c.image->size().height : -1)
                     << " in " << c.box.width << "x" << c.box.height);
        // A missing image or one without area gives 0 x 0 from the first rule. The second gives
        // zero width at the box's height.
        EXPECT_EQ(calculateSizeForCroppingBox(c.box, c.image), c.expected);
        EXPECT_EQ(calculateNewSizeForCroppingBox(c.box, c.image), c.newExpected);
    }
}

TEST_F(ImageExtensionTest, CentreCropTakesTheMiddleOfTheScaledImage) {
    // 100x200 scales to 128x256 and keeps rows 64..192, which come from source
    // rows 50..150; 200x100 likewise keeps columns.
    struct Case {
        std::shared_ptr<Image> image;
        bool portrait;
    };
    for (const auto& c : std::vector<Case>{{gradient(100, 200), true}, {gradient(200, 100), false}}) {
        for (auto crop :
             {cropImageCenterToSize({128, 128}, c.image), cropCenterAndScaleImageToSize({128, 128}, c.image)}) {
            ASSERT_TRUE(crop);
            EXPECT_EQ(crop->size(), (Size{128, 128}));
            EXPECT_EQ(crop->scale(), 1);
            // Reads along the middle row or column of the crop. Green gives the source row of a
            // portrait crop and red the source column of a landscape one.
            auto along = [&](int i) { return c.portrait ? green(crop->pixelAt(64, i)) : red(crop->pixelAt(i, 64)); };
            // A tolerance of one allows for resampling between neighbouring source pixels.
            EXPECT_NEAR(along(0), 50, 1);
            EXPECT_NEAR(along(127), 149, 1);
            EXPECT_EQ(alpha(crop->pixelAt(0, 0)), 255);
            EXPECT_EQ(alpha(crop->pixelAt(127, 127)), 255);
        }
    }
}

TEST_F(ImageExtensionTest, CropSizesAndUncoveredAreas) {
    auto source = gradient(100, 200);
    struct Case {
        Rect rect;
        Size size;
        int x, y;               // a pixel of the result
        int alpha, red, green;  // what it holds
    };
    std::vector<Case> cases = {
        {{10, 20, 30, 40}, {30, 40}, 0, 0, 255, 10, 20},
        {{10, 20, 30, 40}, {30, 40}, 29, 39, 255, 39, 59},
        {{-10, -10, 30, 30}, {30, 30}, 0, 0, 0, 0, 0},      // outside: transparent
        {{-10, -10, 30, 30}, {30, 30}, 10, 10, 255, 0, 0},  // the image's corner
        {{90, 190, 20, 20}, {20, 20}, 15, 15, 0, 0, 0},
        {{500, 500, 8, 8}, {8, 8}, 4, 4, 0, 0, 0},        // wholly outside: all transparent
        {{0, 0, 10.5, 3.2}, {11, 4}, 10, 3, 255, 10, 3},  // whole pixels, rounded up
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rect.x() << "," << c.rect.y() << " " << c.rect.width());
        auto crop = cropImageToRect(c.rect, source);
        ASSERT_TRUE(crop);
        EXPECT_EQ(crop->size(), c.size);
        EXPECT_EQ(crop->scale(), 1);
        uint32_t p = crop->pixelAt(c.x, c.y);
        EXPECT_EQ(alpha(p), c.alpha);
        // Colour is checked only where the pixel is opaque.
        if (c.alpha == 255) {
            EXPECT_EQ(red(p), c.red);
            EXPECT_EQ(green(p), c.green);
        }
    }
}

TEST_F(ImageExtensionTest, RescaleComesOutAtScaleOneInWholePixels) {
    struct Case {
        std::shared_ptr<Image> image;
        Size size;
        Size expected;
    };
    std::vector<Case> cases = {
        {gradient(100, 200), {50, 50}, {50, 50}},
        {gradient(10, 10, 2), {10, 10}, {10, 10}},  // 5x5 points drawn into 10x10
        {gradient(10, 10), {10.5, 20.2}, {11, 21}},
    };
    for (const auto& c : cases) {
        auto scaled = rescaleImageToSize(c.size, c.image);
        ASSERT_TRUE(scaled);
        EXPECT_EQ(scaled->size(), c.expected);
        EXPECT_EQ(scaled->scale(), 1);
        EXPECT_EQ(alpha(scaled->pixelAt(0, 0)), 255);
    }
    // scaleImage follows the size rule instead of cropping, so 100 x 200 into 64 x 64 gives 64 x
    // 128.
    auto scaled = scaleImage({64, 64}, gradient(100, 200));
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->size(), (Size{64, 128}));
    EXPECT_EQ(scaleSmallImage({64, 64}, gradient(100, 200))->size(), (Size{64, 128}));
}

// No image, an image that never decoded, an image without area or a target
// without area: no image comes back, and nothing faults.
TEST_F(ImageExtensionTest, BadInputGivesNoImage) {
    double nan = std::numeric_limits<double>::quiet_NaN();
    // A file whose header reads but whose body is cut off: it has a size, never pixels.
    ASSERT_TRUE(saveImage(gradient(20, 20), path("cut.png")));
    // Cutting the file to 40 bytes keeps the header with the size and drops the pixel data.
    std::filesystem::resize_file(path("cut.png"), 40);
    auto cut = Image::withContentsOfFile(path("cut.png"));
    ASSERT_TRUE(cut);
    std::vector<std::shared_ptr<Image>> bad = {
        cut,
        nullptr,
        Image::withData("not an image at all"),
        std::make_shared<Image>(10, 10, 1, Image::Format::PNG),  // claims pixels it does not have
        std::make_shared<Image>(0, 0, 1, Image::Format::Pixels),
    };
    for (const auto& image : bad) {
        EXPECT_FALSE(rescaleImageToSize({10, 10}, image));
        EXPECT_FALSE(cropImageToRect({0, 0, 10, 10}, image));
        EXPECT_FALSE(cropImageCenterToSize({10, 10}, image));
        EXPECT_FALSE(scaleImage({10, 10}, image));
        // The view side's size rule gives a missing image a band, but its
        // drawing operations still refuse it.
        EXPECT_FALSE(cropCenterAndScaleImageToSize({10, 10}, image));
        EXPECT_FALSE(scaleSmallImage({10, 10}, image));
        EXPECT_FALSE(saveImage(image, path("bad.png")));
    }
    auto good = gradient(20, 20);
    // Zero, negative, NaN and oversized sides are all refused for both rescale and crop.
    for (Size size : {Size{0, 10}, Size{10, 0}, Size{-5, 10}, Size{nan, 10}, Size{1e12, 1e12}}) {
        EXPECT_FALSE(rescaleImageToSize(size, good));
        EXPECT_FALSE(cropImageToRect({{0, 0}, size}, good));
    }
    EXPECT_FALSE(cropImageCenterToSize({0, 0}, good));
    // A failed save leaves no file behind.
    EXPECT_FALSE(std::filesystem::exists(path("bad.png")));
}

TEST_F(ImageExtensionTest, SaveChoosesPngOnlyForTheExactExtension) {
    auto image = gradient(40, 30);
    struct Case {
        std::string name;
        bool png;
    };
    // Only a lowercase .png ending selects PNG. Upper case, a name without an extension, or .png
    // followed by another extension is written as JPEG.
    std::vector<Case> cases = {{"a.png", true}, {"b.PNG", false}, {"c.jpg", false}, {"d", false}, {"e.png.jpg", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool imageView : {false, true}) {
            // Removing the file first means the bytes read back come from this save only.
            std::filesystem::remove(path(c.name));
            ASSERT_TRUE(imageView ? saveImageToFile(image, path(c.name)) : saveImage(image, path(c.name)));
            std::string bytes = readFile(path(c.name));
            EXPECT_EQ(isPng(bytes), c.png);
            EXPECT_EQ(isJpeg(bytes), !c.png);
            auto back = Image::withData(bytes);
            ASSERT_TRUE(back);
            EXPECT_EQ(back->size(), (Size{40, 30}));
        }
    }
    // No temporary files are left beside the saved ones.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(context_.dataFolder()), {}), 5);

    EXPECT_FALSE(saveImage(image, ""));
    // A folder that does not exist is not created, so the save fails.
    EXPECT_FALSE(saveImage(image, path("missing-folder/a.png")));
}

TEST_F(ImageExtensionTest, PngKeepsPixelsAndJpegQualityFollowsTheCategory) {
    // The second pixel is fully transparent, so an exact round trip shows PNG keeps alpha.
    std::vector<uint32_t> pixels = {0xFFFF0000u, 0x00000000u, 0xFF00FF00u, 0xFF0000FFu};
    auto image = Image::withPixels(2, 2, pixels);
    ASSERT_TRUE(saveImage(image, path("p.png")));
    auto back = Image::withData(readFile(path("p.png")));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixels(), pixels);

    // The image-view form compresses hardest.
    auto photo = gradient(120, 120);
    ASSERT_TRUE(saveImage(photo, path("best.jpg")));
    ASSERT_TRUE(saveImageToFile(photo, path("least.jpg")));
    // A smaller file from saveImageToFile means it encodes at a lower quality than saveImage.
    EXPECT_LT(readFile(path("least.jpg")).size(), readFile(path("best.jpg")).size());
}

// A share thumbnail is re-encoded while lowering the quality by 0.1 from 1.0:
// every step encodes and decodes, sizes never grow, and the last steps (the
// tiny remainder of repeated subtraction, then a negative one) use the lowest.
TEST_F(ImageExtensionTest, JpegQualityLoopSteps) {
    auto image = gradient(160, 90);
    // Quality maps to a rounded percentage clamped to 1 to 100. The tenth value, about
    // 0.09999999999999987, rounds to 10. The leftover of about 1e-16 and the following negative
    // value both clamp to 1.
    std::vector<int> expectedSteps = {100, 90, 80, 70, 60, 50, 40, 30, 20, 10, 1, 1};
    std::vector<int> steps;
    size_t lastSize = std::numeric_limits<size_t>::max();
    double quality = 1.0;
    for (size_t i = 0; i < expectedSteps.size(); ++i, quality -= 0.1) {
        steps.push_back(jpegQualityStep(quality));
        std::string jpeg = JPEGRepresentation(*image, quality);
        ASSERT_TRUE(isJpeg(jpeg));
        // A lower quality must never produce a larger file.
        EXPECT_LE(jpeg.size(), lastSize) << quality;
        lastSize = jpeg.size();
        auto back = Image::withData(jpeg);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->size(), (Size{160, 90}));
    }
    EXPECT_EQ(steps, expectedSteps);
    // NaN gives the lowest step and a quality above 1 the highest.
    EXPECT_EQ(jpegQualityStep(std::numeric_limits<double>::quiet_NaN()), 1);
    EXPECT_EQ(jpegQualityStep(7), 100);
    // An image without pixels encodes to an empty string.
    EXPECT_TRUE(JPEGRepresentation(Image(4, 4, 1, Image::Format::JPEG), 1.0).empty());
}

TEST_F(ImageExtensionTest, NameFromUrlIsTheTextAfterTheLastSlash) {
    struct Case {
        std::string url, name;
    };
    std::vector<Case> cases = {
        {"http://img.example.com/ads/12/banner.png", "banner.png"},
        {"http://img.example.com/ads/", ""},
        {"banner.png", "banner.png"},
        {"", ""},
        {"/", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(imageNameFromUrl(c.url), c.name) << c.url;
        // Both functions return the text after the last slash: the whole string when there is
        // none, and an empty name when the slash is the last character.
        EXPECT_EQ(imageURLName(c.url), c.name) << c.url;
    }
}

TEST_F(ImageExtensionTest, NormalizedImageOfAnUprightImageIsTheImage) {
    auto image = gradient(3, 3, 2);
    // An upright image comes back as the same shared pointer, not a copy, and a null image gives
    // null.
    EXPECT_EQ(normalizedImage(image), image);
    EXPECT_FALSE(normalizedImage(nullptr));
}

}  // namespace
