/*
 * Builds the pieces the full-screen ad screens share: a translucent bar, a full-screen holder for
 * the scroll view, a hidden retry view, the sized picture URL and the status-bar style. A caller
 * creates the three views, stacks them on its root with PVAInstallFullScreenViews, clears the
 * scroll view before drawing again, and finds the title and scroll view later by the tags it
 * passed in. Button actions are callbacks that run only when they are non-empty.
 */
#include "ads/PVAFullScreenAd.h"

#include <cstdio>

#include "ads/PVAAdImageURL.h"
#include "kit/PBUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/TextAlignment.h"

using platform::Color;

// The bar itself stays clear and a separate white backdrop at half alpha lies under the controls,
// so the controls stay opaque while the picture shows through. The 60x30 back button covers the
// 10x18 arrow image and widens its tap area.
std::shared_ptr<platform::View> PVACreateClearNavView(int64_t titleTag, const void* owner, std::function<void()> back) {
    double w = static_cast<double>(PBUtils::fetchScreenWidth());
    auto nav = platform::View::create({0, 0, w, 64});
    nav->setBackgroundColor(Color::clearColor());

    auto backdrop = platform::View::create({0, 0, w, 64});
    backdrop->setBackgroundColor(Color::whiteColor());
    backdrop->setAlpha(0.5);
    nav->addSubview(backdrop);

    auto backImage = platform::ImageView::create({10, 33, 10, 18});
    backImage->setImage(platform::Image::named("小于.png"));
    nav->addSubview(backImage);

    auto backButton = platform::Button::create({10, 27, 60, 30});
    backButton->setBackgroundColor(Color::clearColor());
    backButton->addTarget(
        owner,
        [back = std::move(back)](platform::Control&) {
            // An empty callback makes the tap do nothing.
            if (back) back();
        },
        platform::ControlEventTouchUpInside);
    nav->addSubview(backButton);

    auto title = platform::Label::create({30, 32, w - 60, 20});
    title->setTag(titleTag);
    title->setBackgroundColor(Color::clearColor());
    title->setTextAlignment(platform::TextAlignment::Center);
    title->setFont(platform::Font::systemFontOfSize(15));
    title->setTextColor(Color::blackColor());
    nav->addSubview(title);
    return nav;
}

std::shared_ptr<platform::View> PVACreateFullScreenContentView(int64_t scrollTag) {
    double w = static_cast<double>(PBUtils::fetchScreenWidth());
    double h = static_cast<double>(PBUtils::fetchScreenHeight());
    auto content = platform::View::create({0, 0, w, h});
    content->setBackgroundColor(Color::clearColor());

    // The scroll view starts 20 points above the top and is 20 points taller, so the picture also
    // runs under the status bar: on a 375x667 screen it spans y -20 to 667.
    auto scroll = platform::ScrollView::create({0, -20, w, h + 20});
    scroll->setTag(scrollTag);
    scroll->setBackgroundColor(Color::clearColor());
    scroll->setBounces(true);
    scroll->setShowsHorizontalScrollIndicator(false);
    scroll->setShowsVerticalScrollIndicator(false);
    scroll->setPagingEnabled(false);
    scroll->setContentSize({w, h});
    content->addSubview(scroll);
    return content;
}

std::shared_ptr<platform::View> PVACreateRetryView(const void* owner, std::function<void()> refresh) {
    double w = static_cast<double>(PBUtils::fetchScreenWidth());
    double h = static_cast<double>(PBUtils::fetchScreenHeight());
    auto error = platform::View::create({0, 64, w, h - 64});
    error->setBackgroundColor(Color::clearColor());

    // Centres the button on the screen, not in the retry view: with H 667, y is (667 - 200) / 2 -
    // 64 = 169.5 inside a view that starts at 64, so its centre lands at 333.5, which is H / 2.
    auto retry = platform::Button::create({(w - 200) / 2, (h - 200) / 2 - 64, 200, 200});
    retry->setBackgroundColor(Color::clearColor());
    retry->setTitle("点击刷新", platform::ControlStateNormal);
    retry->setTitleColor(Color::grayColor(), platform::ControlStateNormal);
    retry->titleLabel()->setFont(platform::Font::systemFontOfSize(17));
    retry->addTarget(
        owner,
        [refresh = std::move(refresh)](platform::Control&) {
            if (refresh) refresh();
        },
        platform::ControlEventTouchUpInside);
    error->addSubview(retry);
    error->setHidden(true);
    return error;
}

void PVAInstallFullScreenViews(platform::View& root, const std::shared_ptr<platform::View>& nav,
                               const std::shared_ptr<platform::View>& content,
                               const std::shared_ptr<platform::View>& retry) {
    root.addSubview(nav);
    root.addSubview(content);
    // Sending the content behind everything on root keeps the bar drawn over the picture.
    root.sendSubviewToBack(content.get());
    root.addSubview(retry);
    // Hidden again here, so the retry view starts hidden whatever state it was built in.
    retry->setHidden(true);
}

void PVAClearScrollView(const std::shared_ptr<platform::ScrollView>& scroll) {
    if (!scroll) return;
    // Iterates over a copy of the list, because each removeFromSuperview changes the scroll view's
    // own subviews during the loop.
    auto subviews = scroll->subviews();
    for (auto& v : subviews) v->removeFromSuperview();
}

std::optional<std::string> PVAFullScreenImageURL(const platform::Json& result) {
    // A missing or empty path gives no URL.
    auto path = platform::memberString(result, "Paths");
    if (!path || path->empty()) return std::nullopt;
    const auto& screen = platform::Screen::main();
    // Sizes are in device pixels, truncated: a 375x667 screen at scale 2 gives the suffix
    // "@1334h_750w_2e".
    int height = static_cast<int>(static_cast<double>(PBUtils::fetchScreenHeight()) * screen.scale);
    int width = static_cast<int>(static_cast<double>(PBUtils::fetchScreenWidth()) * screen.scale);
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, "@%dh_%dw_2e", height, width);
    return PVAAdImageURL(*path, suffix, true);
}

void PVAShowDarkStatusBar(bool dark) {
    // The change is animated.
    platform::Application::shared().setStatusBarStyle(
        dark ? platform::StatusBarStyle::Default : platform::StatusBarStyle::LightContent, true);
}
