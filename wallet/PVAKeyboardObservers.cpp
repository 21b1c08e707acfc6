/*
 * Registers the three keyboard notifications under one owner and moves a form's scroll view
 * between its built frame and that frame shortened by the keyboard.
 */
#include "wallet/PVAKeyboardObservers.h"

#include "platform/ui/Keyboard.h"

using platform::Keyboard;
using platform::NotificationCenter;

void PVAKeyboardObservers::add(const void* owner, Handler show, Handler hide) {
    ids_.push_back(NotificationCenter::addObserver(Keyboard::kWillShowNotification, owner, show));
    // Frame changes also refit, so a keyboard that changes height while shown moves the form's
    // bottom with it.
    ids_.push_back(NotificationCenter::addObserver(Keyboard::kWillChangeFrameNotification, owner, show));
    ids_.push_back(NotificationCenter::addObserver(Keyboard::kWillHideNotification, owner, std::move(hide)));
}

void PVAKeyboardObservers::remove() {
    for (auto id : ids_) NotificationCenter::removeObserver(id);
    // Cleared, so a second remove does nothing and a later add starts fresh.
    ids_.clear();
}

void PVAKeyboardObservers::fitAboveKeyboard(const std::shared_ptr<platform::View>& content, platform::Rect builtFrame,
                                            const platform::Notification& notification) {
    platform::Rect frame = builtFrame;
    // Always cut from builtFrame, so repeated notifications replace the cut instead of adding to
    // it; for example, a 600-point frame less a 260-point keyboard gives 340 every time.
    frame.size.height -= Keyboard::frameFromUserInfo(notification.userInfo, Keyboard::kFrameEndKey).height();
    platform::View::animate(Keyboard::durationFromUserInfo(notification.userInfo),
                            [content, frame] { content->setFrame(frame); });
}

void PVAKeyboardObservers::restoreFrame(const std::shared_ptr<platform::View>& content, platform::Rect builtFrame,
                                        const platform::Notification& notification) {
    platform::View::animate(Keyboard::durationFromUserInfo(notification.userInfo),
                            [content, builtFrame] { content->setFrame(builtFrame); });
}
