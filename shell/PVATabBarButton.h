#pragma once

#include "platform/ui/Button.h"

// A button of the tab bar view; its tag is the index of the tab it selects.
class PVATabBarButton : public platform::Button {
public:
    using platform::Button::Button;
    static std::shared_ptr<PVATabBarButton> create(platform::Rect frame = {}) {
        return std::make_shared<PVATabBarButton>(frame);
    }
};
