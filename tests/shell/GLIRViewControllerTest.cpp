/*
 * Drives GLIRViewController in a 320x568 window at scale 1 through the testing Driver, advancing
 * time in frame intervals and reading each drawn frame back as RGBA bytes. SetUp builds a bundle
 * with the app's shaders and a generated chequered picture, so the tests can check where each
 * quarter lands, that taps and drags dent the water returned by ripple(), and that leaving the
 * screen frees the timer and GL objects. Tests that read pixels skip when no GL context can be
 * made; the unloadable-picture test still runs its checks that need no drawing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kit/ImageRepresentation.h"
#include "platform/core/Bundle.h"
#include "platform/graphics/GLContext.h"
#include "platform/graphics/Image.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "platform/testing/Driver.h"
#include "platform/testing/TestContext.h"
#include "shell/GLIRViewController.h"
#include "shell/RippleModel.h"

namespace fs = std::filesystem;

namespace {

// Opaque colours with alpha byte FF, so they compare directly with rgbAt and the rgb lambda, which
// both force alpha to FF.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

// A bundle of the app's shaders and a picture of four coloured quarters, each
// chequered in 8-pixel squares, so that any shift of the texture shows.
class GLIRViewControllerTest : public ::testing::Test {
protected:
    // The profile must be set before show() builds the window, since the window takes its size
    // from Screen::main().bounds().
    void SetUp() override {
        platform::Screen::setProfile({320, 568, 1});
        std::string real = platform::Bundle::resourcesPath();
        bundle_ = fs::path(context_.dataFolder()) / "bundle";
        fs::create_directories(bundle_);
        fs::copy(fs::path(real) / "shaders", bundle_ / "shaders");
        // The picture is 160 by 284, half the 320 by 568 screen in each direction.
        const int w = 160, h = 284;
        std::vector<uint32_t> pixels(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Top half red on the left and green on the right, bottom half blue and white.
                uint32_t quarter = y < h / 2 ? (x < w / 2 ? kRed : kGreen) : (x < w / 2 ? kBlue : kWhite);
                // A pixel is dark when the sum of its 8-pixel column and row numbers is odd:
                // picture pixel (10,10) gives 1+1=2, light, and (10,18) gives 1+2=3, dark.
                bool dark = ((x / 8) + (y / 8)) % 2 == 1;
                // The mask clears the top bit of each colour byte and keeps alpha, so kRed's FF
                // red becomes 7F.
                pixels[size_t(y) * w + x] = dark ? (quarter & 0xFF7F7F7F) : quarter;
            }
        auto picture = platform::Image::withPixels(w, h, pixels);
        // The picture is written into the copied bundle before the resources path switches to it,
        // so show() loads it from there.
        ASSERT_TRUE(writeImageFile(picture, (bundle_ / "pond.png").string(), 1.0));
        platform::Bundle::setResourcesPathForTests(bundle_.string());
    }

    // Installs a new controller as root of a full-screen window made key and visible; window_
    // keeps that window alive for the whole test.
    std::shared_ptr<GLIRViewController> show(const std::string& picture = "pond.png") {
        auto screen = std::make_shared<GLIRViewController>();
        screen->setRippleImageName(picture);
        window_ = platform::Window::create(platform::Screen::main().bounds());
        window_->setRootViewController(screen);
        window_->makeKeyAndVisible();
        return screen;
    }

    // Skips the test, saying why, when this machine cannot make a GL context.
    bool glMissing() {
        std::string why;
        // isAvailable fills why only when it answers false, and reason_ carries that text to
        // GTEST_SKIP.
        if (platform::GLContext::isAvailable(&why)) return false;
        reason_ = "OpenGL ES through EGL is not available here: " + why;
        return true;
    }

    static size_t differingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        size_t n = 0;
        // Counts pixels whose R, G or B bytes differ, stepping four bytes and ignoring alpha; it
        // stops at the shorter buffer, so a size mismatch alone adds nothing.
        for (size_t i = 0; i + 3 < std::min(a.size(), b.size()); i += 4)
            if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++n;
        return n;
    }

    static uint32_t rgbAt(const std::vector<uint8_t>& rgba, int x, int y) {
        // Assumes a frame 320 pixels wide, as set in SetUp; the R, G and B bytes are packed as
        // ARGB with alpha FF, like kRed.
        size_t i = (size_t(y) * 320 + size_t(x)) * 4;
        return 0xFF000000u | uint32_t(rgba[i]) << 16 | uint32_t(rgba[i + 1]) << 8 | rgba[i + 2];
    }

    platform::testing::TestContext context_;
    fs::path bundle_;
    std::shared_ptr<platform::Window> window_;
    std::string reason_;
};

}  // namespace

TEST_F(GLIRViewControllerTest, TheFlatPondShowsThePictureUpright) {
    if (glMissing()) GTEST_SKIP() << reason_;
    auto screen = show();
    platform::testing::Driver driver;
    driver.advance(GLIRViewController::kFrameInterval * 3);
    ASSERT_TRUE(screen->ripple()) << "the first frame makes the water";
    // The reported width and height are the generated picture's 160 by 284 with the two swapped.
    EXPECT_EQ(screen->pictureWidth(), 284);
    EXPECT_EQ(screen->pictureHeight(), 160);
    auto frame = screen->readPixels();
    // 320 x 568 pixels x 4 bytes = 727,040 bytes: one RGBA frame at scale 1.
    ASSERT_EQ(frame.size(), 320u * 568u * 4u);
    // The light square of each quarter, well away from the seams.
    EXPECT_EQ(rgbAt(frame, 20, 20), kRed);
    EXPECT_EQ(rgbAt(frame, 310, 20), kGreen);
    EXPECT_EQ(rgbAt(frame, 20, 540), kBlue);
    EXPECT_EQ(rgbAt(frame, 310, 540), kWhite);
    EXPECT_EQ(rgbAt(frame, 20, 36), kRed & 0xFF7F7F7F) << "the next square down is dark";
    // With nothing touching it, the water stays flat.
    driver.advance(GLIRViewController::kFrameInterval * 5);
    EXPECT_EQ(differingPixels(frame, screen->readPixels()), 0u);
}

TEST_F(GLIRViewControllerTest, ATouchBendsThePictureAndTheWaterCalmsAgain) {
    if (glMissing()) GTEST_SKIP() << reason_;
    auto screen = show();
    platform::testing::Driver driver;
    driver.advance(GLIRViewController::kFrameInterval * 2);
    auto flat = screen->readPixels();
    ASSERT_FALSE(flat.empty());

    // The tap lands at the screen's centre.
    ASSERT_TRUE(driver.tapAt({160, 284})) << driver.lastFailure();
    driver.advance(GLIRViewController::kFrameInterval * 6);
    size_t rippled = differingPixels(flat, screen->readPixels());
    EXPECT_GT(rippled, 500u) << "the ripple bends the picture";

    driver.advance(20.0);
    size_t calm = differingPixels(flat, screen->readPixels());
    // The calm count must be under a twentieth of the rippled one: with 1,000 rippled pixels,
    // fewer than 50 may still differ.
    EXPECT_LT(calm * 20, rippled) << "after 20 seconds " << calm << " pixels still differ";
}

TEST_F(GLIRViewControllerTest, AFingerMovingAcrossKeepsMakingRipples) {
    if (glMissing()) GTEST_SKIP() << reason_;
    auto screen = show();
    platform::testing::Driver driver;
    driver.advance(GLIRViewController::kFrameInterval * 2);
    ASSERT_TRUE(screen->ripple());
    ASSERT_TRUE(driver.drag({40, 100}, {280, 100}, 6)) << driver.lastFailure();
    // Every move left a dent where the finger was: the first move at 80, the last at 280.
    EXPECT_LT(screen->ripple()->heightAt(20, 25), -100.f);
    EXPECT_LT(screen->ripple()->heightAt(70, 25), -100.f);
}

TEST_F(GLIRViewControllerTest, LeavingTheScreenReleasesTheTimerAndTheGLObjects) {
    if (glMissing()) GTEST_SKIP() << reason_;
    auto screen = show();
    platform::testing::Driver driver;
    driver.advance(GLIRViewController::kFrameInterval * 2);
    ASSERT_TRUE(screen->isFrameTimerRunning());
    ASSERT_TRUE(screen->hasGLObjects());

    // Replacing the root takes the controller off screen, which must stop its timer, release its
    // GL objects and drop the ripple at once, before any time passes.
    window_->setRootViewController(std::make_shared<platform::ViewController>());
    EXPECT_FALSE(screen->isFrameTimerRunning());
    EXPECT_FALSE(screen->hasGLObjects());
    EXPECT_FALSE(screen->ripple());
    driver.advance(1.0);
    EXPECT_FALSE(screen->ripple()) << "no frame runs while the screen is away";

    // Back on screen, the water and the drawing return.
    window_->setRootViewController(screen);
    driver.advance(GLIRViewController::kFrameInterval * 2);
    EXPECT_TRUE(screen->isFrameTimerRunning());
    EXPECT_TRUE(screen->ripple());
    // The red quarter shows again at its old place, so the picture is reloaded into new GL
    // objects.
    EXPECT_EQ(rgbAt(screen->readPixels(), 20, 20), kRed);

    // Gone for good: nothing keeps it alive and no timer is left behind.
    std::weak_ptr<GLIRViewController> weak = screen;
    // Taken off screen first so the window no longer holds it; the timer count is taken while the
    // controller is still alive and must not grow once it is destroyed.
    window_->setRootViewController(std::make_shared<platform::ViewController>());
    size_t timersBefore = platform::MainQueue::pendingTimers();
    screen.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_LE(platform::MainQueue::pendingTimers(), timersBefore);
    // Time runs on after destruction, so any timer left behind fires now, with the controller
    // already gone.
    driver.advance(1.0);
}

TEST_F(GLIRViewControllerTest, APictureThatCannotBeLoadedLeavesTheScreenWithoutWater) {
    // No file of this name is in the test bundle.
    auto screen = show("no-such-picture.png");
    platform::testing::Driver driver;
    driver.advance(1.0);
    EXPECT_FALSE(screen->ripple());
    EXPECT_EQ(screen->pictureWidth(), 0);
    ASSERT_TRUE(driver.tapAt({160, 284})) << "touches on the empty screen are harmless";
    driver.advance(1.0);
    EXPECT_FALSE(screen->ripple());
    if (glMissing()) return;  // the rest reads the drawing back
    auto frame = screen->readPixels();
    ASSERT_FALSE(frame.empty());
    // With alpha masked off, the centre pixel is black: the view has only cleared its surface and
    // drawn no picture.
    EXPECT_EQ(rgbAt(frame, 160, 284) & 0x00FFFFFF, 0u) << "only the cleared surface";
}

// A picture of the screen, as `shot` takes it, shows the water: the picture's
// quarters where they lie, and the ripples a touch makes.
TEST_F(GLIRViewControllerTest, APictureOfTheScreenShowsTheWaterAndItsRipples) {
    if (glMissing()) GTEST_SKIP() << reason_;
    auto screen = show();
    platform::testing::Driver driver;
    driver.advance(GLIRViewController::kFrameInterval * 3);
    // Renderer::draw renders the whole window to an image, apart from the controller's own
    // readPixels.
    auto flat = platform::Renderer::draw(*window_);
    ASSERT_TRUE(flat);
    ASSERT_EQ(flat->pixelWidth(), 320);
    // Alpha is forced to FF so these checks ignore it.
    auto rgb = [](const platform::Image& picture, int x, int y) { return picture.pixelAt(x, y) | 0xFF000000u; };
    EXPECT_EQ(rgb(*flat, 20, 30), kRed);
    EXPECT_EQ(rgb(*flat, 310, 30), kGreen);
    EXPECT_EQ(rgb(*flat, 20, 540), kBlue);
    EXPECT_EQ(rgb(*flat, 310, 540), kWhite);

    ASSERT_TRUE(driver.tapAt({160, 284})) << driver.lastFailure();
    driver.advance(GLIRViewController::kFrameInterval * 6);
    auto rippled = platform::Renderer::draw(*window_);
    ASSERT_TRUE(rippled);
    size_t changed = 0;
    for (int y = 0; y < flat->pixelHeight(); ++y)
        for (int x = 0; x < flat->pixelWidth(); ++x) changed += flat->pixelAt(x, y) != rippled->pixelAt(x, y);
    EXPECT_GT(changed, 500u) << "the ripple shows in the picture";

    // Without its context (the screen has let it go) the view draws as an empty one.
    screen->viewDidUnload();
    auto released = platform::Renderer::draw(*window_);
    ASSERT_TRUE(released);
    // Only checks that red is gone from the top-left quarter, not which colour replaces it.
    EXPECT_NE(rgb(*released, 20, 30), kRed);
}

TEST_F(GLIRViewControllerTest, OnlyUprightPortraitIsAllowed) {
    GLIRViewController screen;
    EXPECT_TRUE(screen.shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientationPortrait));
    EXPECT_FALSE(screen.shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientationPortraitUpsideDown));
    EXPECT_FALSE(screen.shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientationLandscapeLeft));
}
