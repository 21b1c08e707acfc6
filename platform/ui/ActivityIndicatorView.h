/*
 * Declares a spinner view with three styles, fixed at construction. startAnimating and
 * stopAnimating flip one flag and, only when hidesWhenStopped is set, the view's hidden state.
 * describeState reports that flag as "animating" or "stopped". The colour is stored only and
 * changes nothing else here.
 */
#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace platform {

enum class ActivityIndicatorViewStyle { WhiteLarge, White, Gray };

// A spinner. With hidesWhenStopped (the default) it is hidden while stopped.
class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(ActivityIndicatorViewStyle style = ActivityIndicatorViewStyle::White);
    // Same as the constructor, but owned by a shared_ptr from the start.
    static std::shared_ptr<ActivityIndicatorView> initWithActivityIndicatorStyle(ActivityIndicatorViewStyle style) {
        return std::make_shared<ActivityIndicatorView>(style);
    }

    ActivityIndicatorViewStyle style() const { return style_; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool h);
    Color color() const { return color_; }
    // Only stores the colour; the style that chose the starting colour is unchanged.
    void setColor(Color c) { color_ = c; }

    std::string className() const override { return "ActivityIndicatorView"; }
    std::string describeState() const override { return animating_ ? "animating" : "stopped"; }

private:
    ActivityIndicatorViewStyle style_;
    // Starts false, matching the constructor's setHidden(true) for a stopped spinner.
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
    Color color_;
};

}  // namespace platform
