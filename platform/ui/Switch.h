#pragma once

#include <memory>

#include "platform/ui/Control.h"

namespace platform {

// An on/off switch; a tap flips it and sends ValueChanged.
class Switch : public Control {
public:
    using Control::Control;
    static std::shared_ptr<Switch> create(Rect frame = {}) { return std::make_shared<Switch>(frame); }

    bool isOn() const { return on_; }
    // From code: no ValueChanged.
    void setOn(bool on, bool animated = false) {
        (void)animated;
        on_ = on;
    }
    Color onTintColor() const { return onTint_; }
    void setOnTintColor(Color c) { onTint_ = c; }

    bool handleTap(Point p) override;
    std::string className() const override { return "Switch"; }
    std::string describeState() const override;

private:
    bool on_ = false;
    Color onTint_ = Color::rgb(76, 217, 100);
};

}  // namespace platform
