#include "platform/ui/Control.h"

namespace platform {

void Control::addTarget(const void* owner, Action action, uint32_t events) {
    if (action) targets_.push_back({owner, std::move(action), events});
}

void Control::removeTargets(const void* owner) {
    std::erase_if(targets_, [owner](const Target& t) { return t.owner == owner; });
}

void Control::sendActionsForControlEvents(uint32_t events) {
    auto keep = shared_from_this();  // an action may remove this control from its screen
    auto targets = targets_;
    for (auto& t : targets)
        if (t.events & events) t.action(*this);
}

uint32_t Control::state() const {
    uint32_t s = ControlStateNormal;
    if (highlighted_) s |= ControlStateHighlighted;
    if (!enabled_) s |= ControlStateDisabled;
    if (selected_) s |= ControlStateSelected;
    return s;
}

bool Control::handleTap(Point) {
    // A disabled control swallows the touch, as a finger on it would find.
    if (!enabled_) return true;
    highlighted_ = true;
    sendActionsForControlEvents(ControlEventTouchDown);
    highlighted_ = false;
    sendActionsForControlEvents(ControlEventTouchUpInside);
    return true;
}

std::string Control::describeState() const {
    std::string s;
    if (!enabled_) s += "disabled";
    if (selected_) s += s.empty() ? "selected" : " selected";
    return s;
}

}  // namespace platform
