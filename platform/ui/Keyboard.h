#pragma once

#include "platform/core/Foundation.h"
#include "platform/graphics/Geometry.h"

namespace platform {

// The on-screen keyboard: up while a text input is first responder. Its
// notifications go through NotificationCenter with a userInfo object holding
// the begin and end frames ({"x", "y", "width", "height"} in screen points) and
// the animation duration in seconds.
class Keyboard {
public:
    static constexpr const char* kWillShowNotification = "KeyboardWillShowNotification";
    static constexpr const char* kDidShowNotification = "KeyboardDidShowNotification";
    static constexpr const char* kWillHideNotification = "KeyboardWillHideNotification";
    static constexpr const char* kDidHideNotification = "KeyboardDidHideNotification";
    static constexpr const char* kWillChangeFrameNotification = "KeyboardWillChangeFrameNotification";
    static constexpr const char* kFrameBeginKey = "KeyboardFrameBeginUserInfoKey";
    static constexpr const char* kFrameEndKey = "KeyboardFrameEndUserInfoKey";
    static constexpr const char* kAnimationDurationKey = "KeyboardAnimationDurationUserInfoKey";
    static constexpr double kAnimationDuration = 0.25;

    static bool isVisible();
    // Where the keyboard stands when up: across the bottom of the screen.
    static Rect frame();
    // A frame from a keyboard notification's userInfo; RectZero when absent.
    static Rect frameFromUserInfo(const Json& userInfo, const char* key);
    static double durationFromUserInfo(const Json& userInfo);

    // Posts will-show (and will-change-frame), then did-show; also when it is
    // already up, as the platform does when another field takes the keyboard.
    static void show();
    // Posts will-hide and did-hide when it is up.
    static void hide();
    // Down without notifications; for a fresh test.
    static void reset();
};

}  // namespace platform
