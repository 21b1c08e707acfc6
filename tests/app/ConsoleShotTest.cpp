/*
 * Checks the console's "shot" command. It writes the window as a PNG at the screen's pixel size
 * and creates missing folders on the way. It fails with a reason when the argument is not a name
 * ending in .png or the path cannot be written. The fixture shows a white window with one label,
 * and its console callback pumps the main queue. The test reads the written file back with cairo
 * to compare the image dimensions with the screen's.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Console.h"
#include "platform/ui/Label.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Window.h"
#include "platform/testing/TestContext.h"

using namespace platform;

namespace {

class ConsoleShotTest : public ::testing::Test {
protected:
    void SetUp() override {
        window->setBackgroundColor(Color::whiteColor());
        auto label = Label::create({20, 100, 200, 30});
        label->setText("账户余额");
        window->addSubview(label);
        window->makeKeyAndVisible();
    }

    platform::testing::TestContext context;
    std::shared_ptr<Window> window = Window::create(Screen::main().bounds());
    std::ostringstream out;
    Console console{out, Console::Options{[] { MainQueue::pump(); }, 0.05, false}};
};

}  // namespace

TEST_F(ConsoleShotTest, ShotWritesTheScreenAtItsPixelSizeMakingTheFolder) {
    // The folder "一" does not exist yet under the data folder, so the command has to create it
    // before writing.
    std::string file = context.dataFolder() + "/pictures/一/screen.png";
    ASSERT_EQ(console.execute("shot " + file), Console::Outcome::Done) << console.lastFailure();
    cairo_surface_t* png = cairo_image_surface_create_from_png(file.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    // The file is compared with pixel width and height, not point width and height, so a scaled
    // screen gives a larger image.
    EXPECT_EQ(cairo_image_surface_get_width(png), static_cast<int>(Screen::main().pixelWidth()));
    EXPECT_EQ(cairo_image_surface_get_height(png), static_cast<int>(Screen::main().pixelHeight()));
    // cairo returns an owned surface, which has to be destroyed even after the checks.
    cairo_surface_destroy(png);
}

TEST_F(ConsoleShotTest, ShotSaysWhyItCannotWrite) {
    std::string blocker = context.dataFolder() + "/file";
    // Makes a regular file called "file", so a path that uses it as a folder cannot be created.
    std::ofstream(blocker) << "not a folder";
    struct Case {
        std::string arguments;
        std::string reason;
    };
    // The empty argument, a .jpg name and a bare ".png" with no name all fail with the FILE.png
    // usage. Only the blocked path fails with "cannot write".
    for (const Case& c : std::vector<Case>{{"", "FILE.png"},
                                           {"screen.jpg", "FILE.png"},
                                           {".png", "FILE.png"},
                                           {blocker + "/screen.png", "cannot write"}}) {
        EXPECT_EQ(console.execute("shot " + c.arguments), Console::Outcome::Failed) << c.arguments;
        EXPECT_NE(console.lastFailure().find(c.reason), std::string::npos)
            << c.arguments << ": " << console.lastFailure();
    }
}
