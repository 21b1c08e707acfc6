/*
 * Draws a fixed screen through Renderer::draw and checks the resulting pixels against where each
 * view sits in points. The screen holds plain views, a label, a disabled button and an image view
 * on white. Sample points are given in points and turned into pixels by the picture's scale.
 * Colours are compared with a tolerance, and text is checked by counting ink pixels in a box
 * rather than by exact pixels. Tests add extra views to the window that SetUp builds for each
 * test. The alert test also compares the text lines the renderer reports with AlertLayout's boxes,
 * and TearDown resets the screen profile that test changes.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Screen.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/testing/Driver.h"
#include "platform/testing/UnseenText.h"
#include "platform/ui/AlertLayout.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "tests/platform/ControlsFixture.h"

using namespace platform;

namespace {

struct Rgb {
    int r, g, b;
};

// The point is scaled to pixels and truncated, and the packed value is split as 0xAARRGGBB with
// alpha dropped. For example, 0xFF00FF00 gives {0, 255, 0}, and at scale 2 the point (20.5, 100.5)
// reads pixel (41, 201).
Rgb rgbAt(const Image& picture, double x, double y) {
    uint32_t p = picture.pixelAt(static_cast<int>(x * picture.scale()), static_cast<int>(y * picture.scale()));
    return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
}

// Each channel must be within the tolerance on its own; a small difference in one channel is not
// offset by the others.
bool near(Rgb a, Rgb b, int tolerance = 6) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// How many pixels of the area (in points) pass the test.
int countPixels(const Image& picture, Rect area, const std::function<bool(Rgb)>& test) {
    // The area's edges are scaled and truncated, and the max edges are exclusive. For example,
    // {20, 240, 200, 15} at scale 2 covers columns 40 to 439 and rows 480 to 509.
    int n = 0;
    double s = picture.scale();
    for (int y = static_cast<int>(area.minY() * s); y < static_cast<int>(area.maxY() * s); ++y)
        for (int x = static_cast<int>(area.minX() * s); x < static_cast<int>(area.maxX() * s); ++x) {
            uint32_t p = picture.pixelAt(x, y);
            if (test({static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                      static_cast<int>(p & 0xFF)}))
                ++n;
        }
    return n;
}

// All three channels must be under 110. Dimmed white at 153 does not pass, so ink under the
// alert's dimming is still told apart from the background.
bool dark(Rgb c) { return c.r < 110 && c.g < 110 && c.b < 110; }

// Fills w*h pixels with one packed ARGB value; the size_t cast keeps the product from being
// computed in int.
std::shared_ptr<Image> solid(int w, int h, uint32_t argb, double scale = 1) {
    return Image::withPixels(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, argb), scale);
}

// A screen of plain views on white, one of each kind the display draws.
class RenderTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        window = makePictureWindow();

        auto panel = View::create({20, 100, 200, 60});
        panel->setBackgroundColor(Color::redColor());
        panel->setCornerRadius(10);
        window->addSubview(panel);

        auto glass = View::create({250, 100, 100, 60});
        glass->setBackgroundColor(Color::blueColor());
        glass->setAlpha(0.5);
        window->addSubview(glass);

        label = Label::create({20, 200, 200, 40});
        label->setText("中文标签");
        label->setFont(Font::systemFontOfSize(20));
        window->addSubview(label);

        button = Button::create({200, 420, 160, 44});
        button->setTitle("提交");
        button->setTitleColor(Color::greenColor());
        button->setTitle("不可用", ControlStateDisabled);
        button->setTitleColor(Color::redColor(), ControlStateDisabled);
        // The button is disabled before it is added, so its disabled title and red colour are what
        // any draw shows.
        button->setEnabled(false);
        window->addSubview(button);

        // The 50-point image centred in this 100-point view covers x 45 to 95 and y 445 to 495,
        // leaving a 25-point border of the view around it.
        auto picture = ImageView::create({20, 420, 100, 100});
        picture->setImage(solid(50, 50, 0xFF00FF00));
        picture->setContentMode(ContentMode::Center);
        window->addSubview(picture);

        window->makeKeyAndVisible();
    }
    // Screen::reset undoes the profile AnAlertIsDrawnWhereItsLayoutPutsIt sets, before the base
    // fixture tears down.
    void TearDown() override {
        Screen::reset();
        ControlsTest::TearDown();
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<Label> label;
    std::shared_ptr<Button> button;
};

}  // namespace

TEST_F(RenderTest, EachViewShowsWhereItStandsAtEveryScale) {
    auto alert = AlertView::initWithTitle("提示", "网络不给力", {}, "确定");
    alert->show();
    for (double scale : {2.0, 3.0}) {
        SCOPED_TRACE(scale);
        auto picture = Renderer::draw(*window, scale);
        ASSERT_TRUE(picture);
        // The picture is 375 by 667 points times the scale, so 750 by 1334 pixels at scale 2.
        EXPECT_EQ(picture->pixelWidth(), static_cast<int>(375 * scale));
        EXPECT_EQ(picture->pixelHeight(), static_cast<int>(667 * scale));
        // Under the alert's dimming: white turns grey, colours darken.
        Rgb dimWhite{153, 153, 153};
        struct Sample {
            const char* what;
            double x, y;
            Rgb expected;
        };
        // The dimming scales every channel by 0.6. White 255 becomes 153 and the panel's red
        // becomes (153, 0, 0). The half-transparent blue over white, (127.5, 127.5, 255), becomes
        // about (77, 77, 153). The corner sample lies outside the 10-point curve, and (23, 423)
        // lies outside the centred image, so both show the dimmed window. The alert box stays near
        // white.
        for (const Sample& s : std::vector<Sample>{
                 {"window background", 300, 600, dimWhite},
                 {"panel background", 120, 130, {153, 0, 0}},
                 {"panel's rounded corner", 20.5, 100.5, dimWhite},
                 {"half-transparent view over white", 300, 130, {77, 77, 153}},
                 {"image, centred", 70, 470, {0, 153, 0}},
                 {"image view around the image", 23, 423, dimWhite},
                 {"alert box", 60, 300, {247, 247, 247}},
             })
            EXPECT_TRUE(near(rgbAt(*picture, s.x, s.y), s.expected, 8))
                << s.what << ": " << rgbAt(*picture, s.x, s.y).r << "," << rgbAt(*picture, s.x, s.y).g << ","
                << rgbAt(*picture, s.x, s.y).b;
        // The label's box must hold more than 40 dark pixels and the 15 points below it none. The
        // alert's title and message area must also show ink.
        EXPECT_GT(countPixels(*picture, {20, 200, 200, 40}, dark), 40) << "the label's text";
        EXPECT_EQ(countPixels(*picture, {20, 240, 200, 15}, dark), 0) << "nothing under the label";
        EXPECT_GT(countPixels(*picture, {52.5, 280, 270, 80}, dark), 40) << "the alert's title and message";
        // The disabled title, in its own colour; none of the normal one.
        auto reddish = [](Rgb c) { return c.r > 100 && c.g < 60 && c.b < 60; };
        // Under the dimming the red disabled title reads near 153 red, still above the 100
        // threshold that reddish needs.
        auto greenish = [](Rgb c) { return c.g > 100 && c.r < 60 && c.b < 60; };
        EXPECT_GT(countPixels(*picture, {200, 420, 160, 44}, reddish), 20);
        EXPECT_EQ(countPixels(*picture, {200, 420, 160, 44}, greenish), 0);
    }
}

TEST_F(RenderTest, WithoutTheAlertTheScreenIsNotDimmed) {
    // With no alert, colours are at full strength with tolerance 2; (300, 300) falls on no view,
    // so it shows the window's white.
    auto picture = Renderer::draw(*window, 2);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(near(rgbAt(*picture, 300, 300), {255, 255, 255}, 2));
    EXPECT_TRUE(near(rgbAt(*picture, 120, 130), {255, 0, 0}, 2));
    EXPECT_TRUE(near(rgbAt(*picture, 70, 470), {0, 255, 0}, 2));
    EXPECT_GT(countPixels(*picture, {0, 0, 375, 20}, dark), 20) << "the status bar's dark ink";
}

TEST_F(RenderTest, DrawingTwiceGivesTheSamePictureAndLeavesTheTreeAlone) {
    platform::testing::Driver driver(window);
    // The printed view tree taken before both draws must match afterwards, showing that drawing
    // changes no view.
    std::string before = driver.printScreen();
    auto first = Renderer::draw(*window, 2), second = Renderer::draw(*window, 2);
    ASSERT_TRUE(first && second);
    // Two draws at the same scale must give identical pixel vectors, so no output depends on an
    // earlier draw.
    EXPECT_TRUE(first->pixels() == second->pixels());
    EXPECT_EQ(driver.printScreen(), before);
}

TEST_F(RenderTest, ChineseTextFindsItsFont) {
    // missingGlyphs counts characters that no font can draw. Mixed Chinese, punctuation, Latin and
    // digits must all find a font, in the plain and the bold face alike.
    EXPECT_EQ(Renderer::missingGlyphs("中文标签：登录，首页 ABC 123"), 0);
    EXPECT_EQ(Renderer::missingGlyphs("账户余额", Font::boldSystemFontOfSize(15)), 0);
    EXPECT_GT(Renderer::missingGlyphs("\U0010FFFD"), 0) << "a character no font has is counted";
}

TEST_F(RenderTest, TextIsClippedToItsView) {
    auto narrow = Label::create({20, 550, 60, 20});
    narrow->setText("很长很长很长很长很长的文字");
    narrow->setLineBreakMode(LineBreakMode::Clip);
    window->addSubview(narrow);
    auto picture = Renderer::draw(*window, 2);
    ASSERT_TRUE(picture);
    EXPECT_GT(countPixels(*picture, {20, 550, 60, 20}, dark), 20);
    // This box starts one point past the label's right edge at 80 and reaches 5 points above and
    // below it, so any overflowing glyph would show as ink.
    EXPECT_EQ(countPixels(*picture, {81, 545, 200, 30}, dark), 0);
}

TEST_F(RenderTest, SecureFieldsShowDotsNotTheirText) {
    auto pictureWith = [&](bool secure, const std::string& text) {
        auto field = TextField::create({20, 600, 200, 30});
        field->setSecureTextEntry(secure);
        field->setText(text);
        window->addSubview(field);
        auto picture = Renderer::draw(*window, 2);
        field->removeFromSuperview();
        return picture;
    };
    // Each field is added, drawn and removed, so every picture holds only one field. The two
    // secure pictures must match pixel for pixel while the plain ones differ, so the secure
    // drawing does not depend on the text.
    auto secretA = pictureWith(true, "abc123"), secretB = pictureWith(true, "xyz789");
    auto plainA = pictureWith(false, "abc123"), plainB = pictureWith(false, "xyz789");
    ASSERT_TRUE(secretA && secretB && plainA && plainB);
    EXPECT_GT(countPixels(*secretA, {20, 600, 200, 30}, dark), 10) << "the dots show";
    EXPECT_TRUE(secretA->pixels() == secretB->pixels());
    EXPECT_FALSE(plainA->pixels() == plainB->pixels());
}

TEST_F(RenderTest, AnImageThatCannotBeDecodedDrawsAsAnEmptyView) {
    // Drawn at scale 1 only to get a valid PNG on disk to truncate.
    auto good = Renderer::draw(*window, 1);
    ASSERT_TRUE(good);
    std::string path = context_.dataFolder() + "/broken.png";
    ASSERT_TRUE(Renderer::writePNG(*good, path));
    std::filesystem::resize_file(path, 64);  // the header survives, the pixels do not
    auto broken = Image::withContentsOfFile(path);
    ASSERT_TRUE(broken) << "the header still reads";

    auto view = ImageView::create({200, 480, 100, 60});
    view->setBackgroundColor(Color::rgb(255, 255, 0));
    view->setImage(broken);
    window->addSubview(view);
    auto picture = Renderer::draw(*window, 2);
    ASSERT_TRUE(picture);
    // Every pixel of the view must stay within 2 of its yellow background, so the truncated image
    // adds nothing; no alert is shown, so nothing is dimmed.
    EXPECT_EQ(countPixels(*picture, {200, 480, 100, 60}, [](Rgb c) { return !near(c, {255, 255, 0}, 2); }), 0);
}

TEST_F(RenderTest, SnapshotWritesThePictureAsPng) {
    platform::testing::Driver driver(window);
    std::string path = context_.dataFolder() + "/screen.png";
    // The default snapshot is 750 by 1334, the 375 by 667 screen at scale 2. It is read back with
    // cairo to check that it decodes as a PNG.
    ASSERT_TRUE(driver.snapshot(path)) << driver.lastFailure();
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    EXPECT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), 750);
    EXPECT_EQ(cairo_image_surface_get_height(png), 1334);
    cairo_surface_destroy(png);

    // A path into missing folders makes snapshot return false and leaves "cannot write" in
    // lastFailure.
    EXPECT_FALSE(driver.snapshot(context_.dataFolder() + "/no/such/folder/screen.png"));
    EXPECT_NE(driver.lastFailure().find("cannot write"), std::string::npos) << driver.lastFailure();
}

TEST_F(RenderTest, TheStatusBarFollowsItsStyleAndHides) {
    struct Case {
        StatusBarStyle style;
        bool hidden;
        Color background;
        int inked;  // pixels of the bar's top 20 points that differ from the background: 0 or "many"
    };
    // Default style on white draws dark ink, and light content on black draws light ink. Light
    // content on white stays within 40 of white, so no pixels count. A hidden bar draws nothing.
    for (const Case& c : std::vector<Case>{{StatusBarStyle::Default, false, Color::whiteColor(), 1},
                                           {StatusBarStyle::LightContent, false, Color::blackColor(), 1},
                                           {StatusBarStyle::LightContent, false, Color::whiteColor(), 0},
                                           {StatusBarStyle::Default, true, Color::whiteColor(), 0}}) {
        Application::shared().setStatusBarStyle(c.style);
        Application::shared().setStatusBarHidden(c.hidden);
        window->setBackgroundColor(c.background);
        auto picture = Renderer::draw(*window, 2);
        ASSERT_TRUE(picture);
        // Colour channels run from 0 to 1 and are scaled to 0..255 to match the picture.
        Rgb bg{static_cast<int>(c.background.red * 255), static_cast<int>(c.background.green * 255),
               static_cast<int>(c.background.blue * 255)};
        int n = countPixels(*picture, {0, 0, 375, 20}, [&](Rgb p) { return !near(p, bg, 40); });
        if (c.inked)
            EXPECT_GT(n, 50) << static_cast<int>(c.style) << " hidden=" << c.hidden;
        else
            EXPECT_EQ(n, 0) << static_cast<int>(c.style) << " hidden=" << c.hidden;
    }
}

TEST_F(RenderTest, ChildrenOutsideTheirParentShowUnlessItClipsOrScrolls) {
    struct Case {
        const char* parent;
        std::function<std::shared_ptr<View>()> make;
        bool overhangShows;
    };
    for (const Case& c :
         std::vector<Case>{{"plain view",
                            [] {
                                return View::create({20, 560, 100, 40});
                            },
                            true},
                           {"clipping view",
                            [] {
                                auto v = View::create({20, 560, 100, 40});
                                v->setClipsToBounds(true);
                                return v;
                            },
                            false},
                           {"scroll view",
                            [] {
                                return std::static_pointer_cast<View>(ScrollView::create({20, 560, 100, 40}));
                            },
                            false}}) {
        auto parent = c.make();
        auto child = View::create({50, 10, 150, 20});  // hangs 100 points out on the right
        child->setBackgroundColor(Color::redColor());
        parent->addSubview(child);
        window->addSubview(parent);
        auto picture = Renderer::draw(*window, 2);
        parent->removeFromSuperview();
        ASSERT_TRUE(picture);
        // In window points the parent spans x 20 to 120 and the child x 70 to 220 and y 570 to
        // 590. So (100, 580) lies in both, and (180, 580) lies only in the overhang.
        EXPECT_TRUE(near(rgbAt(*picture, 100, 580), {255, 0, 0}, 2)) << c.parent << ": inside";
        EXPECT_EQ(near(rgbAt(*picture, 180, 580), {255, 0, 0}, 2), c.overhangShows) << c.parent << ": outside";
    }
}

namespace {

// A scaled view draws its whole content shrunk into its frame: a red square in
// a blue view at half size lands at half the distance from the view's centre.
TEST_F(RenderTest, AScaledViewDrawsItsContentShrunkAroundItsCentre) {
    auto holder = View::create({0, 300, 200, 200});  // centre (100, 400)
    holder->setBackgroundColor(Color::blueColor());
    auto square = View::create({100, 100, 100, 100});  // the bottom-right quarter
    square->setBackgroundColor(Color::redColor());
    holder->addSubview(square);
    holder->setTransformScale(0.5);  // drawn at (50, 350, 100, 100)
    window->addSubview(holder);
    auto picture = Renderer::draw(*window, 2);
    holder->removeFromSuperview();
    ASSERT_TRUE(picture);
    // The holder is drawn at 50..150 by 350..450 and the square at 100..150 by 400..450. (75, 375)
    // is the blue quarter and (125, 425) the red square. (160, 460) is past the shrunk frame, and
    // (40, 400) is left of it though inside the unscaled frame.
    EXPECT_TRUE(near(rgbAt(*picture, 75, 375), {0, 0, 255}, 2)) << "the blue top-left quarter";
    EXPECT_TRUE(near(rgbAt(*picture, 125, 425), {255, 0, 0}, 2)) << "the red square, shrunk";
    EXPECT_TRUE(near(rgbAt(*picture, 160, 460), {255, 255, 255}, 2)) << "outside the shrunk frame";
    EXPECT_TRUE(near(rgbAt(*picture, 40, 400), {255, 255, 255}, 2));
}

}  // namespace

namespace {

// Each coordinate must be within 1e-6, so a drawn line is matched to a layout box only when the
// two boxes are the same.
bool nearRect(Rect a, Rect b) {
    return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6 && std::abs(a.width() - b.width()) < 1e-6 &&
           std::abs(a.height() - b.height()) < 1e-6;
}

}  // namespace

// The alert is drawn where its layout puts it, the layout the driver taps by:
// each title and message line in its box, each button's title in its button,
// on the screen; a message of 2 MB shows its head cut with "…".
TEST_F(RenderTest, AnAlertIsDrawnWhereItsLayoutPutsIt) {
    struct Case {
        const char* name;
        Size screen;
        std::string message;
        bool cut;
    };
    // 2 << 20 is 2,097,152 bytes; the two large cases differ in screen size and in unseenText's
    // second argument.
    const std::vector<Case> cases = {
        {"ordinary", {375, 667}, "网络不给力", false},
        {"2 MB, 320x480", {320, 480}, platform::testing::unseenText(2 << 20, 7), true},
        {"2 MB, 375x667", {375, 667}, platform::testing::unseenText(2 << 20, 8), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The profile sets the screen size at scale 2. The window is built to the same size, so
        // the alert lays out against that screen.
        Screen::setProfile({c.screen.width, c.screen.height, 2});
        auto screenWindow = Window::create({0, 0, c.screen.width, c.screen.height});
        screenWindow->setBackgroundColor(Color::whiteColor());
        screenWindow->makeKeyAndVisible();
        auto alert = AlertView::initWithTitle("提示", c.message, {}, "取消", {"确定", "稍后再说"});
        alert->show();
        auto layout = AlertLayout::of(*alert, c.screen);
        std::vector<Renderer::DrawnLine> drawn;
        // The observer collects every line drawn, with its box. It is cleared right after drawing
        // so that a later draw cannot write through the reference to drawn, which ends with this
        // iteration.
        Renderer::setLineObserver([&](const Renderer::DrawnLine& line) { drawn.push_back(line); });
        auto picture = Renderer::draw(*screenWindow, 2);
        Renderer::setLineObserver({});
        ASSERT_TRUE(picture);

        auto linesIn = [&](Rect box) {
            std::vector<std::string> out;
            for (auto& line : drawn)
                if (nearRect(line.box, box)) out.push_back(line.text);
            return out;
        };
        // Each box must hold exactly the layout's lines, in order, and no others.
        EXPECT_EQ(linesIn(layout.titleBox), textsOf(layout.titleLines));
        EXPECT_EQ(linesIn(layout.messageBox), textsOf(layout.messageLines));
        ASSERT_FALSE(layout.messageLines.empty());
        // Only the truncated messages end their last line with the ellipsis.
        EXPECT_EQ(layout.messageLines.back().text().ends_with("…"), c.cut);
        const auto& titles = alert->buttonTitles();
        // buttonTitles and layout.buttons share one index. Button i's box must hold exactly its
        // title, lie within the screen height and show blue ink.
        for (size_t i = 0; i < titles.size(); ++i) {
            Rect r = layout.buttons[i];
            EXPECT_EQ(linesIn(r), std::vector<std::string>{titles[i]}) << titles[i];
            EXPECT_TRUE(r.minY() >= 0 && r.maxY() <= c.screen.height) << titles[i];
            // Its title is drawn in blue, where a finger finds it.
            auto blue = [](Rgb p) { return p.b > 180 && p.r < 60; };
            EXPECT_GT(countPixels(*picture, r, blue), 10) << titles[i];
        }
        // Reset so the next case's alert starts from fresh alert state.
        AlertView::resetForTests();
    }
}

// Drawing an alert reads and measures only what it shows: a message of 2 MB
// of characters never measured costs the few hundred on its lines, not the
// 230,000 of the message.
TEST_F(RenderTest, AHugeAlertMessageIsMeasuredOnlyAsFarAsItShows) {
    const std::string message = platform::testing::unseenText(2 << 20, 9);
    auto alert = AlertView::initWithTitle("提示", message, {}, "确定");
    alert->show();
    // The face's measured count is read before and after one draw; the difference is what that
    // draw measured.
    auto measured = [] {
        TextMeasurer::Face face(13, false);
        return face.cacheSize().measured;
    };
    size_t before = measured();
    ASSERT_TRUE(Renderer::draw(*window, 2));
    size_t cost = measured() - before;
    EXPECT_LT(cost, 3000u) << "the message's 33 lines hold about 600 characters";
    EXPECT_GT(cost, 100u) << "the lines shown are measured";
}
