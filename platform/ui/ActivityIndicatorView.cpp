/*
 * Implements a spinner whose visibility follows its animating flag only while hidesWhenStopped is
 * set. It starts hidden and ignores touches. It is 37×37 for WhiteLarge and 20×20 otherwise, and
 * gray only for the Gray style.
 */
#include "platform/ui/ActivityIndicatorView.h"

namespace platform {

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style)
    : View(style == ActivityIndicatorViewStyle::WhiteLarge ? Rect{0, 0, 37, 37} : Rect{0, 0, 20, 20}),
      style_(style),
      color_(style == ActivityIndicatorViewStyle::Gray ? Color::grayColor() : Color::whiteColor()) {
    setUserInteractionEnabled(false);
    setHidden(true);
}

void ActivityIndicatorView::startAnimating() {
    animating_ = true;
    if (hidesWhenStopped_) setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
}

// While stopped, turning the flag on hides the view and turning it off shows it; while animating,
// visibility is left alone.
void ActivityIndicatorView::setHidesWhenStopped(bool h) {
    hidesWhenStopped_ = h;
    if (!animating_) setHidden(h);
}

}  // namespace platform
