/*
 * Tracks the keyboard's visibility in one process-wide atomic flag. It works out the keyboard
 * frame from the main screen, and posts keyboard notifications that share one userInfo. That
 * userInfo holds the begin and end frames and the animation duration.
 */
#include "platform/ui/Keyboard.h"

#include <atomic>

#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Screen.h"

namespace platform {

namespace {
std::atomic<bool> gVisible{false};

Json rectJson(Rect r) { return Json{{"x", r.x()}, {"y", r.y()}, {"width", r.width()}, {"height", r.height()}}; }

// The keyboard's own size, placed with its top at the screen's bottom edge.
Rect offScreen() {
    Rect up = Keyboard::frame();
    return {up.x(), Screen::main().height, up.width(), up.height()};
}

Json userInfo(Rect begin, Rect end) {
    return Json{{Keyboard::kFrameBeginKey, rectJson(begin)},
                {Keyboard::kFrameEndKey, rectJson(end)},
                {Keyboard::kAnimationDurationKey, Keyboard::kAnimationDuration}};
}
}  // namespace

bool Keyboard::isVisible() { return gVisible; }

Rect Keyboard::frame() {
    auto screen = Screen::main();
    // A screen 414 points wide or more gets 226, otherwise 216; on a 375 × 667 screen that gives
    // {0, 451, 375, 216}.
    double height = screen.width >= 414 ? 226 : 216;
    return {0, screen.height - height, screen.width, height};
}

Rect Keyboard::frameFromUserInfo(const Json& info, const char* key) {
    const Json* r = member(info, key);
    // A missing key gives RectZero.
    if (!r) return RectZero;
    return {memberDouble(*r, "x"), memberDouble(*r, "y"), memberDouble(*r, "width"), memberDouble(*r, "height")};
}

double Keyboard::durationFromUserInfo(const Json& info) { return memberDouble(info, kAnimationDurationKey); }

void Keyboard::show() {
    // When the keyboard is already up, the begin and end frames are the same.
    Rect begin = gVisible ? frame() : offScreen();
    gVisible = true;
    auto info = userInfo(begin, frame());
    NotificationCenter::post(kWillChangeFrameNotification, info);
    NotificationCenter::post(kWillShowNotification, info);
    NotificationCenter::post(kDidShowNotification, info);
}

void Keyboard::hide() {
    // Hiding a keyboard that is down posts nothing.
    if (!gVisible) return;
    gVisible = false;
    auto info = userInfo(frame(), offScreen());
    NotificationCenter::post(kWillChangeFrameNotification, info);
    NotificationCenter::post(kWillHideNotification, info);
    NotificationCenter::post(kDidHideNotification, info);
}

void Keyboard::reset() { gVisible = false; }

}  // namespace platform
