/*
 * Tests how images are found, decoded and sized. The ImageTest fixture points the bundle resources
 * path at a fresh folder for each test. Tests write PNGs drawn with cairo and one-colour JPEGs
 * into that folder, set a screen profile, and check what Image::named, Image::withData,
 * Image::withPixels and ImageView report. BundlePlaceholderTest writes no files and resolves names
 * through whatever resources path ControlsTest leaves in place.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/platform/ControlsFixture.h"
#include "tests/platform/JpegFiles.h"
#include "platform/core/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/graphics/Screen.h"

using namespace platform;

namespace {

// Cairo's PNG write callback. The closure must be a std::string*. Each chunk is appended and
// success is always returned, so the whole stream ends up in the string.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// A PNG of one colour (components 0...1, straight alpha).
std::string pngBytes(int w, int h, double r = 1, double g = 0, double b = 0, double a = 1) {
    // The SOURCE operator replaces the surface's initial transparent pixels instead of blending
    // over them, so an alpha below 1 is stored as given.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgba(cr, r, g, b, a);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::string out;
    cairo_surface_write_to_png_stream(s, appendBytes, &out);
    cairo_surface_destroy(s);
    return out;
}

// The lambda ignores its first two arguments and returns component c of rgb, so every sample gets
// the same colour.
std::string jpegBytes(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
    const unsigned char rgb[3] = {r, g, b};
    return platform::testing::jpegFile(w, h, 3, 95, [&rgb](int, int, int c) { return rgb[c]; });
}

}  // namespace

class ImageTest : public ControlsTest {
protected:
    // The base SetUp runs first so context_ exists, and the resources path is redirected before
    // any test calls Image::named.
    void SetUp() override {
        ControlsTest::SetUp();
        folder_ = context_.dataFolder() + "/bundle";
        std::filesystem::create_directories(folder_);
        Bundle::setResourcesPathForTests(folder_);
    }
    // The path is cleared before the base teardown so later tests do not resolve names into this
    // folder.
    void TearDown() override {
        Bundle::setResourcesPathForTests("");
        ControlsTest::TearDown();
    }
    void put(const std::string& name, const std::string& bytes) {
        // Written in binary mode so bytes such as the \r\n in the PNG signature reach the file
        // unchanged. An empty string leaves a zero-length file.
        std::ofstream(folder_ + "/" + name, std::ios::binary) << bytes;
    }
    std::string folder_;
};

// Point sizes are pixels divided by the file's scale, e.g. 20x36 at @2x gives 10x18. A name with
// no extension still finds the file. A 3x screen prefers @3x. A file with no suffix has scale 1. A
// lone @3x file serves a 2x screen (60x30 / 3 = 20x10). An explicit @2x name keeps scale 2 even on
// a 3x screen (750x1334 / 2 = 375x667).
TEST_F(ImageTest, NamedImagesPickTheScaleFileAndReportPointSizes) {
    put("返回@2x.png", pngBytes(20, 36));
    put("返回@3x.png", pngBytes(30, 54));
    put("plain.png", pngBytes(10, 12));
    put("only3@3x.png", pngBytes(60, 30));
    put("Default-667h@2x.png", pngBytes(750, 1334));
    put("资质一@2x.jpg", jpegBytes(200, 100, 0, 0, 255));
    put("broken@2x.png", "\x89PNG\r\n\x1a\nnot really");
    put("empty@2x.png", "");

    struct Case {
        double screenScale;
        std::string name;
        bool found;
        double scale;
        Size size;
        std::string file;
    };
    std::vector<Case> cases = {
        {2, "返回.png", true, 2, {10, 18}, "返回@2x.png"},
        {2, "返回", true, 2, {10, 18}, "返回@2x.png"},
        {3, "返回.png", true, 3, {10, 18}, "返回@3x.png"},
        {2, "plain.png", true, 1, {10, 12}, "plain.png"},
        {2, "only3.png", true, 3, {20, 10}, "only3@3x.png"},
        {3, "Default-667h@2x.png", true, 2, {375, 667}, "Default-667h@2x.png"},
        {2, "资质一.jpg", true, 2, {100, 50}, "资质一@2x.jpg"},
        {2, "资质一", true, 2, {100, 50}, "资质一@2x.jpg"},
        {2, "missing.png", false, 0, {}, ""},
        {2, "broken.png", false, 0, {}, ""},
        {2, "empty.png", false, 0, {}, ""},
        {2, "", false, 0, {}, ""},
        {2, "../bundle/plain.png", false, 0, {}, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name + " @" + std::to_string(c.screenScale));
        // The third profile value is the screen scale that picks between @2x and @3x files.
        Screen::setProfile({375, 667, c.screenScale});
        auto image = Image::named(c.name);
        ASSERT_EQ(image != nullptr, c.found);
        if (!image) continue;
        EXPECT_EQ(image->scale(), c.scale);
        EXPECT_EQ(image->size(), c.size);
        EXPECT_EQ(std::filesystem::path(image->path()).filename().string(), c.file);
        // name() returns the name as requested, not the file it resolved to.
        EXPECT_EQ(image->name(), c.name);
    }
}

TEST_F(ImageTest, NamedImagesDecodeOnFirstUse) {
    put("dot@2x.png", pngBytes(4, 2, 0, 1, 0));
    // Forty bytes keep the 8-byte signature and the whole IHDR chunk but cut off the image data.
    put("bad@2x.png", pngBytes(4, 2).substr(0, 40));  // header intact, data cut off
    Screen::setProfile({320, 568, 2});
    auto dot = Image::named("dot.png");
    ASSERT_NE(dot, nullptr);
    ASSERT_EQ(dot->pixels().size(), 8u);
    // Pixels are packed as alpha, red, green, blue from the high byte down, so opaque green is
    // 0xFF00FF00.
    EXPECT_EQ(dot->pixelAt(3, 1), 0xFF00FF00u);
    EXPECT_EQ(dot->pixelAt(4, 0), 0u);  // outside
    auto bad = Image::named("bad.png");
    ASSERT_NE(bad, nullptr);  // the header alone looks fine
    // The size comes from the header alone, 4x2 pixels at @2x. Decoding waits until pixels() is
    // called, and then fails and yields nothing.
    EXPECT_EQ(bad->size(), (Size{2, 1}));
    EXPECT_TRUE(bad->pixels().empty());
}

TEST_F(ImageTest, DataDecodesPngAndJpegAndRefusesTheRest) {
    auto png = Image::withData(pngBytes(3, 5, 1, 0, 0, 0.5), 2);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->format(), Image::Format::PNG);
    // The scale argument divides the pixel size: 3x5 at scale 2 gives 1.5x2.5 points.
    EXPECT_EQ(png->size(), (Size{1.5, 2.5}));
    uint32_t p = png->pixelAt(0, 0);
    EXPECT_NEAR(p >> 24, 128, 1);           // alpha
    // Stored red is premultiplied: 255 * 0.5 is about 128, and green and blue stay 0.
    EXPECT_NEAR((p >> 16) & 0xFF, 128, 1);  // red, premultiplied
    EXPECT_EQ(p & 0xFFFF, 0u);

    auto jpeg = Image::withData(jpegBytes(16, 8, 255, 0, 0));
    ASSERT_NE(jpeg, nullptr);
    EXPECT_EQ(jpeg->format(), Image::Format::JPEG);
    EXPECT_EQ(jpeg->pixelWidth(), 16);
    uint32_t q = jpeg->pixelAt(8, 4);
    EXPECT_EQ(q >> 24, 0xFFu);
    // JPEG is lossy, so the red is checked against thresholds rather than exact values.
    EXPECT_GT((q >> 16) & 0xFF, 240u);
    EXPECT_LT(q & 0xFF, 16u);

    std::string hugePng = pngBytes(1, 1);
    // Offsets 16 and 20 hold the big-endian IHDR width and height (8 signature bytes, 4 length
    // bytes and 4 type bytes come first). Setting each high byte to 0x7f makes the size enormous.
    hugePng[16] = hugePng[20] = '\x7f';  // claims 2^31 by 2^31 pixels
    std::string zeroJpeg = jpegBytes(2, 2, 0, 0, 0);
    // This finds the SOF0 marker FF C0. After the marker come a 2-byte length and a 1-byte
    // precision, so the 2-byte height sits at i+5 and i+6.
    for (size_t i = 2; i + 8 < zeroJpeg.size(); ++i)
        if (static_cast<unsigned char>(zeroJpeg[i]) == 0xFF && static_cast<unsigned char>(zeroJpeg[i + 1]) == 0xC0) {
            zeroJpeg[i + 5] = zeroJpeg[i + 6] = 0;  // height 0
            break;
        }
    // withData must reject every input here, including the truncated PNG, even though Image::named
    // accepted a truncated file on its header.
    for (const std::string& bytes : {std::string(), std::string("GIF89a"), pngBytes(4, 4).substr(0, 60),
                                     jpegBytes(4, 4, 1, 2, 3).substr(0, 30), hugePng, zeroJpeg}) {
        EXPECT_EQ(Image::withData(bytes), nullptr);
    }
}

TEST_F(ImageTest, PixelsNeedTheirFullCount) {
    EXPECT_NE(Image::withPixels(2, 2, std::vector<uint32_t>(4)), nullptr);
    EXPECT_EQ(Image::withPixels(2, 2, std::vector<uint32_t>(3)), nullptr);
    EXPECT_EQ(Image::withPixels(0, 2, {}), nullptr);
    // Negative dimensions are refused even though -1 * -1 equals the count of 1.
    EXPECT_EQ(Image::withPixels(-1, -1, std::vector<uint32_t>(1)), nullptr);
}

TEST_F(ImageTest, ImageViewsSizeToTheirImageAndShowTheHighlightedOne) {
    put("tab@2x.png", pngBytes(60, 60));
    put("tab-on@2x.png", pngBytes(60, 60));
    Screen::setProfile({320, 480, 2});
    auto view = ImageView::initWithImage(Image::named("tab.png"));
    // A 60-pixel @2x image gives a 30x30-point frame at the origin.
    EXPECT_EQ(view->frame(), (Rect{0, 0, 30, 30}));
    EXPECT_FALSE(view->isUserInteractionEnabled());
    view->setHighlightedImage(Image::named("tab-on.png"));
    // Until highlighted, the state shows only the normal image's name.
    EXPECT_EQ(view->describeState(), "image=tab.png");
    view->setHighlighted(true);
    EXPECT_EQ(view->displayedImage()->name(), "tab-on.png");
    EXPECT_EQ(view->describeState(), "image=tab-on.png highlighted");
}

class BundlePlaceholderTest : public ControlsTest {};

TEST_F(BundlePlaceholderTest, TheBuildMakesEveryNamedImageAtItsSize) {
    struct Case {
        ScreenProfile screen;
        std::string name;
        Size size;
        double scale;
    };
    std::vector<Case> cases = {
        {{375, 667, 2}, "返回.png", {10, 18}, 2},
        {{414, 736, 3}, "返回.png", {10, 18}, 3},
        {{375, 667, 2}, "首页选中.png", {30, 30}, 2},
        {{375, 667, 2}, "LaunchImage-800-667h@2x.png", {375, 667}, 2},
        {{414, 736, 3}, "LaunchImage-800-Portrait-736h@3x.png", {414, 736}, 3},
        {{375, 667, 3}, "Default-667h@3x.png", {375, 667}, 3},
        {{320, 480, 2}, "搜索@2x.png", {220, 28}, 2},
        {{375, 667, 2}, "搜索-667h@2x.png", {275, 28}, 2},
        {{375, 667, 2}, "资质一.jpg", {320, 450}, 2},
        {{375, 667, 2}, "AppIcon57x57.png", {57, 57}, 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Screen::setProfile(c.screen);
        auto image = Image::named(c.name);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->size(), c.size);
        EXPECT_EQ(image->scale(), c.scale);
        EXPECT_FALSE(image->pixels().empty());
    }
}
