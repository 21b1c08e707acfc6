/*
 * Tap handling and state text for the on/off switch.
 */
#include "platform/ui/Switch.h"

namespace platform {

bool Switch::handleTap(Point) {
    // A disabled switch still consumes the tap, and its state stays as it was.
    if (!isEnabled()) return true;
    on_ = !on_;
    sendActionsForControlEvents(ControlEventValueChanged);
    return true;
}

std::string Switch::describeState() const {
    std::string s = Control::describeState();
    return s.empty() ? (on_ ? "on" : "off") : s + (on_ ? " on" : " off");
}

}  // namespace platform
