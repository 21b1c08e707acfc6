#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace platform {

// Follows a drag: Began, Changed as the finger moves, Ended when it lifts.
class PanGestureRecognizer : public GestureRecognizer {
public:
    static std::shared_ptr<PanGestureRecognizer> create(const void* owner = nullptr, Action action = {}) {
        auto g = std::make_shared<PanGestureRecognizer>();
        g->addTarget(owner, std::move(action));
        return g;
    }
    // How far the finger has moved since the drag began (or since setTranslation).
    // Views only translate, so the distance is the same in every view.
    Point translationInView(const View* = nullptr) const { return translation_; }
    void setTranslation(Point t) { translation_ = t; }
    // Points per second, from the last move.
    Point velocityInView(const View* = nullptr) const { return velocity_; }
    void setVelocity(Point v) { velocity_ = v; }
    std::string className() const override { return "PanGestureRecognizer"; }

private:
    Point translation_;
    Point velocity_;
};

}  // namespace platform
