#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/GestureRecognizerDelegate.h"

namespace platform {

class View;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };

// Turns touches on its view into actions. Touches reach recognizers through
// the delivery functions of Touch.h, never directly.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using Action = std::function<void(GestureRecognizer&)>;

    virtual ~GestureRecognizer() = default;

    // `owner` identifies the target so that removeTargets(owner) drops its actions.
    void addTarget(const void* owner, Action action);
    void removeTargets(const void* owner);

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }
    GestureState state() const { return state_; }
    // The view it is attached to, once a touch has reached it there.
    std::shared_ptr<View> view() const { return view_.lock(); }
    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> d) { delegate_ = std::move(d); }
    bool cancelsTouchesInView() const { return cancelsTouches_; }
    void setCancelsTouchesInView(bool c) { cancelsTouches_ = c; }

    // Where the touch is, in `v`'s coordinates (nullptr: window coordinates).
    Point locationInView(const View* v) const;

    virtual std::string className() const { return "GestureRecognizer"; }

    // For the touch delivery: whether it takes a touch that landed on `touched`
    // (enabled, and the delegate lets it receive the touch and begin).
    bool accepts(View& touched);
    bool canRecognizeSimultaneouslyWith(GestureRecognizer& other);
    // Moves to `state` with the touch at `windowPoint` and runs the actions.
    void fire(View& attachedTo, GestureState state, Point windowPoint);

private:
    struct Target {
        const void* owner;
        Action action;
    };
    std::vector<Target> targets_;
    bool enabled_ = true;
    bool cancelsTouches_ = true;
    GestureState state_ = GestureState::Possible;
    std::weak_ptr<View> view_;
    std::weak_ptr<GestureRecognizerDelegate> delegate_;
    Point windowPoint_;
};

}  // namespace platform
