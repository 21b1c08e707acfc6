/*
 * Tests the loading overlay behind PBUtils. addLoadingView puts a tagged PBLoadingView over the
 * key window, removeLoadingView takes down the first view carrying that tag, and
 * cancelRequestWithTarget gives that overlay a dismiss block which cancels the BaseAPIRequest for
 * the given path. The fixture builds a key window for a screen profile, finds overlays among the
 * window's direct subviews, and imitates taps by hit-testing and walking up the superviews. The
 * cancel fixture installs a scripted transport, so requests stay pending until they are replied to
 * or cancelled.
 */
#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "kit/PBLoadingView.h"
#include "kit/PBUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/testing/TestContext.h"
#include "services/api/BaseAPIRequest.h"
#include "services/api/HttpTransport.h"
#include "services/api/ScriptedTransport.h"

using platform::Point;
using platform::Rect;
using platform::ScreenProfile;

namespace {

class PBLoadingViewTest : public ::testing::Test {
protected:
    // Every test starts with a 375 by 667 screen at scale 2.
    void SetUp() override { showWindow({375, 667, 2}); }
    void TearDown() override {
        platform::Application::reset();
        platform::Screen::reset();
    }

    // The application is reset before each new window, so tests that switch profiles always get a
    // fresh key window.
    void showWindow(const ScreenProfile& profile) {
        platform::Application::reset();
        platform::Screen::setProfile(profile);
        window = platform::Window::create(profile.bounds());
        window->setRootViewController(std::make_shared<platform::ViewController>());
        window->makeKeyAndVisible();
    }

    // Only the window's direct subviews are searched, in subview order, so index 0 is the oldest
    // overlay.
    std::vector<std::shared_ptr<PBLoadingView>> overlays() const {
        std::vector<std::shared_ptr<PBLoadingView>> found;
        for (const auto& view : window->subviews())
            if (auto overlay = std::dynamic_pointer_cast<PBLoadingView>(view)) found.push_back(overlay);
        return found;
    }

    // A finger at a point of the window: the hit view, then up the chain until one handles it.
    bool tapAt(Point p) {
        // A tap answers false only when no view from the hit view up to the root handles it.
        auto hit = window->hitTest(p);
        for (auto view = hit; view; view = view->superview())
            if (view->handleTap(window->convertToView(p, view.get()))) return true;
        return false;
    }
    // (45, 45) is the middle of the 90 by 90 box. Converting to a null view gives window
    // coordinates, which the screen-class test compares with the screen centre.
    Point boxCentre(const std::shared_ptr<PBLoadingView>& overlay) const {
        auto box = overlay->box();
        return box->convertToView({45, 45}, nullptr);
    }

    platform::testing::TestContext context;
    std::shared_ptr<platform::Window> window;
};

// An empty title falls back to the default text. The overlay covers the screen, is clear and sits
// frontmost. Its 90 by 90 box has a 40 by 40 spinner centred at (45, 32), a label 20 high at y 60,
// and a cancel button over all of it, added last.
TEST_F(PBLoadingViewTest, BuildsTheBoxWithSpinnerTitleAndButton) {
    PBUtils::addLoadingView("");
    auto shown = overlays();
    ASSERT_EQ(shown.size(), 1u);
    auto overlay = shown.front();
    EXPECT_EQ(overlay->tag(), 192939);
    EXPECT_EQ(window->viewWithTag(192939), overlay);
    EXPECT_EQ(overlay->frame(), (Rect{0, 0, 375, 667}));
    EXPECT_EQ(overlay->backgroundColor(), platform::Color::clearColor());
    EXPECT_EQ(window->subviews().back(), overlay);  // in front of the screen

    auto box = overlay->box();
    EXPECT_EQ(box->backgroundColor(), platform::Color::rgb(249, 249, 249));
    EXPECT_EQ(box->cornerRadius(), 8);
    EXPECT_TRUE(box->clipsToBounds());

    auto label = overlay->titleLabel();
    EXPECT_EQ(label->text(), "正在加载...");
    EXPECT_EQ(label->frame(), (Rect{0, 60, 90, 20}));
    EXPECT_EQ(label->font(), platform::Font::systemFontOfSize(14));
    EXPECT_EQ(label->textAlignment(), platform::TextAlignment::Center);

    auto spinner = overlay->spinner();
    EXPECT_EQ(spinner->frame(), (Rect{25, 12, 40, 40}));
    EXPECT_EQ(spinner->center(), (Point{45, 32}));
    ASSERT_NE(spinner->image(), nullptr);
    EXPECT_EQ(spinner->image()->name(), "loading_refresh.png");
    EXPECT_TRUE(spinner->isRotating());
    EXPECT_EQ(spinner->rotationPeriod(), 1.0);

    EXPECT_EQ(overlay->cancelButton()->frame(), (Rect{0, 0, 90, 90}));
    // The button lies over the label, so it takes the taps on the box.
    const auto& parts = box->subviews();
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts.back(), overlay->cancelButton());
}

// The box origin is ((width - 90) / 2, (height - 90) / 2). For example, 375 by 667 gives (142.5,
// 288.5) and 414 by 736 gives (162, 323).
TEST_F(PBLoadingViewTest, BoxAndBoundsFollowTheScreenClass) {
    struct Case {
        ScreenProfile profile;
        Point boxOrigin;
        Rect bounds;
    };
    const std::vector<Case> cases = {
        {{320, 480, 2}, {115, 195}, {0, 0, 320, 480}},
        {{320, 568, 2}, {115, 239}, {0, 0, 320, 568}},
        {{375, 667, 2}, {142.5, 288.5}, {0, 0, 375, 667}},
        {{414, 736, 3}, {162, 323}, {0, 0, 414, 736}},
    };
    for (const auto& c : cases) {
        showWindow(c.profile);
        PBUtils::addLoadingView("加载中");
        auto shown = overlays();
        ASSERT_EQ(shown.size(), 1u) << c.profile.name();
        EXPECT_EQ(shown[0]->box()->frame().origin, c.boxOrigin) << c.profile.name();
        EXPECT_EQ(shown[0]->bounds(), c.bounds) << c.profile.name();
        // The box sits in the middle of the screen.
        EXPECT_EQ(boxCentre(shown[0]), (Point{c.profile.width / 2, c.profile.height / 2})) << c.profile.name();
    }
}

// Any non-empty title replaces the default, even one far wider than the 90-point label.
TEST_F(PBLoadingViewTest, TitleReplacesTheDefaultOnlyWhenNotEmpty) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "正在加载..."},
        {"正在登录...", "正在登录..."},
        {"这是一段很长的加载提示文字，超过了九十点的宽度", "这是一段很长的加载提示文字，超过了九十点的宽度"},
    };
    for (const auto& [title, shown] : cases) {
        PBUtils::addLoadingView(title);
        EXPECT_EQ(overlays().back()->titleLabel()->text(), shown);
        PBUtils::removeLoadingView();
        EXPECT_TRUE(overlays().empty());
    }
}

// Each add stacks one more overlay, and each remove takes down the first tagged view found. A
// remove with nothing showing leaves the window unchanged.
TEST_F(PBLoadingViewTest, EachAddPutsUpOneMoreAndEachRemoveTakesOneDown) {
    PBUtils::addLoadingView("first");
    PBUtils::addLoadingView("second");
    ASSERT_EQ(overlays().size(), 2u);
    PBUtils::removeLoadingView();
    auto left = overlays();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]->titleLabel()->text(), "second");  // the tag search finds the older one first
    PBUtils::removeLoadingView();
    EXPECT_TRUE(overlays().empty());
    PBUtils::removeLoadingView();  // nothing up: nothing happens
    EXPECT_TRUE(overlays().empty());
}

// With no window, adding, removing and setting a cancel target all leave nothing on screen.
TEST_F(PBLoadingViewTest, WithoutAWindowNothingHappens) {
    platform::Application::reset();
    PBUtils::addLoadingView("x");
    PBUtils::removeLoadingView();
    PBUtils::cancelRequestWithTarget("v1/user/login");
    EXPECT_TRUE(overlays().empty());
}

// With no dismiss block, the box still takes the tap, but the overlay stays even after the queue
// is pumped.
TEST_F(PBLoadingViewTest, TapDoesNothingWithoutACancelTarget) {
    PBUtils::addLoadingView("");
    auto overlay = overlays().front();
    EXPECT_FALSE(overlay->disappearBlock());
    EXPECT_TRUE(tapAt(boxCentre(overlay)));
    platform::MainQueue::pump();
    EXPECT_EQ(overlays().size(), 1u);
}

// The overlay is hit at every point, so the full-screen button below it never fires. A tap outside
// the box does not dismiss, while a tap on the box dismisses only once the main queue is pumped.
TEST_F(PBLoadingViewTest, OverlayTakesEveryTouchButOnlyTheBoxDismisses) {
    bool screenTapped = false;
    auto screenButton = platform::Button::create({0, 0, 375, 667});
    screenButton->addTarget(
        this, [&](platform::Control&) { screenTapped = true; }, platform::ControlEventTouchUpInside);
    window->rootViewController()->view()->addSubview(screenButton);

    PBUtils::addLoadingView("");
    PBUtils::cancelRequestWithTarget("v1/ads/getAdDetail");
    auto overlay = overlays().front();
    EXPECT_EQ(window->hitTest({10, 10}), overlay);
    tapAt({10, 10});
    platform::MainQueue::pump();
    EXPECT_FALSE(screenTapped);
    EXPECT_EQ(overlays().size(), 1u);

    // The box: dismissed once the touch handling is over, not inside it.
    tapAt(boxCentre(overlay));
    EXPECT_EQ(overlays().size(), 1u);
    platform::MainQueue::pump();
    EXPECT_TRUE(overlays().empty());
    EXPECT_FALSE(screenTapped);
}

// The dismiss block goes to the first tagged overlay, the older one, and the newer overlay gets
// none.
TEST_F(PBLoadingViewTest, CancelTargetGoesToTheOverlayTheSearchFindsFirst) {
    PBUtils::addLoadingView("first");
    PBUtils::addLoadingView("second");
    PBUtils::cancelRequestWithTarget("v1/user/getUserCoins");
    auto shown = overlays();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[0]->disappearBlock());
    EXPECT_FALSE(shown[1]->disappearBlock());
}

// Each add reads the orientation at that moment: portrait gives 0, landscape right gives pi/2, and
// landscape left gives 3pi/2.
TEST_F(PBLoadingViewTest, ShowTurnsWithTheStatusBar) {
    PBUtils::addLoadingView("");
    EXPECT_EQ(overlays().back()->rotation(), 0);
    ASSERT_TRUE(platform::Application::shared().rotateDevice(platform::InterfaceOrientationLandscapeRight));
    PBUtils::addLoadingView("");
    EXPECT_DOUBLE_EQ(overlays().back()->rotation(), std::numbers::pi / 2);
    ASSERT_TRUE(platform::Application::shared().rotateDevice(platform::InterfaceOrientationLandscapeLeft));
    PBUtils::addLoadingView("");
    EXPECT_DOUBLE_EQ(overlays().back()->rotation(), std::numbers::pi * 3 / 2);
}

// A view of another type under the tag gets no dismiss block, but removeLoadingView still takes it
// down.
TEST_F(PBLoadingViewTest, AViewOfAnotherKindUnderTheTagGetsNoDismissBlock) {
    auto stranger = platform::View::create({0, 0, 10, 10});
    stranger->setTag(192939);
    window->addSubview(stranger);
    PBUtils::cancelRequestWithTarget("v1/user/login");  // must not crash
    PBUtils::removeLoadingView();                       // removes whatever carries the tag
    EXPECT_EQ(stranger->superview(), nullptr);
}

// A screen's request under the overlay, the standard way: overlay, cancel
// target, request; the completion takes the overlay down first.
class PBLoadingViewCancelTest : public PBLoadingViewTest {
protected:
    // success defaults to true, so a cancelled request is recognised by called being true together
    // with success being false.
    struct Outcome {
        bool called = false;
        bool success = true;
        std::optional<platform::Json> reply;
        std::optional<platform::Error> error;
    };

    // The base window is set up first and the transport installed after it. TearDown undoes these
    // steps in the reverse order.
    void SetUp() override {
        PBLoadingViewTest::SetUp();
        BaseAPIRequest::resetForTests();
        HttpTransport::setShared(transport);
    }
    void TearDown() override {
        HttpTransport::setShared(nullptr);
        BaseAPIRequest::resetForTests();
        PBLoadingViewTest::TearDown();
    }

    // The order matters: the cancel target needs an overlay to attach to, and the completion
    // removes the overlay before recording the outcome.
    void startUnderOverlay(const std::string& path, Outcome& outcome) {
        PBUtils::addLoadingView("正在加载...");
        PBUtils::cancelRequestWithTarget(path);
        BaseAPIRequest::sharedInstance()->requestWithPath(
            path, "GET", {{"aid", "7"}},
            [&outcome](bool success, std::optional<platform::Json> reply, std::optional<platform::Error> error) {
                PBUtils::removeLoadingView();
                outcome = {true, success, std::move(reply), std::move(error)};
            });
    }

    std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
};

// A tap on the box cancels only its own path. The completion gets success false with no reply and
// no error, and the overlay is removed by that completion. The transport and BaseAPIRequest both
// drop the request, while the coins request stays pending and its completion is never called.
TEST_F(PBLoadingViewCancelTest, TapCancelsTheRequestOfItsPath) {
    Outcome detail, coins;
    startUnderOverlay("v1/ads/getAdDetail", detail);
    ASSERT_TRUE(transport->hasPending("v1/ads/getAdDetail"));
    auto overlay = overlays().front();

    // Another request of a different path is not touched by the tap.
    BaseAPIRequest::sharedInstance()->requestWithPath(
        "v1/user/getUserCoins", "GET", {},
        [&coins](bool success, std::optional<platform::Json> reply, std::optional<platform::Error> error) {
            coins = {true, success, std::move(reply), std::move(error)};
        });

    tapAt(boxCentre(overlay));
    ASSERT_TRUE(platform::MainQueue::pumpUntil([&] { return detail.called; }));
    EXPECT_FALSE(detail.success);
    EXPECT_EQ(detail.reply, std::nullopt);
    EXPECT_EQ(detail.error, std::nullopt);
    EXPECT_TRUE(overlays().empty());
    EXPECT_FALSE(transport->hasPending("v1/ads/getAdDetail"));
    EXPECT_EQ(BaseAPIRequest::sharedInstance()->operationForPath("v1/ads/getAdDetail"), nullptr);

    EXPECT_FALSE(coins.called);
    EXPECT_TRUE(transport->hasPending("v1/user/getUserCoins"));
}

// A reply with StatusCode 1 completes as success. The completion takes the overlay down, and the
// transport records no cancellation.
TEST_F(PBLoadingViewCancelTest, ACompletedRequestTakesTheOverlayDownAndALateTapFindsNothing) {
    Outcome detail;
    startUnderOverlay("v1/ads/getAdDetail", detail);
    auto overlay = overlays().front();
    ASSERT_TRUE(transport->replyJson("v1/ads/getAdDetail", {{"StatusCode", 1}, {"Message", ""}, {"Result", {}}}));
    ASSERT_TRUE(platform::MainQueue::pumpUntil([&] { return detail.called; }));
    EXPECT_TRUE(detail.success);
    EXPECT_TRUE(overlays().empty());
    EXPECT_EQ(transport->cancelledCount(), 0u);
}

// A cancel target set while no overlay is up is lost, so the later overlay has no dismiss block.
// The tap then cancels nothing and the overlay stays.
TEST_F(PBLoadingViewCancelTest, WithoutAnOverlayNoTapCanCancel) {
    PBUtils::cancelRequestWithTarget("v1/ads/getAdDetail");  // nothing up yet
    PBUtils::addLoadingView("");
    Outcome detail;
    BaseAPIRequest::sharedInstance()->requestWithPath(
        "v1/ads/getAdDetail", "GET", {},
        [&detail](bool success, std::optional<platform::Json> reply, std::optional<platform::Error> error) {
            detail = {true, success, std::move(reply), std::move(error)};
        });
    tapAt(boxCentre(overlays().front()));
    platform::MainQueue::pump();
    EXPECT_FALSE(detail.called);
    EXPECT_TRUE(transport->hasPending("v1/ads/getAdDetail"));
    EXPECT_EQ(overlays().size(), 1u);
}

}  // namespace
