#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Foundation.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

// What the full-screen ad screens (answer-to-earn, random ads) share: the
// clear bar over the picture, the full-screen holder of the scroll view, the
// "点击刷新" retry view, the picture's URL and the status-bar switch.

// The clear 64-point bar: a white backdrop at alpha 0.5, the back image
// "小于.png", a clear back button running `back`, and the centred black
// 15-point title label with `titleTag`. `owner` identifies the button's target.
std::shared_ptr<platform::View> PVACreateClearNavView(int64_t titleTag, const void* owner, std::function<void()> back);

// The content view (0, 0, W, H) holding a bouncing scroll view
// (0, -20, W, H + 20) with `scrollTag` and the content size W x H.
std::shared_ptr<platform::View> PVACreateFullScreenContentView(int64_t scrollTag);

// The hidden retry view (0, 64, W, H - 64) with its 200-point "点击刷新" button.
std::shared_ptr<platform::View> PVACreateRetryView(const void* owner, std::function<void()> refresh);

// Puts the three views on `root`: the bar, the content behind everything
// (the bar lies over the picture) and the retry view, hidden.
void PVAInstallFullScreenViews(platform::View& root, const std::shared_ptr<platform::View>& nav,
                               const std::shared_ptr<platform::View>& content,
                               const std::shared_ptr<platform::View>& retry);

// Takes every drawn view out of the scroll view; nothing when there is none.
void PVAClearScrollView(const std::shared_ptr<platform::ScrollView>& scroll);

// The full-screen picture of an ad reply's "Result" "Paths": the image base
// URL, the path percent-escaped, "@<H px>h_<W px>w_2e". None when the path is
// not text, empty, or would leave the image service.
std::optional<std::string> PVAFullScreenImageURL(const platform::Json& result);

// Dark status bar while the screen shows, light content once it is leaving.
void PVAShowDarkStatusBar(bool dark);
