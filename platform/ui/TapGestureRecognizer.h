#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace platform {

// Fires (state Ended) when a tap of the required count lands on its view or a
// subview that does not take the tap itself.
class TapGestureRecognizer : public GestureRecognizer {
public:
    static std::shared_ptr<TapGestureRecognizer> create(const void* owner = nullptr, Action action = {}) {
        auto g = std::make_shared<TapGestureRecognizer>();
        g->addTarget(owner, std::move(action));
        return g;
    }
    int numberOfTapsRequired() const { return taps_; }
    void setNumberOfTapsRequired(int n) { taps_ = n < 1 ? 1 : n; }
    int numberOfTouchesRequired() const { return touches_; }
    void setNumberOfTouchesRequired(int n) { touches_ = n < 1 ? 1 : n; }
    std::string className() const override { return "TapGestureRecognizer"; }

private:
    int taps_ = 1;
    int touches_ = 1;
};

}  // namespace platform
