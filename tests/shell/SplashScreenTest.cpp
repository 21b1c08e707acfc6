/*
 * Tests PVASplashScreenVC, which puts a list of content pages into a page view controller and lays
 * a page control of dots over them. The fixture shows the screen as the root of a fresh key
 * window, turns pages by scrolling the page controller's scroll view through the driver, and reads
 * the visible page back from the page controller. Content pages are built either from a local
 * picture or from an image URL, with an optional button image and action, and the tests check
 * their image views, their buttons and how many times each action runs. A last test creates three
 * account screens by name through ScreenRegistry.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account/PVAUserAgreementVC.h"
#include "account/PVAUserFindPasswordVC.h"
#include "account/PVAUserRegisterVC.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "platform/testing/Driver.h"
#include "platform/testing/TestContext.h"
#include "shell/PVASplashScreenContentVC.h"
#include "shell/PVASplashScreenVC.h"

namespace {

// Every pixel holds the same value; the tests only compare the Image pointer, so its contents do
// not matter.
std::shared_ptr<platform::Image> picture(int w = 10, int h = 10) {
    return platform::Image::withPixels(w, h, std::vector<uint32_t>(size_t(w) * h, 0xFF336699));
}

class SplashScreenTest : public ::testing::Test {
protected:
    // window_ is replaced on each call, so in a loop each new screen gets a fresh window while the
    // previous one is released.
    std::shared_ptr<PVASplashScreenVC> show(PVASplashScreenVC::Pages pages) {
        auto screen = PVASplashScreenVC::initWithContents(std::move(pages));
        window_ = platform::Window::create(platform::Screen::main().bounds());
        window_->setRootViewController(screen);
        window_->makeKeyAndVisible();
        return screen;
    }
    PVASplashScreenVC::Pages pages(size_t count) {
        PVASplashScreenVC::Pages out;
        for (size_t i = 0; i < count; ++i)
            out.push_back(PVASplashScreenContentVC::initWithBackgroundImage(picture(), nullptr, nullptr));
        return out;
    }
    bool swipe(const std::shared_ptr<PVASplashScreenVC>& screen, double dx) {
        // A negative dx moves to the next page, as the tests show with -250 going from page 0 to
        // page 1; advancing one second lets the paging finish before the caller checks the result.
        bool ok = driver_.scroll(screen->pageVC()->scrollView(), {dx, 0});
        driver_.advance(1.0);
        return ok;
    }
    std::shared_ptr<platform::ViewController> shown(const std::shared_ptr<PVASplashScreenVC>& screen) {
        auto visible = screen->pageVC()->viewControllers();
        // Returns null when the page controller has no visible controllers, which is the case with
        // an empty list.
        return visible.empty() ? nullptr : visible.front();
    }

    platform::testing::TestContext context_;
    std::shared_ptr<platform::Window> window_;
    platform::testing::Driver driver_;
};

}  // namespace

TEST_F(SplashScreenTest, PagesTurnWithTheFingerAndTheDotsFollow) {
    auto list = pages(3);
    auto screen = show(list);
    auto dots = screen->pageControl();
    auto frame = screen->view()->frame();
    // The dots take a full-width strip 35 points high at the bottom of the screen's view.
    EXPECT_EQ(dots->frame(), (platform::Rect{0, frame.maxY() - 35, frame.width(), 35}));
    EXPECT_EQ(dots->numberOfPages(), 3);
    EXPECT_EQ(screen->view()->subviews().back(), dots) << "the dots lie above the pages";
    EXPECT_EQ(shown(screen), list[0]);

    ASSERT_TRUE(swipe(screen, -250)) << driver_.lastFailure();
    EXPECT_EQ(shown(screen), list[1]);
    EXPECT_EQ(dots->currentPage(), 1);
    ASSERT_TRUE(swipe(screen, -250));
    ASSERT_TRUE(swipe(screen, -250));  // past the last page: nothing
    EXPECT_EQ(shown(screen), list[2]);
    EXPECT_EQ(dots->currentPage(), 2);
    ASSERT_TRUE(swipe(screen, 250));
    ASSERT_TRUE(swipe(screen, 250));
    EXPECT_EQ(shown(screen), list[0]);
    EXPECT_EQ(dots->currentPage(), 0);
    // A swipe that springs back leaves the dots where they are.
    ASSERT_TRUE(swipe(screen, -60));
    EXPECT_EQ(dots->currentPage(), 0);
}

// With one page both data-source calls give null, so a swipe has nowhere to go and the same page
// stays.
TEST_F(SplashScreenTest, ASinglePageHasNoNeighbours) {
    auto list = pages(1);
    auto screen = show(list);
    EXPECT_EQ(screen->pageControl()->numberOfPages(), 1);
    EXPECT_FALSE(screen->viewControllerBeforeViewController(*screen->pageVC(), list[0]));
    EXPECT_FALSE(screen->viewControllerAfterViewController(*screen->pageVC(), list[0]));
    ASSERT_TRUE(swipe(screen, -250));
    EXPECT_EQ(shown(screen), list[0]);
}

TEST_F(SplashScreenTest, MovingToAPageSetsTheDotsAndAStrangerChangesNothing) {
    auto list = pages(3);
    auto screen = show(list);
    // A jump made in code must move the dots too, not only a swipe; a page not in the list, or
    // null, then leaves both the page and the dots as they were.
    screen->moveToPageForViewController(list[2]);
    EXPECT_EQ(shown(screen), list[2]);
    EXPECT_EQ(screen->pageControl()->currentPage(), 2);
    screen->moveToPageForViewController(PVASplashScreenContentVC::initWithBackgroundImage(picture(), nullptr, nullptr));
    screen->moveToPageForViewController(nullptr);
    EXPECT_EQ(shown(screen), list[2]);
    EXPECT_EQ(screen->pageControl()->currentPage(), 2);
}

// Zero pages means no visible controller and hidden dots; the tap and the time advance only need
// to pass without a crash.
TEST_F(SplashScreenTest, AnEmptyListShowsNothing) {
    auto screen = show({});
    EXPECT_FALSE(shown(screen));
    EXPECT_EQ(screen->pageControl()->numberOfPages(), 0);
    EXPECT_FALSE(screen->pageControl()->showsDots());
    driver_.tapAt({100, 100});
    driver_.advance(1.0);
}

TEST_F(SplashScreenTest, APageShowsItsPicturesAndRunsItsActionOncePerTap) {
    struct Case {
        const char* name;
        // The flags say whether the page gets an image URL, a local picture, a button image and an
        // action; expectedRuns counts runs across the two taps below.
        bool url, image, button, action;
        int expectedRuns;
    };
    const Case cases[] = {
        {"url and image", true, true, true, true, 2},
        {"image without button image: taps do nothing", false, true, false, true, 0},
        {"no action: the empty action runs harmlessly", false, true, true, false, 0},
        {"url only", true, false, true, true, 2},
        {"nothing at all", false, false, false, true, 0},
    };
    for (const auto& c : cases) {
        int runs = 0;
        std::function<void()> action;
        // When c.action is false the std::function stays empty, so the page is given no callable.
        if (c.action) action = [&runs] { ++runs; };
        auto button = c.button ? picture() : nullptr;
        auto page =
            c.url ? PVASplashScreenContentVC::initWithBackgroundImageUrl("http://127.0.0.1:9/a.png", button, action)
                  : PVASplashScreenContentVC::initWithBackgroundImage(nullptr, button, action);
        auto local = picture();
        if (c.image) page->setBackgroundImage(local);
        show({page});

        std::vector<std::shared_ptr<platform::ImageView>> views;
        for (auto& v : page->view()->subviews())
            if (auto iv = std::dynamic_pointer_cast<platform::ImageView>(v)) views.push_back(iv);
        // One image view per source: for example, the URL-and-image case gives 1 + 1 = 2 views,
        // and the case with nothing at all gives 0.
        ASSERT_EQ(views.size(), size_t(c.url) + size_t(c.image)) << c.name;
        if (c.url) {
            EXPECT_EQ(views.front()->imageURL(), "http://127.0.0.1:9/a.png") << c.name;
        }
        if (c.image) {
            EXPECT_EQ(views.back()->image(), local) << c.name << ": the given picture lies on top";
        }
        for (auto& v : views) EXPECT_EQ(v->frame(), platform::Screen::main().bounds()) << c.name;
        EXPECT_EQ(driver_.findAll<platform::Button>().size(), c.button ? 1u : 0u) << c.name;

        // Both points are tapped, so a page that has a button and an action runs it twice, as
        // expectedRuns 2 shows for both URL cases.
        driver_.tapAt({50, 200});
        driver_.tapAt({300, 600});
        EXPECT_EQ(runs, c.expectedRuns) << c.name;
    }
}

TEST(AccountStubScreensTest, TheThreeScreensAreEmptyAndFoundByName) {
    platform::testing::TestContext context;
    for (const char* name : {"PVAUserRegisterVC", "PVAUserFindPasswordVC", "PVAUserAgreementVC"}) {
        // ScreenRegistry::create finds each screen by its class name; the memory warning is sent
        // only to check that it can be handled.
        auto screen = platform::ScreenRegistry::create(name);
        ASSERT_TRUE(screen) << name;
        EXPECT_TRUE(screen->view()->subviews().empty()) << name;
        screen->didReceiveMemoryWarning();
    }
}
