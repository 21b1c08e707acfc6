#pragma once

#include <cstdint>

#include "platform/ui/GestureRecognizer.h"

namespace platform {

enum SwipeDirection : uint32_t {
    SwipeDirectionRight = 1u << 0,
    SwipeDirectionLeft = 1u << 1,
    SwipeDirectionUp = 1u << 2,
    SwipeDirectionDown = 1u << 3,
};

// Fires (state Ended) on a quick stroke in one of its directions.
class SwipeGestureRecognizer : public GestureRecognizer {
public:
    // A stroke shorter than this does not count as a swipe.
    static constexpr double kMinimumDistance = 30;

    static std::shared_ptr<SwipeGestureRecognizer> create(const void* owner = nullptr, Action action = {}) {
        auto g = std::make_shared<SwipeGestureRecognizer>();
        g->addTarget(owner, std::move(action));
        return g;
    }
    uint32_t direction() const { return direction_; }
    void setDirection(uint32_t d) { direction_ = d; }
    std::string className() const override { return "SwipeGestureRecognizer"; }

private:
    uint32_t direction_ = SwipeDirectionRight;
};

}  // namespace platform
