#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace platform {

// Began once the finger has stayed long enough, Ended when it lifts.
class LongPressGestureRecognizer : public GestureRecognizer {
public:
    static std::shared_ptr<LongPressGestureRecognizer> create(const void* owner = nullptr, Action action = {}) {
        auto g = std::make_shared<LongPressGestureRecognizer>();
        g->addTarget(owner, std::move(action));
        return g;
    }
    double minimumPressDuration() const { return minimum_; }
    void setMinimumPressDuration(double s) { minimum_ = s; }
    std::string className() const override { return "LongPressGestureRecognizer"; }

private:
    double minimum_ = 0.5;
};

}  // namespace platform
