#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ui/View.h"

namespace platform {

enum ControlEvent : uint32_t {
    ControlEventTouchDown = 1u << 0,
    ControlEventTouchUpInside = 1u << 6,
    ControlEventTouchUpOutside = 1u << 7,
    ControlEventValueChanged = 1u << 12,
    ControlEventEditingDidBegin = 1u << 16,
    ControlEventEditingChanged = 1u << 17,
    ControlEventEditingDidEnd = 1u << 18,
    ControlEventEditingDidEndOnExit = 1u << 19,
};

enum ControlState : uint32_t {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1u << 0,
    ControlStateDisabled = 1u << 1,
    ControlStateSelected = 1u << 2,
};

// A view that sends actions to its targets on control events.
class Control : public View {
public:
    using View::View;
    using Action = std::function<void(Control& sender)>;

    // `owner` identifies the target so that removeTargets(owner) drops its actions.
    void addTarget(const void* owner, Action action, uint32_t events);
    void removeTargets(const void* owner);
    void sendActionsForControlEvents(uint32_t events);

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool e) { enabled_ = e; }
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool s) { selected_ = s; }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool h) { highlighted_ = h; }
    // The state used to pick per-state titles and images.
    uint32_t state() const;

    // A tap on an enabled control: touch down, then touch up inside.
    bool handleTap(Point p) override;
    std::string className() const override { return "Control"; }
    std::string describeState() const override;

private:
    struct Target {
        const void* owner;
        Action action;
        uint32_t events;
    };
    std::vector<Target> targets_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
};

}  // namespace platform
