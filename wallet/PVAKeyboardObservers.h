#pragma once

#include <functional>
#include <vector>

#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/View.h"

// The keyboard handling of the wallet's forms: while the keyboard shows, the
// form's scroll view is its built frame shortened by the keyboard's height,
// so the rest scrolls above it; when it hides, the built frame comes back.
class PVAKeyboardObservers {
public:
    using Handler = std::function<void(const platform::Notification&)>;

    ~PVAKeyboardObservers() { remove(); }

    // Will-show and will-change-frame go to `show`, will-hide to `hide`.
    void add(const void* owner, Handler show, Handler hide);
    void remove();

    // `content` animated to `builtFrame` less the keyboard's height, in the
    // notification's duration.
    static void fitAboveKeyboard(const std::shared_ptr<platform::View>& content, platform::Rect builtFrame,
                                 const platform::Notification& notification);
    // `content` animated back to `builtFrame`.
    static void restoreFrame(const std::shared_ptr<platform::View>& content, platform::Rect builtFrame,
                             const platform::Notification& notification);

private:
    std::vector<platform::NotificationCenter::ObserverId> ids_;
};
